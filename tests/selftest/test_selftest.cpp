// SPDX-License-Identifier: GPL-3.0-or-later
#include "numberedset.h"
#include "questionpage.h"
#include "random.h"
#include "selftest.h"

#include <QLocale>
#include <QTest>
#include <algorithm>

namespace {

// Each value the generator asks for is the same `seed`, so two generators made from one seed
// produce one shuffle. The shuffle tests below rely on that.
RandomGenerator fixedSeed(quint32 seed) {
    return RandomGenerator([seed] { return seed; });
}

/// Answers the questions in the asked order: a right answer for every 'r'
/// of `pattern`, a wrong one for every 'w', each after the matching time.
void answer(SelfTest& run, const QString& pattern, const QList<qint64>& times) {
    // The first question is current as soon as the run exists, so next() is only called before the
    // second and later answers. `times.value(i)` gives 0 when `times` is shorter than `pattern`. A
    // right answer is slot `q % 3`.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (i > 0)
            QVERIFY(run.next());
        const int q = run.currentQuestion();
        run.AnswerQuestion(pattern.at(i) == u'r' ? q % 3 : wrongAnswerOf(q), times.value(i));
    }
}

} // namespace

class TestSelfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // This runs before every test function. It puts the decimal point back to '.' after
    // figuresFollowTheUsersLocale changes the default locale.
    void init() { QLocale::setDefault(QLocale::c()); }

    void shuffleIsFixedForASeed() {
        RandomGenerator random = fixedSeed(1);
        // With the shuffle flag set, the run asks in the same order that ShuffleOrder gives for
        // the same seed.
        QCOMPARE(ShuffleOrder(5, random), (QList<int>{0, 3, 4, 1, 2}));
        RandomGenerator again = fixedSeed(1);
        const SelfTest run(numberedSet(5), true, again);
        QCOMPARE(run.order(), (QList<int>{0, 3, 4, 1, 2}));
    }

    void clearedSettingKeepsTheSetsOrder() {
        RandomGenerator random = fixedSeed(1);
        // With the flag cleared, the seeded generator has no effect and the set's own order is
        // kept.
        const SelfTest run(numberedSet(5), false, random);
        QCOMPARE(run.order(), (QList<int>{0, 1, 2, 3, 4}));
    }

    void shuffleIsAPermutation() {
        RandomGenerator random;
        QList<int> order = ShuffleOrder(1000, random);
        // Once sorted, the list must be exactly 0..999. That proves each index appears once and
        // none is lost or repeated.
        std::sort(order.begin(), order.end());
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(order.at(i), i);
    }

    void runningFigures_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("average");

        // The counter advances with each answer, not with next(), and shows 1 before the first
        // answer. The grade is 10 × right / answered, and it reads 10.00 while nothing has been
        // answered.
        QTest::newRow("before any answer") << "" << QList<qint64>{} << "1/4"
                                           << "10.00"
                                           << "0.0s";
        QTest::newRow("first right") << "r" << QList<qint64>{1200} << "1/4"
                                     << "10.00"
                                     << "1.2s";
        QTest::newRow("first wrong") << "w" << QList<qint64>{800} << "1/4"
                                     << "0.00"
                                     << "0.8s";
        // Grade: 10 × 2 / 3 = 6.67. Average: (1000 + 2500 + 9400) / 3 = 4300 ms, shown as 4.3s.
        QTest::newRow("2 right of 3") << "rwr" << QList<qint64>{1000, 2500, 9400} << "3/4"
                                      << "6.67"
                                      << "4.3s";
        // 4000000 / 4 = 1000000 ms. That shows as 1000.0s, so large averages are not cut short.
        QTest::newRow("all four wrong") << "wwww" << QList<qint64>{0, 0, 0, 4000000} << "4/4"
                                        << "0.00"
                                        << "1000.0s";
    }

    void runningFigures() {
        QFETCH(QString, pattern);
        QFETCH(QList<qint64>, times);
        QFETCH(QString, counter);
        QFETCH(QString, grade);
        QFETCH(QString, average);
        RandomGenerator random = fixedSeed(3);
        SelfTest run(numberedSet(4), true, random);
        answer(run, pattern, times);
        QCOMPARE(run.counterText(), counter);
        QCOMPARE(run.gradeText(), grade);
        QCOMPARE(run.averageTimeText(), average);
        QCOMPARE(run.correctCount(), int(pattern.count(u'r')));
        QCOMPARE(run.wrongCount(), int(pattern.count(u'w')));
    }

    void figuresFollowTheUsersLocale() {
        // The Romanian locale uses a comma as its decimal separator, so both figures must be
        // formatted through the default locale.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        RandomGenerator random = fixedSeed(3);
        SelfTest run(numberedSet(3), true, random);
        answer(run, QStringLiteral("rwr"), {1000, 2500, 9400});
        QCOMPARE(run.gradeText(), QStringLiteral("6,67"));
        QCOMPARE(run.averageTimeText(), QStringLiteral("4,3s"));
    }

    void counterMovesWhenTheQuestionIsAnswered() {
        RandomGenerator random = fixedSeed(3);
        SelfTest run(numberedSet(3), true, random);
        // This answers only the first question, then moves on. The counter must stay at 1/3 until
        // the second question is answered.
        answer(run, QStringLiteral("r"), {});
        QVERIFY(run.next());
        QCOMPARE(run.counterText(), QStringLiteral("1/3"));
        run.AnswerQuestion(0, 0);
        QCOMPARE(run.counterText(), QStringLiteral("2/3"));
    }

    void aQuestionIsAnsweredOnce() {
        RandomGenerator random = fixedSeed(3);
        SelfTest run(numberedSet(2), true, random);
        const int q = run.currentQuestion();
        // The first answer returns a non-empty result. A second answer to the same question
        // returns an empty one and leaves the counts and the 0.5s average as they were.
        QVERIFY(!run.AnswerQuestion(q % 3, 500).isEmpty());
        QVERIFY(run.AnswerQuestion(wrongAnswerOf(q), 500).isEmpty());
        QCOMPARE(run.correctCount(), 1);
        QCOMPARE(run.wrongCount(), 0);
        QCOMPARE(run.averageTimeText(), QStringLiteral("0.5s"));
    }

    void oneQuestionEndsAfterItsAnswer() {
        RandomGenerator random = fixedSeed(1);
        SelfTest run(numberedSet(1), true, random);
        // A one-question run is last from the start, and after its answer next() reports that
        // nothing follows.
        QVERIFY(run.isLast());
        run.AnswerQuestion(0, 10);
        QVERIFY(!run.next());
    }

    void allRightEndPage() {
        RandomGenerator random = fixedSeed(9);
        SelfTest run(numberedSet(3), true, random);
        answer(run, QStringLiteral("rrr"), {});
        // When every answer is right, the end page has no list of wrong questions and ends with
        // the congratulation line.
        QCOMPARE(run.summaryPage(),
                 QStringLiteral("<b><i>Testul s-a terminat !</i></b><br><br>"
                                "<b>Intrebari corecte: 3/3</b><br><br><br>"
                                "Felicitari, esti pregatit pentru acest examen! Bafta!<br><br>"));
    }

    void wrongAnswersAreListedInTheSetsOrder() {
        RandomGenerator random = fixedSeed(1); // asks 0, 3, 4, 1, 2
        const rec_grila set = numberedSet(5);
        SelfTest run(set, true, random);
        answer(run, QStringLiteral("rwwrr"), {}); // wrong: questions 3 and 4
        const QString expected =
            QStringLiteral("<b><i>Testul s-a terminat !</i></b><br><br>"
                           "<b>Intrebari corecte: 3/5</b><br><br><br>"
                           "LISTA INTREBARILOR LA CARE AI RASPUNS GRESIT:<br><br>") +
            renderQuestionPage(set, QuestionPageKind::qpSummary, 3, wrongAnswerOf(3)) +
            renderQuestionPage(set, QuestionPageKind::qpSummary, 4, wrongAnswerOf(4));
        QCOMPARE(run.summaryPage(), expected);
        // Question 3's right slot is 3 % 3 = 0, shown as A. The answer given, wrongAnswerOf(3),
        // shows as B.
        QVERIFY(expected.contains(QStringLiteral("Raspunsul tau: B<br>Raspuns corect: A<br>")));
    }
};

// The run model needs no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestSelfTest)
#include "test_selftest.moc"
