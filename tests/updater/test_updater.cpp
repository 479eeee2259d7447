// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterjob.h"
#include "updatetestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read, write and execute for the owner alone, the mode 0700 that make gives the update folder;
// Spoil::OpenFolder adds group and other read and execute on top, giving the 755 that the refusal
// message names.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

/// An update as the program leaves it: the folder (mode 0700) with the new
/// version of "quizora", its ".sig" and the test key; and, elsewhere, the
/// program it replaces.
struct UpdateFixture {
    // Owns every path below and removes them when the fixture is destroyed; members initialize in
    // declaration order, so dir has to stay first for the derived paths to be built from it.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("update"));
    const QString program = dir.filePath(QStringLiteral("program/quizora"));
    // The new version sits in the update folder under the program's file name plus .tmp, with its
    // signature beside it under that name plus .sig.
    const QString next = folder + QStringLiteral("/quizora.tmp");
    const QString signature = next + QStringLiteral(".sig");
    const QByteArray oldProgram = "#!/bin/sh\necho old\n";
    // The new content names 10.0.17, the same version make signs it as, which is above the 10.0.16
    // the checks run against.
    const QByteArray newProgram = "#!/bin/sh\necho 10.0.17\n";

    // Builds the update step by step and stops at the first step that fails, since && skips the
    // rest. The program gets standInMode so tests can see that replacement keeps it, and the
    // folder is narrowed to 0700 only after the key and files are in it.
    bool make() {
        return writeFile(program, oldProgram) && QFile::setPermissions(program, standInMode) &&
               writeFile(next, newProgram) &&
               writeFile(signature, signedAs(QStringLiteral("10.0.17"), newProgram)) &&
               writeFile(folder + QStringLiteral("/update-key.pub"), fixture("test-update.pub")) &&
               QFile::setPermissions(folder, ownerOnly);
    }
    // The log the updater appends to inside the update folder; tests read it to see which refusals
    // and waits were recorded.
    QByteArray log() const { return readFile(folder + QStringLiteral("/update.log")); }
};

/// How a test spoils an update.
enum class Spoil {
    // Each value is applied by TestUpdater::spoil after make; Nothing leaves the validly signed
    // update as made, the baseline that must be accepted.
    Nothing,
    Unsigned,
    Tampered,
    OtherKey,
    Link,
    Fifo,
    OpenFolder,
    FolderLink,
    ForeignFolder,
    // The two elevated cases set PKEXEC_UID and are only run when the tests themselves run as
    // root.
    ElevatedWithUsersKey,
    RootFolderForAnotherUser,
    OlderVersion,
    ProgramLink,
};

} // namespace

// Registering Spoil and ReplaceStep as metatypes lets QTest keep them in data columns and QFETCH
// them back.
Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(ReplaceStep)

