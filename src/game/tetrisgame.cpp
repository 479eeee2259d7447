// SPDX-License-Identifier: GPL-3.0-or-later
#include "tetrisgame.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

using namespace tetris;

GameRandom clockSeededRandom() {
    // The seed is the current milliseconds truncated to 32 bits. The generator sits behind a
    // shared_ptr, so every copy of the returned function draws from one shared state.
    auto generator =
        std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    return [generator](int n) { return int(generator->bounded(n)); };
}

int tetris::fallDelay(int level) {
    // Levels are clamped to 1 to 10 before indexing: level 0 gives 350 ms, and level 14 gives 80
    // ms.
    return FallDelays[std::clamp(level, 1, int(FallDelays.size())) - 1];
}

TetrisGame::~TetrisGame() = default;

TetrisGame::TetrisGame(GameRandom random, Clock& clock, QObject* parent)
    : QObject(parent), m_random(std::move(random)), m_clock(clock) {
    // Columns 0 and 11 become wall on every row, and row 18 becomes wall across every column. All
    // other cells stay zero from the member's initialiser.
    for (int row = 0; row < BoardRows; ++row) {
        board[0][row] = Wall;
        board[BoardColumns - 1][row] = Wall;
    }
    for (int column = 0; column < BoardColumns; ++column)
        board[column][BoardRows - 1] = Wall;
}

void TetrisGame::newGame() {
    playing = true;
    paused = false;
    blinkCount = 0;
    fullRows.clear();
    savedRows.clear();
    m_gameOver = false;
    // For example, difficulty 2 at start level 3 starts at (2 + 3 - 1) * 500 = 2000 points. The
    // largest value, (9 + 9 - 1) * 500 = 8500, fits in quint16.
    score = quint16((difficulty + startLevel - 1) * 500);
    lines = 0;
    m_shownLevel = level();
    m_interval = fallDelay(startLevel);
    m_timerOn = true;
    followTimer();
    // Only the field columns are cleared, rows 0 to 17, so the walls and floor are kept.
    for (int row = 0; row <= LastRow; ++row)
        setRow(row, Row{});
    // Each of the difficulty * 7 draws picks one of the bottom `difficulty` rows. A drawn value of
    // 0 leaves the cell empty, and a repeated cell is simply overwritten. With difficulty 0 the
    // loop never runs, so random(0) is never called.
    for (int i = 0; i < difficulty * 7; ++i) {
        const int r = m_random(difficulty);
        const int c = m_random(FieldColumns);
        const int v = m_random(8);
        board[c + FirstColumn][LastRow - r] = quint8(v);
    }
    nextKind = m_random(PieceKinds);
    nextCells = PieceShapes[nextKind][0];
    // Not 0, so that bringing in the first piece is not taken for a game over.
    pieceY = 1;
    createPiece();
}

void TetrisGame::createPiece() {
    // createPiece runs only after a landing, so pieceY still holds the landed piece's row.
    if (pieceY == 0) {
        // The piece that just settled never left the entry row.
        m_timerOn = false;
        playing = false;
        paused = false;
        m_gameOver = true;
        return;
    }
    pieceKind = nextKind;
    nextKind = m_random(PieceKinds);
    nextCells = PieceShapes[nextKind][0];
    pieceCells = PieceShapes[pieceKind][0];
    pieceTurn = 0;
    // Each new piece starts in orientation 0 with its frame's left column at board column 4, in
    // the entry row.
    pieceX = 4;
    pieceY = 0;
}

// A set frame cell fails if it lies outside the 12 x 19 board or on any non-zero cell. Walls hold
// 9, so they block like settled blocks.
bool TetrisGame::fits(quint16 cells, int x, int y) const {
    for (int c = 0; c < 16; ++c) {
        if (!frameCell(cells, c))
            continue;
        const int column = x + c % 4;
        const int row = y + c / 4;
        if (column < 0 || column >= BoardColumns || row < 0 || row >= BoardRows)
            return false;
        if (board[column][row] != 0)
            return false;
    }
    return true;
}

bool TetrisGame::move(int dx, int dy) {
    if (!fits(pieceCells, pieceX + dx, pieceY + dy))
        return false;
    pieceX += dx;
    pieceY += dy;
    return true;
}

bool TetrisGame::rotate() {
    const quint16 turned = PieceShapes[pieceKind][(pieceTurn + 1) % 4];
    if (!fits(turned, pieceX, pieceY))
        return false;
    // pieceTurn grows without bound; only its value modulo 4 is used.
    ++pieceTurn;
    pieceCells = turned;
    return true;
}

