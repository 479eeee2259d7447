// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "scriptedrandom.h"
#include "tetrisgame.h"

#include <QPoint>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tetris;

namespace {

// Indexes into PieceShapes: 0 is the square and 6 the bar, as shapes_data draws them.
constexpr int Square = 0;
constexpr int Bar = 6;
// A point off the board, meaning no blocking cell is placed.
const QPoint noBlock(-1, -1);

// The rules are checked tick by tick; the course on the clock has its own tests.
FakeClock testClock;

// The generator is held by a shared pointer, so every copy of the returned function draws from one
// sequence. Each call gives a value from 0 to n − 1.
GameRandom seeded(quint32 seed) {
    auto generator = std::make_shared<QRandomGenerator>(seed);
    return [generator](int n) { return int(generator->bounded(n)); };
}

// A game at level 1, difficulty 0, whose first pieces are `kinds`.
std::unique_ptr<TetrisGame> startedGame(const QList<int>& kinds = {Square, Square},
                                        Clock& clock = testClock) {
    // With difficulty 0 nothing is sprinkled, so the first two scripted kinds become the current
    // piece and the next one.
    auto game = std::make_unique<TetrisGame>(scripted(kinds), clock);
    game->newGame();
    return game;
}

// Sets the falling piece directly, with no collision check. turn may go past 3 because the shape
// is taken at turn % 4, as it is after rotate.
void place(TetrisGame& game, int kind, int turn, int x, int y) {
    game.pieceKind = kind;
    game.pieceTurn = turn;
    game.pieceCells = PieceShapes[kind][turn % 4];
    game.pieceX = x;
    game.pieceY = y;
}

// Fills FirstColumn to LastColumn with the value 3 and leaves gapColumn empty. The default −1 lies
// outside the board, so by default the row is full.
void fillRow(TetrisGame& game, int row, int gapColumn = -1) {
    for (int column = FirstColumn; column <= LastColumn; ++column)
        game.board[column][row] = column == gapColumn ? 0 : 3;
}

bool rowEmpty(const TetrisGame& game, int row) {
    for (int column = FirstColumn; column <= LastColumn; ++column) {
        if (game.board[column][row] != 0)
            return false;
    }
    return true;
}

// Counts the non-zero, settled cells in the inclusive range of rows.
int settledCells(const TetrisGame& game, int fromRow, int toRow) {
    int count = 0;
    for (int row = fromRow; row <= toRow; ++row) {
        for (int column = FirstColumn; column <= LastColumn; ++column)
            count += game.board[column][row] != 0;
    }
    return count;
}

// The frame's cells as rows of X and ., top to bottom.
QString drawing(quint16 mask) {
    QStringList rows;
    // Cell index row × 4 + column runs along each row, so the 16 cells are read left to right, top
    // to bottom.
    for (int row = 0; row < 4; ++row) {
        QString text;
        for (int column = 0; column < 4; ++column)
            text += frameCell(mask, row * 4 + column) ? u'X' : u'.';
        rows << text;
    }
    return rows.join(u'/');
}

// The cells moved to the frame's top-left corner.
quint16 atTopLeft(quint16 mask) {
    // In the bit order turnedLeft uses, cell c is bit 15 − c, so 0xF000 is the top row and 0x8888
    // the left column. Shifting by 4 moves the cells up a row and shifting by 1 moves them left a
    // column, so shapes that differ only in offset come out equal.
    while ((mask & 0xF000) == 0)
        mask = quint16(mask << 4);
    while ((mask & 0x8888) == 0)
        mask = quint16(mask << 1);
    return mask;
}

// A quarter turn counter-clockwise: column x, row y goes to column y, row 3 - x.
quint16 turnedLeft(quint16 mask) {
    quint16 turned = 0;
    // Cell c sits at column c % 4 and row c / 4, and its turned index is (3 − column) × 4 + row.
    // For example, the top-left cell 0 goes to 12, the bottom-left.
    for (int c = 0; c < 16; ++c) {
        if (frameCell(mask, c))
            turned |= quint16(1 << (15 - ((3 - c % 4) * 4 + c / 4)));
    }
    return turned;
}

// The square that starts the game completes row 17 when it lands from row 16.
void prepareRowRemoval(TetrisGame& game) {
    // Clears columns 4 and 5 of row 17, the two columns the square starting at pieceX 4 covers.
    fillRow(game, 17, 4);
    game.board[5][17] = 0;
    game.pieceY = 16;
}

// Ticks until the blink has run its six steps.
void finishBlink(TetrisGame& game) {
    // Each tick runs one step of the blink, and the last step removes the full rows and brings in
    // the next piece.
    for (int step = 0; step < BlinkSteps; ++step)
        game.tick();
}

} // namespace

