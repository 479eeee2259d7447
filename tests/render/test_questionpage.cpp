// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpage.h"
#include "smallsets.h"

#include <QTest>

// The pieces are spelled out here again so that a typo in the renderer's own
// copies shows up as a difference.
namespace {

// Outer wrapper of every rendered page; each expected page ends with its closing "</span>".
const QString font = QStringLiteral("<span style=\"font-family:Tahoma; font-size:12px\">");
const QString green = QStringLiteral("<span style=\"color:green\">");
// On the qpReview and qpTestReview pages, red strike-through marks a wrongly chosen answer, gray
// the other wrong ones and green the correct one.
const QString red = QStringLiteral("<span style=\"text-decoration:line-through; color:red\">");
const QString gray = QStringLiteral("<span style=\"text-decoration:line-through; color:gray\">");
// found and exclusive wrap words in these two openings, each closed by "</b></span>".
const QString yellow = QStringLiteral("<span style=\"background-color:yellow; color:red\"><b>");
const QString pink = QStringLiteral("<span style=\"background-color:pink; color:blue\"><b>");

// Answer link with mouse handlers: a click sets the document title to "qvx" followed by the slot
// index, which clickedAnswer turns back into the index.
QString link(int index, const QString& shown) {
    return QStringLiteral("<a onmouseover=\"this.style.textDecoration='underline'\" "
                          "onmouseout=\"this.style.textDecoration='none'\" "
                          "onclick=\"document.title='qvx") +
           QString::number(index) + QStringLiteral("';\" style=\"cursor:hand\">") + shown +
           QStringLiteral("</a>");
}

/// A clickable answer as the view shows it: the token and the marker, no handler.
QString viewLink(const QString& token, int index, const QString& shown) {
    // Used when renderQuestionPage gets a token. The token, "qvx" and the index go into a
    // data-answer attribute instead of the handlers, and the cursor is "pointer".
    return QStringLiteral("<a data-answer=\"") + token + QStringLiteral("qvx") +
           QString::number(index) + QStringLiteral("\" style=\"cursor:pointer\">") + shown +
           QStringLiteral("</a>");
}

QString found(const QString& word) {
    return yellow + word + "</b></span>";
}
QString exclusive(const QString& word) {
    return pink + word + "</b></span>";
}

// Four slots, the second blank; the correct answer (C) and the question carry
// markup that must reach the page untouched.
const QString question = QStringLiteral("1. Care este capitala <i>Italiei</i> & a Romei?");
// The question without its leading "1. ", as qpTestChoice, qpTestReview and qpExamChoice show it.
// questionWithoutSpaceShownWhole covers a text with no space to cut at.
const QString shortQuestion = QStringLiteral("Care este capitala <i>Italiei</i> & a Romei?");
const QString answerA = QStringLiteral("A) Paris");
const QString answerC = QStringLiteral("C) Roma & <b>Lazio</b>");
const QString answerD = QStringLiteral("D) Berlin");

rec_grila sampleSet() {
    // Slot 2, answer C, is correct, and slot 1, B, is blank.
    return oneQuestionSet(question, {answerA, QStringLiteral("B) -"), answerC, answerD}, 2);
}

} // namespace

class TestQuestionPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKind_data();
    void everyKind();
    void allSlotsBlank_data();
    void allSlotsBlank();
    void questionWithoutSpaceShownWhole();
    void questionOutsideSetGivesNothing();
    void marking_data();
    void marking();
    void sameAsReplacePasses_data();
    void sameAsReplacePasses();
    void exclusiveMarkingUsesItsOwnColours();
    void clickMarker_data();
    void clickMarker();
    void answersForTheViewCarryTheToken_data();
    void answersForTheViewCarryTheToken();
};