class TestUpdater : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns whether the spoiling itself worked, so a broken setup fails the test before the
    // updater is asked. elsewhere is a path beside the update folder, outside it, used as the far
    // end of moves and links.
    static bool spoil(UpdateFixture& update, Spoil how) {
        const QString elsewhere = update.dir.filePath(QStringLiteral("elsewhere"));
        switch (how) {
        case Spoil::Nothing:
            return true;
        case Spoil::Unsigned:
            return QFile::remove(update.signature);
        // Flips the lowest bit of one byte: the length stays the same and the content differs, so
        // only the signature check can tell.
        case Spoil::Tampered: {
            QByteArray bytes = update.newProgram;
            bytes[12] = char(bytes.at(12) ^ 1);
            return writeFile(update.next, bytes);
        }
        // The signature was made with the test key, so putting another key in its place makes a
        // valid signature fail to verify.
        case Spoil::OtherKey:
            return writeFile(update.folder + QStringLiteral("/update-key.pub"),
                             fixture("other-update.pub"));
        // The real file moves out of the folder and a symbolic link takes its name, so bytes and
        // signature are unchanged and only the link itself can be refused.
        case Spoil::Link:
            return QFile::rename(update.next, elsewhere) && QFile::link(elsewhere, update.next);
        // The name now belongs to a FIFO with mode 0600, something that exists but is no regular
        // file.
        case Spoil::Fifo:
            return QFile::remove(update.next) &&
                   mkfifo(QFile::encodeName(update.next).constData(), 0600) == 0;
        case Spoil::OpenFolder:
            return QFile::setPermissions(
                update.folder, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The folder's path becomes a link to the moved folder, whose mode and files are
        // untouched, so the refusal can only come from the link.
        case Spoil::FolderLink:
            return QFile::rename(update.folder, elsewhere) && QFile::link(elsewhere, update.folder);
        case Spoil::ForeignFolder:
            return chown(QFile::encodeName(update.folder).constData(), 65534, 65534) == 0;
        case Spoil::ElevatedWithUsersKey:
            // Root for a user whose own folder holds the key: that key counts for nothing.
            qputenv("PKEXEC_UID", "65534");
            // The folder goes to the uid that PKEXEC_UID names, so the owner check passes and the
            // expected refusal is the signature's.
            return chown(QFile::encodeName(update.folder).constData(), 65534, 65534) == 0;
        case Spoil::RootFolderForAnotherUser:
            // Root's own 0700 folder (a mounted stick can claim root), given for a user.
            qputenv("PKEXEC_UID", "65534");
            // The folder stays root's while PKEXEC_UID names another uid, so the folder is not
            // that user's.
            return true;
        // The same bytes, validly signed but as 10.0.15, which is below the 10.0.16 the checks
        // compare with.
        case Spoil::OlderVersion:
            return writeFile(update.signature,
                             signedAs(QStringLiteral("10.0.15"), update.newProgram));
        // The target gets mode 04755, set-user-id, and the link then takes the program's name, so
        // any write through that name would reach it.
        case Spoil::ProgramLink:
            // The program's name a link to a set-user-id program elsewhere.
            return writeFile(elsewhere, "#!/bin/sh\necho victim\n") &&
                   chmod(QFile::encodeName(elsewhere).constData(), 04755) == 0 &&
                   QFile::remove(update.program) && QFile::link(elsewhere, update.program);
        }
        // Only a value outside the enumeration gets here; returning false makes the caller's
        // QVERIFY fail.
        return false;
    }

private Q_SLOTS:
    // QTest calls cleanup after each test function and data row; unsetting PKEXEC_UID keeps an
    // elevated case from leaking into the next one.
    void cleanup() { qunsetenv("PKEXEC_UID"); }

    // Each %32 stands for one blank, as the second row shows twice in a row; any other percent
    // sequence, including %20 and a cut-off %3, passes through unchanged.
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

    // Replacement must write the new bytes, keep the old file's mode and leave no temporary or
    // backup file beside the program; QDir::Hidden makes dot-files count too.
    void replaceKeepsModeAndLeavesNothingBeside() {
        UpdateFixture update;
        QVERIFY(update.make());
        const Result<QString> result = replaceProgram(update.program, "new program");
        QVERIFY2(result, qPrintable(result.message()));
        QCOMPARE(readFile(update.program), QByteArray("new program"));
        QCOMPARE(modeOf(update.program), standInMode);
        QCOMPARE(QFileInfo(update.program).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quizora")});
    }

    // Empty new content is refused and the old program stays as it was; a program in a folder that
    // does not exist is refused with a message.
    void failedReplaceKeepsTheOldProgram() {
        UpdateFixture update;
        QVERIFY(update.make());
        QVERIFY(!replaceProgram(update.program, QByteArray()));
        QCOMPARE(readFile(update.program), update.oldProgram);
        const Result<QString> missing =
            replaceProgram(update.dir.filePath(QStringLiteral("none/quizora")), "new");
        QVERIFY(!missing);
        QVERIFY(!missing.message().isEmpty());
    }

    /// What the updater checks before it replaces anything.
    void checksBeforeItReplaces_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<bool>("needsRoot");
        QTest::newRow("signed") << Spoil::Nothing << QString() << false;
        QTest::newRow("unsigned") << Spoil::Unsigned << "quizora.tmp.sig nu s-a putut citi"
                                  << false;
        QTest::newRow("one byte changed")
            << Spoil::Tampered << "Semnatura versiunii noi nu se verifica" << false;
        QTest::newRow("signed with a key nobody trusts")
            << Spoil::OtherKey << "Semnatura versiunii noi nu se verifica" << false;
        QTest::newRow("a link") << Spoil::Link << "quizora.tmp este o legatura" << false;
        QTest::newRow("not a regular file")
            << Spoil::Fifo << "quizora.tmp nu este un fisier obisnuit" << false;
        QTest::newRow("folder others may enter")
            << Spoil::OpenFolder << "nu este privat (drepturi 755" << false;
        QTest::newRow("folder is a link") << Spoil::FolderLink << "nu s-a putut deschide" << false;
        QTest::newRow("folder of another user")
            << Spoil::ForeignFolder << "nu este al utilizatorului" << true;
        QTest::newRow("elevated: the user's key is not trusted")
            << Spoil::ElevatedWithUsersKey << "Semnatura versiunii noi nu se verifica" << true;
        QTest::newRow("elevated: root's own folder is not the user's")
            << Spoil::RootFolderForAnotherUser << "nu este al utilizatorului" << true;
        // 10.0.15 is compared with the current 10.0.16 passed in checksBeforeItReplaces, and both
        // versions appear in the message.
        QTest::newRow("signed as an older version")
            << Spoil::OlderVersion
            << "Versiunea noua 10.0.15 este mai veche decat versiunea 10.0.16" << false;
    }
    void checksBeforeItReplaces() {
        QFETCH(Spoil, spoil);
        QFETCH(QString, message);
        QFETCH(bool, needsRoot);
        if (needsRoot && geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        UpdateFixture update;
        QVERIFY(update.make());
        // this-> tells the static member spoil apart from the local QFETCH variable of the same
        // name.
        QVERIFY(this->spoil(update, spoil));

        // The current version given is 10.0.16, so the update signed as 10.0.17 is newer and, when
        // unspoiled, accepted.
        const Result<CheckedUpdate> checked = readCheckedUpdate(
            UpdateFolder(update.folder), update.program, QStringLiteral("10.0.16"));
        // Acceptance must match an empty expected message exactly, so an update accepted when it
        // should be refused fails here.
        QCOMPARE(checked.ok(), message.isEmpty());
        if (checked) {
            // An accepted update hands back the bytes read from quizora.tmp and the version taken
            // from its signature.
            QCOMPARE(checked->bytes, update.newProgram);
            QCOMPARE(checked->version, QStringLiteral("10.0.17"));
        } else {
            // A refusal carries no bytes: it holds only its message.
            QVERIFY2(checked.message().contains(message), qPrintable(checked.message()));
        }
    }

    /// The program's folder and name, attacked: each refused, or harmless.
    void replaceRefusesOrIsHarmless_data() {
        // Each attack is a word the test function switches on; an empty message means the
        // replacement must succeed and be harmless.
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("message"); // empty: replaced, harmlessly
        QTest::newRow("the program a link to a set-user-id file")
            << "program link"
            << "este o legatura, nu un fisier";
        QTest::newRow("the program's folder a link") << "folder link"
                                                     << "nu s-a putut deschide";
        QTest::newRow("a link on the way to the folder") << "link on the way"
                                                         << "nu s-a putut deschide";
        // These rows are replaced, and the mode check at the end shows the set-id bit is gone from
        // the new file.
        QTest::newRow("set-user-id program") << "setuid" << QString();
        QTest::newRow("set-group-id program") << "setgid" << QString();
        QTest::newRow("folder others may write, as root") << "open folder"
                                                          << "nu este doar al lui root";
    }
    void replaceRefusesOrIsHarmless() {
        QFETCH(QString, attack);
        QFETCH(QString, message);
        if (attack == QLatin1String("open folder") && geteuid() != 0)
            QSKIP("the folder rule is root's");
        QTemporaryDir dir;
        // The victim folder holds passwd with the set-user-id bit, the file each attack aims at;
        // after the call its content, mode and folder listing must be as before.
        const QString victim = dir.filePath(QStringLiteral("victim"));
        const QString victimFile = victim + QStringLiteral("/passwd");
        QVERIFY(writeFile(victimFile, "victim"));
        QVERIFY(chmod(QFile::encodeName(victimFile).constData(), 04755) == 0);
        const QString folder = dir.filePath(QStringLiteral("program"));
        QString program = folder + QStringLiteral("/passwd");
        QVERIFY(writeFile(program, "old"));
        // The old program carries set-group-id for the setgid row and set-user-id for every other
        // row.
        const mode_t oldMode = attack == QLatin1String("setgid") ? 02755 : 04755;
        QVERIFY(chmod(QFile::encodeName(program).constData(), oldMode) == 0);
        // program link puts a link to the victim file at the program's name; folder link puts a
        // link to the victim folder at the program folder's name.
        if (attack == QLatin1String("program link")) {
            QVERIFY(QFile::remove(program));
            QVERIFY(QFile::link(victimFile, program));
        } else if (attack == QLatin1String("folder link")) {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QFile::link(victim, folder));
        } else if (attack == QLatin1String("link on the way")) {
            // way is a link to the temporary directory itself, so way/victim/passwd reaches the
            // victim file through a linked component rather than a linked last name.
            QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("way"))));
            program = dir.filePath(QStringLiteral("way/victim/passwd"));
        } else if (attack == QLatin1String("open folder")) {
            QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }

        const Result<QString> result = replaceProgram(program, "new");
        // Checked before the outcome: whatever replaceProgram returns, the victim keeps its bytes
        // and mode 04755, and nothing appears next to it.
        QCOMPARE(readFile(victimFile), QByteArray("victim"));
        struct stat victimInfo {};
        QCOMPARE(stat(QFile::encodeName(victimFile).constData(), &victimInfo), 0);
        QCOMPARE(victimInfo.st_mode & 07777, mode_t(04755));
        QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("passwd")});
        if (!message.isEmpty()) {
            QVERIFY(!result);
            QVERIFY2(result.message().contains(message), qPrintable(result.message()));
            return;
        }
        QVERIFY2(result, qPrintable(result.message()));
        QCOMPARE(readFile(program), QByteArray("new"));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(program).constData(), &info), 0);
        // Masking with 07777 keeps the permission and set-id bits; 0755 means the old file's
        // set-id bit was not carried over.
        QCOMPARE(info.st_mode & 07777, mode_t(0755));
    }

    /// The program's folder swapped for a link to another folder between any
    /// two steps: that other folder never gets a file, and the folder opened
    /// at the start ends up with the whole new program and nothing else.
    void folderSwappedBetweenStepsChangesNothingElsewhere_data() {
        // Each row names the step at which the hook below swaps the folder for a link.
        QTest::addColumn<ReplaceStep>("step");
        QTest::newRow("folder opened") << ReplaceStep::FolderOpened;
        QTest::newRow("program checked") << ReplaceStep::ProgramChecked;
        QTest::newRow("temporary file made") << ReplaceStep::TemporaryMade;
        QTest::newRow("written") << ReplaceStep::Written;
        QTest::newRow("before the rename") << ReplaceStep::BeforeRename;
    }
    void folderSwappedBetweenStepsChangesNothingElsewhere() {
        QFETCH(ReplaceStep, step);
        QTemporaryDir dir;
        // rootOnly is the folder the swapped-in link points to; its one file must end as it began.
        const QString rootOnly = dir.filePath(QStringLiteral("etc"));
        QVERIFY(writeFile(rootOnly + QStringLiteral("/quizora"), "root's file"));
        const QString folder = dir.filePath(QStringLiteral("attacker"));
        const QString moved = dir.filePath(QStringLiteral("attacker-moved"));
        QVERIFY(writeFile(folder + QStringLiteral("/quizora"), "old"));
        QVERIFY(chmod(QFile::encodeName(folder + QStringLiteral("/quizora")).constData(), 0755) ==
                0);

        // The third argument is called at each ReplaceStep; at the chosen step it renames the
        // program folder to moved and puts a link to rootOnly at the old name.
        const Result<QString> result =
            replaceProgram(folder + QStringLiteral("/quizora"), "new", [&](ReplaceStep reached) {
                if (reached == step)
                    QVERIFY(QFile::rename(folder, moved) && QFile::link(rootOnly, folder));
            });
        // The swap does not make the replacement fail: it finishes in the folder opened at the
        // start, now reached as moved.
        QVERIFY2(result, qPrintable(result.message()));
        QCOMPARE(QDir(rootOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quizora")});
        QCOMPARE(readFile(rootOnly + QStringLiteral("/quizora")), QByteArray("root's file"));
        // moved holds only the new quizora, so no temporary file was left there either.
        QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quizora")});
        QCOMPARE(readFile(moved + QStringLiteral("/quizora")), QByteArray("new"));
    }

    // Control characters and U+202E become a backslash, u and four lowercase hex digits, so a
    // newline in a path cannot start a second log line; a backslash is doubled, so text that
    // already looks like an escape stays distinguishable.
    void escapedForLog_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "/opt/q/quizora 10.0.17"
                               << "/opt/q/quizora 10.0.17";
        QTest::newRow("a forged line") << "/a\n2026-01-01T00:00:00 Programul a fost inlocuit"
                                       << "/a\\u000a2026-01-01T00:00:00 Programul a fost inlocuit";
        QTest::newRow("carriage return and escape") << "a\rb\x1b[2Jc"
                                                    << "a\\u000db\\u001b[2Jc";
        QTest::newRow("right-to-left override") << QString::fromUtf8("a\u202Eb") << "a\\u202eb";
        QTest::newRow("a backslash stays readable") << "a\\u000ab"
                                                    << "a\\\\u000ab";
    }
    void escapedForLog() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(::escapedForLog(text), logged);
    }

    /// A path with a newline cannot forge a line, and root never logs into a
    /// folder that is not the user's.
    void logIsOneLinePerEntryAndOnlyTheUsers() {
        UpdateFixture update;
        QVERIFY(update.make());
        // The one entry must end up as one line: its own newline is escaped, leaving only the
        // entry's final line end.
        appendLog(UpdateFolder(update.folder), QStringLiteral("Actualizare pentru /a\nforged"));
        QCOMPARE(update.log().count('\n'), 1);
        QVERIFY(update.log().contains("/a\\u000aforged"));
        if (geteuid() != 0)
            return;
        QVERIFY(QFile::remove(update.folder + QStringLiteral("/update.log")));
        qputenv("PKEXEC_UID", "65534"); // root's own folder, for another user
        appendLog(UpdateFolder(update.folder), QStringLiteral("line"));
        QVERIFY(!QFile::exists(update.folder + QStringLiteral("/update.log")));
    }

    void waitForEndGivesUp() {
        // The first condition never turns false, so waitForEnd gives up once its limit of 30
        // passes and returns false; the second turns false on its third call, well inside 60000,
        // so it returns true after exactly three checks.
        QVERIFY(!waitForEnd([] { return true; }, 30, 5));
        int checks = 0;
        QVERIFY(waitForEnd([&checks] { return ++checks < 3; }, 60000, 1));
        QCOMPARE(checks, 3);
    }

    void seesTheRunningProgram() {
        const QString program = standIn(m_dir.filePath(QStringLiteral("running")));
        // Not found before the start, found once started, and not found after being killed and
        // waited for; QTRY_VERIFY polls, so the check need not hold at once.
        QVERIFY(!isProgramRunning(program));
        QProcess running;
        running.start(program, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY(isProgramRunning(program));
        // The same bytes elsewhere are another program.
        const QString copy = standIn(m_dir.filePath(QStringLiteral("not running")));
        // isProgramRunning therefore goes by the program's path, not by its content.
        QVERIFY(!isProgramRunning(copy));
        running.kill();
        QVERIFY(running.waitForFinished());
        QVERIFY(!isProgramRunning(program));
    }

    void logNeverFollowsALink() {
        UpdateFixture update;
        QVERIFY(update.make());
        const QString victim = update.dir.filePath(QStringLiteral("victim"));
        QVERIFY(writeFile(victim, "keep"));
        // A symbolic link at the log's name: appending must not write to its target.
        QVERIFY(QFile::link(victim, update.folder + QStringLiteral("/update.log")));
        appendLog(UpdateFolder(update.folder), QStringLiteral("line"));
        QCOMPARE(readFile(victim), QByteArray("keep"));

        // Nor a second name of a file elsewhere.
        QVERIFY(QFile::remove(update.folder + QStringLiteral("/update.log")));
        // link makes a hard link, a second name of the victim file inside the folder, which a
        // check for symbolic links alone would not notice.
        QVERIFY(link(QFile::encodeName(victim).constData(),
                     QFile::encodeName(update.folder + "/update.log").constData()) == 0);
        appendLog(UpdateFolder(update.folder), QStringLiteral("line"));
        QCOMPARE(readFile(victim), QByteArray("keep"));

        // With the log removed, two entries make a fresh file of two lines; splitting after the
        // final newline leaves an empty third part, hence 3.
        QVERIFY(QFile::remove(update.folder + QStringLiteral("/update.log")));
        appendLog(UpdateFolder(update.folder), QStringLiteral("first"));
        appendLog(UpdateFolder(update.folder), QStringLiteral("second"));
        const QList<QByteArray> lines = update.log().split('\n');
        QCOMPARE(lines.size(), 3);
        // Each line ends with a space and the logged text, after whatever the log puts first.
        QVERIFY(lines.at(0).endsWith(" first"));
        QVERIFY(lines.at(1).endsWith(" second"));
    }

    /// The executable: refuses a spoiled update with its exit code and leaves
    /// the program as it was.
    void updaterRefusesASpoiledUpdate_data() {
        // exitCode is the updater's exit status, logged tells whether the refusal line reaches
        // update.log, and asRoot rows need the tests to run as root.
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("logged"); // into the update's folder
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("one byte changed")
            << Spoil::Tampered << int(updaterRefused) << true << false;
        QTest::newRow("a link") << Spoil::Link << int(updaterRefused) << true << false;
        QTest::newRow("unsigned") << Spoil::Unsigned << int(updaterRefused) << true << false;
        QTest::newRow("an older version, validly signed")
            << Spoil::OlderVersion << int(updaterRefused) << true << false;
        // Here the checks pass and the replacement itself fails, hence updaterFailed rather than
        // updaterRefused.
        QTest::newRow("the program a link to a set-user-id file")
            << Spoil::ProgramLink << int(updaterFailed) << true << false;
        // Root does not log into a folder that is not the user's, so nothing is logged in this
        // row.
        QTest::newRow("root's own folder for another user")
            << Spoil::RootFolderForAnotherUser << int(updaterRefused) << false << true;
        QTest::newRow("the user's key, elevated")
            << Spoil::ElevatedWithUsersKey << int(updaterRefused) << true << true;
    }
    void updaterRefusesASpoiledUpdate() {
        QFETCH(Spoil, spoil);
        QFETCH(int, exitCode);
        QFETCH(bool, logged);
        QFETCH(bool, asRoot);
        if (asRoot && geteuid() != 0)
            QSKIP("only root can run for another user");
        UpdateFixture update;
        QVERIFY(update.make());
        QVERIFY(this->spoil(update, spoil));
        const QString elsewhere = update.dir.filePath(QStringLiteral("elsewhere"));
        // Read before the run, so rows that never create elsewhere still compare like with like.
        const QByteArray elsewhereBefore = readFile(elsewhere);
        QProcess updater;
        updater.start(QStringLiteral(QUIZORA_UPDATER_BINARY), {update.program, update.folder});
        QVERIFY(updater.waitForFinished(15000));
        QCOMPARE(updater.exitCode(), exitCode);
        // With ProgramLink the program's name still leads to the set-user-id file, so reading it
        // gives that file's unchanged content.
        QCOMPARE(readFile(update.program),
                 spoil == Spoil::ProgramLink ? elsewhereBefore : update.oldProgram);
        QCOMPARE(readFile(elsewhere), elsewhereBefore);
        QCOMPARE(QFileInfo(update.program).isSymLink(), spoil == Spoil::ProgramLink);
        QCOMPARE(update.log().contains("Programul vechi a ramas neschimbat."), logged);
        QVERIFY(updater.readAllStandardError().contains("Programul vechi a ramas neschimbat."));
    }

    /// The executable itself: it waits for the program's end, then replaces it.
    void updaterReplacesTheProgramAfterItEnds() {
        UpdateFixture update;
        const QString program = standIn(update.dir.filePath(QStringLiteral("program folder")));
        const QByteArray oldProgram = readFile(program);
        // Built by hand rather than with make, since the program here is one the test starts and
        // keeps running; the update file's name has blanks too.
        const QString next = update.folder + QStringLiteral("/quizora stand in.tmp");
        QVERIFY(writeFile(next, update.newProgram));
        QVERIFY(writeFile(next + QStringLiteral(".sig"),
                          signedAs(QStringLiteral("10.0.17"), update.newProgram)));
        QVERIFY(writeFile(update.folder + QStringLiteral("/update-key.pub"),
                          fixture("test-update.pub")));
        QVERIFY(QFile::setPermissions(update.folder, ownerOnly));

        QProcess running;
        running.start(program, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        QProcess updater;
        // Blanks in the path go as %32, the form programPathFrom turns back into blanks.
        updater.start(QStringLiteral(QUIZORA_UPDATER_BINARY),
                      {QString(program).replace(u' ', QStringLiteral("%32")), update.folder});
        QVERIFY(updater.waitForStarted());
        // Once the log says the updater is waiting, it must still be running and the program's
        // file unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(update.log().contains("astept inchiderea programului"), 15000);
        QCOMPARE(updater.state(), QProcess::Running);
        QCOMPARE(readFile(program), oldProgram);

        // Only after the program ends does the updater replace it, exiting with updaterDone, the
        // new bytes in place and the old mode kept.
        running.kill();
        QVERIFY(running.waitForFinished());
        QVERIFY(updater.waitForFinished(15000));
        QCOMPARE(updater.exitCode(), int(updaterDone));
        QCOMPARE(readFile(program), update.newProgram);
        QCOMPARE(modeOf(program), standInMode);
        QVERIFY(update.log().contains("a fost inlocuit"));
    }

    void updaterWantsTheProgramAndTheFolder() {
        QProcess updater;
        updater.start(QStringLiteral(QUIZORA_UPDATER_BINARY), {QStringLiteral("/opt/q/quizora")});
        QVERIFY(updater.waitForFinished(15000));
        QCOMPARE(updater.exitCode(), int(updaterBadCall));
        QVERIFY(updater.readAllStandardError().contains("doi parametri"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop QProcess and the
// QTRY_ macros rely on.
QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
