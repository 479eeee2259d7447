// SPDX-License-Identifier: GPL-3.0-or-later
#include "bestscoresdialog.h"
#include "files.h"
#include "recordingservices.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QByteArray defaultLine("         Anonim500\r\n");
// Three records in the stored layout: Ana 900, Bogdan 600 and Cristi 300.
const QByteArray storedFile("            Ana900\r\n         Bogdan600\r\n         Cristi300\r\n");

// Types like a keyboard, diacritics included (keyClicks takes ASCII only).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Key_unknown with the character as its text lets a line edit insert letters that have no
        // key code of their own. Only press events are sent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Reads the name fields in the order the dialog keeps them in.
QStringList shownNames(const TBestScorDlg& dlg) {
    QStringList names;
    for (const QLineEdit* name : dlg.names)
        names << name->text();
    return names;
}

QStringList shownScores(const TBestScorDlg& dlg) {
    QStringList scores;
    for (const QLabel* score : dlg.scores)
        scores << score->text();
    return scores;
}

// True for each name field the user can type into; rows that only show a score are read-only.
QList<bool> editable(const TBestScorDlg& dlg) {
    QList<bool> open;
    for (const QLineEdit* name : dlg.names)
        open << !name->isReadOnly();
    return open;
}

} // namespace

// All tests share one temporary folder and one RecordingServices, so init resets the file and the
// recorded messages before every test.
class TestBestScorDlg : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    RecordingServices m_services;

private Q_SLOTS:
    // Runs before each test and removes the scores file, so every test starts without one,
    // whatever an earlier test wrote.
    void init() {
        m_file = m_dir.filePath("Scoruri.txt");
        QFile::remove(m_file);
        m_services.messages.clear();
    }

    // Opened only to view, the dialog shows three default rows with none open for typing.
    // Confirming it still writes those defaults to the missing file.
    void withoutFile() {
        TBestScorDlg dlg(m_services, m_file, false, 0);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), "Scoruri");
        QCOMPARE(dlg.Reinit->text(), "Sterge scorurile");
        QCOMPARE(shownNames(dlg), QStringList(3, "Anonim"));
        QCOMPARE(shownScores(dlg), QStringList(3, "500"));
        QCOMPARE(editable(dlg), QList<bool>(3, false));
        QTest::keyClick(&dlg, Qt::Key_Return); // OK is the default button
        QVERIFY(!dlg.isVisible());
        QCOMPARE(readFile(m_file), defaultLine + defaultLine + defaultLine);
    }

    // Each row gives the file before, the score reached, which name field opens, the text typed
    // and the bytes written on OK.
    void newScore_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("score");
        QTest::addColumn<QList<bool>>("open");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        // 500 ties the defaults and goes above them, so row 0 opens.
        QTest::newRow("tie with the defaults goes first")
            << QByteArray() << 500 << QList<bool>{true, false, false} << "Ion"
            << QByteArray("            Ion500\r\n") + defaultLine + defaultLine;
        // 499 opens no row, yet OK still writes the defaults.
        QTest::newRow("below the defaults")
            << QByteArray() << 499 << QList<bool>{false, false, false} << ""
            << defaultLine + defaultLine + defaultLine;
        // 450 lies between 600 and 300, so row 2 opens and Cristi is dropped.
        QTest::newRow("between second and third")
            << storedFile << 450 << QList<bool>{false, false, true} << "Dana"
            << QByteArray("            Ana900\r\n         Bogdan600\r\n           Dana450\r\n");
        // The typed name has 14 characters, so a single blank pads it to 15 before the five-digit
        // score.
        QTest::newRow("a name with diacritics")
            << storedFile << 10000 << QList<bool>{true, false, false}
            << QString::fromUtf8("Ștefan Mureșan")
            << QByteArray(" \xAAtefan Mure\xBA"
                          "an10000\r\n            Ana900\r\n         Bogdan600\r\n");
    }
    void newScore() {
        QFETCH(QByteArray, stored);
        QFETCH(int, score);
        QFETCH(QList<bool>, open);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        // Rows with empty stored bytes start with no file on disk.
        if (!stored.isEmpty())
            QVERIFY(writeFile(m_file, stored));
        TBestScorDlg dlg(m_services, m_file, true, quint16(score));
        dlg.show();
        QCOMPARE(editable(dlg), open);
        // The open row is the one true entry in the list. When there is none, the dialog is
        // confirmed without typing.
        if (const qsizetype place = open.indexOf(true); place >= 0) {
            QCOMPARE(dlg.names[place]->text(), "Anonim");
            QCOMPARE(dlg.scores[place]->text(), QString::number(score));
            // Focus reaches the field through the event loop after show, so the check retries
            // until it arrives.
            QTRY_VERIFY(dlg.names[place]->hasFocus());
            typeText(dlg.names[place], typed); // replaces the selected "Anonim"
        }
        dlg.OKBtn->click();
        QCOMPARE(readFile(m_file), written);
    }

    // Clearing while a score waits resets every row to Anonim 500. Row 0 stays open for a name but
    // shows 500, not the 2000 reached, and 500 is what gets written.
    void clearWhileEntering() {
        QVERIFY(writeFile(m_file, storedFile));
        TBestScorDlg dlg(m_services, m_file, true, 2000);
        dlg.show();
        dlg.Reinit->click();
        QCOMPARE(shownNames(dlg), QStringList(3, "Anonim"));
        QCOMPARE(shownScores(dlg), QStringList(3, "500"));
        QCOMPARE(editable(dlg), (QList<bool>{true, false, false}));
        dlg.names[0]->setText("Ion");
        dlg.close(); // the close box writes too
        QCOMPARE(readFile(m_file),
                 QByteArray("            Ion500\r\n") + defaultLine + defaultLine);
    }

    // Escape, sent either to the name field or to the dialog, neither closes it nor writes the
    // file. Enter in the field still ends the entry.
    void escapeKeepsTheWindowOpen() {
        TBestScorDlg dlg(m_services, m_file, true, 900);
        dlg.show();
        // Waits until the window is active so the name field can take focus.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTRY_VERIFY(dlg.names[0]->hasFocus());
        QTest::keyClick(dlg.names[0], Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QVERIFY(!QFile::exists(m_file));
        typeText(dlg.names[0], "Ion");
        QTest::keyClick(dlg.names[0], Qt::Key_Return); // Enter still confirms
        QVERIFY(!dlg.isVisible());
        QCOMPARE(readFile(m_file),
                 QByteArray("            Ion900\r\n") + defaultLine + defaultLine);
    }

    // With a folder as the path the save fails, and the dialog reports it once through the
    // services.
    void failedWriteIsShown() {
        TBestScorDlg dlg(m_services, m_dir.path(), true, 900); // a folder, not a file
        dlg.OKBtn->click();
        QCOMPARE(m_services.messages.size(), 1);
        QVERIFY(m_services.messages[0].startsWith("Fisierul nu a putut fi salvat"));
    }
};

static const RegisterTest registered([] { return new TestBestScorDlg; });
#include "test_bestscoresdialog.moc"