// Checks the rules by calling tick and the key methods directly, then, in the last group, checks
// the timing through a FakeClock.
class TestTetrisGame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("upright");
        QTest::newRow("square") << 0 << "XX../XX../..../....";
        QTest::newRow("L") << 1 << "XX../.X../.X../....";
        QTest::newRow("J") << 2 << "XX../X.../X.../....";
        QTest::newRow("S") << 3 << "X.../XX../.X../....";
        QTest::newRow("Z") << 4 << ".X../XX../X.../....";
        QTest::newRow("T") << 5 << ".X../XXX./..../....";
        QTest::newRow("bar") << 6 << ".X../.X../.X../.X..";
    }
    // Checks the upright drawing, then that each turn equals the turn before it rotated a quarter
    // left. Both shapes are moved to the top-left corner before comparing, and turn 3 wraps to
    // turn 0.
    void shapes() {
        QFETCH(int, kind);
        QFETCH(QString, upright);
        QCOMPARE(drawing(PieceShapes[kind][0]), upright);
        for (int turn = 0; turn < 4; ++turn) {
            QCOMPARE(drawing(atTopLeft(PieceShapes[kind][(turn + 1) % 4])),
                     drawing(atTopLeft(turnedLeft(PieceShapes[kind][turn]))));
        }
    }

    // Each starting score equals 500 × (level − 1 + difficulty), e.g. 500 × (5 − 1 + 3) = 3500.
    // Each delay equals 350 − 30 × (level − 1), e.g. 230 at level 5.
    void newGame_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("delay");
        QTest::newRow("level 1, difficulty 0") << 1 << 0 << 0 << 350;
        QTest::newRow("level 1, difficulty 1") << 1 << 1 << 500 << 350;
        QTest::newRow("level 5, difficulty 3") << 5 << 3 << 3500 << 230;
        QTest::newRow("level 9, difficulty 9") << 9 << 9 << 8500 << 110;
    }
    void newGame() {
        QFETCH(int, level);
        QFETCH(int, difficulty);
        QFETCH(int, score);
        QFETCH(int, delay);
        // Twenty seeds check that the outcome holds across twenty different sprinkles.
        for (quint32 seed = 1; seed <= 20; ++seed) {
            TetrisGame game(seeded(seed), testClock);
            fillRow(game, 3); // left over from an earlier game
            game.startLevel = level;
            game.difficulty = difficulty;
            game.newGame();
            QVERIFY(game.playing);
            QCOMPARE(game.score, score);
            QCOMPARE(game.lines, 0);
            QCOMPARE(game.shownLevel(), level);
            QVERIFY(game.timerRunning());
            QCOMPARE(game.timerInterval(), delay);
            // Only the bottom `difficulty` rows are sprinkled, 7 draws a row.
            QCOMPARE(settledCells(game, 0, LastRow - difficulty), 0);
            QVERIFY(settledCells(game, LastRow - difficulty + 1, LastRow) <= 7 * difficulty);
            // For every one of these seeds, at least one of the 63 draws must leave a cell filled.
            if (difficulty == 9)
                QVERIFY(settledCells(game, 9, LastRow) > 0);
            // A new piece enters upright at column 4, row 0.
            QCOMPARE(game.pieceX, 4);
            QCOMPARE(game.pieceY, 0);
            QCOMPARE(game.pieceCells, PieceShapes[game.pieceKind][0]);
            QCOMPARE(game.nextCells, PieceShapes[game.nextKind][0]);
        }
    }

    void sprinkling() {
        // Difficulty 2: fourteen draws of row, column and kind (0 empties).
        QList<int> draws{0, 0, 3, 1, 9, 7, 0, 0, 0, 1, 4, 2};
        // The remaining ten triples (row 1, column 4, kind 2) all hit the same cell, so only two
        // cells end up settled.
        for (int i = 4; i < 14; ++i)
            draws << 1 << 4 << 2;
        draws << 5 << 6; // the first and the next piece
        // The asserts show that a row draw r lands in row 17 − r and a column draw c in column c +
        // 1. The first triple puts kind 3 at column 1, row 17, and the third, with kind 0, empties
        // it again.
        TetrisGame game(scripted(draws), testClock);
        game.difficulty = 2;
        game.newGame();
        QCOMPARE(game.board[1][17], 0); // drawn with 3, then emptied
        QCOMPARE(game.board[10][16], 7);
        QCOMPARE(game.board[5][16], 2);
        QCOMPARE(settledCells(game, 0, 17), 2);
        QCOMPARE(game.pieceKind, 5);
        QCOMPARE(game.nextKind, 6);
    }

    // Each row places a piece at a turn and position, with an optional blocking cell, and says
    // whether one rotate succeeds.
    void rotate_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("block");
        QTest::addColumn<bool>("turned");
        QTest::newRow("bar upright, open field") << Bar << 0 << QPoint(4, 5) << noBlock << true;
        QTest::newRow("bar upright at the left wall")
            << Bar << 0 << QPoint(0, 5) << noBlock << false;
        QTest::newRow("bar upright at the right wall")
            << Bar << 0 << QPoint(8, 5) << noBlock << false;
        QTest::newRow("bar upright, room to the right")
            << Bar << 0 << QPoint(7, 5) << noBlock << true;
        QTest::newRow("bar flat above the floor") << Bar << 1 << QPoint(4, 16) << noBlock << false;
        QTest::newRow("bar flat over a block") << Bar << 1 << QPoint(4, 5) << QPoint(5, 8) << false;
        QTest::newRow("bar flat in the entry row") << Bar << 1 << QPoint(4, 0) << noBlock << true;
        QTest::newRow("square on the floor") << Square << 0 << QPoint(1, 16) << noBlock << true;
        QTest::newRow("L at the right wall") << 1 << 0 << QPoint(9, 5) << noBlock << false;
        QTest::newRow("L upright at the left wall") << 1 << 2 << QPoint(1, 5) << noBlock << true;
        QTest::newRow("J at the right wall") << 2 << 0 << QPoint(9, 5) << noBlock << false;
        QTest::newRow("J flat on the floor") << 2 << 1 << QPoint(4, 16) << noBlock << false;
        QTest::newRow("S beside a block") << 3 << 0 << QPoint(4, 5) << QPoint(6, 5) << false;
        QTest::newRow("S, open field") << 3 << 1 << QPoint(4, 5) << noBlock << true;
        QTest::newRow("Z beside a block") << 4 << 0 << QPoint(4, 5) << QPoint(6, 6) << false;
        QTest::newRow("Z, open field") << 4 << 1 << QPoint(4, 5) << noBlock << true;
        QTest::newRow("T on the floor") << 5 << 0 << QPoint(4, 16) << noBlock << false;
        QTest::newRow("T upright over the floor") << 5 << 1 << QPoint(4, 15) << noBlock << true;
        QTest::newRow("T from the last turn to the first")
            << 5 << 3 << QPoint(4, 5) << noBlock << true;
    }
    void rotate() {
        QFETCH(int, kind);
        QFETCH(int, turn);
        QFETCH(QPoint, at);
        QFETCH(QPoint, block);
        QFETCH(bool, turned);
        auto game = startedGame();
        place(*game, kind, turn, at.x(), at.y());
        if (block != noBlock)
            game->board[block.x()][block.y()] = 1;
        // In every row a rotate either turns the piece where it stands or leaves it as it was. The
        // position is never shifted away from a wall.
        QCOMPARE(game->rotate(), turned);
        // pieceTurn counts up without wrapping, so 3 becomes 4, while the cells follow turn % 4.
        const int expectedTurn = turned ? turn + 1 : turn;
        QCOMPARE(game->pieceTurn, expectedTurn);
        QCOMPARE(game->pieceCells, PieceShapes[kind][expectedTurn % 4]);
        QCOMPARE(QPoint(game->pieceX, game->pieceY), at);
    }

    // The block at column 5, row 12, set in move(), is what the last two rows run into.
    void move_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("moved");
        QTest::newRow("flat bar in the entry row, left")
            << Bar << 1 << QPoint(2, 0) << QPoint(-1, 0) << true;
        QTest::newRow("flat bar into the left wall")
            << Bar << 1 << QPoint(1, 0) << QPoint(-1, 0) << false;
        QTest::newRow("flat bar into the right wall")
            << Bar << 1 << QPoint(7, 0) << QPoint(1, 0) << false;
        QTest::newRow("square down") << Square << 0 << QPoint(4, 5) << QPoint(0, 1) << true;
        QTest::newRow("square onto the floor")
            << Square << 0 << QPoint(4, 16) << QPoint(0, 1) << false;
        // At row 10 the square covers rows 10 and 11 in columns 4 and 5. One step down reaches row
        // 12, where column 5 is taken.
        QTest::newRow("square onto a block")
            << Square << 0 << QPoint(4, 10) << QPoint(0, 1) << false;
        // At column 6, row 11 the square covers columns 6–7 and rows 11–12. Moving left would put
        // a cell on column 5, row 12.
        QTest::newRow("square beside a block")
            << Square << 0 << QPoint(6, 11) << QPoint(-1, 0) << false;
    }
    void move() {
        QFETCH(int, kind);
        QFETCH(int, turn);
        QFETCH(QPoint, at);
        QFETCH(QPoint, by);
        QFETCH(bool, moved);
        auto game = startedGame();
        game->board[5][12] = 1;
        place(*game, kind, turn, at.x(), at.y());
        QCOMPARE(game->move(by.x(), by.y()), moved);
        // A refused move leaves the position unchanged.
        QCOMPARE(QPoint(game->pieceX, game->pieceY), moved ? at + by : at);
    }

    // Down on a piece resting on the floor returns false and does not settle it. Only the next
    // tick settles it, storing the kind plus one so that 0 still means empty.
    void downNeverSettles() {
        auto game = startedGame();
        place(*game, Square, 0, 4, 16);
        QCOMPARE(game->keyDown(TetrisGame::Key::Down), false);
        QCOMPARE(game->pieceY, 16);
        QCOMPARE(settledCells(*game, 0, LastRow), 0);
        game->tick();
        QCOMPARE(game->board[4][17], Square + 1);
        QCOMPARE(game->pieceY, 0); // the next piece came in
    }

    // Two squares are drawn first, the one that lands and the one after it, and kind 5 becomes the
    // next piece once the row is gone.
    void blinkSteps() {
        auto game = startedGame({Square, Square, 5});
        fillRow(*game, 17, 4);
        game->board[5][17] = 0;
        game->pieceY = 16;
        game->tick(); // lands on the floor and completes row 17
        QCOMPARE(game->fullRows, QList<int>{17});
        QCOMPARE(game->timerInterval(), FirstBlinkDelay);
        QVERIFY(!game->pieceVisible());

        // Row 17 empty, filled, empty, filled, empty, then removed.
        const QList<int> delays{100, 150, 100, 150, 100};
        const QList<bool> shownEmpty{true, false, true, false, true};
        for (int step = 0; step < 5; ++step) {
            game->keyDown(TetrisGame::Key::Left); // ignored during the blink
            QCOMPARE(game->keyDown(TetrisGame::Key::Escape), false);
            game->tick();
            QCOMPARE(game->timerInterval(), delays[step]);
            QCOMPARE(rowEmpty(*game, 17), shownEmpty[step]);
            QCOMPARE(game->score, 0);
        }
        // The sixth tick removes the row, adds 100 points and one line, restores the level 1 delay
        // of 350 and brings in the next square.
        game->tick();
        QCOMPARE(game->blinkCount, 0);
        QCOMPARE(game->timerInterval(), 350);
        QCOMPARE(game->score, 100);
        QCOMPARE(game->lines, 1);
        // The square's upper half is now the bottom row; the rest is empty.
        QCOMPARE(settledCells(*game, 0, LastRow), 2);
        QCOMPARE(game->board[4][17], Square + 1);
        QCOMPARE(game->board[5][17], Square + 1);
        QVERIFY(game->pieceVisible());
        QCOMPARE(game->pieceKind, Square);
        QCOMPARE(game->nextKind, 5);
        QCOMPARE(game->pieceY, 0);
    }

    // One to four rows give 100, 300, 600 and 1000 points, whether the rows touch or not. Markers
    // in the rows left over drop by the number of removed rows below them.
    void rowsAtOnce_data() {
        QTest::addColumn<QList<int>>("full");
        QTest::addColumn<int>("scoreBefore");
        QTest::addColumn<int>("score");
        QTest::addColumn<QList<int>>("markersAfter");
        QTest::newRow("one") << QList<int>{17} << 0 << 100 << QList<int>{15, 16, 17};
        QTest::newRow("two") << QList<int>{16, 17} << 0 << 300 << QList<int>{16, 17};
        // Rows 15 and 17 go. The marker in row 16 drops one row to 17, and the one in row 14 drops
        // two rows to 16.
        QTest::newRow("two apart") << QList<int>{15, 17} << 0 << 300 << QList<int>{16, 17};
        QTest::newRow("three") << QList<int>{15, 16, 17} << 0 << 600 << QList<int>{17};
        QTest::newRow("four") << QList<int>{14, 15, 16, 17} << 0 << 1000 << QList<int>{};
        // 65000 + 1000 = 66000, which wraps to 66000 − 65536 = 464 in the 16-bit score.
        QTest::newRow("four, score wraps at 65536")
            << QList<int>{14, 15, 16, 17} << 65000 << 464 << QList<int>{};
    }
    void rowsAtOnce() {
        QFETCH(QList<int>, full);
        QFETCH(int, scoreBefore);
        QFETCH(int, score);
        QFETCH(QList<int>, markersAfter);
        auto game = startedGame();
        game->startLevel = 4; // the points do not depend on the level
        game->score = quint16(scoreBefore);
        // An upright bar in column 1 fills rows 14 to 17; the others carry a
        // marker in column 3 only.
        for (int row = 14; row <= 17; ++row) {
            if (full.contains(row))
                fillRow(*game, row, 1);
            else
                game->board[3][row] = 2;
        }
        game->board[6][10] = 4;
        // The upright bar at x 0 fills column 1 in rows 14 to 17, the gap left in every full row.
        place(*game, Bar, 0, 0, 14);
        game->tick();
        QCOMPARE(game->fullRows, full);
        finishBlink(*game);
        QCOMPARE(game->score, score);
        QCOMPARE(game->lines, full.size());
        QList<int> markers;
        for (int row = 0; row <= LastRow; ++row) {
            if (game->board[3][row] == 2)
                markers << row;
        }
        QCOMPARE(markers, markersAfter);
        // The cell at column 6, row 10 lies above all these rows and falls by the number removed.
        QCOMPARE(game->board[6][10 + full.size()], 4);
        // Each marker row keeps its marker and the bar cell in column 1, and the single cell at
        // column 6 is added.
        QCOMPARE(settledCells(*game, 0, LastRow), 1 + 2 * markersAfter.size());
    }

    // A full row far from the landing piece is found and removed too, leaving only the square's
    // four cells.
    void fullRowOne() {
        auto game = startedGame();
        fillRow(*game, 1);
        place(*game, Square, 0, 1, 16);
        game->tick();
        QCOMPARE(game->fullRows, QList<int>{1});
        finishBlink(*game);
        QVERIFY(rowEmpty(*game, 1));
        QCOMPARE(game->score, 100);
        QCOMPARE(settledCells(*game, 0, LastRow), 4);
    }

    // All six full rows are removed, yet the points stop at the four-row value of 1000. The
    // square, stopped on row 12, falls six rows to 16 and 17.
    void moreThanFourRows() {
        auto game = startedGame();
        for (int row = 12; row <= 17; ++row)
            fillRow(*game, row); // sprinkled rows can be full by themselves
        place(*game, Square, 0, 4, 10);
        game->tick();
        QCOMPARE(game->fullRows, (QList<int>{12, 13, 14, 15, 16, 17}));
        finishBlink(*game);
        QCOMPARE(game->score, 1000);
        QCOMPARE(game->lines, 6);
        QCOMPARE(settledCells(*game, 0, LastRow), 4);
        QCOMPARE(game->board[4][16], Square + 1);
        QCOMPARE(game->board[5][17], Square + 1);
    }

    // The level shown is startLevel + lines / 10, worked out when rows are removed. From level 1,
    // 9 lines become 10, giving level 2; from level 8, 20 lines give level 10. Levels 10 and 11
    // both fall every 80 ms.
    void levels_data() {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<int>("levelChosenLater");
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("delay");
        QTest::newRow("ninth row, level 1") << 1 << 1 << 8 << 1 << 350;
        QTest::newRow("tenth row, level 2") << 1 << 1 << 9 << 2 << 320;
        QTest::newRow("twenty rows from level 8") << 8 << 8 << 19 << 10 << 80;
        QTest::newRow("level 11 keeps the last delay") << 9 << 9 << 19 << 11 << 80;
        QTest::newRow("level chosen during the game") << 1 << 5 << 0 << 5 << 230;
    }
    void levels() {
        QFETCH(int, startLevel);
        QFETCH(int, levelChosenLater);
        QFETCH(int, linesBefore);
        QFETCH(int, level);
        QFETCH(int, delay);
        auto game = std::make_unique<TetrisGame>(scripted({}), testClock);
        game->startLevel = startLevel;
        game->newGame();
        // Setting lines and startLevel directly shows nothing until the next removal works out the
        // level again.
        game->lines = quint16(linesBefore);
        game->startLevel = levelChosenLater;
        QCOMPARE(game->shownLevel(), startLevel); // shows after the next removal
        fillRow(*game, 17, 4);
        game->board[5][17] = 0;
        place(*game, Square, 0, 4, 16);
        game->tick();
        finishBlink(*game);
        QCOMPARE(game->shownLevel(), level);
        QCOMPARE(game->timerInterval(), delay);
    }

    // The block at row 2 stops the starting square in rows 0 and 1, so it settles in the entry row
    // and the game ends.
    void gameOver() {
        auto game = startedGame();
        QSignalSpy over(game.get(), &TetrisGame::gameOver);
        game->board[4][2] = 1; // under the new piece
        game->tick();
        QCOMPARE(over.size(), 1);
        QVERIFY(!game->playing);
        QVERIFY(!game->timerRunning());
        QCOMPARE(game->board[4][1], Square + 1); // it settled in the entry row
        // Only Esc acts now.
        const QPoint at(game->pieceX, game->pieceY);
        QCOMPARE(game->keyDown(TetrisGame::Key::Left), false);
        QCOMPARE(QPoint(game->pieceX, game->pieceY), at);
        // After the end only Escape returns true, and togglePause has no effect.
        QCOMPARE(game->keyDown(TetrisGame::Key::Escape), true);
        game->togglePause();
        QVERIFY(!game->paused);
    }

    // A piece that settles below row 0 does not end the game, and the next piece comes in.
    void landingBelowTheEntryRowGoesOn() {
        auto game = startedGame();
        game->board[4][3] = 1;
        game->tick(); // from row 0 to row 1
        QSignalSpy over(game.get(), &TetrisGame::gameOver);
        game->tick(); // settles in rows 1 and 2
        QCOMPARE(over.size(), 0);
        QVERIFY(game->playing);
        QCOMPARE(game->pieceY, 0);
    }

    // Pausing stops the timer, yet Right and Down still move the piece. Right returns false even
    // though the piece moved from column 4 to 5.
    void pauseKeepsTheKeys() {
        auto game = startedGame();
        game->togglePause();
        QVERIFY(!game->timerRunning());
        QCOMPARE(game->keyDown(TetrisGame::Key::Right), false);
        QCOMPARE(game->pieceX, 5);
        game->keyDown(TetrisGame::Key::Down);
        QCOMPARE(game->pieceY, 1);
        game->togglePause();
        QVERIFY(game->timerRunning());
    }

    // The first tick lands the square and the second runs one blink step. A new game started while
    // paused then clears the blink, the board and the counters, and runs the timer again at 350.
    void newGameDuringBlink() {
        auto game = startedGame();
        fillRow(*game, 17, 4);
        game->board[5][17] = 0;
        place(*game, Square, 0, 4, 16);
        game->tick();
        game->tick();
        QCOMPARE(game->blinkCount, 5);
        game->togglePause();
        game->newGame();
        QCOMPARE(game->blinkCount, 0);
        QVERIFY(game->pieceVisible());
        QVERIFY(game->timerRunning());
        QCOMPARE(game->timerInterval(), 350);
        QCOMPARE(game->score, 0);
        QCOMPARE(game->lines, 0);
        QCOMPARE(settledCells(*game, 0, LastRow), 0);
    }

    // The course on the clock: when the ticks come.

    void fallsOnTheClock_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("delay");
        QTest::newRow("level 1") << 1 << 350;
        QTest::newRow("level 5") << 5 << 230;
    }
    // A fall comes only once the whole delay has passed: at delay − 1 ms nothing moves. Each full
    // delay then moves the piece one row and fires ticked once.
    void fallsOnTheClock() {
        QFETCH(int, level);
        QFETCH(int, delay);
        FakeClock clock;
        TetrisGame game(scripted(), clock);
        QSignalSpy ticked(&game, &TetrisGame::ticked);
        game.startLevel = level;
        game.newGame();
        clock.advance(delay - 1);
        QCOMPARE(game.pieceY, 0);
        clock.advance(1);
        QCOMPARE(game.pieceY, 1);
        clock.advance(delay);
        QCOMPARE(game.pieceY, 2);
        QCOMPARE(ticked.size(), 2);
    }

    // The interval is unchanged, so the new game keeps the step already under way. The fall comes
    // 350 ms after the first start, at 200 + 150.
    void newGameKeepsTheRunningStep() {
        FakeClock clock;
        auto game = startedGame({}, clock);
        clock.advance(200);
        game->newGame(); // same interval: the step under way keeps its time
        clock.advance(150);
        QCOMPARE(game->pieceY, 1);
    }

    // After landing, blinkCount counts down from BlinkSteps by one per wait, and each wait is
    // checked to the millisecond.
    void blinkOnTheClock() {
        FakeClock clock;
        auto game = startedGame({}, clock);
        prepareRowRemoval(*game);
        clock.advance(350); // lands
        QCOMPARE(game->blinkCount, BlinkSteps);
        // Each wait comes after the step before it: 20 ms, then 100 after an
        // even count and 150 after an odd one.
        const QList<int> waits{20, 100, 150, 100, 150, 100};
        for (int step = 0; step < BlinkSteps; ++step) {
            clock.advance(waits[step] - 1);
            QCOMPARE(game->blinkCount, BlinkSteps - step);
            clock.advance(1);
            QCOMPARE(game->blinkCount, BlinkSteps - step - 1);
        }
        QCOMPARE(game->score, 100);
        QCOMPARE(game->pieceY, 0);
        clock.advance(350);
        QCOMPARE(game->pieceY, 1);
    }

    void speedFollowsTheLevel() {
        FakeClock clock;
        auto game = startedGame({}, clock);
        game->lines = 9; // the tenth row brings level 2
        prepareRowRemoval(*game);
        // Landing takes 350 ms and the six blink waits add 20 + 100 + 150 + 100 + 150 + 100,
        // making 970 ms in all. After that, level 2 falls every 320 ms.
        clock.advance(350 + 20 + 100 + 150 + 100 + 150 + 100);
        QCOMPARE(game->shownLevel(), 2);
        QCOMPARE(game->pieceY, 0);
        clock.advance(319);
        QCOMPARE(game->pieceY, 0);
        clock.advance(1);
        QCOMPARE(game->pieceY, 1);
    }

    void pauseAndHoldStopTheFall_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("held");
        QTest::newRow("paused") << true << false;
        QTest::newRow("held while the scores are viewed") << false << true;
        QTest::newRow("held while paused") << true << true;
    }
    // Pause and hold each stop the ticker. Releasing the hold brings the timer back only when the
    // game is not paused, and unpausing starts a new 350 ms fall.
    void pauseAndHoldStopTheFall() {
        QFETCH(bool, paused);
        QFETCH(bool, held);
        FakeClock clock;
        auto game = startedGame({}, clock);
        if (paused)
            game->togglePause();
        if (held)
            game->hold(true);
        clock.advance(5000);
        QCOMPARE(game->pieceY, 0);
        // No ticker is left running on the clock.
        QCOMPARE(clock.activeTickers(), 0);
        if (held)
            game->hold(false);
        // Released, the timer gets back the state it had: paused stays still.
        QCOMPARE(game->timerRunning(), !paused);
        if (paused)
            game->togglePause();
        clock.advance(350);
        QCOMPARE(game->pieceY, 1);
    }

    // When the first piece cannot leave the entry row, its single tick ends the game, stops the
    // ticker and keeps the score.
    void gameOverStopsTheClock() {
        FakeClock clock;
        auto game = startedGame({}, clock);
        QSignalSpy ticked(game.get(), &TetrisGame::ticked);
        QSignalSpy over(game.get(), &TetrisGame::gameOver);
        game->board[4][2] = 1; // the first piece cannot leave the entry row
        game->score = 1200;
        clock.advance(350);
        QCOMPARE(over.size(), 1);
        QCOMPARE(ticked.size(), 1);
        QCOMPARE(clock.activeTickers(), 0);
        QCOMPARE(game->score, 1200);
        clock.advance(5000);
        QCOMPARE(ticked.size(), 1);
        game->hold(false); // the scores closing gives no timer back
        QCOMPARE(clock.activeTickers(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTetrisGame)
#include "test_tetrisgame.moc"
