// SPDX-License-Identifier: GPL-3.0-or-later
#include "runprogram.h"
#include "updaterresource.h"
#include "updatetestsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Checks RunProgram and two updater helpers on a Unix system, using /bin/sh and files in one
// temporary folder shared by the whole class. A waited run must hand back the child's exit status.
// An unwaited run returns 0 at once, and the child's later work is seen through a marker file. A
// missing program gives -1 whether or not the call waits. IsUacEnabled must report elevation only
// once the program's folder can't be written by the current user, and carriedUpdater must equal
// the updater binary that was built.
class TestRunProgram : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void waitGivesTheExitCode_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("wait") << int(runWait);
        QTest::newRow("wait, hidden, elevated when needed")
            << int(runWait | runHidden | runElevated);
    }
    void waitGivesTheExitCode() {
        QFETCH(int, flags);
        // The shell exits with 3, so 0 or any other value means the status was lost, even with the
        // hidden and elevated flags added.
        QCOMPARE(RunProgram(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("exit 3")}, flags),
                 3);
    }

    void withoutWaitGivesZeroAndPassesArgumentsAsTheyAre() {
        const QString marker = m_dir.filePath(QStringLiteral("ran"));
        // The first argument holds a quote, blanks, "%32" and a command substitution, the second a
        // bare glob; any shell expansion or quoting on the way would change the lines written
        // back.
        const QStringList odd = {QStringLiteral("/a%32b/q z\"x'$(id)"), QStringLiteral("*")};
        // $0 is the marker path and "$@" the odd arguments; writing a .tmp file and renaming it
        // makes the marker appear only when complete, so the poll below never reads half a file.
        QCOMPARE(RunProgram(QStringLiteral("/bin/sh"),
                            QStringList{QStringLiteral("-c"),
                                        QStringLiteral("printf '%s\\n' \"$@\" > \"$0.tmp\" && "
                                                       "mv \"$0.tmp\" \"$0\""),
                                        marker} +
                                odd,
                            runHidden),
                 0);
        // Without waiting the child may still be running, so this polls for up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 15000);
        QCOMPARE(readFile(marker), (odd.join(u'\n') + u'\n').toUtf8());
    }

    void missingProgramGivesMinusOne_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("wait") << int(runWait);
        QTest::newRow("no wait") << int(runHidden);
    }
    void missingProgramGivesMinusOne() {
        QFETCH(int, flags);
        QCOMPARE(RunProgram(m_dir.filePath(QStringLiteral("missing")), {}, flags), -1);
    }

    void elevationOnlyForAProgramTheUserCannotReplace() {
        const QString program = m_dir.filePath(QStringLiteral("quizora"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A fresh file in the writable temporary folder needs no elevation.
        QVERIFY(!IsUacEnabled(program));
        if (geteuid() == 0)
            QSKIP("root may replace any file");
        // With write permission removed from the folder, this user can no longer replace the
        // program.
        QVERIFY(
            QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool needed = IsUacEnabled(program);
        // Permissions are restored before the verdict is checked, so a failing check still leaves
        // a folder QTemporaryDir can delete.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QVERIFY(needed);
    }

    void carriesTheUpdater() {
        QCOMPARE(carriedUpdater(), readFile(QStringLiteral(QUIZORA_UPDATER_BINARY)));
    }
};

QTEST_GUILESS_MAIN(TestRunProgram)
#include "test_runprogram.moc"