// Landing happens only here, when the fall step is blocked. followTimer then applies the interval
// or stop that the step chose. std::exchange clears the flag, so gameOver is emitted once per
// game.
void TetrisGame::tick() {
    if (blinkCount > 0) {
        blinkStep();
    } else if (!move(0, 1)) {
        settle();
        findFullRows();
    }
    followTimer();
    Q_EMIT ticked();
    if (std::exchange(m_gameOver, false))
        Q_EMIT gameOver();
}

void TetrisGame::followTimer() {
    // Tickers are made lazily, one per interval, and kept in the map. The one for the current
    // interval is started if it is not already active, and any other running ticker is stopped.
    Ticker* wanted = nullptr;
    if (timerRunning()) {
        std::unique_ptr<Ticker>& ticker = m_tickers[m_interval];
        if (!ticker)
            ticker = m_clock.ticker(m_interval, [this] { tick(); });
        wanted = ticker.get();
    }
    if (m_running && m_running != wanted)
        m_running->stop();
    // An unchanged interval does not restart the count: the next step keeps its time.
    if (wanted && !wanted->isActive())
        wanted->start();
    m_running = wanted;
}

void TetrisGame::settle() {
    for (int c = 0; c < 16; ++c) {
        if (frameCell(pieceCells, c))
            board[pieceX + c % 4][pieceY + c / 4] = quint8(pieceKind + 1);
    }
}

void TetrisGame::findFullRows() {
    fullRows.clear();
    savedRows.clear();
    // Scanning top-down leaves fullRows topmost first, which removeFullRows relies on. The 20 ms
    // FirstBlinkDelay makes the first blink step follow the landing almost at once.
    for (int row = 1; row <= LastRow; ++row) {
        const Row cells = rowAt(row);
        if (std::all_of(cells.begin(), cells.end(), [](quint8 cell) { return cell != 0; })) {
            fullRows << row;
            savedRows << cells;
        }
    }
    if (fullRows.isEmpty()) {
        createPiece();
        return;
    }
    blinkCount = BlinkSteps;
    m_interval = FirstBlinkDelay;
}

void TetrisGame::blinkStep() {
    // From BlinkSteps = 6, counts 6, 4 and 2 show the rows empty, then wait 100 ms; counts 5, 3
    // and 1 show them filled, then wait 150 ms. After count 1 the rows are removed, so they blink
    // three times.
    const bool filled = blinkCount % 2 == 1;
    m_interval = filled ? BlinkDelayOdd : BlinkDelayEven;
    for (qsizetype k = 0; k < fullRows.size(); ++k)
        setRow(fullRows[k], filled ? savedRows[k] : Row{});
    --blinkCount;
    if (blinkCount > 0)
        return;
    removeFullRows();
    // Five or more rows at once (sprinkled rows full by themselves) score as four.
    const int scored = std::min(int(fullRows.size()), int(LineScores.size()));
    score = quint16(score + LineScores[scored - 1]);
    lines = quint16(lines + fullRows.size());
    m_shownLevel = level();
    m_interval = fallDelay(m_shownLevel);
    createPiece();
}

void TetrisGame::removeFullRows() {
    // Topmost first: removing a row leaves the numbers of the rows below valid.
    for (const int full : std::as_const(fullRows)) {
        // For example, with full rows 15 and 17, removing 15 shifts rows 1 to 14 down by one, and
        // row 17, untouched, is still the full row to remove next.
        for (int row = full; row >= 2; --row)
            setRow(row, rowAt(row - 1));
        setRow(1, Row{});
    }
}

TetrisGame::Row TetrisGame::rowAt(int row) const {
    Row cells{};
    for (int i = 0; i < FieldColumns; ++i)
        cells[i] = board[FirstColumn + i][row];
    return cells;
}

void TetrisGame::setRow(int row, const Row& cells) {
    for (int i = 0; i < FieldColumns; ++i)
        board[FirstColumn + i][row] = cells[i];
}

int TetrisGame::level() const {
    // For example, 25 lines at start level 2 give level 4.
    return lines / 10 + startLevel;
}

bool TetrisGame::keyDown(Key key) {
    // The blink check comes before Esc, so even Esc is ignored during a blink.
    if (blinkCount > 0)
        return false;
    if (key == Key::Escape)
        return true;
    if (!playing)
        return false;
    // Blocked moves and turns are silently dropped. Down moves only one row and never lands the
    // piece; only tick lands it.
    switch (key) {
    case Key::Left:
        move(-1, 0);
        break;
    case Key::Right:
        move(1, 0);
        break;
    case Key::Up:
        rotate();
        break;
    case Key::Down:
        move(0, 1);
        break;
    default:
        break;
    }
    return false;
}

void TetrisGame::togglePause() {
    if (playing)
        paused = !paused;
    followTimer();
}

void TetrisGame::hold(bool held) {
    m_held = held;
    followTimer();
}
