// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "programrun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Prefixes the convert subcommand, so each test passes only its options and paths and gets back
// the exit code with both streams as text.
Run convert(const QStringList& args) {
    return runCli(QStringList{QStringLiteral("convert")} + args);
}

// Sample set in the program's own format. convertedSetPassesCheck expects its format to be
// detected and reported as standard when no --from is given.
const QString kSample = QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Drept constitutional.txt");
const QString kGiftKinds = QStringLiteral(QUIZORA_SOURCE_DIR "/tests/convert/fixtures/kinds.gift");

} // namespace

class TestConvertCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Round trip. With no --from, the input format is detected and named on stderr (": standard").
    // The way back names gift explicitly and must print nothing on stderr. Both directions must
    // print the same stdout summary, and the rebuilt file must pass check with exit code 0.
    void convertedSetPassesCheck() {
        const QString gift = m_dir.filePath(QStringLiteral("drept.gift"));
        const Run there = convert({QStringLiteral("--to"), QStringLiteral("gift"), kSample, gift});
        QCOMPARE(there.exitCode, 0);
        QVERIFY(there.err.contains(QStringLiteral(": standard\n")));

        const QString back = m_dir.filePath(QStringLiteral("Drept.txt"));
        const Run again = convert({QStringLiteral("--from"), QStringLiteral("gift"),
                                   QStringLiteral("--to"), QStringLiteral("standard"), gift, back});
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.err.isEmpty());
        QCOMPARE(again.out, there.out);

        QCOMPARE(runCli({QStringLiteral("check"), back}).exitCode, 0);
    }

    // Skipped questions do not fail the conversion. The exit code stays 0 and stdout counts only
    // the 2 converted questions. Stderr names the detected gift format, then gives one line per
    // skipped question with its line number and kind.
    void skippedQuestionsAreListed() {
        const QString out = m_dir.filePath(QStringLiteral("kinds.xml"));
        const Run run =
            convert({QStringLiteral("--to"), QStringLiteral("moodle-xml"), kGiftKinds, out});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Intrebari convertite: 2\n"));
        QVERIFY(run.err.contains(QStringLiteral(": gift\n")));
        QVERIFY(run.err.contains(QStringLiteral("linia 10: intrebare omisa (adevarat/fals)\n")));
        QVERIFY(run.err.contains(QStringLiteral("linia 29: intrebare omisa (descriere)\n")));
        QVERIFY(readFile(out).startsWith("<?xml"));
    }

    // Each reference to a file the export carried is named; the set loads.
    void filesLeftBehindAreListed() {
        const QString out = m_dir.filePath(QStringLiteral("Harta.txt"));
        const Run run =
            convert({QStringLiteral("--to"), QStringLiteral("standard"),
                     QStringLiteral(QUIZORA_SOURCE_DIR "/tests/convert/fixtures/media.xml"), out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("linia 3: fisierul harta.png nu a fost preluat; "
                                                 "in locul lui apare \"Harta Romaniei\"\n")),
                 qPrintable(run.err));
        // The placeholder must be gone from the text written, and the result must still pass
        // check.
        QVERIFY(!readFile(out).contains("@@PLUGINFILE@@"));
        QCOMPARE(runCli({QStringLiteral("check"), out}).exitCode, 0);
    }

    // A failed conversion writes nothing and leaves an older OUT as it was.
    void failureLeavesTheOutputAlone_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("open brace")
            << QByteArray("A{=a ~b}\n\nB{=a ~b\n") << QStringLiteral("linia 3: acolada");
        QTest::newRow("no multiple choice")
            << QByteArray("A{T}\n\nB{}\n") << QStringLiteral("linia 1: intrebare omisa");
    }
    void failureLeavesTheOutputAlone() {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        const QString in = writeFixture(m_dir, QStringLiteral("in.gift"), input);
        // OUT exists beforehand with known bytes, so the test can tell whether a failed run
        // touched it.
        const QString out = writeFixture(m_dir, QStringLiteral("out.txt"), "vechi");
        const Run run = convert({QStringLiteral("--to"), QStringLiteral("standard"), in, out});
        // Exit code 1 marks a failed conversion, as against 2 for the bad command lines in
        // usage_data.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("nu a fost scris")));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readFile(out), QByteArray("vechi"));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Exit code 2 is for bad command lines. Only "missing input", a well-formed line naming an
        // absent file, gives 1.
        QTest::newRow("no --to") << QStringList{kSample, "out.txt"} << 2;
        QTest::newRow("unknown format") << QStringList{"--to", "word", kSample, "out.txt"} << 2;
        QTest::newRow("unknown --from")
            << QStringList{"--from", "csv", "--to", "gift", kSample, "out.txt"} << 2;
        QTest::newRow("one file") << QStringList{"--to", "gift", kSample} << 2;
        QTest::newRow("missing input") << QStringList{"--to", "gift", "/nu/exista", "o.gift"} << 1;
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const QString out = m_dir.filePath(QStringLiteral("out.txt"));
        QFile::remove(out);
        // The rows name "out.txt" relatively, and making m_dir current points that name at the
        // path checked below. The remove above keeps a file left by an earlier row from passing
        // for this one.
        QDir::setCurrent(m_dir.path());
        const Run run = convert(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestConvertCommand)
#include "test_convertcommand.moc"
