// SPDX-License-Identifier: GPL-3.0-or-later
#include "tetrisgame.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

using namespace tetris;

GameRandom clockSeededRandom() {
    auto generator =
        std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    return [generator](int n) { return int(generator->bounded(n)); };
}

int tetris::fallDelay(int level) {
    return FallDelays[std::clamp(level, 1, int(FallDelays.size())) - 1];
}

TetrisGame::TetrisGame(GameRandom random) : m_random(std::move(random)) {
    for (int row = 0; row < BoardRows; ++row) {
        Board[0][row] = Wall;
        Board[BoardColumns - 1][row] = Wall;
    }
    for (int column = 0; column < BoardColumns; ++column)
        Board[column][BoardRows - 1] = Wall;
}

void TetrisGame::newGame() {
    Playing = true;
    Paused = false;
    BlinkCount = 0;
    FullRows.clear();
    SavedRows.clear();
    m_gameOver = false;
    Score = quint16((Difficulty + StartLevel - 1) * 500);
    Lines = 0;
    m_shownLevel = level();
    m_interval = fallDelay(StartLevel);
    m_timerOn = true;
    for (int row = 0; row <= LastRow; ++row)
        setRow(row, Row{});
    for (int i = 0; i < Difficulty * 7; ++i) {
        const int r = m_random(Difficulty);
        const int c = m_random(FieldColumns);
        const int v = m_random(8);
        Board[c + FirstColumn][LastRow - r] = quint8(v);
    }
    NextKind = m_random(PieceKinds);
    NextCells = PieceShapes[NextKind][0];
    // Not 0, so that bringing in the first piece is not taken for a game over.
    PieceY = 1;
    Createpiece();
}

void TetrisGame::Createpiece() {
    if (PieceY == 0) {
        // The piece that just settled never left the entry row.
        m_timerOn = false;
        Playing = false;
        Paused = false;
        m_gameOver = true;
        return;
    }
    PieceKind = NextKind;
    NextKind = m_random(PieceKinds);
    NextCells = PieceShapes[NextKind][0];
    PieceCells = PieceShapes[PieceKind][0];
    PieceTurn = 0;
    PieceX = 4;
    PieceY = 0;
}

bool TetrisGame::fits(quint16 cells, int x, int y) const {
    for (int c = 0; c < 16; ++c) {
        if (!frameCell(cells, c))
            continue;
        const int column = x + c % 4;
        const int row = y + c / 4;
        if (column < 0 || column >= BoardColumns || row < 0 || row >= BoardRows)
            return false;
        if (Board[column][row] != 0)
            return false;
    }
    return true;
}

bool TetrisGame::Move(int dx, int dy) {
    if (!fits(PieceCells, PieceX + dx, PieceY + dy))
        return false;
    PieceX += dx;
    PieceY += dy;
    return true;
}

bool TetrisGame::Rotate() {
    const quint16 turned = PieceShapes[PieceKind][(PieceTurn + 1) % 4];
    if (!fits(turned, PieceX, PieceY))
        return false;
    ++PieceTurn;
    PieceCells = turned;
    return true;
}

void TetrisGame::timerTimer() {
    if (BlinkCount > 0) {
        blinkStep();
        return;
    }
    if (Move(0, 1))
        return;
    settle();
    SupprimeLigne();
}

void TetrisGame::settle() {
    for (int c = 0; c < 16; ++c) {
        if (frameCell(PieceCells, c))
            Board[PieceX + c % 4][PieceY + c / 4] = quint8(PieceKind + 1);
    }
}

void TetrisGame::SupprimeLigne() {
    FullRows.clear();
    SavedRows.clear();
    for (int row = 1; row <= LastRow; ++row) {
        const Row cells = rowAt(row);
        if (std::all_of(cells.begin(), cells.end(), [](quint8 cell) { return cell != 0; })) {
            FullRows << row;
            SavedRows << cells;
        }
    }
    if (FullRows.isEmpty()) {
        Createpiece();
        return;
    }
    BlinkCount = BlinkSteps;
    m_interval = FirstBlinkDelay;
}

void TetrisGame::blinkStep() {
    const bool filled = BlinkCount % 2 == 1;
    m_interval = filled ? BlinkDelayOdd : BlinkDelayEven;
    for (qsizetype k = 0; k < FullRows.size(); ++k)
        setRow(FullRows[k], filled ? SavedRows[k] : Row{});
    --BlinkCount;
    if (BlinkCount > 0)
        return;
    removeFullRows();
    // Five or more rows at once (sprinkled rows full by themselves) score as four.
    const int scored = std::min(int(FullRows.size()), int(LineScores.size()));
    Score = quint16(Score + LineScores[scored - 1]);
    Lines = quint16(Lines + FullRows.size());
    m_shownLevel = level();
    m_interval = fallDelay(m_shownLevel);
    Createpiece();
}

void TetrisGame::removeFullRows() {
    // Topmost first: removing a row leaves the numbers of the rows below valid.
    for (const int full : std::as_const(FullRows)) {
        for (int row = full; row >= 2; --row)
            setRow(row, rowAt(row - 1));
        setRow(1, Row{});
    }
}

TetrisGame::Row TetrisGame::rowAt(int row) const {
    Row cells{};
    for (int i = 0; i < FieldColumns; ++i)
        cells[i] = Board[FirstColumn + i][row];
    return cells;
}

void TetrisGame::setRow(int row, const Row& cells) {
    for (int i = 0; i < FieldColumns; ++i)
        Board[FirstColumn + i][row] = cells[i];
}

int TetrisGame::level() const {
    return Lines / 10 + StartLevel;
}

bool TetrisGame::keyDown(Key key) {
    if (BlinkCount > 0)
        return false;
    if (key == Key::Escape)
        return true;
    if (!Playing)
        return false;
    switch (key) {
    case Key::Left:
        Move(-1, 0);
        break;
    case Key::Right:
        Move(1, 0);
        break;
    case Key::Up:
        Rotate();
        break;
    case Key::Down:
        Move(0, 1);
        break;
    default:
        break;
    }
    return false;
}

void TetrisGame::Pause() {
    if (Playing)
        Paused = !Paused;
}

bool TetrisGame::takeGameOver() {
    return std::exchange(m_gameOver, false);
}
