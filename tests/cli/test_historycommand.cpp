// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "fingerprint.h"
#include "historystore.h"
#include "historytable.h"
#include "programrun.h"
#include "reader.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sampleSet = QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Istoria Romaniei.txt");

// Builds a finished run on a fixed date at 18:minute, so minute alone orders the records. Each run
// has 10 questions asked, 8 right and 2 wrong; exams score 40 of 50 and self-tests 8 of 10.
RunRecord finished(const QString& fingerprint, const QString& name, RunKind kind, int minute) {
    RunRecord run;
    run.fingerprint = fingerprint;
    run.setName = name;
    run.kind = kind;
    run.finishedAt = QDateTime(QDate(2026, 5, 4), QTime(18, minute));
    run.asked = 10;
    run.right = 8;
    run.wrong = 2;
    run.score = kind == RunKind::Exam ? 40 : 8;
    run.maximum = kind == RunKind::Exam ? 50 : 10;
    run.durationMs = 90'000;
    return run;
}

} // namespace

class TestHistoryCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;

    // Points XDG_DATA_HOME at m_data, so the command's database is databasePath(). m_data is
    // shared by all slots, which QTest runs in declaration order, so the empty-history test must
    // come before any run is stored.
    Run history(const QStringList& args) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        return runProgram(QStringLiteral(QUIZORA_CLI), QStringList{"history"} + args, environment);
    }
    QString databasePath() const {
        return m_data.filePath(QStringLiteral("Quizora/istoric.sqlite"));
    }

private Q_SLOTS:
    // With no database, the command still exits 0 and prints only the CSV headings (historyCsv of
    // an empty list). It must not create the file.
    void noHistoryYetGivesTheHeadingsAndCreatesNothing() {
        const Run run = history({});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString::fromUtf8(historyCsv({})));
        QVERIFY(!QFileInfo::exists(databasePath()));
    }

    void printsTheSetsRunsOrAllRuns() {
        const LoadOutcome loaded = LoadFromFile(sampleSet);
        QVERIFY(loaded.ok);
        // The fingerprint of the loaded set is what ties test and exam to sampleSet. "other" has
        // an unrelated fingerprint, so it appears only in the full listing.
        const QString fingerprint = setFingerprint(loaded.set);
        const RunRecord test = finished(fingerprint, loaded.set.name, RunKind::SelfTest, 1);
        const RunRecord exam = finished(fingerprint, loaded.set.name, RunKind::Exam, 2);
        const RunRecord other =
            finished(QStringLiteral("altul"), QStringLiteral("Alt set"), RunKind::Exam, 3);
        {
            // The store lives in its own block, so it is destroyed before the command opens the
            // same file.
            HistoryStore store(databasePath());
            for (const RunRecord& run : {test, exam, other})
                QVERIFY(store.addRun(run));
        }
        Run run = history({sampleSet});
        QCOMPARE(run.exitCode, 0);
        // Newest first: exam (minute 2) comes before test (minute 1). The full listing puts other
        // (minute 3) ahead of both.
        QCOMPARE(run.out, QString::fromUtf8(historyCsv({exam, test})));
        run = history({});
        QCOMPARE(run.out, QString::fromUtf8(historyCsv({other, exam, test})));

        // An absent set file fails with 1, while two set files is a usage error, 2.
        QCOMPARE(history({QStringLiteral("/nu/exista.txt")}).exitCode, 1);
        QCOMPARE(history({sampleSet, sampleSet}).exitCode, 2);
    }

    // A file that is no database: the reason on the error stream, the file
    // left as it is for the program to set aside.
    void damagedDatabaseIsToldAndLeftAlone() {
        // 2200 bytes of plain text written where the database is expected. After the run the file
        // must hold exactly these bytes.
        const QByteArray junk = QByteArray("nu este o baza de date").repeated(100);
        QVERIFY(writeFile(databasePath(), junk));
        const Run run = history({});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(QStringLiteral("Progresul invatarii si istoricul "
                                                 "rezultatelor nu pot fi pastrate")),
                 qPrintable(run.err));
        QCOMPARE(readFile(databasePath()), junk);
    }
};

QTEST_GUILESS_MAIN(TestHistoryCommand)
#include "test_historycommand.moc"