void TestQuestionPage::everyKind_data() {
    QTest::addColumn<QuestionPageKind>("kind");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("expected");

    // Choice and review pages put two breaks after the question and after each answer. Listed and
    // summary pages put one.
    const QString head = font + "<b>" + question + "</b><br><br>";
    const QString shortHead = font + "<b>" + shortQuestion + "</b><br><br>";
    // The blank slot B gets no link, but the links keep the slot indices 0, 2 and 3, so a click on
    // C still reports 2.
    const QString clickable = link(0, answerA) + "<br><br>" + link(2, answerC) + "<br><br>" +
                              link(3, answerD) + "<br><br>";

    QTest::newRow("choice, blank slot keeps the indices")
        << QuestionPageKind::qpChoice << -1 << QStringList() << head + clickable + "</span>";
    // Exclusive words are marked only in answers. "capitala" stays plain in the question, while
    // "Roma" in C is wrapped and shown as the list spells it, "roma".
    QTest::newRow("choice marks exclusive words in the list's spelling")
        << QuestionPageKind::qpChoice << -1 << QStringList{"roma", "capitala"}
        << head + link(0, answerA) + "<br><br>" +
               link(2, "C) " + exclusive("roma") + " & <b>Lazio</b>") + "<br><br>" +
               link(3, answerD) + "<br><br></span>";
    QTest::newRow("review, none chosen: correct green, others gray")
        << QuestionPageKind::qpReview << -1 << QStringList()
        << head + gray + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" + gray +
               answerD + "</span><br><br></span>";
    // A chosen answer that is correct stays green; only a wrong choice turns red.
    QTest::newRow("review, correct chosen: green, never red")
        << QuestionPageKind::qpReview << 2 << QStringList()
        << head + gray + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" + gray +
               answerD + "</span><br><br></span>";
    // The wrong choice D turns red, and its text still gets exclusive marking.
    QTest::newRow("review, wrong chosen: red")
        << QuestionPageKind::qpReview << 3 << QStringList{"BERLIN"}
        << head + gray + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" + red +
               "D) " + exclusive("BERLIN") + "</span><br><br></span>";
    // Listed pages have no links and no gray; only the correct answer is coloured.
    QTest::newRow("listed, no words")
        << QuestionPageKind::qpListed << -1 << QStringList()
        << font + "<b>" + question + "</b><br>" + answerA + "<br>" + green + answerC +
               "</span><br>" + answerD + "<br><br></span>";
    // Found words match case-insensitively in both the question and the answers. "Romei" stays
    // plain because it does not contain "roma".
    QTest::newRow("listed marks found words in question and answers")
        << QuestionPageKind::qpListed << -1 << QStringList{"CAPITALA", "paris", "roma"}
        << font + "<b>1. Care este " + found("CAPITALA") + " <i>Italiei</i> & a Romei?</b><br>" +
               "A) " + found("paris") + "<br>" + green + "C) " + found("roma") +
               " & <b>Lazio</b></span><br>" + answerD + "<br><br></span>";
    // Summary pages colour nothing and add two letters: chosen slot 0 gives A, and correct slot 2
    // gives C.
    QTest::newRow("summary") << QuestionPageKind::qpSummary << 0 << QStringList()
                             << font + "<b>" + question + "</b><br>" + answerA + "<br>" + answerC +
                                    "<br>" + answerD +
                                    "<br><br>Raspunsul tau: A<br>Raspuns corect: C<br><br></span>";
    QTest::newRow("summary, correct chosen")
        << QuestionPageKind::qpSummary << 2 << QStringList()
        << font + "<b>" + question + "</b><br>" + answerA + "<br>" + answerC + "<br>" + answerD +
               "<br><br>Raspunsul tau: C<br>Raspuns corect: C<br><br></span>";
    // Words are passed, but no answer is marked.
    QTest::newRow("test choice hides the number and ignores words")
        << QuestionPageKind::qpTestChoice << -1 << QStringList{"Paris"}
        << shortHead + clickable + "</span>";
    QTest::newRow("test review, wrong chosen")
        << QuestionPageKind::qpTestReview << 0 << QStringList()
        << shortHead + red + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" +
               gray + answerD + "</span><br><br></span>";
    QTest::newRow("test review, none chosen")
        << QuestionPageKind::qpTestReview << -1 << QStringList()
        << shortHead + gray + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" +
               gray + answerD + "</span><br><br></span>";
    QTest::newRow("exam choice") << QuestionPageKind::qpExamChoice << -1 << QStringList()
                                 << shortHead + clickable + "</span>";
}

// Every row renders question 0 of the sample set.
void TestQuestionPage::everyKind() {
    QFETCH(QuestionPageKind, kind);
    QFETCH(int, chosen);
    QFETCH(QStringList, words);
    QFETCH(QString, expected);
    QCOMPARE(renderQuestionPage(sampleSet(), kind, 0, chosen, words), expected);
}

