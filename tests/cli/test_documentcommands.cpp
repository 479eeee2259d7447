// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString dataDir = QStringLiteral(QUIZORA_SOURCE_DIR "/tests/cli/data");
const QString setsDir = QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets");

} // namespace

class TestDocumentCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sampleSets_data();
    void sampleSets();
    void percentUsesLocaleSeparator();
    void examSettings_data();
    void examSettings();
    void usageErrors_data();
    void usageErrors();
    void missingSetFails();
    void unwritableOutputFails();

private:
    // Runs quizora-cli with a settings folder of its own, never the user's.
    RawRun run(const QStringList& args, const QString& locale = QStringLiteral("C"));
    void storeSettings(const QByteArray& values);
    QString settingsFile() const { return m_config->filePath("Corvant/Quizora.conf"); }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_work;
};

// Fresh config and work folders are made before each test function and each data row, so settings
// stored by one examSettings row cannot reach the next. Assigning the unique_ptr deletes the
// previous folders.
void TestDocumentCommands::init() {
    m_config = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid() && m_work->isValid());
}

// XDG_CONFIG_HOME moves the settings lookup into m_config, which settingsFile() mirrors as
// Corvant/Quizora.conf. LC_ALL defaults to "C" so number formatting matches the golden files.
// percentUsesLocaleSeparator passes a Romanian locale instead.
RawRun TestDocumentCommands::run(const QStringList& args, const QString& locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_config->path());
    env.insert("LC_ALL", locale);
    return runProgramRaw(QStringLiteral(QUIZORA_CLI), args, env);
}

void TestDocumentCommands::storeSettings(const QByteArray& values) {
    // The values go under a [General] group, so each row's bytes are plain key=value lines.
    QVERIFY(writeFile(settingsFile(), "[General]\n" + values));
}

void TestDocumentCommands::sampleSets_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // Each golden "<name>.stats.html" in dataDir yields three rows. The QVERIFY keeps a missing or
    // empty data folder from turning the test into zero rows that pass.
    const QStringList stats = QDir(dataDir).entryList({"*.stats.html"}, QDir::Files);
    QVERIFY(!stats.isEmpty());
    for (const QString& file : stats) {
        // Example: "Drept constitutional.stats.html" gives name "Drept constitutional" and the set
        // setsDir + "/Drept constitutional.txt". Its export rows expect "Drept
        // constitutional.INVATARE.html" and "Drept constitutional.TESTARE.html".
        const QString name = file.chopped(QStringLiteral(".stats.html").size());
        const QString set = setsDir + '/' + name + ".txt";
        QTest::addRow("%s: stats", qPrintable(name)) << QStringList{"stats", set} << file;
        QTest::addRow("%s: learn", qPrintable(name))
            << QStringList{"export", "learn", set} << name + ".INVATARE.html";
        QTest::addRow("%s: test", qPrintable(name))
            << QStringList{"export", "test", set} << name + ".TESTARE.html";
    }
}

void TestDocumentCommands::sampleSets() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // stats prints to stdout, while export takes an output path as its last argument. Export rows
    // therefore get one appended and are compared by file contents instead of stdout.
    const bool toFile = args.first() == u"export";
    const QString out = m_work->filePath("out.html");
    if (toFile)
        args << out;
    const RawRun result = run(args);
    // This is checked before the exit code, so a failure shows the program's message.
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(toFile ? readFile(out) : result.out, readFile(dataDir + '/' + expected));
}

void TestDocumentCommands::percentUsesLocaleSeparator() {
    const QString name = QStringLiteral("Drept constitutional");
    const RawRun result = run({"stats", setsDir + '/' + name + ".txt"}, "ro_RO.UTF-8");
    QCOMPARE(result.exitCode, 0);
    QString expected = QString::fromUtf8(readFile(dataDir + '/' + name + ".stats.html"));
    // The golden file uses a point before two-digit percentages. The replacement turns "12.34%"
    // into "12,34%", which is what the Romanian locale must print.
    expected.replace(QRegularExpression("(\\d)\\.(\\d\\d%)"), "\\1,\\2");
    // Guards against a golden file with no such percentages, where the replacement would change
    // nothing and the comparison would prove nothing about the locale.
    QVERIFY(expected.contains(QRegularExpression(",\\d\\d%")));
    QCOMPARE(QString::fromUtf8(result.out), expected);
}

