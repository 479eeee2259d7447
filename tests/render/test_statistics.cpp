// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallsets.h"
#include "statistics.h"

#include <QLocale>
#include <QTest>

namespace {

// One question for makeSet: its answer texts, each with a letter prefix, and the index of the
// correct slot.
struct Question {
    QStringList answers;
    int correct;
};

// Questions are numbered "1. Intrebare", "2. Intrebare" and so on, and question_count is kept
// equal to the list size.
rec_grila makeSet(int answerCount, const QList<Question>& questions) {
    rec_grila set;
    set.answer_count = answerCount;
    for (const Question& item : questions)
        set.questions.append(makeQuestion(QString::number(set.questions.size() + 1) + ". Intrebare",
                                          item.answers, item.correct));
    set.question_count = int(set.questions.size());
    return set;
}

// A percentage as the page writes it: the user's decimal separator.
QString pct(QString number) {
    // Expected numbers are written with '.' and converted here, so the tests pass under any system
    // locale.
    return number.replace(u'.', QLocale::system().decimalPoint()) + u'%';
}

// The three rows of the length table, each with a percentage and a count: longest correct,
// shortest correct, and the rest.
QString lengthTable(const QString& l, int lc, const QString& s, int sc, const QString& m, int mc) {
    return "<table><tr><td>Raspunsul cel mai lung este corect:</td><td>" + pct(l) + " (de " +
           QString::number(lc) + " ori)</td></tr>" +
           "<tr><td>Raspunsul cel mai scurt este corect:</td><td>" + pct(s) + " (de " +
           QString::number(sc) + " ori)</td></tr>" +
           "<tr><td>Raspunsurile medii ca lungime sunt corecte:</td><td>" + pct(m) + " (de " +
           QString::number(mc) + " ori)</td></tr></table>";
}

// Every page opens with this head and closes with "</body></html>".
const QString head = QStringLiteral("<html><head><style type=\"text/css\">"
                                    "body,table{font-family: Tahoma, Arial; font-size: 11px;}"
                                    "</style></head><body>");

// A is the longest slot, B the shortest, C and D lie between; `counts` says how
// many questions have A, B, C and D correct.
rec_grila lengthLadder(const QList<int>& counts) {
    // With counts {15, 5, 10, 10}: 15 questions have A, the longest, correct, 5 have B, and 10
    // each have C and D. Every question has the same answers.
    QList<Question> questions;
    for (int letter = 0; letter < counts.size(); ++letter) {
        for (int i = 0; i < counts.at(letter); ++i)
            questions.append({{"A) aaaa", "B) b", "C) cc", "D) ddd"}, letter});
    }
    return makeSet(4, questions);
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeDocument_data();
    void wholeDocument();
    void emptySetIsWellFormed();
    void letterRows();
    void percentRounding_data();
    void percentRounding();
    void pageLengthCounts_data();
    void pageLengthCounts();
    void lengthCategory_data();
    void lengthCategory();
    void statisticalPoints_data();
    void statisticalPoints();
    void guessCountsBlankSlots();
};

void TestStatistics::wholeDocument_data() {
    QTest::addColumn<bool>("withWords");
    QTest::addColumn<QString>("tail");
    QTest::newRow("without words") << false << QString();
    QTest::newRow("with words")
        << true
        << "<table><tr><td valign=top width=100>Au fost identificate:</td><td valign=top><b>2</b> "
           "cuvinte ca facand parte exclusiv din raspunsurile corecte (in cadrul a 1 intrebari): "
           "<br>nu, stiu.</td></tr></table>";
}

void TestStatistics::wholeDocument() {
    QFETCH(bool, withWords);
    QFETCH(QString, tail);
    // The second question has a single non-blank answer, which is correct: it
    // counts as longest and as shortest, so the middle count goes negative.
    rec_grila set = makeSet(2, {{{"A) da", "B) nu stiu"}, 1}, {{"A) x", "B) -"}, 0}});
    // Only these word lists feed the tail, which reports 2 words and 1 question, joined by ", "
    // and ended with ".".
    set.questions[0].exclusive_words = {"nu", "stiu"};
    set.questions[0].exclusive_word_count = 2;
    set.all_exclusive_words = {"nu", "stiu"};

    // Question 1 has B, the longest, correct, and question 2 has its only non-blank A correct. So
    // longest is 2 of 2 (100.00), shortest 1 (50.00), and middle 2 - 2 - 1 = -1 (-50.00). Letters
    // A and B each win once.
    const QString expected =
        head + "<table><tr><td>2 intrebari, 2 variante de raspuns</td></tr></table>" +
        "<table><tr><td width=80>Raspuns A:</td><td>" + pct("50.00") +
        " (de 1 ori)</td></tr><tr><td width=80>Raspuns B:</td><td>" + pct("50.00") +
        " (de 1 ori)</td></tr></table>" + lengthTable("100.00", 2, "50.00", 1, "-50.00", -1) +
        "<table><tr><td>Rezultatul statistic:</td><td><b>50</b>/100 puncte obtinute</td></tr>"
        "</table>" +
        tail + "</body></html>";
    // 20 questions at 5 points each give the /100 of the points row.
    QCOMPARE(statisticsPage(set, withWords, 20, 5), expected);
}

void TestStatistics::emptySetIsWellFormed() {
    const QString expected =
        head + "<table><tr><td>0 intrebari, 0 variante de raspuns</td></tr></table>" +
        "<table></table>" + lengthTable("0.00", 0, "0.00", 0, "0.00", 0) +
        "<table><tr><td>Rezultatul statistic:</td><td><b>0</b>/100 puncte obtinute</td></tr>"
        "</table>" +
        "<table><tr><td valign=top width=100>Au fost identificate:</td><td valign=top><b>0</b> "
        "cuvinte ca facand parte exclusiv din raspunsurile corecte (in cadrul a 0 intrebari): "
        "<br></td></tr></table></body></html>";
    // With no questions, the percentages print as 0.00 and the letter table is empty. The word
    // table still appears, with zero counts.
    QCOMPARE(statisticsPage(rec_grila(), true, 20, 5), expected);
}

void TestStatistics::letterRows() {
    const QStringList answers{"A) a", "B) b", "C) c", "D) d"};
    const rec_grila set = makeSet(4, {{answers, 0}, {answers, 0}, {answers, 1}, {answers, 3}});
    // A row appears for every letter up to answer_count, even C, which has no hits.
    const QString rows = "<table><tr><td width=80>Raspuns A:</td><td>" + pct("50.00") +
                         " (de 2 ori)</td></tr><tr><td width=80>Raspuns B:</td><td>" +
                         pct("25.00") +
                         " (de 1 ori)</td></tr><tr><td width=80>Raspuns C:</td><td>" + pct("0.00") +
                         " (de 0 ori)</td></tr><tr><td width=80>Raspuns D:</td><td>" +
                         pct("25.00") + " (de 1 ori)</td></tr></table>";
    QVERIFY(statisticsPage(set, false, 20, 5).contains(rows));
}

void TestStatistics::percentRounding_data() {
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("percent");

    // The percentage is hits / questions × 100 to two decimals: 1 of 3 gives 33.33.
    QTest::newRow("a third") << 1 << 3 << "33.33";
    QTest::newRow("two thirds") << 2 << 3 << "66.67";
    // Exact halves of a hundredth, whether or not a binary fraction can hold
    // them, all round away from zero.
    QTest::newRow("0.125") << 1 << 800 << "0.13";
    QTest::newRow("0.075") << 3 << 4000 << "0.08";
    QTest::newRow("99.925") << 3997 << 4000 << "99.93";
    QTest::newRow("0.015") << 3 << 20000 << "0.02";
}

void TestStatistics::percentRounding() {
    QFETCH(int, hits);
    QFETCH(int, questions);
    QFETCH(QString, percent);
    // Every question starts with B correct; the first `hits` are switched to A.
    QList<Question> list(questions, Question{{"A) x", "B) y"}, 1});
    for (int i = 0; i < hits; ++i)
        list[i].correct = 0;
    const QString row = "<tr><td width=80>Raspuns A:</td><td>" + pct(percent) + " (de " +
                        QString::number(hits) + " ori)</td></tr>";
    const QString page = statisticsPage(makeSet(2, list), false, 20, 5);
    QVERIFY2(page.contains(row), qPrintable(row));
}

void TestStatistics::pageLengthCounts_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("shortest");

