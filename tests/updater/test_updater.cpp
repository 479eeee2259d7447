// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterjob.h"
#include "updatetestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// A folder of its own for the program "quizora" and, beside it, its next
/// version "next.tmp"; neither is written yet.
struct ProgramFolder {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("quizora"));
    const QString next = folder.filePath(QStringLiteral("next.tmp"));

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void programPathFrom_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/opt/q/quizora"
                               << "/opt/q/quizora";
        QTest::newRow("blanks") << "/home/a%32b/My%32%32Programs/q"
                                << "/home/a b/My  Programs/q";
        QTest::newRow("other escapes stay") << "/x/a%20b%3"
                                            << "/x/a%20b%3";
    }
    void programPathFrom() {
        QFETCH(QString, parameter);
        QFETCH(QString, path);
        QCOMPARE(::programPathFrom(parameter), path);
    }

    void replaceKeepsModeAndLeavesNothingBeside() {
        const ProgramFolder folder;
        QVERIFY(writeFile(folder.program, "old program"));
        QVERIFY(QFile::setPermissions(folder.program, standInMode));
        QVERIFY(writeFile(folder.next, "new program"));

        const ReplaceResult result = replaceProgram(folder.program, folder.next);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(readFile(folder.program), QByteArray("new program"));
        QCOMPARE(modeOf(folder.program), standInMode);
        QCOMPARE(folder.files(),
                 QStringList({QStringLiteral("next.tmp"), QStringLiteral("quizora")}));
    }

    void failedReplaceKeepsTheOldProgram_data() {
        QTest::addColumn<bool>("programExists");
        QTest::addColumn<QByteArray>("next"); // null: no file
        QTest::newRow("no new version") << true << QByteArray();
        QTest::newRow("empty new version") << true << QByteArray("");
        QTest::newRow("no program to replace") << false << QByteArray("new");
    }
    void failedReplaceKeepsTheOldProgram() {
        QFETCH(bool, programExists);
        QFETCH(QByteArray, next);
        const ProgramFolder folder;
        if (programExists)
            QVERIFY(writeFile(folder.program, "old program"));
        if (!next.isNull())
            QVERIFY(writeFile(folder.next, next));
        const QStringList before = folder.files();

        const ReplaceResult result = replaceProgram(folder.program, folder.next);
        QVERIFY(!result.ok);
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(folder.files(), before);
        if (programExists)
            QCOMPARE(readFile(folder.program), QByteArray("old program"));
    }

    void waitForEndGivesUp() {
        QVERIFY(!waitForEnd([] { return true; }, 30, 5));
        int checks = 0;
        QVERIFY(waitForEnd([&checks] { return ++checks < 3; }, 60000, 1));
        QCOMPARE(checks, 3);
    }

    void seesTheRunningProgram() {
        const QString program = standIn(m_dir.filePath(QStringLiteral("running")));
        QVERIFY(!isProgramRunning(program));
        QProcess running;
        running.start(program, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY(isProgramRunning(program));
        // The same bytes elsewhere are another program.
        const QString copy = standIn(m_dir.filePath(QStringLiteral("not running")));
        QVERIFY(!isProgramRunning(copy));
        running.kill();
        QVERIFY(running.waitForFinished());
        QVERIFY(!isProgramRunning(program));
    }

    void logNeverFollowsALink() {
        QTemporaryDir folder;
        const QString victim = folder.filePath(QStringLiteral("victim"));
        const QString log = folder.filePath(QStringLiteral("update.log"));
        QVERIFY(writeFile(victim, "keep"));
        QVERIFY(QFile::link(victim, log));
        appendLog(log, QStringLiteral("line"));
        QCOMPARE(readFile(victim), QByteArray("keep"));

        const QString plain = folder.filePath(QStringLiteral("plain.log"));
        appendLog(plain, QStringLiteral("first"));
        appendLog(plain, QStringLiteral("second"));
        const QList<QByteArray> lines = readFile(plain).split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith(" first"));
        QVERIFY(lines.at(1).endsWith(" second"));
    }

    /// The executable itself: it waits for the program's end, then replaces it.
    void updaterReplacesTheProgramAfterItEnds() {
        const QString updaterFolder = m_dir.filePath(QStringLiteral("temp folder"));
        QVERIFY(QDir().mkpath(updaterFolder));
        const QString updater = QDir(updaterFolder).filePath(QStringLiteral("update.exe"));
        QVERIFY(QFile::copy(QStringLiteral(QUIZORA_UPDATER_BINARY), updater));
        const QString program = standIn(m_dir.filePath(QStringLiteral("program folder")));
        const QByteArray oldProgram = readFile(program);
        QVERIFY(writeFile(QDir(updaterFolder).filePath(QStringLiteral("quizora stand in.tmp")),
                          "#!/bin/sh\necho new\n"));
        const QString log = QDir(updaterFolder).filePath(QStringLiteral("update.log"));

        QProcess running;
        running.start(program, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QProcess update;
        update.start(updater, {QString(program).replace(u' ', QStringLiteral("%32"))});
        QVERIFY(update.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("astept inchiderea programului"), 15000);
        QCOMPARE(update.state(), QProcess::Running);
        QCOMPARE(readFile(program), oldProgram);

        running.kill();
        QVERIFY(running.waitForFinished());
        QVERIFY(update.waitForFinished(15000));
        QCOMPARE(update.exitCode(), int(updaterDone));
        QCOMPARE(readFile(program), QByteArray("#!/bin/sh\necho new\n"));
        QCOMPARE(modeOf(program), standInMode);
        QVERIFY(readFile(log).contains("a fost inlocuit"));
    }

    void updaterWantsOneParameter() {
        const QString folder = m_dir.filePath(QStringLiteral("bad call"));
        QVERIFY(QDir().mkpath(folder));
        const QString updater = QDir(folder).filePath(QStringLiteral("update.exe"));
        QVERIFY(QFile::copy(QStringLiteral(QUIZORA_UPDATER_BINARY), updater));
        QProcess update;
        update.start(updater, {});
        QVERIFY(update.waitForFinished(15000));
        QCOMPARE(update.exitCode(), int(updaterBadCall));
        QVERIFY(readFile(QDir(folder).filePath(QStringLiteral("update.log")))
                    .contains("un singur parametru"));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