void TestDocumentCommands::examSettings_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("points");

    // The total is questions times the value of one answer. With nothing stored, the defaults give
    // 20 × 5 = 100.
    QTest::newRow("nothing stored: 20 x 5") << QByteArray() << QStringList() << "/100 puncte";
    // The stored keys give 30 × 3 = 90.
    QTest::newRow("stored values") << QByteArray("ExamenNumarIntrebari=30\n"
                                                 "ExamenValoareRaspuns=3\n")
                                   << QStringList() << "/90 puncte";
    // One unreadable value resets all exam values, so the stored 30 questions are dropped too and
    // the total falls back to 100.
    QTest::newRow("unreadable settings: reset values")
        << QByteArray("ExamenDurata=abc\nExamenNumarIntrebari=30\n") << QStringList()
        << "/100 puncte";
    // Options override stored values: 10 × 2 = 20, even though 30 is stored.
    QTest::newRow("options win") << QByteArray("ExamenNumarIntrebari=30\n")
                                 << QStringList{"--exam-questions", "10", "--answer-points", "2"}
                                 << "/20 puncte";
    // Values combine key by key: 30 stored questions with 2 points from the option give 60.
    QTest::newRow("one option, one stored") << QByteArray("ExamenNumarIntrebari=30\n")
                                            << QStringList{"--answer-points", "2"} << "/60 puncte";
}

void TestDocumentCommands::examSettings() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, options);
    QFETCH(QString, points);
    // With nothing stored, no settings file is written, which covers the case where none exists.
    if (!stored.isEmpty())
        storeSettings(stored);
    const RawRun result =
        run(QStringList{"stats"} + options + QStringList{setsDir + "/Drept constitutional.txt"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(points.toUtf8()), result.out.constData());
    // The command never saves the values it fell back on.
    if (!stored.isEmpty())
        QVERIFY(readFile(settingsFile()).contains(stored));
}

void TestDocumentCommands::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    const QString set = setsDir + "/Drept constitutional.txt";
    QTest::newRow("stats without a file") << QStringList{"stats"};
    QTest::newRow("stats with two files") << QStringList{"stats", set, set};
    QTest::newRow("not a number") << QStringList{"stats", "--exam-questions", "x", set};
    QTest::newRow("negative") << QStringList{"stats", "--answer-points", "-1", set};
    QTest::newRow("unknown option") << QStringList{"stats", "--bogus", set};
    // export needs both a set and an output path. Leaving one out is a usage error, not a runtime
    // failure.
    QTest::newRow("export without output") << QStringList{"export", "learn", set};
    QTest::newRow("unknown document") << QStringList{"export", "print", set, "x.html"};
}

void TestDocumentCommands::usageErrors() {
    QFETCH(QStringList, args);
    const RawRun result = run(args);
    // Usage errors give exit code 2, stderr prefixed with the program name, and nothing on stdout.
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.startsWith("quizora-cli: "));
    QCOMPARE(result.out, QByteArray());
}

void TestDocumentCommands::missingSetFails() {
    const QString missing = m_work->filePath("lipsa.txt");
    // A missing set is a runtime failure (1), not a usage error (2), for both commands. export
    // must not leave an output file behind.
    QCOMPARE(run({"stats", missing}).exitCode, 1);
    const RawRun result = run({"export", "test", missing, m_work->filePath("x.html")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFile::exists(m_work->filePath("x.html")));
}

void TestDocumentCommands::unwritableOutputFails() {
    const RawRun result = run({"export", "learn", setsDir + "/Drept constitutional.txt",
                               m_work->filePath("lipsa/x.html")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.startsWith("Fisierul nu a putut fi salvat: "));
}

QTEST_GUILESS_MAIN(TestDocumentCommands)
#include "test_documentcommands.moc"
