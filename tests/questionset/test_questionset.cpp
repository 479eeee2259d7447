// SPDX-License-Identifier: GPL-3.0-or-later
#include "oracle.h"
#include "questionset.h"
#include "smallsets.h"

#include <QTest>

namespace {

// A set from answer texts given with their labels; `correct` per question.
rec_grila makeSet(const QList<QStringList>& answers, const QList<int>& correct) {
    // answer_count comes from the first question, so answers must not be empty, and correct needs
    // one index per question.
    rec_grila set;
    set.answer_count = int(answers.first().size());
    for (qsizetype i = 0; i < answers.size(); ++i)
        set.questions.append(
            makeQuestion(QStringLiteral("%1. Q").arg(i + 1), answers[i], correct[i]));
    set.question_count = int(set.questions.size());
    return set;
}

} // namespace

class TestQuestionSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyIsIndependent() {
        // Correct index 1 makes "doi" the only exclusive word, giving known values to check the
        // original against once the copy changes.
        rec_grila original = makeSet({{"A) unu", "B) doi"}}, {1});
        original.name = QStringLiteral("Drept penal");
        FinishSet(original);
        rec_grila copy = CopySet(original);
        QCOMPARE(copy.questions[0].exclusive_words, original.questions[0].exclusive_words);

        // Each member edited here is compared on the original below; any that CopySet left shared
        // would show the edit there.
        copy.questions[0].answers[0] = QStringLiteral("A) schimbat");
        copy.questions[0].exclusive_words.append(QStringLiteral("x"));
        copy.all_exclusive_words.clear();
        copy.name = QStringLiteral("altul");
        QCOMPARE(original.questions[0].answers[0], QStringLiteral("A) unu"));
        QCOMPARE(original.questions[0].exclusive_words, QStringList{"doi"});
        QCOMPARE(original.all_exclusive_words, QStringList{"doi"});
        QCOMPARE(original.name, QStringLiteral("Drept penal"));
    }

    // One inner list per question, answers with their labels; expected holds one word list per
    // question, in order.
    void exclusiveWords_data() {
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<QList<int>>("correct");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("no word elsewhere")
            << QList<QStringList>{{"A) alt", "B) ceva", "C) statul roman"}} << QList<int>{2}
            << QList<QStringList>{{"statul", "roman"}};
        // Question 1's correct "legea" is a substring of question 2's wrong "legea penala", so
        // nothing is left; question 2's correct "nimic" appears in no wrong answer.
        QTest::newRow("first word in another question's wrong answer")
            << QList<QStringList>{{"A) legea", "B) codul"}, {"A) legea penala", "B) nimic"}}
            << QList<int>{0, 1} << QList<QStringList>{{}, {"nimic"}};
        QTest::newRow("case differs, so exclusive")
            << QList<QStringList>{{"A) Roma", "B) roma"}} << QList<int>{0}
            << QList<QStringList>{{"Roma"}};
        // Substring, not whole-word, matching: "lege" is inside "legea".
        QTest::newRow("substring of a longer wrong word")
            << QList<QStringList>{{"A) lege", "B) legea"}} << QList<int>{0}
            << QList<QStringList>{{}};
        QTest::newRow("correct answers do not count, only wrong ones")
            << QList<QStringList>{{"A) unic", "B) altul"}, {"A) unic", "B) x"}} << QList<int>{0, 0}
            << QList<QStringList>{{"unic"}, {"unic"}};
        QTest::newRow("repeated word kept twice, punctuation splits")
            << QList<QStringList>{{"A) da, da.", "B) nu"}} << QList<int>{0}
            << QList<QStringList>{{"da", "da"}};
        QTest::newRow("empty pieces are not words")
            << QList<QStringList>{{"A) , ;", "B) nu"}} << QList<int>{0} << QList<QStringList>{{}};
        QTest::newRow("( ) * + are word characters")
            << QList<QStringList>{{"A) f(x)+1", "B) f x"}} << QList<int>{0}
            << QList<QStringList>{{"f(x)+1"}};
        QTest::newRow("the label is not searched")
            << QList<QStringList>{{"A) B", "B) C"}} << QList<int>{1} << QList<QStringList>{{"C"}};
    }
    void exclusiveWords() {
        QFETCH(QList<QStringList>, answers);
        QFETCH(QList<int>, correct);
        QFETCH(QList<QStringList>, expected);
        rec_grila set = makeSet(answers, correct);
        FinishSet(set);
        for (qsizetype i = 0; i < set.questions.size(); ++i) {
            const rec_intrebare& q = set.questions[i];
            QCOMPARE(q.exclusive_words, expected[i]);
            QCOMPARE(q.exclusive_word_count, expected[i].size());
            // mid(3) removes a three-character label such as "A) ", so the oracle gets the text
            // FinishSet works on and is itself checked against the hand-written expectations.
            QCOMPARE(::exclusiveWords(set, q.answers[q.correct].mid(3)), expected[i]);
        }
    }

    // The exclusive words are Zeta, beta, BETA and alfa; the expected union keeps "beta", drops
    // the later "BETA" and puts "Zeta" last, so merging and ordering both ignore case.
    void collectKeepsFirstSpellingSorted() {
        rec_grila set = makeSet({{"A) Zeta beta", "B) x"}, {"A) BETA alfa", "B) y"}}, {0, 0});
        FinishSet(set);
        QCOMPARE(set.all_exclusive_words, (QStringList{"alfa", "beta", "Zeta"}));
    }

    // Stale lists must be replaced, not appended to, or "vechi" would remain.
    void finishReplacesEarlierResults() {
        rec_grila set = makeSet({{"A) unu", "B) doi"}}, {0});
        set.questions[0].exclusive_words = {QStringLiteral("vechi")};
        set.all_exclusive_words = {QStringLiteral("vechi")};
        FinishSet(set);
        QCOMPARE(set.questions[0].exclusive_words, QStringList{"unu"});
        QCOMPARE(set.all_exclusive_words, QStringList{"unu"});
    }
};

QTEST_GUILESS_MAIN(TestQuestionSet)
#include "test_questionset.moc"
