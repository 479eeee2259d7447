// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpage.h"
#include "search.h"
#include "smallsets.h"

#include <QTest>

namespace {

/// Four questions, in the states 0, 1, 2 and 2.
rec_grila fixture() {
    // The last argument of makeQuestion is the correct answer's index, as the answer rows below
    // rely on. Question 2's correct answer is "albastru deschis", while question 4's "cerul
    // albastru" is a wrong answer.
    rec_grila set;
    set.answer_count = 3;
    set.questions = {
        makeQuestion(QStringLiteral("1. Care este capitala Frantei?"),
                     {QStringLiteral("A) Paris, Franta"), QStringLiteral("B) Lyon"),
                      QStringLiteral("C) Marsilia")},
                     0),
        makeQuestion(QStringLiteral("2. Ce culoare are cerul senin?"),
                     {QStringLiteral("A) verde"), QStringLiteral("B) albastru deschis"),
                      QStringLiteral("C) rosu")},
                     1),
        makeQuestion(QStringLiteral("3. Unde este Țara Romaneasca?"),
                     {QStringLiteral("A) in nord"), QStringLiteral("B) in vest"),
                      QStringLiteral("C) in sud, langa Dunare")},
                     2),
        makeQuestion(QStringLiteral("4. Ce spune \"DA\" in engleza?"),
                     {QStringLiteral("A) yes"), QStringLiteral("B) no"),
                      QStringLiteral("C) cerul albastru")},
                     0),
    };
    // Kept equal to the number of questions in the list.
    set.question_count = 4;
    return set;
}

// Index i holds question i's state: 0 assimilated, 1 to review, 2 not assimilated, matching the
// report titles below.
const QList<int> fixtureStates{0, 1, 2, 2};

SearchOptions options(const QString& flags) {
    // Letters switch a check box off: a, r, n (states), q, c, w (texts),
    // x (exact text), m (marking).
    SearchOptions o;
    // Every option starts on, so an empty string ticks every box. For example, "cw" leaves only
    // the question texts searched.
    o.states = {!flags.contains(u'a'), !flags.contains(u'r'), !flags.contains(u'n')};
    o.questionTexts = !flags.contains(u'q');
    o.correctAnswers = !flags.contains(u'c');
    o.wrongAnswers = !flags.contains(u'w');
    o.exactText = !flags.contains(u'x');
    o.markFound = !flags.contains(u'm');
    return o;
}

// Opening markup written around each found term when marking is on.
const QString foundOpen = QStringLiteral("<span style=\"background-color:yellow; color:red\"><b>");

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Blanks and commas separate terms. Quotes group text, and a doubled quote inside them gives
    // one literal quote. Each row gives an input and the exact terms expected.
    void splitsTerms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << " \t " << QStringList();
        QTest::newRow("space") << "alfa beta" << QStringList{"alfa", "beta"};
        QTest::newRow("blanks before and between")
            << "\t alfa \r\n beta" << QStringList{"alfa", "beta"};
        QTest::newRow("comma") << "alfa,beta" << QStringList{"alfa", "beta"};
        QTest::newRow("comma with blanks") << "alfa , beta" << QStringList{"alfa", "beta"};
        // Commas always split, so two in a row leave an empty term between them.
        QTest::newRow("two commas") << "alfa,,beta" << QStringList{"alfa", "", "beta"};
        QTest::newRow("comma at the end") << "alfa," << QStringList{"alfa", ""};
        // A comma with nothing after it keeps an empty term, but a blank after the comma drops it.
        QTest::newRow("comma then a blank at the end") << "alfa, " << QStringList{"alfa"};
        QTest::newRow("only a comma") << "," << QStringList{"", ""};
        QTest::newRow("quoted with a space and a comma")
            << "\"alfa, beta\",gama" << QStringList{"alfa, beta", "gama"};
        QTest::newRow("doubled quotes")
            << "\"spune \"\"da\"\"\" x" << QStringList{"spune \"da\"", "x"};
        // An unclosed quote runs to the end of the text, commas and blanks included.
        QTest::newRow("unclosed quote")
            << "x \"fara sfarsit, aici" << QStringList{"x", "fara sfarsit, aici"};
        QTest::newRow("unclosed after a doubled quote") << "\"a\"\"b" << QStringList{"a\"b"};
        QTest::newRow("text right after the closing quote")
            << "\"ab\"cd" << QStringList{"ab", "cd"};
        QTest::newRow("empty quotes") << "\"\"" << QStringList{""};
        // A quote in the middle of an unquoted term stays in the term as a literal character.
        QTest::newRow("quote inside a plain term") << "ab\"cd" << QStringList{"ab\"cd"};
        QTest::newRow("NUL ends the text")
            << QStringLiteral("alfa beta").replace(4, 1, QChar(0)) << QStringList{"alfa"};
    }

    void splitsTerms() {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(splitSearchTerms(text), terms);
    }

    // searchTerms trims and lower-cases the text. In exact mode the whole result is one term;
    // otherwise it is split as above.
    void termsAreTrimmedAndLowerCased_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("exact") << "  Alfa BETA,x \n" << true << QStringList{"alfa beta,x"};
        QTest::newRow("split") << "  Alfa BETA,x \n" << false << QStringList{"alfa", "beta", "x"};
        // "ȚARA" becomes "Țara": the plain letters are lowered while the diacritic keeps its
        // capital.
        QTest::newRow("diacritics keep their case")
            << "ȚARA Ăla" << false << QStringList{"Țara", "Ăla"};
        // In exact mode a blank text still gives one term, and it is empty.
        QTest::newRow("exact empty") << " " << true << QStringList{""};
        // The trim runs before the split and leaves "alfa,", so the empty term survives here but
        // not in splitSearchTerms("alfa, ").
        QTest::newRow("trailing comma survives the trim")
            << "alfa, " << false << QStringList{"alfa", ""};
    }

    void termsAreTrimmedAndLowerCased() {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(QStringList, terms);
        QCOMPARE(searchTerms(text, exact), terms);
    }

    void findsQuestions_data() {
        QTest::addColumn<QString>("text");
        // findsQuestions adds 'm' to every row, so marking is off and the HTML can be compared
        // with the plain listed pages.
        QTest::addColumn<QString>("off"); // check boxes switched off, see options()
        QTest::addColumn<QList<int>>("found");
        // With exact text off, each word is its own term and any one of them finds a question:
        // "lyon" finds index 0, and "albastru" finds 1 and 3.
        QTest::newRow("two words, either") << "lyon albastru"
                                           << "x" << QList<int>{0, 1, 3};
        // As one exact term, "cerul albastru" occurs only in question 4's wrong answer.
        QTest::newRow("two words, together") << "cerul albastru"
                                             << "" << QList<int>{3};
        QTest::newRow("two words, either of them") << "cerul albastru"
                                                   << "x" << QList<int>{1, 3};
        QTest::newRow("capitals find small letters") << "LYON"
                                                     << "" << QList<int>{0};
        QTest::newRow("small letters find capitals") << "paris"
                                                     << "" << QList<int>{0};
        // "ȚARA" turns into "Țara" and matches question 3, while a typed "țara" does not match the
        // capital Ț.
        QTest::newRow("diacritics as they are") << "ȚARA"
                                                << "" << QList<int>{2};
        QTest::newRow("other diacritic case") << "țara"
                                              << "" << QList<int>{};
        // With the answers off, "3." can only come from question 3's own number.
        QTest::newRow("question number") << "3."
                                         << "cw" << QList<int>{2};
        // Only wrong answers are searched. Question 3's answer C is its correct one, so question 3
        // is left out.
        QTest::newRow("answer letter") << "c) "
                                       << "qc" << QList<int>{0, 1, 3};
        QTest::newRow("all states off") << "a"
                                        << "arn" << QList<int>{};
        QTest::newRow("all texts off") << "a"
                                       << "qcw" << QList<int>{};
        // "este" appears in questions 1 and 3, but only question 1 is in the first state.
        QTest::newRow("assimilated only") << "este"
                                          << "rn" << QList<int>{0};
        QTest::newRow("not assimilated only") << "este"
                                              << "ar" << QList<int>{2};
        QTest::newRow("correct answers only") << "albastru"
                                              << "qw" << QList<int>{1};
        QTest::newRow("wrong answers only") << "albastru"
                                            << "qc" << QList<int>{3};
        QTest::newRow("questions only") << "albastru"
                                        << "cw" << QList<int>{};
        QTest::newRow("quoted term with a comma") << "\"paris, franta\" nimic"
                                                  << "x" << QList<int>{0};
        QTest::newRow("doubled quotes") << "\"\"\"da\"\"\""
                                        << "x" << QList<int>{3};
        // An all-blank text trims to an empty term, which matches nothing.
        QTest::newRow("empty text") << "   "
                                    << "" << QList<int>{};
        QTest::newRow("empty terms match nothing") << ",,"
                                                   << "x" << QList<int>{};
        QTest::newRow("empty term beside a real one") << "yes,"
                                                      << "x" << QList<int>{3};
    }

    void findsQuestions() {
        QFETCH(QString, text);
        QFETCH(QString, off);
        QFETCH(QList<int>, found);
        const QuestionList result =
            searchQuestions(fixture(), fixtureStates, text, options(off + u'm'));
        QCOMPARE(result.questions, found);
        QString entries;
        for (int index : found)
            entries += renderQuestionPage(fixture(), QuestionPageKind::qpListed, index, -1);
        QCOMPARE(result.html.toString(), entries);
    }

    void marksFoundTermsInTheListSpelling() {
        // Only the question texts are searched; the answers are marked too.
        const QuestionList result =
            searchQuestions(fixture(), fixtureStates, QStringLiteral(" CAPITALA Paris "),
                            options(QStringLiteral("cwx")));
        QCOMPARE(result.questions, QList<int>{0});
        const QString html = result.html.toString();
        // Each term is written in the list's lower-case spelling, replacing the text's own case,
        // so no "Paris" is left.
        QVERIFY(html.contains(foundOpen + "capitala</b></span>"));
        QVERIFY(html.contains(foundOpen + "paris</b></span>, Franta"));
        QVERIFY(!html.contains(QStringLiteral("Paris")));
        // With only marking switched off, a search for "paris" yields no marking span.
        QVERIFY(!searchQuestions(fixture(), fixtureStates, QStringLiteral("paris"),
                                 options(QStringLiteral("m")))
                     .html.toString()
                     .contains(foundOpen));
    }

    void reportsListOneState_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("questions");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::newRow("assimilated") << 0 << QList<int>{0} << "Lista intrebarilor asimilate:"
                                     << "Total: 1 intrebari asimilate.";
        QTest::newRow("to review") << 1 << QList<int>{1} << "Lista intrebarilor de revizuit:"
                                   << "Total: 1 intrebari de revizuit.";
        QTest::newRow("not assimilated")
            << 2 << QList<int>{2, 3} << "Lista intrebarilor neasimilate:"
            << "Total: 2 intrebari neasimilate.";
    }

    void reportsListOneState() {
        QFETCH(int, state);
        QFETCH(QList<int>, questions);
        QFETCH(QString, title);
        QFETCH(QString, count);
        const QuestionList report = reportQuestions(fixture(), fixtureStates, state);
        QCOMPARE(report.questions, questions);
        const QString html = report.html.toString();
        // A report starts with the listed page of its first question and carries no marking.
        QVERIFY(html.startsWith(
            renderQuestionPage(fixture(), QuestionPageKind::qpListed, questions.first(), -1)));
        QVERIFY(!html.contains(foundOpen));
        QCOMPARE(reportTitle(state), title);
        QCOMPARE(reportCountText(state, report.questions.size()), count);
    }

    void countTexts() {
        QCOMPARE(searchCountText(0), QStringLiteral("Nu s-a gasit nicio intrebare."));
        QCOMPARE(searchCountText(12), QStringLiteral("Au fost gasite 12 intrebari."));
        QCOMPARE(reportCountText(1, 0), QStringLiteral("Nicio intrebare."));
        // With every question in the third state, a report on the first state is empty.
        QVERIFY(reportQuestions(fixture(), {2, 2, 2, 2}, 0).questions.isEmpty());
    }
};

// Runs without a GUI application, because these functions build no widgets.
QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