    // longest and shortest say whether the single question's correct slot is its longest or
    // shortest non-blank answer.
    QTest::newRow("longest correct") << QStringList{"A) abc", "B) a", "C) ab"} << 0 << 1 << 0;
    QTest::newRow("shortest correct") << QStringList{"A) abc", "B) a", "C) ab"} << 1 << 0 << 1;
    QTest::newRow("middle correct") << QStringList{"A) abc", "B) a", "C) ab"} << 2 << 0 << 0;
    // Ties go to the first non-blank slot, for longest and shortest alike.
    QTest::newRow("equal lengths, first non-blank correct")
        << QStringList{"A) -", "B) xx", "C) yy"} << 1 << 1 << 1;
    QTest::newRow("equal lengths, later one correct")
        << QStringList{"A) -", "B) xx", "C) yy"} << 2 << 0 << 0;
    // Blank slots are ignored, so C "ab" is shortest even though "B) -" is shorter.
    QTest::newRow("shorter blank slot is not the shortest")
        << QStringList{"A) abc", "B) -", "C) ab"} << 2 << 0 << 1;
    // A lone non-blank answer is both longest and shortest, so middle is 1 - 1 - 1 = -1, printed
    // as -100.00.
    QTest::newRow("single non-blank answer") << QStringList{"A) ", "B) x", "C) -"} << 1 << 1 << 1;
    // 10000 characters in all. As the only non-blank answer, it counts as longest but not as
    // shortest.
    QTest::newRow("10000 characters are never the shortest")
        << QStringList{"A) " + QString(9997, u'x'), "B) -"} << 0 << 1 << 0;
    QTest::newRow("all blank") << QStringList{"A) ", "B) -"} << 0 << 0 << 0;
}