// "A) ", "B) -" and "C) " followed by U+FFFD all count as blank, so no answer line appears. The
// summary still names chosen slot 0 as A and correct slot 1 as B.
void TestQuestionPage::allSlotsBlank_data() {
    QTest::addColumn<QuestionPageKind>("kind");
    QTest::addColumn<QString>("expected");
    const QString head = font + "<b>1. Intrebare</b><br>";
    QTest::newRow("choice") << QuestionPageKind::qpChoice << head + "<br></span>";
    QTest::newRow("listed") << QuestionPageKind::qpListed << head + "<br></span>";
    QTest::newRow("summary") << QuestionPageKind::qpSummary
                             << head + "<br>Raspunsul tau: A<br>Raspuns corect: B<br><br></span>";
    // The exam page cuts "1. " from the question and keeps its two breaks.
    QTest::newRow("exam choice") << QuestionPageKind::qpExamChoice
                                 << font + "<b>Intrebare</b><br><br></span>";
}

void TestQuestionPage::allSlotsBlank() {
    QFETCH(QuestionPageKind, kind);
    QFETCH(QString, expected);
    const rec_grila set = oneQuestionSet(
        QStringLiteral("1. Intrebare"),
        {QStringLiteral("A) "), QStringLiteral("B) -"), QStringLiteral("C) \uFFFD")}, 1);
    // Words and token are left to their defaults, and the chosen slot is 0.
    QCOMPARE(renderQuestionPage(set, kind, 0, 0), expected);
}

void TestQuestionPage::questionWithoutSpaceShownWhole() {
    rec_grila set = sampleSet();
    set.questions[0].text = QStringLiteral("Intrebare?");
    // With no space in the text there is nothing to cut, so the whole text is kept.
    const QString page = renderQuestionPage(set, QuestionPageKind::qpTestChoice, 0, -1);
    QVERIFY(page.startsWith(font + "<b>Intrebare?</b><br><br>"));
}

void TestQuestionPage::questionOutsideSetGivesNothing() {
    // Index 1 is past the one-question set, and the default set has no questions. Both give an
    // empty string, not even the page wrapper.
    QCOMPARE(renderQuestionPage(sampleSet(), QuestionPageKind::qpChoice, 1, -1), QString());
    QCOMPARE(renderQuestionPage(rec_grila(), QuestionPageKind::qpListed, 0, -1), QString());
}

void TestQuestionPage::marking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no words") << "Statul roman" << QStringList() << "Statul roman";
    QTest::newRow("empty word marks nothing")
        << "Statul roman" << QStringList{QString()} << "Statul roman";
    // An empty word is skipped, so it neither marks anything nor stops the words after it.
    QTest::newRow("empty word among others")
        << "Statul roman" << QStringList{QString(), "roman"} << "Statul " + found("roman");
    // Every case-insensitive match is wrapped, and the text inside is replaced by the word's own
    // spelling.
    QTest::newRow("every occurrence, spelled as listed")
        << "Roman, ROMAN si roman" << QStringList{"roman"}
        << found("roman") + ", " + found("roman") + " si " + found("roman");
    // The second word matches the first word's wrapped text again and nests a second wrapping
    // inside it. The innermost spelling is the later word's, as replacePasses gives.
    QTest::newRow("same word twice in different case is wrapped twice")
        << "Statul roman" << QStringList{"statul", "Statul"}
        << yellow + found("Statul") + "</b></span> roman";
    // Words that also stand in the marking's own markup are found in the text only.
    QTest::newRow("le, not in style")
        << "Regele" << QStringList{"regele", "le"} << yellow + "rege" + found("le") + "</b></span>";
    QTest::newRow("style") << "b style" << QStringList{"b", "style"}
                           << found("b") + " " + found("style");
    // Once "a" is wrapped, the text letters of "span" are split by markup, and the markup's own
    // "span" is not searched, so the second word finds nothing.
    QTest::newRow("span, taken by an earlier word")
        << "a span" << QStringList{"a", "span"} << found("a") + " sp" + found("a") + "n";
    QTest::newRow("color") << "rosu Color" << QStringList{"rosu", "color"}
                           << found("rosu") + " " + found("color");
    // The "red" of "color:red" in the inserted markup is ignored; only the "red" inside the
    // wrapped "Fred" gets nested.
    QTest::newRow("red inside an earlier word")
        << "Fred" << QStringList{"fred", "red"} << yellow + "f" + found("red") + "</b></span>";
    QTest::newRow("b next to an earlier word")
        << "ab" << QStringList{"a", "b"} << found("a") + found("b");
    // A word that occurs only in the markup, never in the text, marks nothing.
    QTest::newRow("markup piece as a word") << "x" << QStringList{"x", "</b></span>"} << found("x");
    // Overlaps go to the earlier word; a later one finds what is left.
    QTest::newRow("overlap, earlier word wins")
        << "abc" << QStringList{"ab", "bc"} << found("ab") + "c";
    // Once "bc" is wrapped, the leading "a" is cut off from the next "b", so "ab" is found only at
    // the end.
    QTest::newRow("overlap, later word takes the rest")
        << "abcab" << QStringList{"bc", "ab"} << "a" + found("bc") + found("ab");
    // Matches are taken left to right without overlapping: two pairs, then a single "a" left over.
    QTest::newRow("word overlapping itself")
        << "aaaaa" << QStringList{"aa"} << found("aa") + found("aa") + "a";
    QTest::newRow("later word inside an earlier one")
        << "abc b" << QStringList{"abc", "b"}
        << yellow + "a" + found("b") + "c</b></span> " + found("b");
    // The text's own markup is searched as it stands.
    QTest::newRow("markup of the text is searched")
        << "<i>x</i>" << QStringList{"x", "i"}
        << "<" + found("i") + ">" + found("x") + "</" + found("i") + ">";
    QTest::newRow("markup in the text passes through")
        << "a < b & c" << QStringList{"c"} << "a < b & " + found("c");
}

