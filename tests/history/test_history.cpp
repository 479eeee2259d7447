// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "fingerprint.h"
#include "historystore.h"
#include "historytable.h"
#include "numberedset.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

const QDateTime monday(QDate(2026, 3, 2), QTime(9, 30));

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_reported;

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
            QVERIFY(!store.progress(QStringLiteral("a"), 4));
            QVERIFY(
                store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {{0, 1, 2, 0}, 3}));
            QVERIFY(store.saveProgress(QStringLiteral("b"), QStringLiteral("B"), {{2, 2}, 1}));
            QVERIFY(
                store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {{1, 1, 2, 0}, 2}));
        }
        HistoryStore store(path, reporter());
        QCOMPARE(store.progress(QStringLiteral("a"), 4), (StoredProgress{{1, 1, 2, 0}, 2}));
        QCOMPARE(store.progress(QStringLiteral("b"), 2), (StoredProgress{{2, 2}, 1}));
        // What no longer fits the set is not offered.
        QVERIFY(!store.progress(QStringLiteral("a"), 5));
        QVERIFY(store.removeProgress(QStringLiteral("a")));
        QVERIFY(!store.progress(QStringLiteral("a"), 4));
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
        QCOMPARE(store.runs(QStringLiteral("a")), (QList<RunRecord>{newer, older}));
        QCOMPARE(store.runs(), (QList<RunRecord>{newer, otherSet, older}));
        QVERIFY(store.removeRuns(QStringLiteral("a")));
        QCOMPARE(store.runs(), QList<RunRecord>{otherSet});
    }

    void damagedFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a database") << QByteArray("Intrebari\r\n").repeated(500);
        // The first page of an SQLite file with the rest torn off.
        QTest::newRow("torn database") << QByteArray("SQLite format 3\0", 16) +
                                              QByteArray(84, '\x01') + QByteArray(4000, '\xff');
    }
    void damagedFileIsSetAside() {
        QFETCH(QByteArray, content);
        const QString path = freshPath();
        QVERIFY(writeFile(path, content));
        HistoryStore store(path, reporter());
        QVERIFY(store.addRun(run(QStringLiteral("a"), RunKind::SelfTest, monday, 9, 10)));
        QCOMPARE(store.runs().size(), 1);
        QCOMPARE(m_reported.size(), 1);
        QVERIFY(m_reported.first().contains(QStringLiteral("pusa deoparte")));
        QVERIFY(m_reported.first().contains(QDir::toNativeSeparators(store.setAsidePath())));
        // Nothing of the damaged file is lost.
        QCOMPARE(readFile(store.setAsidePath()), content);
    }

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

    void unusableFolderIsToldOnceAndNothingFails() {
        // A file where the database's folder should be.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(blocker, "x"));
        HistoryStore store(blocker + QStringLiteral("/istoric.sqlite"), reporter());
        QVERIFY(!store.progress(QStringLiteral("a"), 3));
        QVERIFY(!store.saveProgress(QStringLiteral("a"), QStringLiteral("A"), {{2, 2, 2}, 0}));
        QVERIFY(!store.addRun(run(QStringLiteral("a"), RunKind::Exam, monday, 10, 20)));
        QVERIFY(store.runs().isEmpty());
        QCOMPARE(m_reported.size(), 1);
        QCOMPARE(readFile(blocker), QByteArray("x"));
    }

    void readOnlyStoreLeavesFilesAlone() {
        const QString missing = freshPath();
        HistoryStore reader(missing, reporter(), true);
        QVERIFY(reader.runs().isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(m_reported.isEmpty());

        const QString damaged = freshPath();
        QVERIFY(writeFile(damaged, QByteArray(2048, 'x')));
        HistoryStore damagedReader(damaged, reporter(), true);
        QVERIFY(damagedReader.runs().isEmpty());
        QCOMPARE(m_reported.size(), 1);
        QCOMPARE(readFile(damaged), QByteArray(2048, 'x'));
    }

    void csvHoldsTheTable() {
        RunRecord test = run(QStringLiteral("a"), RunKind::SelfTest, monday, 7.5, 10);
        test.setName = QStringLiteral("Drept, \"penal\"");
        RunRecord exam = run(QStringLiteral("a"), RunKind::Exam, monday.addSecs(3725), 15, 20);
        exam.setName = QStringLiteral("=HYPERLINK(\"http://x\")");
        exam.durationMs = 3'725'000;
        QCOMPARE(historyCsv({exam, test}),
                 QByteArray("Data,Tip,Intrebari,Corecte,Gresite,Rezultat,Maxim,Durata,Set\r\n"
                            "2026-03-02 10:32:05,Examen,4,3,1,15,20,1:02:05,"
                            "\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                            "2026-03-02 09:30:00,Testare,4,3,1,7.50,10.00,0:01:05,"
                            "\"Drept, \"\"penal\"\"\"\r\n"));
        QCOMPARE(chartValue(test), 7.5);
        QCOMPARE(chartValue(exam), 75.0);
    }

    void csvIsSavedWholeOrNotAtAll() {
        const QString path = m_dir.filePath(QStringLiteral("istoric.csv"));
        const QList<RunRecord> runs{run(QStringLiteral("a"), RunKind::Exam, monday, 15, 20)};
        QVERIFY(saveHistoryCsv(path, runs).isEmpty());
        QCOMPARE(readFile(path), historyCsv(runs));
        const QString error =
            saveHistoryCsv(m_dir.filePath(QStringLiteral("lipsa/istoric.csv")), runs);
        QVERIFY(error.startsWith(QStringLiteral("Fisierul ")));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