void TestStatistics::pageLengthCounts() {
    QFETCH(QStringList, answers);
    QFETCH(int, correct);
    QFETCH(int, longest);
    QFETCH(int, shortest);
    const rec_grila set = makeSet(int(answers.size()), {{answers, correct}});
    // Middle is what remains of the single question after longest and shortest, and it goes
    // negative when both apply.
    const int middle = 1 - longest - shortest;
    const auto percent = [](int count) { return QString::number(count * 100) + ".00"; };
    const QString table = lengthTable(percent(longest), longest, percent(shortest), shortest,
                                      percent(middle), middle);
    QVERIFY2(statisticsPage(set, false, 20, 5).contains(table), qPrintable(table));
}

// lengthCategory gives 0 for the shortest slot, 2 for the longest and 1 otherwise, counting blank
// slots too.
void TestStatistics::lengthCategory_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<int>>("categories");

    QTest::newRow("distinct lengths")
        << QStringList{"A) aaaa", "B) b", "C) cc", "D) ddd"} << QList<int>{2, 0, 1, 1};
    // With ties, the last slot of the extreme length takes the category: D over A for longest, C
    // over B for shortest.
    QTest::newRow("ties: the last wins")
        << QStringList{"A) xx", "B) y", "C) z", "D) ww"} << QList<int>{1, 1, 0, 2};
    // When all lengths are equal, the last slot is shortest and no slot is longest.
    QTest::newRow("all equal: the last is shortest")
        << QStringList{"A) x", "B) y", "C) z"} << QList<int>{1, 1, 0};
    // The blank "A) -" counts by its own length and is the shortest.
    QTest::newRow("blank slots count")
        << QStringList{"A) -", "B) bbbb", "C) cc"} << QList<int>{0, 2, 1};
}

void TestStatistics::lengthCategory() {
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, categories);
    const rec_grila set = makeSet(int(answers.size()), {{answers, 0}});
    for (int slot = 0; slot < answers.size(); ++slot)
        QCOMPARE(::lengthCategory(set, 0, slot), categories.at(slot));
}

void TestStatistics::statisticalPoints_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("expected");

    // The guess is always A: 15 hits of 40 give 37.5, rounded to the even 38.
    QTest::newRow("37.5 rounds to 38")
        << QList<int>{15, 5, 10, 10} << 20 << 5 << "<b>38</b>/100 puncte obtinute";
    // A and B score the same; the first wins: 13 hits give 32.5, rounded to 32.
    QTest::newRow("32.5 rounds to 32")
        << QList<int>{13, 13, 7, 7} << 20 << 5 << "<b>32</b>/100 puncte obtinute";
    // 15 hits of 40 over 30 × 2 = 60 points give 22.5, rounded to the even 22.
    QTest::newRow("other exam settings")
        << QList<int>{15, 5, 10, 10} << 30 << 2 << "<b>22</b>/60 puncte obtinute";
    // With zero points per answer the total is 0, and the result is 0/0.
    QTest::newRow("no points per answer")
        << QList<int>{15, 5, 10, 10} << 20 << 0 << "<b>0</b>/0 puncte obtinute";
}

void TestStatistics::statisticalPoints() {
    QFETCH(QList<int>, counts);
    QFETCH(int, questions);
    QFETCH(int, points);
    QFETCH(QString, expected);
    QCOMPARE(statisticalResult(lengthLadder(counts), questions, points), expected);
}

void TestStatistics::guessCountsBlankSlots() {
    // The page skips blank slots, the guess does not: counting the blank slots
    // the guess hits both questions, skipping them it would hit none.
    const rec_grila set =
        makeSet(3, {{{"A) -", "B) xxxx", "C) xxx"}, 2}, {{"A) xx", "B) -", "C) -"}, 0}});
    // The guess hits 2 of 2 questions, giving the full 100 points.
    QCOMPARE(statisticalResult(set, 20, 5), QStringLiteral("<b>100</b>/100 puncte obtinute"));
    QVERIFY(statisticsPage(set, false, 20, 5)
                .contains(lengthTable("50.00", 1, "100.00", 2, "-50.00", -1)));
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
