// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "files.h"
#include "fingerprint.h"
#include "historystore.h"
#include "historytable.h"
#include "numberedset.h"
#include "sethistory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every run has 4 asked, 3 right, 1 wrong and 65.4 s, so records differ only in what a test
// passes.
RunRecord run(const QString& fingerprint, RunKind kind, const QDateTime& at, double score,
              double maximum) {
    RunRecord record;
    record.fingerprint = fingerprint;
    record.setName = QStringLiteral("Numerotat");
    record.kind = kind;
    record.finishedAt = at;
    record.asked = 4;
    record.right = 3;
    record.wrong = 1;
    record.score = score;
    record.maximum = maximum;
    record.durationMs = 65'400;
    return record;
}

// The base time of the tests' runs; other times are offsets from it.
const QDateTime monday(QDate(2026, 3, 2), QTime(9, 30));

/// A connection of another program to the file at `path`.
class OtherProgram {
public:
    // A static counter gives each instance its own connection name, since Qt keeps connections by
    // name; the file's folder is made first so SQLite can create the file.
    explicit OtherProgram(const QString& path) {
        static int n = 0;
        m_name = QStringLiteral("other-%1").arg(++n);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // Closing before removing the connection by name lets the file go when the instance does.
    ~OtherProgram() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    /// Runs the statements in order; false at the first that fails.
    bool exec(const QStringList& statements) {
        // Every statement runs on this one connection, so a BEGIN EXCLUSIVE holds the file until a
        // later exec call runs COMMIT.
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        for (const QString& statement : statements) {
            if (!query.exec(statement)) {
                qWarning("%s: %s", qUtf8Printable(statement),
                         qUtf8Printable(query.lastError().text()));
                return false;
            }
        }
        return true;
    }
    /// The first column of the first row of `select`.
    QVariant value(const QString& select) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // An invalid QVariant when the query fails or returns no row.
        return query.exec(select) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

using StateMap = QMap<int, int>;

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The texts the stores hand to their reporter; tests check that a problem is told exactly
    // once, or nothing at all.
    QStringList m_reported;

    // Each call gives a new folder db1, db2, and so on, which does not yet exist, so a store
    // opened there starts with no file.
    QString freshPath() {
        static int n = 0;
        return m_dir.filePath(QStringLiteral("db%1/istoric.sqlite").arg(++n));
    }
    HistoryStore::Reporter reporter() {
        return [this](const QString& text) { m_reported << text; };
    }

private Q_SLOTS:
    void init() { m_reported.clear(); }

    void fingerprintFollowsTheQuestions_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("same");
        // 0: another file, name and address; 1: one answer; 2: one key;
        // 3: text moved from one answer to the next; 4: one question more.
        QTest::newRow("other path and name") << 0 << true;
        QTest::newRow("one answer changed") << 1 << false;
        QTest::newRow("one key changed") << 2 << false;
        QTest::newRow("text moved between answers") << 3 << false;
        QTest::newRow("one question more") << 4 << false;
    }
    // The fingerprint is 64 characters long; because the source and name differ in every row, row
    // 0 shows they don't count, while any change to questions, answers or keys does.
    void fingerprintFollowsTheQuestions() {
        QFETCH(int, change);
        QFETCH(bool, same);
        rec_grila original = numberedSet(5);
        original.source = QStringLiteral("/home/ana/Grile/Numerotat.txt");
        rec_grila other = numberedSet(change == 4 ? 6 : 5, QStringLiteral("77"));
        other.source = QStringLiteral("http://server/get.php?get=77");
        other.name = QStringLiteral("Numerotat (1)");
        if (change == 1)
            other.questions[2].answers[1] = QStringLiteral("B) raspuns 3Bb");
        if (change == 2)
            other.questions[2].correct = 1;
        // Across the two answers the characters are the same and in the same order, yet the
        // fingerprints must still differ.
        if (change == 3) {
            original.questions[0].answers[0] = QStringLiteral("A) ab");
            original.questions[0].answers[1] = QStringLiteral("B) c");
            other.questions[0].answers[0] = QStringLiteral("A) a");
            other.questions[0].answers[1] = QStringLiteral("B) bc");
        }
        const QString fingerprint = setFingerprint(original);
        QCOMPARE(fingerprint.size(), 64);
        QCOMPARE(setFingerprint(other) == fingerprint, same);
    }

