// SPDX-License-Identifier: GPL-3.0-or-later
#include "programrun.h"
#include "sampleblock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestSetCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void checkSummarisesASampleSet() {
        const Run run =
            runCli({QStringLiteral("check"),
                    QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Istoria Romaniei.txt")});
        QCOMPARE(run.exitCode, 0);
        // The summary gives the set name, the question count and the answers per question, each on
        // its own line.
        QCOMPARE(run.out, QStringLiteral("Grila: Istoria Romaniei\nIntrebari: 32\n"
                                         "Raspunsuri pe intrebare: 4\n"));
    }

    void checkNamesWhereTheLoadStopped() {
        // In the second question, an empty line follows its first answer and comes before "c. z".
        // The load stops there, and stderr names question 2 and answer 2.
        const QByteArray broken = kBlock + "2. Q\r\na. x\r\n\r\nc. z\r\n\r\nANS: A\r\n\r\n";
        const Run run = runCli(
            {QStringLiteral("check"), writeFixture(m_dir, QStringLiteral("rupt.txt"), broken)});
        // A failed load exits 1 and prints no summary on stdout.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QStringLiteral("S-a gasit o eroare la intrebarea numarul 2.\n"
                                "Se proceseaza intrebarea numarul 2, raspunsul numarul 2...\n"));
        QVERIFY(run.out.isEmpty());
    }

    // The load stays as the program has it; only the author is told.
    void checkWarnsOfALastQuestionLeftOut_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("warned");
        // Two blocks back to back, with the tail cut as the row names say. Cutting 4 bytes ends
        // the file right after the key line; cutting 2 drops only the closing empty line.
        const QByteArray two = kBlock + kBlock;
        // Either cut loses the last question: 1 of 2 loads, with exit code 0 and a warning.
        QTest::newRow("ends right after the key") << two.chopped(4) << 0 << 1 << true;
        QTest::newRow("no empty line after the key") << two.chopped(2) << 0 << 1 << true;
        QTest::newRow("closing empty line present") << two << 0 << 2 << false;
        // With a single question cut short nothing loads, so check fails with 1 yet still warns.
        QTest::newRow("a single question") << kBlock.chopped(2) << 1 << 0 << true;
    }
    void checkWarnsOfALastQuestionLeftOut() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, exitCode);
        QFETCH(int, questions);
        QFETCH(bool, warned);
        const Run run = runCli(
            {QStringLiteral("check"), writeFixture(m_dir, QStringLiteral("fara.txt"), bytes)});
        QCOMPARE(run.exitCode, exitCode);
        const QString warning = QStringLiteral("Atentie: ultima intrebare nu este urmata de o "
                                               "linie goala si nu a fost incarcata.\n");
        // The warning must be the last thing on stderr and must appear exactly once.
        QCOMPARE(run.err.endsWith(warning), warned);
        QCOMPARE(run.err.count(QStringLiteral("Atentie")), warned ? 1 : 0);
        // The count is printed only when the load succeeds.
        if (exitCode == 0)
            QVERIFY(run.out.contains(QStringLiteral("Intrebari: %1\n").arg(questions)));
    }

    void inspectGivesTheWholeSet() {
        // A UTF-8 byte order mark comes before 250 copies of the block. The set name must be the
        // file name without its extension, "Drept penal".
        const QString path = writeFixture(m_dir, QStringLiteral("Drept penal.txt"),
                                          "\xef\xbb\xbf" + kBlock.repeated(250));
        const Run run = runCli({QStringLiteral("inspect"), path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject set = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(set.value("source").toString(), path);
        QCOMPARE(set.value("name").toString(), QStringLiteral("Drept penal"));
        // No online id is set, so the field is an empty string.
        QCOMPARE(set.value("online_id").toString(), QString());
        QCOMPARE(set.value("answer_count").toInt(), 3);
        QCOMPARE(set.value("question_count").toInt(), 250);
        const QJsonArray questions = set.value("questions").toArray();
        QCOMPARE(questions.size(), 250);
        const QJsonObject first = questions.first().toObject();
        QVERIFY(first.value("text").toString().startsWith(QStringLiteral("1. Subiect")));
        QCOMPARE(first.value("correct").toInt(), 0);
        QCOMPARE(first.value("answers").toArray().first().toString(),
                 QStringLiteral("A) orice persoana;"));
        // The per-question list and the set-wide list agree here, since all 250 questions are the
        // same block.
        QCOMPARE(first.value("exclusive_words").toArray(), (QJsonArray{"orice", "persoana"}));
        QCOMPARE(set.value("all_exclusive_words").toArray(), (QJsonArray{"orice", "persoana"}));
    }

    // The JSON is written a question at a time, yet reads exactly as the
    // whole document written at once: the same bytes after a round trip.
    void inspectWritesTheWholeDocumentsBytes() {
        // Quotes, tags, a backslash and multibyte UTF-8 text test the JSON escaping. The question
        // sits fourth of five, so its object has neighbours on both sides.
        const QByteArray quirky =
            "1. Ce \"scrie\" <b>aici</b> \\ si \xc8\x9b"
            "ara?\r\n"
            "a. unu/doi \xe2\x82\xac\r\nb. -\r\nc. ceva\r\n\r\nANS: C\r\n\r\n";
        const QString path =
            writeFixture(m_dir, QStringLiteral("ciudat.txt"), kBlock.repeated(3) + quirky + kBlock);
        const Run run = runCli({QStringLiteral("inspect"), path});
        QCOMPARE(run.exitCode, 0);
        const QByteArray out = run.out.toUtf8();
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson(out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(parsed.object().value("questions").toArray().size(), 5);
        // The streamed output must equal QJsonDocument's indented serialization byte for byte, not
        // just parse to the same value.
        QCOMPARE(out, parsed.toJson(QJsonDocument::Indented));
    }

    void inspectFailureGoesToStandardError() {
        const Run run =
            runCli({QStringLiteral("inspect"), writeFixture(m_dir, QStringLiteral("gol.txt"), "")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith(
            QStringLiteral("Fisierul nu contine nicio intrebare in formatul standard.")));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{"--help"} << 0;
        // Bad command lines exit 2. Only a well-formed check of an absent file gives 1.
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"verifica", "x.txt"} << 2;
        QTest::newRow("check without a file") << QStringList{"check"} << 2;
        QTest::newRow("check with two files") << QStringList{"check", "a.txt", "b.txt"} << 2;
        QTest::newRow("missing file") << QStringList{"check", "/nu/exista.txt"} << 1;
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run run = runCli(args);
        QCOMPARE(run.exitCode, exitCode);
        // Help goes to stdout and lists the inspect usage. Every error case must write something
        // to stderr.
        if (exitCode == 0)
            QVERIFY(run.out.contains(QStringLiteral("inspect FILE")));
        else
            QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSetCommands)
#include "test_setcommands.moc"
