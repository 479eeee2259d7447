// SPDX-License-Identifier: GPL-3.0-or-later
#include "bestscores.h"
#include "files.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each record is the name right-aligned in the first 15 characters, then the score, then CR LF.
// The default record is 9 blanks, "Anonim" and 500.
const QByteArray defaultLine("         Anonim500\r\n");

// Builds a three-row table from name and score pairs. Each score is cast to quint16, so every row
// here passes values that are already within 0 to 65535.
BestScores table(const QString& name1, int score1, const QString& name2, int score2,
                 const QString& name3, int score3) {
    return {BestScore{name1, quint16(score1)}, BestScore{name2, quint16(score2)},
            BestScore{name3, quint16(score3)}};
}

// The scores fall from row to row, and the lowest is 300, which is the value the enter rows test
// against.
BestScores sample() {
    return table("Ana", 900, "Bogdan", 600, "Cristi", 300);
}

} // namespace

// Lets BestScores serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(BestScores)

class TestBestScores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode makes QStandardPaths answer with test locations, so the data folder checked at the
    // end is not the user's real one.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<BestScores>("expected");
        QTest::newRow("the default file")
            << defaultLine + defaultLine + defaultLine << defaultBestScores();
        // The name is the first 15 characters with blanks trimmed, and the rest is the score. So
        // the 2 in "Jucator21200" stays in the name, and a line of 15 blanks then "7" gives an
        // empty name.
        QTest::newRow("digits at the end of a name")
            << QByteArray("       Jucator21200\r\n    Ion Popescu 42\r\n               7\r\n")
            << table("Jucator2", 1200, "Ion Popescu", 42, "", 7);
        QTest::newRow("LF only, five digits, blanks in the name")
            << QByteArray("  Maria  Ionela65535\n           Vlad 800\n           Dana10000\n")
            << table("Maria  Ionela", 65535, "Vlad", 800, "Dana", 10000);
        // The bytes are read as Windows-1250, as the row's name says, and must decode to the
        // expected names. The third line is the default record.
        QTest::newRow("diacritics in Windows-1250")
            << QByteArray("   Ioana \xAA"
                          "erban900\r\n      \xCE"
                          "nv\xE3\xfe\xE3tor 12\r\n") +
                   defaultLine
            << table(QString::fromUtf8("Ioana Şerban"), 900, QString::fromUtf8("Învăţător"), 12,
                     "Anonim", 500);
        // 70000 − 65536 = 4464, and −1 keeps its low 16 bits as 65535.
        QTest::newRow("a score takes the low 16 bits")
            << QByteArray("            Ana70000\r\n            Bob -1\r\n") + defaultLine
            << table("Ana", 4464, "Bob", 65535, "Anonim", 500);
        // Rows missing from a short file come out as the default Anonim 500.
        QTest::newRow("one line only") << QByteArray("           Radu1500\r\n")
                                       << table("Radu", 1500, "Anonim", 500, "Anonim", 500);
        QTest::newRow("empty file") << QByteArray() << defaultBestScores();
        // A line whose score is not a number falls back to the default on its own, and its
        // neighbours still parse.
        QTest::newRow("a broken score keeps the other lines")
            << QByteArray("            Ana900\r\n         Maria abc\r\n         Cristi300\r\n")
            << table("Ana", 900, "Anonim", 500, "Cristi", 300);
        // A line shorter than the name field, or a name field with nothing after it, also falls
        // back to the default.
        QTest::newRow("no score at all")
            << QByteArray("Anonim\r\n               \r\n            Ion 77\r\n")
            << table("Anonim", 500, "Anonim", 500, "Ion", 77);
        // A score with a letter among its digits is not read in part: that line gives the default.
        QTest::newRow("digits run into letters")
            << QByteArray("            Ana12x4\r\n") + defaultLine + defaultLine
            << defaultBestScores();
        // Percent signs followed by digits stay in the name as text, and the split at 15
        // characters still finds 1200, 900 and 600.
        QTest::newRow("place holders in names")
            << QByteArray("          Ion%21200\r\n           50%1900\r\n            %L1600\r\n")
            << table("Ion%2", 1200, "50%1", 900, "%L1", 600);
    }
    // Each row of parse_data goes through parseBestScores and must equal its expected table.
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(BestScores, expected);
        QCOMPARE(parseBestScores(bytes), expected);
    }

    void bytes_data() {
        QTest::addColumn<BestScores>("scores");
        QTest::addColumn<QByteArray>("expected");
        // Writing undoes parsing: the default table gives back three default lines.
        QTest::newRow("defaults") << defaultBestScores() << defaultLine + defaultLine + defaultLine;
        // An empty name becomes 15 blanks. A score fills at least three characters, right-aligned,
        // and more when needed: 0 is written as two blanks and "0", while 65535 takes five.
        QTest::newRow("widths")
            << table("", 0, "Ion", 65535, "Anonim", 1200)
            << QByteArray("                 0\r\n            Ion65535\r\n         Anonim1200\r\n");
        // Characters the code page lacks come out as "?", as the e with grave and the smiling face
        // show. The row's name says comma-below letters are written as their cedilla forms.
        QTest::newRow("diacritics, comma below as cedilla")
            << table(QString::fromUtf8("Ştefan"), 900, QString::fromUtf8("Țuțu"), 600,
                     QString::fromUtf8("Zoè ☺"), 300)
            << QByteArray("         \xAA"
                          "tefan900\r\n           \xDE"
                          "u\xFEu600\r\n          Zo? ?300\r\n");
        // Only the first 15 characters of a name are kept, so "Alexandru-Cristian" loses three
        // letters and the line is 19 characters long.
        QTest::newRow("a long name is cut to 15")
            << table("Alexandru-Cristian", 1000, "Anonim", 500, "Anonim", 500)
            << QByteArray("Alexandru-Crist1000\r\n") + defaultLine + defaultLine;
        // The writer must not treat %1 or %2 in a name as arguments to fill in.
        QTest::newRow("place holders in names stay text")
            << table("Ion%2", 1200, "50%1", 900, "%L1", 600)
            << QByteArray("          Ion%21200\r\n           50%1900\r\n            %L1600\r\n");
    }
    void bytes() {
        QFETCH(BestScores, scores);
        QFETCH(QByteArray, expected);
        QCOMPARE(bestScoresBytes(scores), expected);
    }

    // Round trip through a real file. The bytes on disk must equal bestScoresBytes, and reading
    // them back must give the same table apart from the name cut. The two equal scores keep their
    // given order.
    void writtenFileReadsBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data/Quizora/Scoruri.txt"); // folder made on demand
        const BestScores scores = table(QString::fromUtf8("Mihai Ştefănescu"), 2300,
                                        QString::fromUtf8("Ana"), 2300, "", 500);
        QVERIFY(writeBestScores(path, scores).ok());
        QCOMPARE(readFile(path), bestScoresBytes(scores));
        // "Mihai Ştefănescu" has 16 characters, so the name read back ends one letter short.
        QCOMPARE(readBestScores(path),
                 table(QString::fromUtf8("Mihai Ştefănesc"), 2300, "Ana", 2300, "", 500));
    }

    // Reading a file that does not exist gives the default table instead of an error.
    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        QCOMPARE(readBestScores(dir.filePath("Scoruri.txt")), defaultBestScores());
    }

    void failedWriteIsReported() {
        QTemporaryDir dir;
        const Result<void> written = writeBestScores(dir.path(), sample()); // a folder, not a file
        QVERIFY(!written.ok());
        // Only the start of the report is fixed; whatever follows it is not checked.
        QVERIFY(written.message().startsWith("Fisierul nu a putut fi salvat"));
    }

    // Each row enters one score into sample() (900, 600, 300). It gives the place returned and the
    // table afterwards, where the new row is named Anonim.
    void enter_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("place");
        QTest::addColumn<BestScores>("expected");
        // A score equal to one already listed goes above it, so 900 takes place 0 and pushes Ana
        // down.
        QTest::newRow("tie goes above the first")
            << 900 << 0 << table("Anonim", 900, "Ana", 900, "Bogdan", 600);
        QTest::newRow("highest") << 5000 << 0 << table("Anonim", 5000, "Ana", 900, "Bogdan", 600);
        QTest::newRow("second") << 700 << 1 << table("Ana", 900, "Anonim", 700, "Bogdan", 600);
        // The table always keeps three rows, so the old last row, Cristi 300, is dropped.
        QTest::newRow("third drops the old third")
            << 400 << 2 << table("Ana", 900, "Bogdan", 600, "Anonim", 400);
        QTest::newRow("tie with the third")
            << 300 << 2 << table("Ana", 900, "Bogdan", 600, "Anonim", 300);
        // A score below the lowest row returns −1 and leaves the table as it was.
        QTest::newRow("too low") << 299 << -1 << sample();
    }
    void enter() {
        QFETCH(int, score);
        QFETCH(int, place);
        QFETCH(BestScores, expected);
        BestScores scores = sample();
        // enterScore returns the place and also changes the table it is given.
        QCOMPARE(enterScore(scores, quint16(score)), place);
        QCOMPARE(scores, expected);
    }

    // Against three rows of 500, 499 is refused and 500 wins place 0 because ties go above. The
    // table looks unchanged because the new row is also Anonim 500.
    void enterIntoDefaults() {
        BestScores scores = defaultBestScores();
        QCOMPARE(enterScore(scores, 499), -1);
        QCOMPARE(enterScore(scores, 500), 0);
        QCOMPARE(scores, table("Anonim", 500, "Anonim", 500, "Anonim", 500));
    }

    void fileInTheUsersDataFolder() {
        // The scores file lives in the application's data folder under the fixed name Scoruri.txt.
        QCOMPARE(bestScoresPath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     "/Scoruri.txt");
    }
};

QTEST_GUILESS_MAIN(TestBestScores)
#include "test_bestscores.moc"