void TestQuestionPage::marking() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(QString, expected);
    QCOMPARE(markFound(text, words), expected);
}

// Where no word stands in the markup, one replace pass per word, each over the
// previous result, is what marking means.
QString replacePasses(QString text, const QStringList& words) {
    // Case-insensitive QString::replace, one pass per word, each pass seeing the wrappings added
    // by earlier passes. markFound is compared against this.
    for (const QString& word : words) {
        // Empty words are skipped, as markFound skips them.
        if (!word.isEmpty())
            text.replace(word, found(word), Qt::CaseInsensitive);
    }
    return text;
}

void TestQuestionPage::sameAsReplacePasses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // Letters that occur nowhere in the found-word markup.
    QTest::newRow("nested three deep") << "xzm XZM zm" << QStringList{"xzm", "zm", "m"};
    // "zm" is wrapped first, leaving a lone leading "x" and a trailing "xz", so "xz" matches only
    // at the end.
    QTest::newRow("later word after an overlap") << "xzmxz" << QStringList{"zm", "xz"};
    // Once "m" is wrapped, "xmx" no longer appears as plain text, so only the lone "m" and the
    // wrapped one get marked.
    QTest::newRow("later word spanning an earlier one") << "xmx m" << QStringList{"m", "xmx"};
    QTest::newRow("same word in two spellings") << "XZ xz Xz" << QStringList{"xz", "XZ", "xZ"};
    // "Ă" matches both its capital and small forms, including inside the already wrapped "ăî"
    // matches.
    QTest::newRow("diacritics in both cases") << "ĂÎ ăî" << QStringList{"ăî", "Ă"};
    // The sign matches "k" under Qt's case-insensitive comparison, so markFound must fold case the
    // same way.
    QTest::newRow("sign that folds to a letter") << "\u212A x" << QStringList{"k"};
    // Characters stored as surrogate pairs must be compared whole, as the replace compares them.
    QTest::newRow("letters outside the first plane")
        << "\U00010400 \U00010428" << QStringList{"\U00010428"};
    // Each pass resumes matching after its previous match, so runs of the same letter split the
    // same way in both methods.
    QTest::newRow("repeated letters") << "fffffhfff" << QStringList{"ff", "fhf", "f"};
}

void TestQuestionPage::sameAsReplacePasses() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const QString marked = markFound(text, words);
    // Rules out rows where both methods would agree only by marking nothing.
    QVERIFY(marked != text); // every row marks something
    QCOMPARE(marked, replacePasses(text, words));
}

