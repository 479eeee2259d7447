// SPDX-License-Identifier: GPL-3.0-or-later
#include "bestscoresdialog.h"
#include "fakeclock.h"
#include "files.h"
#include "gamepictures.h"
#include "gamewindow.h"
#include "modalwindow.h"
#include "recordingservices.h"
#include "scriptedrandom.h"
#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace tetris;

namespace {

// Reads the checked state of each action in the given order, so a whole menu group can be compared
// with onlyMark in a single QCOMPARE.
QList<bool> marks(const auto& items) {
    QList<bool> checked;
    for (const QAction* item : items)
        checked << item->isChecked();
    return checked;
}

// The expected marks for a group of count items where only the item at index is checked; index
// must be below count.
QList<bool> onlyMark(int index, int count) {
    QList<bool> checked(count, false);
    checked[index] = true;
    return checked;
}

// The colour at point (10, 10) of the block picture for colour kind, the same spot cellPixel
// samples, so the two can be compared directly.
QRgb blockPixel(int kind) {
    return gamepictures::block(QColor(gamepictures::BlockColours[kind])).toImage().pixel(10, 10);
}

// The colour of the middle of a cell of a picture drawn in 20-pixel cells, as
// the picture paints itself now.
QRgb cellPixel(QWidget* picture, int column, int row) {
    return picture->grab().toImage().pixel(20 * column + 10, 20 * row + 10);
}

// Lets the square that starts the game complete row 17 on its next tick.
void prepareRowRemoval(TetrisGame& game) {
    // Every column of row 17 gets board value 2 except columns 4 and 5, the two columns the
    // starting square fills (see drawing), so the square is all that is missing to complete the
    // row.
    for (int column = FirstColumn; column <= LastColumn; ++column)
        game.board[column][17] = column == 4 || column == 5 ? 0 : 2;
    game.pieceY = 16;
}

} // namespace

// The window's wiring: menu items, keys, counters and pictures, the best
// scores at the end. When the game's ticks come is checked in test_tetrisgame.
class TestTetrisWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Passed to every window the tests build; the tests here read it only through the window.
    RecordingServices m_services;
    // Time moves only when a test calls advance, so each tick of the game comes exactly where a
    // test asks for it.
    FakeClock m_clock;

    // Each window gets the shared services and clock and keeps its best scores in the temporary
    // folder; a scripted random source with no pieces given is the default.
    std::unique_ptr<TfrmTetris> makeWindow(GameRandom random = scripted()) {
        auto frm = std::make_unique<TfrmTetris>(m_services, m_clock, std::move(random),
                                                m_dir.filePath("Scoruri.txt"));
        // Shown, so that key clicks reach it and a later isVisible check can tell whether Esc
        // closed it.
        frm->show();
        return frm;
    }

