// SPDX-License-Identifier: GPL-3.0-or-later
// The linear FinishSet against the word-by-word definition, on many random sets.
#include "oracle.h"

#include <QTest>

class TestExclusiveWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Seeds 1 to 3000; the copy is taken before either side runs, so both start from the same
    // unfinished set.
    void fastEqualsLiteral() {
        constexpr quint32 kSets = 3000;
        for (quint32 seed = 1; seed <= kSets; ++seed) {
            rec_grila fast = randomSet(seed);
            rec_grila literal = fast;
            FinishSet(fast);
            FinishSetLiteral(literal);
            for (qsizetype i = 0; i < fast.questions.size(); ++i) {
                // The seed and answers are logged before QCOMPARE stops the test, so the failing
                // set can be rebuilt with randomSet(seed).
                if (fast.questions[i].exclusive_words != literal.questions[i].exclusive_words) {
                    qWarning() << "seed" << seed << "question" << i + 1
                               << literal.questions[i].answers;
                    QCOMPARE(fast.questions[i].exclusive_words,
                             literal.questions[i].exclusive_words);
                }
                // Counts and the union are checked even when the lists agree.
                QCOMPARE(fast.questions[i].exclusive_word_count,
                         literal.questions[i].exclusive_word_count);
            }
            QCOMPARE(fast.all_exclusive_words, literal.all_exclusive_words);
        }
    }

    // The random sets must really exercise the cases that tell the two apart.
    void randomSetsCoverTheHardCases() {
        int withExclusive = 0;
        int withoutExclusive = 0;
        for (quint32 seed = 1; seed <= 300; ++seed) {
            rec_grila set = randomSet(seed);
            FinishSet(set);
            for (const rec_intrebare& q : set.questions)
                (q.exclusive_words.isEmpty() ? withoutExclusive : withExclusive)++;
        }
        // Both thresholds, over the questions of 300 seeds, keep empty and non-empty results from
        // being rare.
        QVERIFY(withExclusive > 100);
        QVERIFY(withoutExclusive > 100);
    }
};

QTEST_GUILESS_MAIN(TestExclusiveWords)
#include "test_exclusivewords.moc"