void TestQuestionPage::exclusiveMarkingUsesItsOwnColours() {
    // markExclusive wraps words in pink with blue text. "pink" and "blue" occur in that markup,
    // yet only the text is marked, and an empty word marks nothing.
    QCOMPARE(markExclusive("Statul roman", {"statul"}), exclusive("statul") + " roman");
    QCOMPARE(markExclusive("x", {QString()}), QStringLiteral("x"));
    QCOMPARE(markExclusive("pink blue", {"pink", "blue"}),
             exclusive("pink") + " " + exclusive("blue"));
}

void TestQuestionPage::clickMarker_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expected"); // -1: ignored

    // clickedAnswer accepts only the lowercase prefix followed by decimal digits worth 0 to 255.
    // Leading zeros are allowed; signs, spaces, letters or a hexadecimal form reject the title.
    QTest::newRow("slot 0") << "qvx0" << 0;
    QTest::newRow("slot 2") << "qvx2" << 2;
    QTest::newRow("highest slot") << "qvx255" << 255;
    QTest::newRow("leading zeros") << "qvx007" << 7;
    QTest::newRow("above 255") << "qvx256" << -1;
    QTest::newRow("300") << "qvx300" << -1;
    QTest::newRow("negative") << "qvx-1" << -1;
    QTest::newRow("letter") << "qvxa" << -1;
    QTest::newRow("digit then letter") << "qvx1a" << -1;
    QTest::newRow("blank around") << "qvx 1" << -1;
    QTest::newRow("hexadecimal") << "qvx0x1" << -1;
    QTest::newRow("nothing after the prefix") << "qvx" << -1;
    QTest::newRow("prefix in capitals") << "QVX1" << -1;
    QTest::newRow("other title") << "Quizora" << -1;
    QTest::newRow("empty title") << QString() << -1;
    QTest::newRow("huge number") << "qvx99999999999999999999" << -1;
    // Only 255 characters after the prefix are read.
    QTest::newRow("long rest cut to 255") << "qvx" + QString(254, u'0') + "5x" << 5;
    // Here those 255 characters are all zeros, so the "7" is dropped and the result is 0.
    QTest::newRow("long rest, digit beyond 255 dropped") << "qvx" + QString(255, u'0') + "7" << 0;
}

void TestQuestionPage::clickMarker() {
    QFETCH(QString, title);
    QFETCH(int, expected);
    const std::optional<int> answer = clickedAnswer(title);
    // A rejected title gives no value, which maps to -1.
    QCOMPARE(answer.value_or(-1), expected);
}

QTEST_GUILESS_MAIN(TestQuestionPage)

void TestQuestionPage::answersForTheViewCarryTheToken_data() {
    QTest::addColumn<QuestionPageKind>("kind");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("expected");
    const QString token = QStringLiteral("0f1e2d3c");
    const QString shortHead = font + "<b>" + shortQuestion + "</b><br><br>";
    const QString clickable = viewLink(token, 0, answerA) + "<br><br>" +
                              viewLink(token, 2, answerC) + "<br><br>" +
                              viewLink(token, 3, answerD) + "<br><br>";
    QTest::newRow("choice, marked")
        << QuestionPageKind::qpChoice << QStringList{"roma"}
        << font + "<b>" + question + "</b><br><br>" + viewLink(token, 0, answerA) + "<br><br>" +
               viewLink(token, 2, "C) " + exclusive("roma") + " & <b>Lazio</b>") + "<br><br>" +
               viewLink(token, 3, answerD) + "<br><br></span>";
    QTest::newRow("test choice") << QuestionPageKind::qpTestChoice << QStringList()
                                 << shortHead + clickable + "</span>";
    QTest::newRow("exam choice") << QuestionPageKind::qpExamChoice << QStringList()
                                 << shortHead + clickable + "</span>";
    // qpTestReview emits no links, so the token leaves its output unchanged.
    QTest::newRow("review has no answers to carry it")
        << QuestionPageKind::qpTestReview << QStringList()
        << shortHead + gray + answerA + "</span><br><br>" + green + answerC + "</span><br><br>" +
               gray + answerD + "</span><br><br></span>";
}

void TestQuestionPage::answersForTheViewCarryTheToken() {
    QFETCH(QuestionPageKind, kind);
    QFETCH(QStringList, words);
    QFETCH(QString, expected);
    // The sixth argument is the token; chosen is -1.
    QCOMPARE(renderQuestionPage(sampleSet(), kind, 0, -1, words, QStringLiteral("0f1e2d3c")),
             expected);
}

#include "test_questionpage.moc"
