// SPDX-License-Identifier: GPL-3.0-or-later
#include "exclusivewords.h"
#include "oracle.h"
#include "programrun.h"
#include "reader.h"
#include "sampleblock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lays out one question: the question line, one line per answer, an empty line, the key line and a
// closing empty line.
QByteArray block(const QByteArray& question, const QByteArrayList& answers, const QByteArray& key) {
    QByteArray text = question + '\n';
    for (const QByteArray& answer : answers)
        text += answer + '\n';
    return text + "\n" + key + "\n\n";
}

QByteArray threeAnswerBlock(const QByteArray& key) {
    return block("1. Q", {"a. x", "b. y", "c. z"}, key);
}

// Reading a file the plain way: cut at Ctrl+Z, split at LF, drop the CRs of
// each line, decode each line. U+FEFF is a character like any other, also at
// the start of a line (where QString::fromUtf8 alone would drop it).
QStringList lineByLine(QByteArray bytes) {
    // Everything from the first Ctrl+Z on is dropped; with none, truncating to the size keeps it
    // whole.
    bytes.truncate(bytes.indexOf('\x1a') < 0 ? bytes.size() : bytes.indexOf('\x1a'));
    QList<QByteArray> raw = bytes.split('\n');
    // split leaves an empty last piece after a final LF, and empty input yields one empty piece;
    // removing it makes "a\n" one line and empty input no lines.
    if (bytes.endsWith('\n') || bytes.isEmpty())
        raw.removeLast();
    QStringList lines;
    for (QByteArray& line : raw) {
        // Every CR is removed before decoding, so a CR between the bytes of a UTF-8 sequence does
        // not split it and a lone CR never ends a line.
        line.replace('\r', QByteArray());
        // Only the three BOM bytes right at the start of a line become U+FEFF by hand; the rest of
        // the line is decoded after them.
        const bool bom = line.startsWith("\xef\xbb\xbf");
        lines.append(bom ? QChar(0xFEFF) + QString::fromUtf8(line.mid(3))
                         : QString::fromUtf8(line));
    }
    return lines;
}

// Blocks of random length (so lines cross every piece a file is read in),
// with CRs inside lines, diacritics and invalid bytes, up to `size` bytes.
QByteArray longText(qsizetype size, quint32 seed) {
    // The fixed seed gives the same text on every run; each sentence is 1 to 39 words, each
    // followed by a space, and the key letter is drawn from a to c.
    QRandomGenerator random(seed);
    static const QByteArrayList words = {
        "ra", QByteArray("\xc8\x9b") + "ar\xc4\x83", "x\ry", "\xff", "Lege", "(a)"};
    const auto sentence = [&] {
        QByteArray text;
        for (int i = random.bounded(1, 40); i > 0; --i)
            text += words[random.bounded(int(words.size()))] + ' ';
        return text;
    };
    // The text opens with a BOM; whole blocks are appended while it is shorter than size, each
    // with its LFs turned into CR LF.
    QByteArray text = "\xef\xbb\xbf";
    for (int n = 1; text.size() < size; ++n)
        text += block(QByteArray::number(n) + ". " + sentence(),
                      {"a. " + sentence(), "b) " + sentence(), "c. " + sentence()},
                      "ANS: " + QByteArray(1, char('a' + random.bounded(3))))
                    .replace("\n", "\r\n");
    return text;
}

// The outcome of reading the lines one by one (lineByLine) and parsing them
// as a download: what a file's load must give, its name aside.
LoadOutcome lineByLineLoad(const QByteArray& bytes) {
    // Each decoded line is re-encoded and ended by LF, so the parser sees none of the file's CRs
    // or Ctrl+Z, and invalid bytes arrive as U+FFFD; the URL only fixes a name, which the
    // comparisons leave out.
    QByteArray joined;
    for (const QString& line : lineByLine(bytes))
        joined += line.toUtf8() + '\n';
    return readDownloadedSet(joined, QStringLiteral("http://x/set.txt"));
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes bytes under name in the test's temporary directory and returns the path for the
    // loaders.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("set.txt")) {
        return writeFixture(m_dir, name, bytes);
    }

