// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert.h"
#include "programrun.h"
#include "reader.h"
#include "text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

using SkippedLines = QList<QPair<int, QString>>;

/// The bytes of a file the test is built on; one that cannot be read stops
/// the test at once.
QByteArray readNeededFile(const QString& path) {
    // Opening read-only and calling qFatal aborts the whole test program, so a missing sample or
    // fixture never becomes empty input that a later comparison would misreport as a conversion
    // fault.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QString sample(const QString& name) {
    // The name is appended between the sets directory and ".txt", so callers pass only the set's
    // title; for example, "Istoria Romaniei" becomes ".../data/sets/Istoria Romaniei.txt".
    return QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/") + name + QStringLiteral(".txt");
}

QString fixture(const QString& name) {
    // Unlike sample(), no extension is added, because the fixtures differ in kind (".gift",
    // ".xml", ".aiken.txt") and the caller names the whole file.
    return QStringLiteral(QUIZORA_SOURCE_DIR "/tests/convert/fixtures/") + name;
}

// What the set shows of each question: its text, answers and key.
QStringList questionsOf(const rec_grila& set) {
    QStringList shown;
    for (const rec_intrebare& q : set.questions)
        shown.append(q.text + u'|' + q.answers.join(u'|') + u'|' + QString::number(q.correct));
    return shown;
}

// The notices naming a skipped question, as (line, kind).
SkippedLines skippedIn(const QStringList& notices) {
    SkippedLines skipped;
    // The expression is compiled once for all calls. It captures the line number and the kind in
    // parentheses from an omission notice. Any other notice (feedback, files, padding) fails to
    // match and is dropped, so a comparison sees only the skipped questions.
    static const QRegularExpression re(
        QStringLiteral("^linia (\\d+): intrebare omisa \\((.*)\\)$"));
    for (const QString& notice : notices) {
        // The match is scoped to this if statement, and only matching notices are appended, in the
        // order the converter reported them.
        if (const QRegularExpressionMatch m = re.match(notice); m.hasMatch())
            skipped.append({m.captured(1).toInt(), m.captured(2)});
    }
    return skipped;
}

// The elements Moodle's importer needs for a single-answer multiple-choice
// question; returns what is wrong, or nothing.
QString moodleProblem(const QByteArray& bytes) {
    // The walk is strict: the root must be <quiz>, and every child of it must be a multichoice
    // <question>. Any other element is reported at once, not skipped.
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != u"quiz")
        return QStringLiteral("no <quiz> root");
    int questions = 0;
    // At this level the loop ends on </quiz> or on a parse error. The check after the loop tells
    // these two cases apart.
    while (xml.readNextStartElement()) {
        if (xml.name() != u"question" ||
            xml.attributes().value(QLatin1StringView("type")) != u"multichoice")
            return QStringLiteral("not a multichoice question");
        ++questions;
        // These hold the text of each child element by name, where a repeated element keeps its
        // last value. The fractions keep every <answer> in document order.
        QMap<QString, QString> values;
        QStringList fractions;
        // This inner loop visits the children of one <question> and ends at its closing tag.
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // Every answer must declare format="html", and its fraction attribute is kept as
            // written, so "100" and "100.0" count as different values in the checks below.
            if (name == u"answer") {
                if (xml.attributes().value(QLatin1StringView("format")) != u"html")
                    return QStringLiteral("answer without format");
                fractions.append(xml.attributes().value(QLatin1StringView("fraction")).toString());
            } else if (name == u"questiontext" &&
                       xml.attributes().value(QLatin1StringView("format")) != u"html") {
                return QStringLiteral("questiontext without format");
            }
            // These three elements wrap their value in a <text> child. It is read first, then any
            // sibling after it (such as feedback or file elements) is skipped, so the reader
            // stands at the parent's end tag when the outer loop resumes.
            if (name == u"answer" || name == u"questiontext" || name == u"name") {
                if (!xml.readNextStartElement() || xml.name() != u"text")
                    return name + QStringLiteral(" without <text>");
                values[name] = xml.readElementText();
                while (xml.readNextStartElement())
                    xml.skipCurrentElement();
            } else {
                // Plain elements such as <single> or <shuffleanswers> give their own text, with
                // any children skipped, so one nested element cannot desynchronise the walk.
                values[name] = xml.readElementText(QXmlStreamReader::SkipChildElements);
            }
        }
        if (values.value(QStringLiteral("name")).isEmpty())
            return QStringLiteral("empty name");
        if (!values.contains(QStringLiteral("questiontext")))
            return QStringLiteral("no questiontext");
        // The answers must keep their order for the key to stay right, so shuffling must be off
        // and the question must be single-answer.
        if (values.value(QStringLiteral("single")) != u"true" ||
            values.value(QStringLiteral("shuffleanswers")) != u"0")
            return QStringLiteral("not single or shuffled");
        // Exactly one full-credit answer is allowed, all the rest must be zero, and there must be
        // at least two answers. For example, "100,0,0" passes, "100" alone fails the size check,
        // and "50,50" is returned as "fractions 50,50".
        if (fractions.count(QStringLiteral("100")) != 1 ||
            fractions.count(QStringLiteral("0")) != fractions.size() - 1 || fractions.size() < 2)
            return QStringLiteral("fractions ") + fractions.join(u',');
    }
    // A truncated or malformed document ends the loop early. Its parser message is returned so
    // that it does not pass as a file with fewer questions.
    if (xml.hasError())
        return xml.errorString();
    // A <quiz> with no questions is a problem too, so an empty export cannot pass the round trip
    // unnoticed.
    return questions > 0 ? QString() : QStringLiteral("no question");
}

} // namespace