    void progressIsKeptPerSet() {
        const QString path = freshPath();
        {
            HistoryStore store(path, reporter());
            // A set with nothing saved gives a successful read holding no progress.
            QVERIFY(!*store.progress(QStringLiteral("a"), 4));
            QVERIFY(store.saveProgress(QStringLiteral("a"), QStringLiteral("A"),
                                       {4, {{0, 0}, {1, 1}, {3, 0}}, 3}));
            QVERIFY(store.saveProgress(QStringLiteral("b"), QStringLiteral("B"), {2, {}, 1}));
            QVERIFY(store.saveProgress(QStringLiteral("a"), QStringLiteral("A"),
                                       {4, {{0, 1}, {3, 2}}, 2}));
        }
        // A new store on the same file reads what the first one saved.
        HistoryStore store(path, reporter());
        // A question never given a state reads as 2, and each save changes only the questions in
        // its map: {0, 1, 2, 0} after the first save, then questions 0 and 3 set to 1 and 2,
        // giving {1, 1, 2, 2} with current 2.
        QCOMPARE(*store.progress(QStringLiteral("a"), 4), (StoredProgress{{1, 1, 2, 2}, 2}));
        QCOMPARE(*store.progress(QStringLiteral("b"), 2), (StoredProgress{{2, 2}, 1}));
        // What no longer fits the set is not offered.
        QVERIFY(!*store.progress(QStringLiteral("a"), 5));
        QVERIFY(m_reported.isEmpty());
    }

    // Two windows on one set, in two programs, each closing in turn.
    void twoStoresOnOneFileKeepBothChanges_data() {
        QTest::addColumn<StateMap>("first");
        QTest::addColumn<StateMap>("second");
        QTest::addColumn<QList<int>>("states");
        QTest::newRow("different questions")
            << StateMap{{1, 0}} << StateMap{{2, 1}} << QList<int>{0, 0, 1, 2, 2};
        QTest::newRow("the same question: the later close")
            << StateMap{{1, 0}, {3, 0}} << StateMap{{1, 1}} << QList<int>{0, 1, 2, 0, 2};
        QTest::newRow("one only moved")
            << StateMap{{4, 1}} << StateMap{} << QList<int>{0, 2, 2, 2, 1};
    }
    // a and b are separate stores on one file: each save merges into what is on disk instead of
    // overwriting it with the store's own older copy.
    void twoStoresOnOneFileKeepBothChanges() {
        QFETCH(StateMap, first);
        QFETCH(StateMap, second);
        QFETCH(QList<int>, states);
        const QString path = freshPath();
        HistoryStore a(path, reporter());
        HistoryStore b(path, reporter());
        // Both opened the set with question 0 assimilated.
        QVERIFY(a.saveProgress(QStringLiteral("s"), QStringLiteral("S"), {5, {{0, 0}}, 0}));
        QVERIFY(*a.progress(QStringLiteral("s"), 5));
        QVERIFY(*b.progress(QStringLiteral("s"), 5));
        QVERIFY(a.saveProgress(QStringLiteral("s"), QStringLiteral("S"), {5, first, 3}));
        QVERIFY(b.saveProgress(QStringLiteral("s"), QStringLiteral("S"), {5, second, 4}));
        // In every row current is the later save's, 4, while states merge question by question.
        const StoredProgress expected{states, 4};
        QCOMPARE(*a.progress(QStringLiteral("s"), 5), expected);
        // A store opened afterwards reads the same, so the merge is on disk and not only in a.
        QCOMPARE(*HistoryStore(path).progress(QStringLiteral("s"), 5), expected);
        QVERIFY(m_reported.isEmpty());
    }

