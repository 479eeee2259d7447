// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "gamepictures.h"
#include "modalwindow.h"
#include "recordingservices.h"
#include "scriptedrandom.h"
#include "testsupport.h"
#include "bestscoresdialog.h"
#include "gamewindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace tetris;

namespace {

QList<bool> marks(const auto& items) {
    QList<bool> checked;
    for (const QAction* item : items)
        checked << item->isChecked();
    return checked;
}

QList<bool> onlyMark(int index, int count) {
    QList<bool> checked(count, false);
    checked[index] = true;
    return checked;
}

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
    for (int column = FirstColumn; column <= LastColumn; ++column)
        game.Board[column][17] = column == 4 || column == 5 ? 0 : 2;
    game.PieceY = 16;
}

} // namespace

class TestTetrisWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingServices m_services;

    std::unique_ptr<TfrmTetris> makeWindow(GameRandom random = scripted()) {
        auto frm = std::make_unique<TfrmTetris>(m_services, std::move(random),
                                                m_dir.filePath("Scoruri.txt"));
        frm->show();
        return frm;
    }

private Q_SLOTS:
    void init() { QFile::remove(m_dir.filePath("Scoruri.txt")); }

    void opensWithAGame() {
        const auto frm = makeWindow();
        QCOMPARE(frm->windowTitle(), "Tetris");
        QCOMPARE(frm->Image->parentWidget()->size(), QSize(400, 420));
        QVERIFY(frm->game().Playing);
        QVERIFY(frm->timer->isActive());
        QCOMPARE(frm->timer->interval(), 350);
        QCOMPARE(frm->L_Score->text(), "0");
        QCOMPARE(frm->L_Niveau->text(), "1");
        QCOMPARE(frm->L_Lignes->text(), "0");
        QCOMPARE(marks(frm->levelItems), onlyMark(0, 9));
        QCOMPARE(marks(frm->difficultyItems), onlyMark(0, 10));
        // The piece falls on its own.
        QTRY_VERIFY(frm->game().PieceY > 0);
    }

    void levelAndDifficultyItems() {
        const auto frm = makeWindow();
        frm->levelItems[4]->trigger();
        frm->difficultyItems[3]->trigger();
        frm->levelItems[4]->trigger(); // a checked item stays checked
        QCOMPARE(marks(frm->levelItems), onlyMark(4, 9));
        QCOMPARE(marks(frm->difficultyItems), onlyMark(3, 10));
        QCOMPARE(frm->L_Niveau->text(), "1"); // shows at the next game
        frm->Nouveau1->trigger();
        QCOMPARE(frm->L_Score->text(), "3500");
        QCOMPARE(frm->L_Niveau->text(), "5");
        QCOMPARE(frm->timer->interval(), 230);
    }

    void keysMoveThePausedPiece() {
        const auto frm = makeWindow();
        frm->Pause1->trigger();
        QVERIFY(frm->Pause1->isChecked());
        QVERIFY(!frm->timer->isActive());
        QTest::keyClick(frm.get(), Qt::Key_Left);
        QCOMPARE(frm->game().PieceX, 3);
        QTest::keyClick(frm.get(), Qt::Key_Right);
        QTest::keyClick(frm.get(), Qt::Key_Right);
        QCOMPARE(frm->game().PieceX, 5);
        QTest::keyClick(frm.get(), Qt::Key_Up);
        QCOMPARE(frm->game().PieceTurn, 1);
        QTest::keyClick(frm.get(), Qt::Key_Down);
        QCOMPARE(frm->game().PieceY, 1);
        QTest::keyClick(frm.get(), Qt::Key_Space);
        QCOMPARE(frm->game().PieceY, 1);
        frm->Pause1->trigger();
        QVERIFY(!frm->Pause1->isChecked());
        QVERIFY(frm->timer->isActive());
        QTest::keyClick(frm.get(), Qt::Key_Escape);
        QVERIFY(!frm->isVisible());
        QVERIFY(!frm->timer->isActive());
    }

    void blinkIgnoresKeysAndNewGameEndsIt() {
        const auto frm = makeWindow();
        frm->Pause1->trigger();
        prepareRowRemoval(frm->game());
        // Pauses right after the landing tick, so the blink waits for the test.
        const QMetaObject::Connection pauseInBlink =
            connect(frm->timer, &QTimer::timeout, frm.get(), [&frm] {
                if (frm->game().BlinkCount > 0 && !frm->game().Paused)
                    frm->Pause1->trigger();
            });
        frm->Pause1->trigger();
        QTRY_VERIFY(frm->game().Paused);
        disconnect(pauseInBlink);
        QCOMPARE(frm->game().BlinkCount, BlinkSteps);
        QTest::keyClick(frm.get(), Qt::Key_Escape);
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->game().BlinkCount, BlinkSteps);
        frm->Nouveau1->trigger();
        QCOMPARE(frm->game().BlinkCount, 0);
        QVERIFY(!frm->Pause1->isChecked());
        QCOMPARE(frm->timer->interval(), 350);
        QCOMPARE(frm->L_Score->text(), "0");
    }

    void rowRemovalUpdatesTheCounters() {
        const auto frm = makeWindow();
        prepareRowRemoval(frm->game());
        QTRY_COMPARE(frm->L_Score->text(), "100");
        QCOMPARE(frm->L_Lignes->text(), "1");
        QCOMPARE(frm->timer->interval(), 350);
    }

    void drawing() {
        const auto frm = makeWindow(scripted({0, 6})); // a square, then a bar
        frm->Pause1->trigger();
        frm->game().Board[1][17] = 3;
        QCOMPARE(cellPixel(frm->Image, 1, 17), blockPixel(2));
        QCOMPARE(cellPixel(frm->Image, 4, 0), blockPixel(0)); // in the margin above the field
        QCOMPARE(cellPixel(frm->Image, 5, 1), blockPixel(0));
        QCOMPARE(cellPixel(frm->Image1, 1, 3), blockPixel(6));
        QCOMPARE(cellPixel(frm->Image1, 0, 0), qRgb(0, 0, 0));
        frm->game().BlinkCount = 2; // the falling piece is hidden during a blink
        QVERIFY(cellPixel(frm->Image, 5, 1) != blockPixel(0));
        frm->game().BlinkCount = 0;
    }

    void gameOverEntersTheScore() {
        const auto frm = makeWindow();
        frm->game().Board[4][2] = 1; // the first piece cannot leave the entry row
        frm->game().Score = 1200;
        bool shown = false;
        QList<bool> open;
        whenModal<TBestScorDlg>(frm.get(), [&](TBestScorDlg* dlg) {
            shown = true;
            for (const QLineEdit* name : dlg->names)
                open << !name->isReadOnly();
            QTest::keyClicks(dlg->names[0], "Ion");
            dlg->OKBtn->click();
        });
        QTRY_VERIFY(shown);
        QCOMPARE(open, (QList<bool>{true, false, false}));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!frm->game().Playing);
        QVERIFY(!frm->timer->isActive());
        QVERIFY(readFile(m_dir.filePath("Scoruri.txt")).startsWith("            Ion1200\r\n"));
        // Over: the pause item does nothing, only Esc acts.
        frm->Pause1->trigger();
        QVERIFY(!frm->Pause1->isChecked());
        QTest::keyClick(frm.get(), Qt::Key_Left);
        QCOMPARE(frm->game().PieceX, 4);
    }

    void viewingScoresHoldsTheTimer_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void viewingScoresHoldsTheTimer() {
        QFETCH(bool, paused);
        const auto frm = makeWindow();
        if (paused)
            frm->Pause1->trigger();
        bool timerDuringView = true;
        QList<bool> open;
        whenModal<TBestScorDlg>(frm.get(), [&](TBestScorDlg* dlg) {
            timerDuringView = frm->timer->isActive();
            for (const QLineEdit* name : dlg->names)
                open << !name->isReadOnly();
            dlg->OKBtn->click();
        });
        frm->MeilleursScores1->trigger();
        QVERIFY(!timerDuringView);
        QCOMPARE(open, QList<bool>(3, false));
        QCOMPARE(frm->timer->isActive(), !paused);
        QVERIFY(frm->game().Playing);
    }
};

static const RegisterTest registered([] { return new TestTetrisWindow; });
#include "test_tetriswindow.moc"