// Each test converts bytes with convertBank and, where a standard text comes out, reads it back
// through the program's own reader. The temporary directory lives as long as the test object and
// holds those read-back files.
class TestConvert : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The standard text loaded by the program's own reader.
    LoadOutcome load(const QByteArray& standard) {
        // Every call passes the same file name in the shared temporary directory, and the returned
        // outcome is what the program's own reader makes of the text.
        return LoadFromFile(writeFixture(m_dir, QStringLiteral("set.txt"), standard));
    }

private Q_SLOTS:
    // These rows form the cross product of the three bundled sets and the three foreign formats,
    // nine in total, each named like "Istoria Romaniei via GIFT".
    void roundTripKeepsTheSampleSets_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<BankFormat>("format");
        for (const QString& set :
             {QStringLiteral("Biologie clasa a XI-a"), QStringLiteral("Drept constitutional"),
              QStringLiteral("Istoria Romaniei")}) {
            for (const BankFormat format :
                 {BankFormat::Aiken, BankFormat::Gift, BankFormat::MoodleXml}) {
                QTest::addRow("%s via %s", qPrintable(set), qPrintable(formatName(format)))
                    << set << format;
            }
        }
    }
    // Each row converts standard to the foreign format and back, then checks the result against
    // the reader's view of the untouched sample, not against the sample's bytes.
    void roundTripKeepsTheSampleSets() {
        QFETCH(QString, set);
        QFETCH(BankFormat, format);
        const LoadOutcome original = LoadFromFile(sample(set));
        QVERIFY(original.ok);

        const Conversion there =
            convertBank(readNeededFile(sample(set)), BankFormat::Standard, format);
        QVERIFY2(there.written.ok(), qPrintable(there.written.message()));
        // The converted count must equal the set's question count, so no question of a bundled set
        // may be skipped on the way out.
        QCOMPARE(there.written->converted, original.set.question_count);
        // The Moodle output is checked on its structure before it is read back, because a reader
        // that tolerates a missing attribute would hide a file Moodle itself rejects.
        if (format == BankFormat::MoodleXml)
            QCOMPARE(moodleProblem(there.written->output), QString());
        // This converts the bytes the first step wrote back into the standard format.
        const Conversion back = convertBank(there.written->output, format, BankFormat::Standard);
        QVERIFY2(back.written.ok(), qPrintable(back.written.message()));

        const LoadOutcome loaded = load(back.written->output);
        QVERIFY(loaded.ok);
        // The answer width must return too: padding with blank slots on the way back has to
        // restore the original number of answers per question.
        QCOMPARE(loaded.set.answer_count, original.set.answer_count);
        QCOMPARE(questionsOf(loaded.set), questionsOf(original.set));
    }

    // Each row gives a fixture that mixes question kinds, the questions expected to survive in
    // questionsOf() form, the (line, kind) pairs expected as omission notices, and whether the
    // single feedback notice is expected.
    void onlySingleAnswerQuestionsComeThrough_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<BankFormat>("format");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<SkippedLines>("skipped");
        QTest::addColumn<bool>("feedbackDropped");
        // Of the GIFT fixture, only the two single-answer questions survive. The second keeps the
        // braces, tilde and hash that it carries as escaped text.
        QTest::newRow("gift")
            << fixture(QStringLiteral("kinds.gift")) << BankFormat::Gift
            << QStringList{"1. Care este capitala <b>Romaniei</b>?|A) Bucuresti|B) "
                           "Cluj|C) Iasi|0",
                           "2. Un set {grila} costa _____ la descarcare: ~ #.|A) "
                           "mult|B) nimic = 0 lei|C) putin|1"}
            << SkippedLines{{10, "adevarat/fals"}, {12, "mai multe raspunsuri corecte"},
                            {18, "asociere"},      {23, "raspuns scurt"},
                            {25, "eseu"},          {27, "numeric"},
                            {29, "descriere"}}
            << true;
        // The XML row also skips a question with no correct answer. Entities come back as plain
        // text ("Cluj & Iasi", "1 < 2"), while HTML markup such as <b> and <i> is kept.
        QTest::newRow("moodle-xml")
            << fixture(QStringLiteral("kinds.xml")) << BankFormat::MoodleXml
            << QStringList{"1. Care este capitala <b>Romaniei</b>?|A) Cluj & Iasi|B) "
                           "Bucuresti|C) <i>Brasov</i>|1",
                           "2. 1 < 2 este:|A) adevarat|B) fals|C) -|0"}
            << SkippedLines{{18, "adevarat/fals"}, {24, "mai multe raspunsuri corecte"},
                            {32, "asociere"},      {37, "raspuns scurt"},
                            {42, "eseu"},          {46, "numeric"},
                            {51, "descriere"},     {61, "fara raspuns corect"}}
            << true;
        // GIFT numeric answers in three written forms are each skipped with their own line number.
        // Title markers and format markers on the kept questions do not stop them, and no feedback
        // notice is expected.
        QTest::newRow("gift markers and numeric forms")
            << fixture(QStringLiteral("moodle.gift")) << BankFormat::Gift
            << QStringList{"1. Ce culoare are cerul?|A) albastru|B) <b>verde</b>|C) rosu|0",
                           "2. Fara titlu, cu semn de format|A) a|B) b|C) c|1"}
            << SkippedLines{{8, "numeric"}, {10, "numeric"}, {12, "numeric"}} << false;
        // Paragraph markup inside an answer is kept. File references are replaced by their visible
        // text, or by "[imagine]" when there is none, which filesLeftBehindAreListed checks
        // through the notices.
        QTest::newRow("moodle-xml paragraphs and files")
            << fixture(QStringLiteral("media.xml")) << BankFormat::MoodleXml
            << QStringList{"1. Ce oras arata harta veche?<br>Harta Romaniei|A) Bucuresti|B) "
                           "<p>Cluj</p><p>sau Iasi</p>|C) [imagine]|D) 1 &lt; 2 &gt; 0 <a "
                           "href=\"https://exemplu.ro/a.png\">alt fisier</a>|0"}
            << SkippedLines{} << false;
        // The Aiken row shows a question text spread over two lines joined into one, and a
        // three-slot width reached by padding the shorter question with "-".
        QTest::newRow("aiken") << fixture(QStringLiteral("kinds.aiken.txt")) << BankFormat::Aiken
                               << QStringList{"1. Care este capitala Romaniei?|A) Bucuresti|B) "
                                              "Cluj|C) Iasi|0",
                                              "2. Intrebarea aceasta continua pe doua linii:|A) "
                                              "da|B) nu|C) -|1"}
                               << SkippedLines{{7, "mai multe raspunsuri corecte"},
                                               {13, "raspuns scurt"}}
                               << false;
    }
    // The conversion must succeed even when some questions are dropped. The omissions and the
    // feedback notice are then checked before the output is read back.
    void onlySingleAnswerQuestionsComeThrough() {
        QFETCH(QString, file);
        QFETCH(BankFormat, format);
        QFETCH(QStringList, questions);
        QFETCH(SkippedLines, skipped);
        QFETCH(bool, feedbackDropped);
        const Conversion conversion =
            convertBank(readNeededFile(file), format, BankFormat::Standard);
        QVERIFY2(conversion.written.ok(), qPrintable(conversion.written.message()));
        // Only the omission notices are compared here, and in order; notices about files or
        // padding do not affect this check.
        QCOMPARE(skippedIn(conversion.notices), skipped);
        // Feedback loss is reported once for the whole file, never once per question, so the
        // expected count is 1 or 0.
        QCOMPARE(conversion.notices.count(
                     QStringLiteral("Nu au fost preluate: comentariile (feedback).")),
                 feedbackDropped ? 1 : 0);
        const LoadOutcome loaded = load(conversion.written->output);
        QVERIFY(loaded.ok);
        QCOMPARE(questionsOf(loaded.set), questions);
    }

    // The export's files stay behind; each reference to one is named.
    void filesLeftBehindAreListed() {
        const Conversion conversion =
            convertBank(readNeededFile(fixture(QStringLiteral("media.xml"))), BankFormat::MoodleXml,
                        BankFormat::Standard);
        QVERIFY2(conversion.written.ok(), qPrintable(conversion.written.message()));
        const QString replaced =
            QStringLiteral("linia 3: fisierul %1 nu a fost preluat; in locul lui apare \"%2\"");
        QCOMPARE(conversion.notices,
                 (QStringList{replaced.arg("harta.png", "Harta Romaniei"),
                              replaced.arg("harta veche.pdf", "harta veche"),
                              replaced.arg("stema.png", "[imagine]"),
                              replaced.arg("semn.png", "1 < 2 > 0"),
                              "Nu au fost preluate: fisierele atasate (imagini)."}));
    }

    void shorterQuestionsGetBlankSlots() {
        // The first question has two answers and the second has four, so only the first needs
        // padding up to the widest.
        const QByteArray gift = "Doi{=a ~b}\n\nPatru{~a ~b =c ~d}\n";
        const Conversion conversion = convertBank(gift, BankFormat::Gift, BankFormat::Standard);
        QVERIFY(conversion.written.ok());
        // The padding notice counts one question and gives the new width of 4.
        QVERIFY(conversion.notices.contains(QStringLiteral(
            "Intrebari completate cu variante goale: 1 (fiecare are acum 4 raspunsuri).")));
        const LoadOutcome loaded = load(conversion.written->output);
        QVERIFY(loaded.ok);
        QCOMPARE(loaded.set.answer_count, 4);
        const rec_intrebare& first = loaded.set.questions.first();
        // The first question's third and fourth slots must hold the standard format's blank
        // marker, which isBlankAnswer recognises.
        QVERIFY(isBlankAnswer(first.answers[2]) && isBlankAnswer(first.answers[3]));

        // The slots are the standard format's own: other formats leave them out.
        const Conversion gifted =
            convertBank(conversion.written->output, BankFormat::Standard, BankFormat::Gift);
        QVERIFY2(gifted.written.ok(), qPrintable(gifted.written.message()));
        // The exact GIFT bytes: each question is prefixed with "[html]", and its answers follow
        // one per tab-indented line, marked '=' for correct and '~' for wrong, with a blank line
        // after each closing brace.
        QCOMPARE(gifted.written->output, QByteArray("[html]Doi{\n\t=a\n\t~b\n}\n\n"
                                                    "[html]Patru{\n\t~a\n\t~b\n\t=c\n\t~d\n}\n\n"));
        // Dropping the blank slots is silent, because no content is lost.
        QVERIFY(gifted.notices.isEmpty());
    }

    // Texts that need escapes, entities or CDATA in the foreign formats.
    void specialTextsSurvive_data() {
        // There is one row per foreign format, and each round-trips the same standard text.
        QTest::addColumn<BankFormat>("format");
        QTest::newRow("aiken") << BankFormat::Aiken;
        QTest::newRow("gift") << BankFormat::Gift;
        QTest::newRow("moodle-xml") << BankFormat::MoodleXml;
    }
    void specialTextsSurvive() {
        QFETCH(BankFormat, format);
        // The text holds something significant to each format: GIFT's braces, '=', '~', '#' and
        // "::", XML's '&' and the CDATA end "]]>", lines that look like Aiken's "A." answers or
        // "ANSWER:" key, a trailing backslash, and a non-ASCII letter.
        const QByteArray standard = "1. Ce da <b>1 = 1</b> {x} ~ # :: a & b ]]> ț?\n"
                                    "a) A. nimic \\\n"
                                    "b) [html]\\= \\\\\n"
                                    "c) ANSWER: B\n"
                                    "\n"
                                    "ANS: C\n\n";
        const Conversion there = convertBank(standard, BankFormat::Standard, format);
        QVERIFY2(there.written.ok(), qPrintable(there.written.message()));
        const Conversion back = convertBank(there.written->output, format, BankFormat::Standard);
        QVERIFY2(back.written.ok(), qPrintable(back.written.message()));
        // Comparing as QString shows readable text on failure. Full equality proves that each
        // special character was escaped on the way out and restored on the way back.
        QCOMPARE(QString::fromUtf8(back.written->output), QString::fromUtf8(standard));
    }

    // What GIFT cannot escape is written as an HTML entity, which shows the same.
    void giftWritesEntitiesWhereItHasNoEscape() {
        // The text has a backslash in the question and in an answer, and an answer that starts
        // with "%5%".
        const QByteArray standard = "1. C:\\new\na) \\n\nb) %5% din x\n\nANS: A\n\n";
        const Conversion there = convertBank(standard, BankFormat::Standard, BankFormat::Gift);
        QVERIFY2(there.written.ok(), qPrintable(there.written.message()));
        // In the expected GIFT bytes, the colon uses GIFT's own escape "\:", while each backslash
        // is written as the entity &#92; with its '#' escaped. The leading '%' also becomes &#37;,
        // so "%5%" is not read as a GIFT weight.
        QCOMPARE(there.written->output,
                 QByteArray("[html]C\\:&\\#92;new{\n\t=&\\#92;n\n\t~&\\#37;5% din x\n}\n\n"));
        const Conversion back =
            convertBank(there.written->output, BankFormat::Gift, BankFormat::Standard);
        QVERIFY2(back.written.ok(), qPrintable(back.written.message()));
        // The way back keeps the entities rather than the original characters, so this round trip
        // matches in what is displayed, not in bytes.
        QCOMPARE(back.written->output,
                 QByteArray("1. C:&#92;new\na) &#92;n\nb) &#37;5% din x\n\nANS: A\n\n"));
    }

    // Texts at the edge of what a format holds, written and read back; what it
    // cannot hold at all comes back as the nearest text it can.
    void writtenTextsReadBack_data() {
        QTest::addColumn<QByteArray>("standard");
        QTest::addColumn<BankFormat>("format");
        QTest::addColumn<QByteArray>("back");
        // The byte sequences this row names as noncharacters cannot be carried by Moodle XML, so
        // the row expects a different fixed sequence back in their place, and the rest of the text
        // stays unchanged.
        QTest::newRow("moodle-xml noncharacters")
            << QByteArray("1. Q\xef\xbf\xbe\na) x\xef\xbf\xbf\nb) y\n\nANS: A\n\n")
            << BankFormat::MoodleXml
            << QByteArray("1. Q\xef\xbf\xbd\na) x\xef\xbf\xbd\nb) y\n\nANS: A\n\n");
        // A format marker at the start of a text survives GIFT. Only the extra space before the
        // second answer's marker is lost, so "b)  [markdown] y" returns as "b) [markdown] y".
        QTest::newRow("gift answer starting with a format marker")
            << QByteArray("1. [plain]Q\na) [plain]x\nb)  [markdown] y\n\nANS: A\n\n")
            << BankFormat::Gift
            << QByteArray("1. [plain]Q\na) [plain]x\nb) [markdown] y\n\nANS: A\n\n");
        // Texts that are one paragraph, nested paragraphs, or two paragraphs must all come back
        // byte for byte the same.
        const QByteArray paragraphs("1. <p>Q</p>\na) <p><p>x</p></p>\nb) <p>x</p><p>y</p>\n\n"
                                    "ANS: A\n\n");
        QTest::newRow("moodle-xml texts that are one paragraph")
            << paragraphs << BankFormat::MoodleXml << paragraphs;
        // Moodle treats "@@PLUGINFILE@@" as a file reference. The writer breaks each occurrence by
        // turning one '@' into &#64;, so "@@@PLUGINFILE@@PLUGINFILE@@" returns as
        // "@&#64;@PLUGINFILE&#64;@PLUGINFILE@@".
        QTest::newRow("moodle-xml file references")
            << QByteArray("1. <img src=\"@@PLUGINFILE@@/x.png\">\na) @@@PLUGINFILE@@"
                          "PLUGINFILE@@\nb) <a href='@@PLUGINFILE@@/y'>y</a>\n\nANS: A\n\n")
            << BankFormat::MoodleXml
            << QByteArray("1. <img src=\"&#64;@PLUGINFILE@@/x.png\">\na) @&#64;@PLUGINFILE&#64;@"
                          "PLUGINFILE@@\nb) <a href='&#64;@PLUGINFILE@@/y'>y</a>\n\nANS: A\n\n");
        // A byte-order mark inside a question's text is not the start of a file, so Aiken must
        // keep it in place.
        const QByteArray bomFirst("1. \xef\xbb\xbfQ\na) x\nb) y\n\nANS: B\n\n");
        QTest::newRow("aiken text starting with a byte-order mark")
            << bomFirst << BankFormat::Aiken << bomFirst;
    }
    void writtenTextsReadBack() {
        QFETCH(QByteArray, standard);
        QFETCH(BankFormat, format);
        QFETCH(QByteArray, back);
        const Conversion there = convertBank(standard, BankFormat::Standard, format);
        QVERIFY2(there.written.ok(), qPrintable(there.written.message()));
        const Conversion again = convertBank(there.written->output, format, BankFormat::Standard);
        QVERIFY2(again.written.ok(), qPrintable(again.written.message()));
        // This is a byte-exact comparison against the row's expected text, which equals the input
        // wherever the format can hold it.
        QCOMPARE(again.written->output, back);
    }

    // Moodle names a question by the start of its text, never half a character.
    void moodleNameEndsOnAWholeCharacter() {
        // The text is 79 'x' characters followed by one character that takes two UTF-16 units. The
        // expected name is just the 79 'x' characters, so the cut drops that character whole
        // rather than keeping one of its units.
        const QString text = QString(79, u'x') + QStringLiteral("\U0001F600 y");
        const QByteArray standard = "1. " + text.toUtf8() + "\na) a\nb) b\n\nANS: A\n\n";
        const Conversion there = convertBank(standard, BankFormat::Standard, BankFormat::MoodleXml);
        QVERIFY2(there.written.ok(), qPrintable(there.written.message()));
        QXmlStreamReader xml(there.written->output);
        // The walk goes down through <quiz> and <question> only, skipping every other element
        // whole, until it stops at the first <name>.
        while (xml.readNextStartElement() && xml.name() != u"name") {
            if (xml.name() != u"quiz" && xml.name() != u"question")
                xml.skipCurrentElement();
        }
        // The name's value sits in a <text> child, as moodleProblem also requires.
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.readElementText(), QString(79, u'x'));
    }

    // Each row gives the input format, the bytes, and the expected start of the failure message,
    // which carries the line it points at.
    void badInputNamesTheLine_data() {
        QTest::addColumn<BankFormat>("format");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("xml not closed")
            << BankFormat::MoodleXml
            << QByteArray("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\">\n"
                          "<questiontext><text>x</questiontext>\n</quiz>\n")
            << QStringLiteral("linia 4: fisier XML gresit");
        QTest::newRow("xml other root") << BankFormat::MoodleXml << QByteArray("<html/>")
                                        << QStringLiteral("linia 1: fisier XML gresit");
        QTest::newRow("gift brace open")
            << BankFormat::Gift << QByteArray("A{=a ~b}\n\n// x\nB\n// y\nC {=a\n~b\n")
            << QStringLiteral("linia 6: acolada { deschisa aici nu este inchisa");
        QTest::newRow("gift title open") << BankFormat::Gift << QByteArray("::T: A{=a ~b}\n")
                                         << QStringLiteral("linia 1: titlul");
        QTest::newRow("aiken without key")
            << BankFormat::Aiken << QByteArray("Q1\nA. a\nB. b\n\nQ2\nA. a\nANSWER: A\n")
            << QStringLiteral("linia 1: intrebarea de aici nu are linia ANSWER:");
        QTest::newRow("aiken key at the end missing")
            << BankFormat::Aiken << QByteArray("Q1\nA. a\nANSWER: A\n\nQ2\nA. a\nB. b\n")
            << QStringLiteral("linia 5: intrebarea de aici nu are linia ANSWER:");
        QTest::newRow("aiken key without answer")
            << BankFormat::Aiken << QByteArray("Q1\nA. a\nB. b\nANSWER: C\n")
            << QStringLiteral("linia 4: ANSWER: nu numeste");
        // The second question's empty answer line makes the standard reader fail. The message
        // names both the line and the question number.
        QTest::newRow("standard empty answer")
            << BankFormat::Standard
            << QByteArray("1. Q\na. x\nb. y\n\nANS: A\n\n2. Q\na. x\n\n\nANS: A\n\n")
            << QStringLiteral("linia 9: S-a gasit o eroare la intrebarea numarul 2.");
        QTest::newRow("standard key beyond the answers")
            << BankFormat::Standard << QByteArray("1. Q\na. x\nb. y\n\nANS: C\n\n")
            << QStringLiteral("linia 5: S-a gasit o eroare la intrebarea numarul 1.");
        // A file where no question qualifies fails as a whole, without a line number, instead of
        // yielding an empty set.
        QTest::newRow("nothing to convert")
            << BankFormat::Gift << QByteArray("Adevarat?{T}\n")
            << QStringLiteral("Nicio intrebare cu un singur raspuns corect");
    }
    void badInputNamesTheLine() {
        QFETCH(BankFormat, format);
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        const Conversion conversion = convertBank(input, format, BankFormat::Standard);
        QVERIFY(!conversion.written.ok());
        // Only the prefix is checked, because the messages go on past the part that names the
        // line.
        QVERIFY2(conversion.written.message().startsWith(error),
                 qPrintable(conversion.written.message()));
    }

    // What a format cannot hold stops the conversion: written as it stands it
    // would be read back as another question or another kind.
    void writersRefuseWhatTheFormatCannotHold_data() {
        // Each row gives a standard text that reads correctly but that the target format could not
        // write faithfully, with the exact refusal expected.
        QTest::addColumn<QByteArray>("standard");
        QTest::addColumn<BankFormat>("format");
        QTest::addColumn<QString>("error");
        QTest::newRow("aiken without question text")
            << QByteArray("1. Q\na) x\nb) y\n\nANS: A\n\n2.\na) x\nb) y\n\nANS: B\n\n")
            << BankFormat::Aiken
            << QStringLiteral("formatul Aiken cere un text pentru intrebarea 2");
        // The question text begins with "Answer:" in a different case from "ANSWER:", and it is
        // still refused, because Aiken would take that line as the key.
        QTest::newRow("aiken text read as the key")
            << QByteArray("1. Answer: A sau B?\na) x\nb) y\n\nANS: B\n\n") << BankFormat::Aiken
            << QStringLiteral("in formatul Aiken textul intrebarii 1 nu poate incepe cu ANSWER:");
        // A "-" answer is a blank slot, so this question has only one real answer, which GIFT
        // cannot hold.
        QTest::newRow("gift single choice")
            << QByteArray("1. Q\na) x\nb) -\n\nANS: A\n\n") << BankFormat::Gift
            << QStringLiteral("formatul GIFT cere cel putin doua variante; intrebarea 1 are una");
        // Question 1 is fine, so the refusal must name question 2, and nothing is written for the
        // file.
        QTest::newRow("moodle-xml single choice")
            << QByteArray("1. Q\na) x\nb) y\n\nANS: A\n\n2. R\na) -\nb) z\n\nANS: B\n\n")
            << BankFormat::MoodleXml
            << QStringLiteral("formatul Moodle XML cere cel putin doua variante; intrebarea 2 are "
                              "una");
    }
    void writersRefuseWhatTheFormatCannotHold() {
        QFETCH(QByteArray, standard);
        QFETCH(BankFormat, format);
        QFETCH(QString, error);
        const Conversion conversion = convertBank(standard, BankFormat::Standard, format);
        QVERIFY(!conversion.written.ok());
        // Unlike the reader errors, refusals are compared in full.
        QCOMPARE(conversion.written.message(), error);
    }

    void standardKeepsDiacriticsOfAnswers() {
        // The text has diacritics in the question and in every answer.
        const QByteArray standard = "1. Întrebare\na. Țară\nb. ș\n\nANS: A\n\n";
        const Conversion conversion =
            convertBank(standard, BankFormat::Standard, BankFormat::Aiken);
        QVERIFY2(conversion.written.ok(), qPrintable(conversion.written.message()));
        // The Aiken output drops the "1." numbering, letters the answers "A." and "B.", and keeps
        // each diacritic byte for byte.
        QCOMPARE(QString::fromUtf8(conversion.written->output),
                 QStringLiteral("Întrebare\nA. Țară\nB. ș\nANSWER: A\n\n"));
    }

    void guessesTheFormat_data() {
        QTest::addColumn<QByteArray>("input");
        // The format is an int so that -1 can stand for no guess.
        QTest::addColumn<int>("format");
        QTest::newRow("standard") << readNeededFile(sample(QStringLiteral("Istoria Romaniei")))
                                  << int(BankFormat::Standard);
        QTest::newRow("aiken") << readNeededFile(fixture(QStringLiteral("kinds.aiken.txt")))
                               << int(BankFormat::Aiken);
        QTest::newRow("gift") << readNeededFile(fixture(QStringLiteral("kinds.gift")))
                              << int(BankFormat::Gift);
        QTest::newRow("moodle-xml")
            << readNeededFile(fixture(QStringLiteral("kinds.xml"))) << int(BankFormat::MoodleXml);
        // A byte-order mark and leading spaces before <quiz> must still be recognised as Moodle
        // XML.
        QTest::newRow("xml with bom")
            << QByteArray("\xef\xbb\xbf  <quiz></quiz>") << int(BankFormat::MoodleXml);
        // Text that matches no format gives no guess, and an empty optional becomes -1.
        QTest::newRow("plain text") << QByteArray("Doar un text.\n") << -1;
    }
    void guessesTheFormat() {
        QFETCH(QByteArray, input);
        QFETCH(int, format);
        const std::optional<BankFormat> guessed = guessFormat(input);
        QCOMPARE(guessed ? int(*guessed) : -1, format);
    }
};

QTEST_GUILESS_MAIN(TestConvert)
#include "test_convert.moc"