    // Builds a version-1 file by hand, progress kept as a string of state characters, and checks
    // that a writing store takes it over.
    void progressOfTheFirstVersionIsTakenOver() {
        const QString path = freshPath();
        const QString progressTable = QStringLiteral(
            "CREATE TABLE progress (fingerprint TEXT PRIMARY KEY, set_name TEXT NOT NULL, "
            "states TEXT NOT NULL, current INTEGER NOT NULL, saved_at INTEGER NOT NULL)");
        const QString runsTable = QStringLiteral(
            "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, fingerprint TEXT NOT NULL, "
            "set_name TEXT NOT NULL, kind TEXT NOT NULL, finished_at INTEGER NOT NULL, asked "
            "INTEGER NOT NULL, right_answers INTEGER NOT NULL, wrong_answers INTEGER NOT NULL, "
            "score REAL NOT NULL, maximum REAL NOT NULL, duration_ms INTEGER NOT NULL)");
        const QString firstRun =
            QStringLiteral("INSERT INTO runs (fingerprint, set_name, kind, finished_at, asked, "
                           "right_answers, wrong_answers, score, maximum, duration_ms) VALUES "
                           "('a', 'Numerotat', 'exam', %1, 4, 3, 1, 15, 20, 65400)")
                .arg(monday.toMSecsSinceEpoch());
        {
            OtherProgram first(path);
            QVERIFY(first.exec({progressTable, runsTable,
                                "CREATE INDEX runs_by_set ON runs (fingerprint, finished_at)",
                                "INSERT INTO progress VALUES ('a', 'A', '0120', 3, 1000)",
                                "INSERT INTO progress VALUES ('b', 'B', '0x', 0, 1000)", firstRun,
                                "PRAGMA user_version = 1"}));
        }
        // A tool that only reads takes the runs of the first version as they are.
        QCOMPARE(HistoryStore(path, reporter(), true).runs()->size(), 1);
        HistoryStore store(path, reporter());
        // '0120' becomes one state per character, {0, 1, 2, 0}, with current 3 kept.
        QCOMPARE(*store.progress(QStringLiteral("a"), 4), (StoredProgress{{0, 1, 2, 0}, 3}));
        // '0x' holds a character that is no state, so no progress is offered for b.
        QVERIFY(!*store.progress(QStringLiteral("b"), 2));
        QCOMPARE(*store.runs(),
                 QList<RunRecord>{run(QStringLiteral("a"), RunKind::Exam, monday, 15, 20)});
        // A change now replaces only its own question.
        QVERIFY(store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {4, {{2, 0}}, 1}));
        // Only question 2 changes, from 2 to 0; current becomes 1.
        QCOMPARE(*store.progress(QStringLiteral("a"), 4), (StoredProgress{{0, 1, 0, 0}, 1}));
        OtherProgram look(path);
        // Opening for writing raised user_version from 1 to 2 and set the application id read
        // below.
        QCOMPARE(look.value("PRAGMA user_version").toInt(), 2);
        QCOMPARE(look.value("PRAGMA application_id").toInt(), 0x517a6f72);
        QVERIFY(m_reported.isEmpty());
    }

    void runsComeNewestFirstPerSet() {
        HistoryStore store(freshPath(), reporter());
        const RunRecord older = run(QStringLiteral("a"), RunKind::SelfTest, monday, 7.5, 10);
        const RunRecord newer = run(QStringLiteral("a"), RunKind::Exam, monday.addDays(1), 15, 20);
        const RunRecord otherSet =
            run(QStringLiteral("b"), RunKind::Exam, monday.addSecs(60), 5, 20);
        for (const RunRecord& record : {older, newer, otherSet})
            QVERIFY(store.addRun(record));
        // One set's runs come newest first; all runs are ordered by time across sets: the next
        // day, then 60 s after the base time, then the base time.
        QCOMPARE(*store.runs(QStringLiteral("a")), (QList<RunRecord>{newer, older}));
        QCOMPARE(*store.runs(), (QList<RunRecord>{newer, otherSet, older}));
        // Removing set a leaves set b's run.
        QVERIFY(store.removeRuns(QStringLiteral("a")));
        QCOMPARE(*store.runs(), QList<RunRecord>{otherSet});
    }

    void fileRemovedWhileOpenIsStartedAnew() {
        const QString path = freshPath();
        HistoryStore store(path, reporter());
        QVERIFY(store.addRun(run(QStringLiteral("a"), RunKind::SelfTest, monday, 9, 10)));
        // Removed behind the store's back; the next write makes a new file, and the earlier run is
        // gone with the old one.
        QVERIFY(QFile::remove(path));
        const RunRecord later = run(QStringLiteral("a"), RunKind::Exam, monday, 15, 20);
        QVERIFY(store.addRun(later));
        QCOMPARE(*HistoryStore(path).runs(), QList<RunRecord>{later});
    }

    void damagedFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        // 5500 bytes of text, with nothing SQLite could read.
        QTest::newRow("not a database") << QByteArray("Intrebari\r\n").repeated(500);
        // The first page of an SQLite file with the rest torn off.
        QTest::newRow("torn database") << QByteArray("SQLite format 3\0", 16) +
                                              QByteArray(84, '\x01') + QByteArray(4000, '\xff');
    }
    // The damaged file is moved to setAsidePath and a new database takes its place, so the run is
    // written; the one report names the path in native separators.
    void damagedFileIsSetAside() {
        QFETCH(QByteArray, content);
        const QString path = freshPath();
        QVERIFY(writeFile(path, content));
        HistoryStore store(path, reporter());
        QVERIFY(store.addRun(run(QStringLiteral("a"), RunKind::SelfTest, monday, 9, 10)));
        QCOMPARE(store.runs()->size(), 1);
        QCOMPARE(m_reported.size(), 1);
        QVERIFY(m_reported.first().contains(QStringLiteral("pusa deoparte")));
        QVERIFY(m_reported.first().contains(QDir::toNativeSeparators(store.setAsidePath())));
        // Nothing of the damaged file is lost.
        QCOMPARE(readFile(store.setAsidePath()), content);
    }

    // A runs table with other columns under user_version 1 is not taken as this program's: the
    // file is set aside and told once, and the run is written to a new file.
    void foreignTablesAreSetAside() {
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE runs (x INTEGER)")));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        HistoryStore store(path, reporter());
        QVERIFY(store.addRun(run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20)));
        QCOMPARE(m_reported.size(), 1);
        QVERIFY(!store.setAsidePath().isEmpty());
    }

    // Another program's SQLite file where ours should be, as a file or
    // behind a link: its bytes are never changed.
    void foreignDatabaseIsNeverWritten_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("link");
        const QStringList otherId{"CREATE TABLE notes (text TEXT)",
                                  "INSERT INTO notes VALUES ('a mea')",
                                  "PRAGMA application_id = 1234", "PRAGMA user_version = 7"};
        const QStringList noTableOfOurs{"CREATE TABLE notes (text TEXT)",
                                        "INSERT INTO notes VALUES ('a mea')"};
        const QStringList ourNameOtherId{"CREATE TABLE runs (x INTEGER)",
                                         "PRAGMA application_id = 1234"};
        QTest::newRow("another application id in place") << otherId << false;
        QTest::newRow("no table of ours in place") << noTableOfOurs << false;
        QTest::newRow("a table of our name, another id") << ourNameOtherId << false;
        QTest::newRow("link to another application id") << otherId << true;
        QTest::newRow("link to a file without our tables") << noTableOfOurs << true;
    }
    // In place, the file is moved aside unchanged and a new one is written; behind a link, every
    // write fails instead, so neither the target nor the link is touched.
    void foreignDatabaseIsNeverWritten() {
        QFETCH(QStringList, statements);
        QFETCH(bool, link);
        const QString path = freshPath();
        // The linked file's name takes the fresh folder's name, db<n>, so rows don't share a
        // target.
        const QString foreign =
            link
                ? m_dir.filePath(QStringLiteral("altul-%1.db").arg(QFileInfo(path).dir().dirName()))
                : path;
        QVERIFY(OtherProgram(foreign).exec(statements));
        if (link) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(QFile::link(foreign, path));
        }
        const QByteArray bytes = readFile(foreign);

        HistoryStore store(path, reporter());
        const bool kept =
            store.addRun(run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20)).ok();
        QCOMPARE(kept, !link);
        QCOMPARE(
            store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {2, {{0, 0}}, 1}).ok(),
            !link);
        // Both failed calls together are told once.
        QCOMPARE(m_reported.size(), 1);
        QVERIFY(m_reported.first().contains(QStringLiteral("altui program")));
        if (link) {
            QCOMPARE(readFile(foreign), bytes);
            QVERIFY(QFileInfo(path).isSymLink());
            // Nothing waits for a retry either, so the foreign file is not written later.
            QVERIFY(store.pendingFiles().isEmpty());
        } else {
            QCOMPARE(readFile(store.setAsidePath()), bytes);
            QCOMPARE(store.runs()->size(), 1);
        }
    }

    // Another program holds the file while a run ends: the call comes back
    // after the short wait, and the run is written once the file is free.
    void runIsKeptWhileTheFileIsBusy_data() {
        QTest::addColumn<bool>("openedBefore");
        QTest::addColumn<bool>("restart");
        QTest::newRow("store in use, written while running") << true << false;
        QTest::newRow("first use, written while running") << false << false;
        QTest::newRow("written at the next start") << true << true;
    }
    // With openedBefore false, the store that does the held write is opened after the file already
    // holds a run, so it starts by opening the existing file.
    void runIsKeptWhileTheFileIsBusy() {
        QFETCH(bool, openedBefore);
        QFETCH(bool, restart);
        const QString path = freshPath();
        const RunRecord finished = run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20);
        FakeClock clock;
        const auto open = [&] {
            return std::make_unique<HistoryStore>(path, reporter(), false, clock);
        };
        auto store = open();
        QVERIFY(store->addRun(run(QStringLiteral("b"), RunKind::Exam, monday, 5, 20)));
        if (!openedBefore)
            store = open();
        {
            OtherProgram other(path);
            // A DELETE that matches no row: the other connection holds the file in an exclusive
            // transaction without changing any data.
            QVERIFY(other.exec({"BEGIN EXCLUSIVE", "DELETE FROM runs WHERE 0"}));
            QElapsedTimer timer;
            timer.start();
            QVERIFY(store->addRun(finished));
            // The held write returns success within four times busyWaitMs and leaves one file
            // waiting.
            QVERIFY(timer.elapsed() < qint64{4} * HistoryStore::busyWaitMs);
            QCOMPARE(store->pendingFiles().size(), 1);
            // Dropped while the run still waits; the run must then be written by the next store
            // opened on the file.
            if (restart)
                store.reset();
            QVERIFY(other.exec({"COMMIT"}));
        }
        if (restart)
            store = open();
        // Written by the store's own retry, without any call.
        clock.advance(999);
        // The retry is due 1000 ms after the held write, so at 999 a running store still waits,
        // while a reopened store wrote the run as it opened.
        QCOMPARE(store->pendingFiles().isEmpty(), restart); // a new store tries at once
        // The 1000th millisecond brings the retry, and the file is free by then.
        clock.advance(1);
        QVERIFY(store->pendingFiles().isEmpty());
        QCOMPARE(*store->runs(QStringLiteral("a")), QList<RunRecord>{finished});
        QVERIFY(m_reported.isEmpty());
    }

    // A write that keeps finding the file held waits longer each time: 1 s,
    // then 2 s, doubling.
    void retriesWaitLongerEachTime() {
        const QString path = freshPath();
        FakeClock clock;
        HistoryStore store(path, reporter(), false, clock);
        QVERIFY(store.addRun(run(QStringLiteral("b"), RunKind::Exam, monday, 5, 20)));
        const RunRecord finished = run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20);
        OtherProgram other(path);
        QVERIFY(other.exec({"BEGIN EXCLUSIVE", "DELETE FROM runs WHERE 0"}));
        QVERIFY(store.addRun(finished));
        clock.advance(1000); // the first try finds the file held still
        QCOMPARE(store.pendingFiles().size(), 1);
        // Freed only after the first retry has failed; the next comes 2000 ms after it, so at 1999
        // the run still waits.
        QVERIFY(other.exec({"COMMIT"}));
        clock.advance(1999);
        QCOMPARE(store.pendingFiles().size(), 1);
        clock.advance(1);
        QVERIFY(store.pendingFiles().isEmpty());
        QCOMPARE(*store.runs(QStringLiteral("a")), QList<RunRecord>{finished});
        QVERIFY(m_reported.isEmpty());
    }

    void progressIsKeptWhileTheFileIsBusy() {
        const QString path = freshPath();
        HistoryStore store(path, reporter());
        // No clock is passed, so only the read below can bring the waiting save to the file within
        // the test.
        QVERIFY(store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {3, {{0, 0}}, 0}));
        {
            OtherProgram other(path);
            QVERIFY(other.exec({"BEGIN EXCLUSIVE", "DELETE FROM runs WHERE 0"}));
            // While the file is held, the save waits in the store instead of failing.
            QVERIFY(store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {3, {{2, 1}}, 2}));
            QVERIFY(other.exec({"COMMIT"}));
        }
        // Read after the file is free: what waited comes first.
        QCOMPARE(*store.progress(QStringLiteral("a"), 3), (StoredProgress{{0, 2, 1}, 2}));
        // The saved {0, 2, 2} with question 2 set to 1 gives {0, 2, 1} with current 2, and nothing
        // is left waiting.
        QVERIFY(store.pendingFiles().isEmpty());
        QVERIFY(m_reported.isEmpty());
    }

    // 262 and 522 are SQLite extended codes, whose low bytes are 6 (a locked table) and 10 (an I/O
    // error).
    void databaseErrorsAreToldInRomanian_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cause");
        QTest::newRow("locked") << "5"
                                << "fisierul este folosit de alt program";
        QTest::newRow("locked table") << "262"
                                      << "fisierul este folosit de alt program";
        QTest::newRow("read-only") << "8"
                                   << "fisierul nu poate fi scris (este doar pentru citire)";
        QTest::newRow("not a database") << "26"
                                        << "fisierul nu este o baza de date";
        QTest::newRow("disk full") << "13"
                                   << "discul este plin";
        QTest::newRow("input/output") << "522"
                                      << "eroare de citire sau de scriere pe disc";
    }
    void databaseErrorsAreToldInRomanian() {
        QFETCH(QString, code);
        QFETCH(QString, cause);
        const QSqlError error(QStringLiteral("Unable to fetch row"),
                              QStringLiteral("database is locked"), QSqlError::StatementError,
                              code);
        // describeDatabaseError also logs the driver's text as a warning; ignoreMessage expects
        // it, so the test fails if the warning is missing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("database is locked"));
        QCOMPARE(describeDatabaseError(error), cause);
    }

    void unusableFolderIsToldOnceAndNothingFails() {
        // A file where the database's folder should be.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(blocker, "x"));
        // The folder can't be made, because a file of that name is in its way.
        HistoryStore store(blocker + QStringLiteral("/istoric.sqlite"), reporter());
        // Every call fails with the one text told.
        const QStringList failures{
            store.progress(QStringLiteral("a"), 3).message(),
            store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {3, {{0, 0}}, 0})
                .message(),
            store.addRun(run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20)).message(),
            store.runs().message()};
        // Told once, although all four calls failed.
        QCOMPARE(m_reported.size(), 1);
        QVERIFY(m_reported.first().startsWith(QStringLiteral("Progresul invatarii")));
        // Every call returns the same text that was reported.
        QCOMPARE(failures, QStringList(4, m_reported.first()));
        // The file in the folder's place is left as it was.
        QCOMPARE(readFile(blocker), QByteArray("x"));
    }

    // Read-only, a missing file gives an empty list and is not created; a damaged file is reported
    // and returned as a failure, but not set aside.
    void readOnlyStoreLeavesFilesAlone() {
        const QString missing = freshPath();
        HistoryStore reader(missing, reporter(), true);
        QVERIFY(reader.runs()->isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(m_reported.isEmpty());

        const QString damaged = freshPath();
        QVERIFY(writeFile(damaged, QByteArray(2048, 'x')));
        HistoryStore damagedReader(damaged, reporter(), true);
        const Result<QList<RunRecord>> read = damagedReader.runs();
        QVERIFY(!read);
        QCOMPARE(m_reported, QStringList{read.message()});
        QCOMPARE(readFile(damaged), QByteArray(2048, 'x'));
    }

    // Rows keep the order given; the exam is 3725 s after the self-test, so 10:32:05 and 1:02:05,
    // while 65.4 s becomes 0:01:05.
    void csvHoldsTheTable() {
        RunRecord test = run(QStringLiteral("a"), RunKind::SelfTest, monday, 7.5, 10);
        test.setName = QStringLiteral("Drept, \"penal\"");
        RunRecord exam = run(QStringLiteral("a"), RunKind::Exam, monday.addSecs(3725), 15, 20);
        exam.setName = QStringLiteral("=HYPERLINK(\"http://x\")");
        exam.durationMs = 3'725'000;
        // The self-test's numbers get two decimals and the exam's none; names are quoted with
        // quotes doubled, and a name starting with '=' gets a leading apostrophe.
        QCOMPARE(historyCsv({exam, test}),
                 QByteArray("Data,Tip,Intrebari,Corecte,Gresite,Rezultat,Maxim,Durata,Set\r\n"
                            "2026-03-02 10:32:05,Examen,4,3,1,15,20,1:02:05,"
                            "\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                            "2026-03-02 09:30:00,Testare,4,3,1,7.50,10.00,0:01:05,"
                            "\"Drept, \"\"penal\"\"\"\r\n"));
        // A self-test charts its own score; an exam charts a percentage: 15 of 20 is 75.
        QCOMPARE(chartValue(test), 7.5);
        QCOMPARE(chartValue(exam), 75.0);
    }

    // One save into the temporary folder writes exactly historyCsv; the other targets a folder
    // that does not exist and fails with a message.
    void csvIsSavedWholeOrNotAtAll() {
        const QString path = m_dir.filePath(QStringLiteral("istoric.csv"));
        const QList<RunRecord> runs{run(QStringLiteral("a"), RunKind::Exam, monday, 15, 20)};
        QVERIFY(saveHistoryCsv(path, runs));
        QCOMPARE(readFile(path), historyCsv(runs));
        const Result<void> failed =
            saveHistoryCsv(m_dir.filePath(QStringLiteral("lipsa/istoric.csv")), runs);
        QVERIFY(!failed);
        QVERIFY(failed.message().startsWith(QStringLiteral("Fisierul ")));
    }

    // What the history window shows of a set: its runs only, newest first;
    // deleting them leaves the other sets' runs, and the CSV holds the table.
    void setHistoryShowsDeletesAndSavesTheSetsRuns() {
        HistoryStore store(freshPath(), reporter());
        const rec_grila set = numberedSet(3);
        const QString fingerprint = setFingerprint(set);
        const RunRecord test = run(fingerprint, RunKind::SelfTest, monday, 6.5, 10);
        const RunRecord exam = run(fingerprint, RunKind::Exam, monday.addDays(2), 80, 100);
        const RunRecord otherSet =
            run(QStringLiteral("altul"), RunKind::Exam, monday.addDays(3), 40, 100);
        for (const RunRecord& record : {test, exam, otherSet})
            QVERIFY(store.addRun(record));

        SetHistory history(store, set);
        QCOMPARE(history.setName(), QStringLiteral("Numerotat"));
        // Only this set's runs, newest first: the exam two days after the self-test.
        QCOMPARE(history.runs(), (QList<RunRecord>{exam, test}));
        QCOMPARE(history.csvFileName(), QStringLiteral("Numerotat - istoric.csv"));
        const QString csv = m_dir.filePath(QStringLiteral("Numerotat - istoric.csv"));
        QVERIFY(history.saveCsv(csv));
        QCOMPARE(readFile(csv), historyCsv({exam, test}));

        QSignalSpy changed(&history, &SetHistory::runsChanged);
        // Removing emits runsChanged once, empties this set's list and keeps the other set's run
        // in the store.
        QVERIFY(history.removeRuns());
        QCOMPARE(changed.count(), 1);
        QVERIFY(history.runs().isEmpty());
        QCOMPARE(*store.runs(), QList<RunRecord>{otherSet});
        QVERIFY(m_reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
