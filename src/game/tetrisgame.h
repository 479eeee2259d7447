// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <memory>

/// random(n): a number drawn uniformly from 0 to n - 1.
using GameRandom = std::function<int(int n)>;

/// A generator seeded from the wall clock, as the game window uses it.
GameRandom clockSeededRandom();

namespace tetris {

constexpr int BoardColumns = 12; ///< columns 0 and 11 are walls
constexpr int BoardRows = 19;    ///< row 0 is the entry row, row 18 the floor
constexpr int FirstColumn = 1;
constexpr int LastColumn = 10;
constexpr int FieldColumns = LastColumn - FirstColumn + 1;
constexpr int LastRow = 17; ///< the lowest row of the field
constexpr quint8 Wall = 9;
constexpr int PieceKinds = 7;

/// Seven kinds, four orientations: bit (15 - c) is cell c of the 4 x 4 frame
/// (column c mod 4, row c div 4). Orientation k + 1 is orientation k turned a
/// quarter turn counter-clockwise, kept in the frame's top-left corner.
constexpr std::array<std::array<quint16, 4>, PieceKinds> PieceShapes{{
    {0xCC00, 0xCC00, 0xCC00, 0xCC00}, // square
    {0xC440, 0xE800, 0x88C0, 0x2E00}, // L
    {0xC880, 0x8E00, 0x44C0, 0xE200}, // J
    {0x8C40, 0x6C00, 0x8C40, 0x6C00}, // S
    {0x4C80, 0xC600, 0x4C80, 0xC600}, // Z
    {0x4E00, 0x4C40, 0x0E40, 0x4640}, // T
    {0x4444, 0xF000, 0x4444, 0xF000}, // bar
}};

/// Milliseconds between fall steps at levels 1 to 10; later levels keep the last.
constexpr std::array<int, 10> FallDelays{350, 320, 290, 260, 230, 200, 170, 140, 110, 80};
/// Points for 1 to 4 rows removed at once.
constexpr std::array<int, 4> LineScores{100, 300, 600, 1000};
/// The first blink step follows the landing after this many milliseconds.
constexpr int FirstBlinkDelay = 20;
constexpr int BlinkSteps = 6;
/// After a step with an even count (rows shown empty), after an odd one (filled).
constexpr int BlinkDelayEven = 100;
constexpr int BlinkDelayOdd = 150;

/// The fall delay of a level; levels above 10 fall as fast as level 10.
int fallDelay(int level);
/// Whether cell c (0-15) of a frame mask is set.
constexpr bool frameCell(quint16 mask, int c) {
    return (mask >> (15 - c)) & 1;
}

} // namespace tetris

/// The falling-blocks game without its window: the well, the falling and the
/// next piece, the tick with landing, row removal and its blink, scoring, and
/// the game's one timer, a ticker of the clock it is given.
class TetrisGame : public QObject {
    Q_OBJECT

public:
    enum class Key { Escape, Left, Right, Up, Down, Other };
    using Row = std::array<quint8, tetris::FieldColumns>;

    /// The empty well with its walls and floor; no game runs yet. `clock`
    /// outlives the game.
    TetrisGame(GameRandom random, Clock& clock, QObject* parent = nullptr);
    ~TetrisGame() override;

    /// Starts a game with `startLevel` and `difficulty`; a blink in progress
    /// ends at once and scores nothing.
    void newGame();
    /// Moves the falling piece if every cell it would take is empty.
    bool move(int dx, int dy);
    /// Turns the falling piece in place if it fits; no shifting to make room.
    bool rotate();
    /// One timer tick: a fall step (landing when blocked) or a blink step.
    void tick();
    /// A key press; true when the window is to close (Esc). Every key is
    /// ignored during a blink, and only Esc acts when no game runs.
    bool keyDown(Key key);
    /// Pause or resume; only while a game runs.
    void togglePause();
    /// Holds the timer while the best scores are viewed; releasing gives it
    /// back the state it had.
    void hold(bool held);

    /// Whether the timer runs, and with which interval.
    bool timerRunning() const { return m_timerOn && !paused && !m_held; }
    int timerInterval() const { return m_interval; }
    /// Whether the falling piece is drawn (not during a blink).
    bool pieceVisible() const { return blinkCount == 0; }
    /// The level the window shows; recomputed only when a game starts and
    /// after a row removal, so a new start level shows after the next removal.
    int shownLevel() const { return m_shownLevel; }

    std::array<std::array<quint8, tetris::BoardRows>, tetris::BoardColumns> board{};
    int pieceKind = 0;
    int pieceTurn = 0;
    int pieceX = 0;
    int pieceY = 0;
    quint16 pieceCells = 0;
    int nextKind = 0;
    quint16 nextCells = 0;
    quint16 score = 0;
    quint16 lines = 0;
    int startLevel = 1;
    int difficulty = 0;
    bool playing = false;
    bool paused = false;
    int blinkCount = 0;
    /// The full rows of the last landing, topmost first; more than four can
    /// come from sprinkled rows, and all of them are removed.
    QList<int> fullRows;
    QList<Row> savedRows;

Q_SIGNALS:
    /// A tick changed the well, the pieces or the counters.
    void ticked();
    /// The game has ended with `score`; the timer has stopped.
    void gameOver();

private:
    void createPiece();
    void findFullRows();
    void settle();
    void blinkStep();
    void removeFullRows();
    void setRow(int row, const Row& cells);
    Row rowAt(int row) const;
    bool fits(quint16 cells, int x, int y) const;
    int level() const;
    void followTimer();

    GameRandom m_random;
    Clock& m_clock;
    bool m_timerOn = false;
    bool m_held = false;
    int m_interval = tetris::FallDelays[0];
    int m_shownLevel = 1;
    bool m_gameOver = false;
    /// One ticker per interval: the fall speeds and blink steps come back, and
    /// a ticker is never destroyed by its own tick.
    std::map<int, std::unique_ptr<Ticker>> m_tickers;
    Ticker* m_running = nullptr;
};