private Q_SLOTS:
    void fileLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("last line without break") << QByteArray("a\nb") << QStringList{"a", "b"};
        // The CR is removed but the line goes on, so "a\rb" becomes "ab".
        QTest::newRow("lone CR dropped, does not end the line")
            << QByteArray("a\rb\nc\r") << QStringList{"ab", "c"};
        // Both CRs are removed, not just the one before LF.
        QTest::newRow("only the CR before LF belongs to the break")
            << QByteArray("a\r\r\n") << QStringList{"a"};
        QTest::newRow("empty lines kept") << QByteArray("\n\nx\n") << QStringList{"", "", "x"};
        // The Ctrl+Z cuts the content even mid-line, so "c" is never read.
        QTest::newRow("Ctrl+Z ends the content")
            << QByteArray("a\nb\x1a\nc\n") << QStringList{"a", "b"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xef\xbb\xbfx\n") << QStringList{QStringLiteral("\ufeffx")};
        QTest::newRow("byte-order mark alone is not blank")
            << QByteArray("\xef\xbb\xbf\nx") << QStringList{QStringLiteral("\ufeff"), "x"};
        // Each invalid byte gives its own U+FFFD, and the next line still decodes normally.
        QTest::newRow("invalid bytes, one U+FFFD each")
            << QByteArray("\xe3\xff\xfe\n\xc3\xa2") << QStringList{"\ufffd\ufffd\ufffd", "\u00e2"};
        QTest::newRow("CR inside a UTF-8 sequence is dropped first")
            << QByteArray("\xc3\r\xa2\n") << QStringList{"\u00e2"};
    }
    void fileLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(::fileLines(bytes), lines);
    }

    // The reader decodes a whole file at once; that must equal taking the lines
    // apart first and decoding each on its own, whatever the bytes.
    void fileLinesEqualsLineByLineDecoding() {
        // A small byte alphabet with a fixed seed keeps random strings of 0 to 23 bytes dense in
        // the bytes the reader treats specially, as fileLines_data shows for CR, LF and Ctrl+Z.
        static const char alphabet[] = {'\n',   '\r',   'a',    ' ',    '\xc3', '\xa2',
                                        '\xe2', '\x82', '\xac', '\xf0', '\x9f', '\xff',
                                        '\x1a', '\xef', '\xbb', '\xbf', '\xed', '\xa0',
                                        '\xe0', '\x80', '\xc1', '\xb7', '\x90'};
        QRandomGenerator random(7);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            const int size = random.bounded(0, 24);
            for (int i = 0; i < size; ++i)
                bytes += alphabet[random.bounded(int(sizeof alphabet))];
            // The hex dump is printed first, because QCOMPARE's own message would not show the
            // input bytes.
            if (::fileLines(bytes) != lineByLine(bytes))
                qWarning() << bytes.toHex(' ') << ::fileLines(bytes) << lineByLine(bytes);
            QCOMPARE(::fileLines(bytes), lineByLine(bytes));
        }
    }

    // A file read in pieces, a line at a time, loads exactly what taking its
    // lines apart first and parsing them gives: questions, exclusive words,
    // where it failed and the step it showed last.
    void fileLoadEqualsLineByLineParse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        // Every sample set in data/sets must load.
        for (const QFileInfo& sample :
             QDir(QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")).entryInfoList({"*.txt"})) {
            QFile file(sample.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(sample.fileName())) << file.readAll() << true;
        }
        // 5 << 19 is 2,621,440 bytes, 2.5 MiB, enough for lines to cross the pieces the file is
        // read in.
        const QByteArray text = longText(qsizetype{5} << 19, 3);
        QTest::newRow("2.5 MiB, lines across pieces") << text << true;
        // The Ctrl+Z at byte 1,500,000 ends the content, so the full copy of text behind it must
        // be ignored by both readers alike.
        QTest::newRow("Ctrl+Z after the first piece")
            << text.first(1500000) + "\x1a" + text << true;
        QTest::newRow("last question without its empty line") << text + kBlock.chopped(2) << true;
        QByteArray broken = text;
        // The first CR LF followed by 'a' from byte 2,000,000 on can only start an "a." answer
        // line in longText; inserting an empty line there must make the load fail past the first
        // piece.
        broken.insert(broken.indexOf("\r\na", 2000000) + 2, "\r\n");
        QTest::newRow("an empty answer after the first piece") << broken << false;
    }
    void fileLoadEqualsLineByLineParse() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        // The file goes through LoadFromFile and the same bytes through the line-by-line
        // reference; the two must agree on all that is compared below.
        const LoadOutcome file = LoadFromFile(write(bytes));
        const LoadOutcome reference = lineByLineLoad(bytes);
        QCOMPARE(file.ok, loads);
        QCOMPARE(reference.ok, loads);
        QCOMPARE(file.failedQuestion, reference.failedQuestion);
        QCOMPARE(file.lastQuestionDropped, reference.lastQuestionDropped);
        QCOMPARE(file.lastStep.text(), reference.lastStep.text());
        QCOMPARE(file.lastStep.position, reference.lastStep.position);
        QCOMPARE(file.set.answer_count, reference.set.answer_count);
        QCOMPARE(file.set.question_count, reference.set.question_count);
        for (qsizetype i = 0; i < reference.set.questions.size(); ++i) {
            const rec_intrebare& got = file.set.questions.at(i);
            const rec_intrebare& want = reference.set.questions.at(i);
            QCOMPARE(got.text, want.text);
            QCOMPARE(got.answers, want.answers);
            QCOMPARE(got.correct, want.correct);
            QCOMPARE(got.exclusive_words, want.exclusive_words);
        }
        QCOMPARE(file.set.all_exclusive_words, reference.set.all_exclusive_words);
        // Successful loads are also checked against the literal oracle, tying the fast exclusive
        // words to the definition on real files.
        if (file.ok) {
            rec_grila literal = file.set;
            FinishSetLiteral(literal);
            QCOMPARE(literal.all_exclusive_words, file.set.all_exclusive_words);
        }
    }

    // A set read a question at a time, its exclusive words found in rounds
    // over the file, is the set LoadFromFile keeps.
    void readingInRoundsGivesTheLoadedSet_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const QFileInfo& sample :
             QDir(QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")).entryInfoList({"*.txt"})) {
            QFile file(sample.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(sample.fileName())) << file.readAll();
        }
        QTest::newRow("last question without its empty line")
            << kBlock.repeated(40) + kBlock.chopped(2);
        // The 35th block has an empty second answer, so the load fails there after 34 good
        // questions.
        QTest::newRow("an empty answer in question 35")
            << kBlock.repeated(34) + block("35. Q", {"a. x", "", "c. z"}, "ANS: a") +
                   kBlock.repeated(5);
    }
    void readingInRoundsGivesTheLoadedSet() {
        QFETCH(QByteArray, bytes);
        const QString path = write(bytes);
        const LoadOutcome loaded = LoadFromFile(path);
        QList<rec_intrebare> questions;
        ExclusiveWordFinder finder;
        // readFileQuestions hands each question to the callback and keeps none, as the isEmpty
        // check below requires; the finder gets each question's correct answer in this first
        // round.
        const LoadOutcome read = readFileQuestions(path, [&](const rec_intrebare& q) {
            questions.append(q);
            finder.addCorrect(q);
        });
        QCOMPARE(read.ok, loaded.ok);
        QCOMPARE(read.failedQuestion, loaded.failedQuestion);
        QCOMPARE(read.lastQuestionDropped, loaded.lastQuestionDropped);
        QCOMPARE(read.lastStep.text(), loaded.lastStep.text());
        QCOMPARE(read.set.question_count, loaded.set.question_count);
        QCOMPARE(read.set.answer_count, loaded.set.answer_count);
        QVERIFY(read.set.questions.isEmpty());
        // A failed load has no questions to compare, and the outcome fields above already agree.
        if (!loaded.ok)
            return;
        QCOMPARE(questions.size(), loaded.set.questions.size());
        // scan runs over every question only after each addCorrect of the first round, and wordsOf
        // is asked only after that.
        for (const rec_intrebare& q : std::as_const(questions))
            finder.scan(q);
        ExclusiveWordUnion all;
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const rec_intrebare& want = loaded.set.questions.at(i);
            QCOMPARE(questions[i].text, want.text);
            QCOMPARE(questions[i].answers, want.answers);
            QCOMPARE(questions[i].correct, want.correct);
            const QStringList words = finder.wordsOf(questions[i]);
            QCOMPARE(words, want.exclusive_words);
            // The per-question lists, gathered and sorted, must equal the loaded set's
            // all_exclusive_words.
            all.add(words);
        }
        QCOMPARE(all.sorted(), loaded.set.all_exclusive_words);
    }

    // Unlike fileLines, bodyLines treats a lone CR as a break, keeps Ctrl+Z as text and keeps
    // U+FEFF at every line start.
    void bodyLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("LF") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("CR") << QByteArray("a\r\rb\r") << QStringList{"a", "", "b"};
        QTest::newRow("no break at end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("Ctrl+Z is text here") << QByteArray("a\x1a") << QStringList{"a\x1a"};
        QTest::newRow("U+FEFF kept at line starts")
            << QByteArray("\xef\xbb\xbf"
                          "a\n\xef\xbb\xbf"
                          "b")
            << QStringList{QStringLiteral("\ufeffa"), QStringLiteral("\ufeffb")};
    }
    void bodyLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(::bodyLines(bytes), lines);
    }

    void countVariants_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("variants");
        // The count is the lines between the question line and the first blank one; the key after
        // it is not counted.
        QTest::newRow("three answers") << QStringList{"1. Q", "a", "b", "c", "", "ANS: A"} << 3;
        // " \t" trims to empty, so it ends the answers after "a" and "x" is not counted.
        QTest::newRow("blank is trimmed") << QStringList{"1. Q", "a", " \t", "x"} << 1;
        // No lines, or a blank first line, give -1.
        QTest::newRow("no lines") << QStringList{} << -1;
        QTest::newRow("first line blank") << QStringList{"", "a"} << -1;
        // With no blank line, every line after the question counts.
        QTest::newRow("no blank line") << QStringList{"1. Q", "a", "b"} << 2;
    }
    void countVariants() {
        QFETCH(QStringList, lines);
        QFETCH(int, variants);
        QCOMPARE(CountVariantsInLines(lines), variants);
    }

    void countVariantsInFile() {
        // kBlock gives three answers; a missing file gives -1 instead of a count.
        QCOMPARE(CountVariantsInFile(write(kBlock)), 3);
        QCOMPARE(CountVariantsInFile(m_dir.filePath(QStringLiteral("missing.txt"))), -1);
    }

    void setName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << "C:\\Grile\\Drept penal.txt"
                                      << "Drept penal";
        QTest::newRow("unix path") << "/home/ana/Drept penal.txt"
                                   << "Drept penal";
        // Every ".txt" is removed, not only the last, and the match is case-sensitive, so ".TXT"
        // stays.
        QTest::newRow("every .txt removed") << "/a/x.txt.bak.txt"
                                            << "x.bak";
        QTest::newRow("capitals stay") << "/a/Grila.TXT"
                                       << "Grila.TXT";
    }
    void setName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(setNameFromPath(path), name);
    }

    // A BOM before 250 copies of kBlock; the BOM must not show up in the first question's text.
    void bomFileWith250Questions() {
        const QString path =
            write("\xef\xbb\xbf" + kBlock.repeated(250), QStringLiteral("Drept penal.txt"));
        const LoadOutcome outcome = LoadFromFile(path);
        QVERIFY(outcome.ok);
        const rec_grila& set = outcome.set;
        QCOMPARE(set.answer_count, 3);
        QCOMPARE(set.question_count, 250);
        QCOMPARE(set.questions.size(), 250);
        // Every question, across the groups whose texts share an allocation.
        for (qsizetype i = 0; i < set.questions.size(); ++i) {
            // Questions are renumbered by position, so the i-th copy of the same block reads
            // "i+1.".
            QCOMPARE(set.questions[i].text,
                     QStringLiteral("%1. Subiect activ al infractiunii poate fi:").arg(i + 1));
            QCOMPARE(set.questions[i].answers,
                     (QStringList{"A) orice persoana;", "B) doar un functionar public;",
                                  "C) numai un militar."}));
        }
        QCOMPARE(set.questions[0].correct, 0);
        // reserved_answers holds one empty string per answer.
        QCOMPARE(set.questions[0].reserved_answers, QStringList(3));
        QCOMPARE(set.name, QStringLiteral("Drept penal"));
        QCOMPARE(set.source, path);
        QVERIFY(set.online_id.isEmpty());
        // Position 100 with the final step's text is where a good load ends.
        QCOMPARE(outcome.lastStep.position, 100);
        QCOMPARE(outcome.lastStep.text(), QStringLiteral("Se proceseaza raspunsurile corecte..."));
    }

    void questionText_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        // Whatever precedes the first '.' or ')' is cut and the question is renumbered "1.", as it
        // is first in its file.
        QTest::newRow("number and paren")
            << QByteArray("  7) Care este ...?") << "1. Care este ...?";
        QTest::newRow("no label") << QByteArray("Care este") << "1. Care este";
        // The cut happens at the first dot even without a number, so "Ce este U." goes and "E.?"
        // remains.
        QTest::newRow("dot without number") << QByteArray("Ce este U.E.?") << "1. E.?";
        QTest::newRow("paren before dot") << QByteArray("3) Ce e x.y") << "1. Ce e x.y";
        // Tabs are removed, not turned into spaces, so "Ce\tanume" becomes "Ceanume".
        QTest::newRow("tabs removed") << QByteArray("4.\tCe\tanume") << "1. Ceanume";
        QTest::newRow("diacritics stay") << QByteArray("1. \xc8\x98tiin\xc8\x9b\xc4\x83")
                                         << QStringLiteral("1. \u0218tiin\u021b\u0103");
    }
    void questionText() {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        const LoadOutcome outcome = LoadFromFile(write(block(line, {"a. x", "b. y"}, "ANS: a")));
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.questions[0].text, text);
    }

    void answerText_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("answer");
        // An answer's own label, if any, is replaced by one built from its position, "A) " for the
        // first answer.
        QTest::newRow("a.") << QByteArray("a. text") << "A) text";
        QTest::newRow("A)") << QByteArray("A) text") << "A) text";
        // Any single character before '.' is taken as a label, not only a to c.
        QTest::newRow("x.") << QByteArray("x. text") << "A) text";
        QTest::newRow("no label") << QByteArray("text") << "A) text";
        // Two characters before ')' are no label, so "10)" stays in the text behind the new label.
        QTest::newRow("two-digit label kept") << QByteArray("10) text") << "A) 10) text";
        QTest::newRow("tab after label") << QByteArray("a.\ttext") << "A) text";
        QTest::newRow("tab and vertical tab inside dropped")
            << QByteArray("a. te\tx\vt") << "A) text";
        // The tab is dropped before the label is looked for, which turns "b\t)" into a label.
        QTest::newRow("label behind a tab") << QByteArray("b\t) text") << "A) text";
        QTest::newRow("folded") << QByteArray("a. \xc8\x9b\xc4\x83ran") << "A) taran";
        // An invalid UTF-8 byte becomes U+FFFD.
        QTest::newRow("ANSI byte") << QByteArray("a. m\xe3r") << QStringLiteral("A) m\ufffdr");
    }
    void answerText() {
        QFETCH(QByteArray, line);
        QFETCH(QString, answer);
        const LoadOutcome outcome = LoadFromFile(write(block("1. Q", {line, "b. y"}, "ANS: b")));
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.questions[0].answers[0], answer);
    }

    // A question's texts share one allocation; each must still act as a
    // string of its own: ended by a NUL, kept alive without the set, and
    // edited without touching its neighbours.
    void questionTextsActAsSeparateStrings() {
        LoadOutcome outcome = LoadFromFile(write(block("1. Q", {"a. x", "b. yy"}, "ANS: b")));
        QVERIFY(outcome.ok);
        rec_intrebare& q = outcome.set.questions[0];
        // Reads the code unit at size(), which must be the terminating NUL.
        for (const QString& text : {q.text, q.answers[0], q.answers[1]})
            QCOMPARE(text.utf16()[text.size()], u'\0');
        // Growing one answer must leave the texts beside it in the shared allocation unchanged.
        q.answers[0].append(QStringLiteral(" si mai mult"));
        QCOMPARE(q.answers[0], QStringLiteral("A) x si mai mult"));
        QCOMPARE(q.answers[1], QStringLiteral("B) yy"));
        QCOMPARE(q.text, QStringLiteral("1. Q"));
        QString kept = q.answers[1];
        // Resetting the outcome drops the set; kept must still own text that can grow and stays
        // NUL-terminated.
        outcome = LoadOutcome();
        kept.append(u'!');
        QCOMPARE(kept, QStringLiteral("B) yy!"));
        QCOMPARE(kept.utf16()[kept.size()], u'\0');
    }

    void key_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("correct");
        // The key letter is case-insensitive and a digit counts from 1, so c, C and 3 all pick
        // index 2 of three answers.
        QTest::newRow("ANS: c") << QByteArray("ANS: c") << 2;
        QTest::newRow("ANS:C") << QByteArray("ANS:C") << 2;
        QTest::newRow("ANS: 3") << QByteArray("ANS: 3") << 2;
        QTest::newRow("blanks around") << QByteArray("  ANS:  c \t") << 2;
        // "ans:" is not taken as the prefix, so its first character 'a' is read as the key, giving
        // index 0.
        QTest::newRow("lower-case prefix stays") << QByteArray("ans: C") << 0;
        // Only the first character after the prefix and blanks is read, so "B)" gives 1.
        QTest::newRow("only the first character") << QByteArray("ANS: B)") << 1;
        QTest::newRow("1") << QByteArray("ANS: 1") << 0;
        // With three answers, D and 0 name no answer and an empty key names none; each fails.
        QTest::newRow("D out of range") << QByteArray("ANS: D") << -1;
        QTest::newRow("0 out of range") << QByteArray("ANS: 0") << -1;
        QTest::newRow("blank key") << QByteArray("ANS:") << -1;
    }
    void key() {
        QFETCH(QByteArray, key);
        QFETCH(int, correct);
        const LoadOutcome outcome = LoadFromFile(write(threeAnswerBlock(key)));
        QCOMPARE(outcome.ok, correct >= 0);
        if (correct >= 0) {
            QCOMPARE(outcome.set.questions[0].correct, correct);
        } else {
            // A failing key is reported at question 1, on the step that reads that question's key.
            QCOMPARE(outcome.failedQuestion, 1);
            QCOMPARE(outcome.lastStep.text(),
                     QStringLiteral("Se proceseaza raspunsul intrebarii numarul 1..."));
        }
    }

    void blockCounts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("questions"); // -1: the load fails
        QTest::addColumn<int>("failedAt");
        QTest::addColumn<bool>("lastDropped");
        const QByteArray two = threeAnswerBlock("ANS: A").repeated(2);
        // Cutting the final LF leaves the second block without its closing empty line, so it is
        // dropped and one question remains.
        QTest::newRow("last empty line missing") << two.chopped(1) << 1 << 0 << true;
        // Cutting two bytes ends the file on the key line, with the same result.
        QTest::newRow("file ends on the key") << two.chopped(2) << 1 << 0 << true;
        // Six extra empty lines after the last block are accepted; a seventh makes the reader fail
        // at question 3.
        QTest::newRow("six extra empty lines") << two + QByteArray(6, '\n') << 2 << 0 << false;
        QTest::newRow("seven extra empty lines") << two + QByteArray(7, '\n') << -1 << 3 << false;
        // An empty first line fails at question 1.
        QTest::newRow("first line empty")
            << QByteArray("\n1. Q\na. x\n\nANS: A\n\n") << -1 << 1 << false;
        QTest::newRow("empty answer in question 2")
            << threeAnswerBlock("ANS: A") + block("2. Q", {"a. x", "  ", "c. z"}, "ANS: A") << -1
            << 2 << false;
        // Ctrl+Z right after the first complete block hides the two blocks behind it, and nothing
        // counts as dropped.
        QTest::newRow("Ctrl+Z after first block")
            << threeAnswerBlock("ANS: A") + "\x1a" + two << 1 << 0 << false;
    }
    void blockCounts() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, questions);
        QFETCH(int, failedAt);
        QFETCH(bool, lastDropped);
        const LoadOutcome outcome = LoadFromFile(write(bytes));
        QCOMPARE(outcome.ok, questions >= 0);
        QCOMPARE(outcome.lastQuestionDropped, lastDropped);
        if (outcome.ok) {
            QCOMPARE(outcome.set.question_count, questions);
        } else {
            QCOMPARE(outcome.failedQuestion, failedAt);
            // The error text carries the failing question's number.
            QCOMPARE(outcome.errorText(),
                     QStringLiteral("S-a gasit o eroare la intrebarea numarul %1.").arg(failedAt));
        }
    }

    void textWithoutQuestionsIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lastDropped");
        QTest::newRow("empty file") << QByteArray() << false;
        // The only question lacks its closing empty line, so it is dropped and the file is
        // reported as having no questions.
        QTest::newRow("one question without its last empty line")
            << QByteArray("1. Q\na. x\nb. y\n\nANS: a\n") << true;
    }
    void textWithoutQuestionsIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lastDropped);
        const LoadOutcome outcome = LoadFromFile(write(bytes));
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.noQuestions);
        QCOMPARE(outcome.lastQuestionDropped, lastDropped);
        QCOMPARE(outcome.errorText(),
                 QStringLiteral("Fisierul nu contine nicio intrebare in formatul standard."));
    }

    void missingFileFailsAtQuestionOne() {
        // A missing file fails as if at question 1.
        const LoadOutcome outcome = LoadFromFile(m_dir.filePath(QStringLiteral("nu-exista.txt")));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.failedQuestion, 1);
    }

    void progressSteps() {
        QStringList seen;
        const ProgressFn record = [&seen](const LoadStep& step) {
            seen.append(QString::number(step.position) + u' ' + step.text());
        };
        const QByteArray twoAnswers = block("1. Q", {"a. x", "b. y"}, "ANS: a");
        // Four questions of two answers: setup steps at 2, 4, 6 and 8, then per question one step
        // for itself, one per answer and one for its key, all at its position, then 100: 4 + 4 * 4
        // + 1 = 21 entries.
        const LoadOutcome outcome = LoadFromFile(write(twoAnswers.repeated(4)), record);
        QVERIFY(outcome.ok);
        const QStringList expectedStart{
            "2 Se incarca numele grilei...",
            "4 Se calculeaza numarul de variante...",
            "6 Se incarca fisierul...",
            "8 Se calculeaza numarul de intrebari...",
            "10 Se proceseaza intrebarea numarul 1...",
            "10 Se proceseaza intrebarea numarul 1, raspunsul numarul 1...",
            "10 Se proceseaza intrebarea numarul 1, raspunsul numarul 2...",
            "10 Se proceseaza raspunsul intrebarii numarul 1...",
        };
        QCOMPARE(seen.mid(0, expectedStart.size()), expectedStart);
        // 10 + 90*i/4 rounded: 32.5 goes to the even 32, 77.5 to 78.
        QCOMPARE(seen[8], QStringLiteral("32 Se proceseaza intrebarea numarul 2..."));
        QCOMPARE(seen[12], QStringLiteral("55 Se proceseaza intrebarea numarul 3..."));
        QCOMPARE(seen[16], QStringLiteral("78 Se proceseaza intrebarea numarul 4..."));
        QCOMPARE(seen.last(), QStringLiteral("100 Se proceseaza raspunsurile corecte..."));
        QCOMPARE(seen.size(), 4 + 4 * 4 + 1);
    }

    void failureKeepsTheFailingStep() {
        // Question 2's second answer is empty, so the load stops on that answer's step; question 2
        // of 2 sits at 10 + 90 * 1 / 2 = 55.
        const QByteArray bytes =
            block("1. Q", {"a. x", "b. y"}, "ANS: a") + block("2. Q", {"a. x", ""}, "ANS: a");
        const LoadOutcome outcome = LoadFromFile(write(bytes));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.failedQuestion, 2);
        QCOMPARE(outcome.lastStep.position, 55);
        QCOMPARE(outcome.lastStep.text(),
                 QStringLiteral("Se proceseaza intrebarea numarul 2, raspunsul numarul 2..."));
    }

    // The name is the path's last segment: a query never reaches the heading
    // or the export file names.
    void setNameFromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("onlineId");
        // '+' in the path becomes a space and ".txt" is dropped; the get parameter becomes
        // online_id.
        QTest::newRow("query dropped") << "http://h/grile/Drept+penal.txt?get=17"
                                       << "Drept penal"
                                       << "17";
        QTest::newRow("no .txt") << "http://h/sets?get=17&x=1"
                                 << "sets"
                                 << "17";
        // The query is removed before the last segment is taken, so the '/' inside it is ignored.
        QTest::newRow("slash inside the query") << "http://h/d/Biologie.txt?get=1&r=a/b"
                                                << "Biologie"
                                                << "1";
        QTest::newRow("no query") << "http://h/a/Istoria+Romaniei.txt"
                                  << "Istoria Romaniei"
                                  << "";
        // Only a parameter named exactly "get" sets online_id.
        QTest::newRow("Get is not get") << "http://h/a.txt?Get=17"
                                        << "a"
                                        << "";
    }
    void setNameFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, onlineId);
        QCOMPARE(::setNameFromUrl(url), name);
        // A minimal one-question set, so name, online id and source can only come from the URL.
        const LoadOutcome outcome = readDownloadedSet("1. Q\r\na. x\r\n\r\nANS: a\r\n\r\n", url);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.name, name);
        QCOMPARE(outcome.set.online_id, onlineId);
        QCOMPARE(outcome.set.source, url);
    }

    void readDownloadedSetReportsItsSteps() {
        QList<int> positions;
        const LoadOutcome outcome =
            readDownloadedSet("1. Q\r\na. x\r\nb. y\r\n\r\nANS: b\r\n\r\n",
                              QStringLiteral("http://127.0.0.1/grile/Drept+penal.txt?get=17"),
                              [&](const LoadStep& step) { positions << step.position; });
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.question_count, 1);
        QCOMPARE(outcome.set.answer_count, 2);
        QCOMPARE(outcome.set.questions[0].correct, 1);
        // "y" is the correct answer B) and does not occur in the wrong "x".
        QCOMPARE(outcome.set.all_exclusive_words, QStringList{"y"});
        // A download reports no step at 2 or 6: it starts at 4, goes next to 8, and still ends at
        // 100.
        QCOMPARE(positions.first(), 4);
        QCOMPARE(positions.at(1), 8);
        QCOMPARE(positions.last(), 100);
    }
};

QTEST_GUILESS_MAIN(TestReader)
#include "test_reader.moc"