private Q_SLOTS:
    // Each test starts without a best-scores file, so a score one test saves can't change what the
    // next test's dialog shows.
    void init() { QFile::remove(m_dir.filePath("Scoruri.txt")); }

    void opensWithAGame() {
        const auto frm = makeWindow();
        QCOMPARE(frm->windowTitle(), "Tetris");
        // In 20-pixel cells, 400 by 420 is 20 columns by 21 rows.
        QCOMPARE(frm->Image->parentWidget()->size(), QSize(400, 420));
        QVERIFY(frm->game().playing);
        QVERIFY(frm->game().timerRunning());
        // 350 ms is the step with the first level and the first difficulty checked, as the next
        // two checks show.
        QCOMPARE(frm->game().timerInterval(), 350);
        QCOMPARE(frm->L_Score->text(), "0");
        QCOMPARE(frm->L_Niveau->text(), "1");
        QCOMPARE(frm->L_Lignes->text(), "0");
        QCOMPARE(marks(frm->levelItems), onlyMark(0, 9));
        QCOMPARE(marks(frm->difficultyItems), onlyMark(0, 10));
        // The piece falls on the clock it was given.
        m_clock.advance(350);
        // One full interval moves the piece down one row, from 0 to 1.
        QCOMPARE(frm->game().pieceY, 1);
    }

    void levelAndDifficultyItems() {
        const auto frm = makeWindow();
        // Index 4 is level 5 and index 3 the fourth difficulty; each group keeps exactly one item
        // checked.
        frm->levelItems[4]->trigger();
        frm->difficultyItems[3]->trigger();
        frm->levelItems[4]->trigger(); // a checked item stays checked
        QCOMPARE(marks(frm->levelItems), onlyMark(4, 9));
        QCOMPARE(marks(frm->difficultyItems), onlyMark(3, 10));
        QCOMPARE(frm->L_Niveau->text(), "1"); // shows at the next game
        frm->Nouveau1->trigger();
        // A new game at level 5 with the fourth difficulty starts with 3500 points and a 230 ms
        // step rather than 350.
        QCOMPARE(frm->L_Score->text(), "3500");
        QCOMPARE(frm->L_Niveau->text(), "5");
        QCOMPARE(frm->game().timerInterval(), 230);
    }

    void keysMoveThePausedPiece() {
        const auto frm = makeWindow();
        // While paused the timer is stopped, so only the keys move the piece and each key's effect
        // can be read on its own.
        frm->Pause1->trigger();
        QVERIFY(frm->Pause1->isChecked());
        QVERIFY(!frm->game().timerRunning());
        // The piece starts at column 4: Left gives 3, then two Rights give 5.
        QTest::keyClick(frm.get(), Qt::Key_Left);
        QCOMPARE(frm->game().pieceX, 3);
        QTest::keyClick(frm.get(), Qt::Key_Right);
        QTest::keyClick(frm.get(), Qt::Key_Right);
        QCOMPARE(frm->game().pieceX, 5);
        QTest::keyClick(frm.get(), Qt::Key_Up);
        QCOMPARE(frm->game().pieceTurn, 1);
        // Down moves one row; Space below leaves pieceY at 1 while paused.
        QTest::keyClick(frm.get(), Qt::Key_Down);
        QCOMPARE(frm->game().pieceY, 1);
        QTest::keyClick(frm.get(), Qt::Key_Space);
        QCOMPARE(frm->game().pieceY, 1);
        frm->Pause1->trigger();
        QVERIFY(!frm->Pause1->isChecked());
        QVERIFY(frm->game().timerRunning());
        // Esc closes the window only when no blink is running (see the next test).
        QTest::keyClick(frm.get(), Qt::Key_Escape);
        QVERIFY(!frm->isVisible());
        QCOMPARE(m_clock.activeTickers(), 0); // no step runs into the closed window
    }

    void blinkIgnoresKeysAndNewGameEndsIt() {
        const auto frm = makeWindow();
        prepareRowRemoval(frm->game());
        m_clock.advance(350); // lands: the blink begins
        QCOMPARE(frm->game().blinkCount, BlinkSteps);
        // Esc is ignored during the blink: the window stays open and the blink count is unchanged.
        QTest::keyClick(frm.get(), Qt::Key_Escape);
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->game().blinkCount, BlinkSteps);
        // Pause first, so the new game is shown to clear the pause mark as well as the blink and
        // to restore the 350 ms step.
        frm->Pause1->trigger();
        frm->Nouveau1->trigger();
        QCOMPARE(frm->game().blinkCount, 0);
        QVERIFY(!frm->Pause1->isChecked());
        QCOMPARE(frm->game().timerInterval(), 350);
        QCOMPARE(frm->L_Score->text(), "0");
    }

    void rowRemovalUpdatesTheCounters() {
        const auto frm = makeWindow();
        prepareRowRemoval(frm->game());
        // 350 ms lands the square; then 20 ms, and 100 and 150 ms steps in turn, run the blink;
        // 970 ms in all brings the row's removal.
        m_clock.advance(350 + 20 + 100 + 150 + 100 + 150 + 100); // landing and blink
        // One removed row at level 1 scores 100, and the step stays at 350 ms.
        QCOMPARE(frm->L_Score->text(), "100");
        QCOMPARE(frm->L_Lignes->text(), "1");
        QCOMPARE(frm->game().timerInterval(), 350);
    }

    void drawing() {
        const auto frm = makeWindow(scripted({0, 6})); // a square, then a bar
        frm->Pause1->trigger();
        // Board value 3 is drawn with block colour 2, as row 17 of prepareRowRemoval uses 2 for
        // colour 1: the board holds colour plus one, and 0 is empty.
        frm->game().board[1][17] = 3;
        QCOMPARE(cellPixel(frm->Image, 1, 17), blockPixel(2));
        QCOMPARE(cellPixel(frm->Image, 4, 0), blockPixel(0)); // in the margin above the field
        QCOMPARE(cellPixel(frm->Image, 5, 1), blockPixel(0));
        // Image1 shows the next piece, the bar (kind 6): the cell at column 1, row 3 is filled and
        // cell 0, 0 stays black.
        QCOMPARE(cellPixel(frm->Image1, 1, 3), blockPixel(6));
        QCOMPARE(cellPixel(frm->Image1, 0, 0), qRgb(0, 0, 0));
        frm->game().blinkCount = 2; // the falling piece is hidden during a blink
        QVERIFY(cellPixel(frm->Image, 5, 1) != blockPixel(0));
        frm->game().blinkCount = 0;
    }

    void gameOverEntersTheScore() {
        const auto frm = makeWindow();
        frm->game().board[4][2] = 1; // the first piece cannot leave the entry row
        // This score is what the dialog offers for a name when the game ends.
        frm->game().score = 1200;
        bool shown = false;
        QList<bool> open;
        // The handler runs while the best-scores dialog is modal, from inside the advance below:
        // it records which name fields are editable, types a name in the first and confirms.
        whenModal<TBestScorDlg>(frm.get(), [&](TBestScorDlg* dlg) {
            shown = true;
            for (const QLineEdit* name : dlg->names)
                open << !name->isReadOnly();
            QTest::keyClicks(dlg->names[0], "Ion");
            dlg->OKBtn->click();
        });
        m_clock.advance(350); // the ending tick opens the scores until they close
        QVERIFY(shown);
        // Only the first of the three name fields is open, the place the new score takes in an
        // empty list.
        QCOMPARE(open, (QList<bool>{true, false, false}));
        QVERIFY(!frm->game().playing);
        // The saved line is the typed name right-aligned in 15 characters, then the score, then
        // CRLF.
        QVERIFY(readFile(m_dir.filePath("Scoruri.txt")).startsWith("            Ion1200\r\n"));
        // Over: the pause item does nothing, only Esc acts.
        frm->Pause1->trigger();
        QVERIFY(!frm->Pause1->isChecked());
        QTest::keyClick(frm.get(), Qt::Key_Left);
        // Left no longer moves the piece, which stays at its starting column 4.
        QCOMPARE(frm->game().pieceX, 4);
    }

    void viewingScoresHoldsTheTimer_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    // Opening the best scores from the menu stops the timer while the dialog is open; once it
    // closes the timer is as before, running, or stopped if paused.
    void viewingScoresHoldsTheTimer() {
        QFETCH(bool, paused);
        const auto frm = makeWindow();
        if (paused)
            frm->Pause1->trigger();
        bool timerDuringView = true;
        QList<bool> open;
        whenModal<TBestScorDlg>(frm.get(), [&](TBestScorDlg* dlg) {
            // Read inside the handler, while the dialog is still open.
            timerDuringView = frm->game().timerRunning();
            for (const QLineEdit* name : dlg->names)
                open << !name->isReadOnly();
            dlg->OKBtn->click();
        });
        frm->MeilleursScores1->trigger();
        QVERIFY(!timerDuringView);
        // Viewing only: none of the three name fields can be typed in.
        QCOMPARE(open, QList<bool>(3, false));
        QCOMPARE(frm->game().timerRunning(), !paused);
        QVERIFY(frm->game().playing);
    }
};

// Registered through RegisterTest rather than a QTEST_MAIN of its own, so this class runs with the
// other classes registered the same way.
static const RegisterTest registered([] { return new TestTetrisWindow; });
#include "test_tetriswindow.moc"
