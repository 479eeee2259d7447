// SPDX-License-Identifier: GPL-3.0-or-later
#include "exam.h"
#include "numberedset.h"
#include "questionpage.h"
#include "random.h"

#include <QTest>
#include <algorithm>
#include <numeric>

namespace {

/// Seeds 0x9E3779B9 x 1, x 2, ...: a fixed but well spread sequence.
RandomGenerator steppedSeeds() {
    // The mutable counter starts at 0 inside the lambda, so each call returns the next multiple of
    // the constant, wrapping modulo 2^32. Every test that builds its own generator gets the same
    // draws.
    return RandomGenerator([k = quint32(0)]() mutable { return ++k * 0x9E3779B9u; });
}

ExamSettings settings(int questions, int points = 5, int minutes = 0) {
    // By default each question is worth 5 points, and 0 minutes means no time limit, as the
    // timeLimit rows confirm.
    return ExamSettings{questions, points, minutes};
}

/// Answers every question of the run from `pattern` ('r' right, 'w' wrong).
void answer(ExamRun& run, const QString& pattern) {
    // Each character answers whichever question is on screen, so the pattern is consumed in draw
    // order.
    for (const QChar c : pattern) {
        const int q = run.current();
        // The right choice for question q is q % 3, which the expected result pages bear out. For
        // example, question 5 answered right gets choice 2, and answered wrong it gets
        // wrongAnswerOf(5).
        run.AnswerExamQuestion(c == u'r' ? q % 3 : wrongAnswerOf(q));
    }
}

// Every score block on the result page opens with this span.
const QString scoreHead = QStringLiteral("<span style=\"font-family:Tahoma; font-size:12px\">");

} // namespace

class TestExam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Milliseconds round to whole seconds, with halves rounded to even: 1500 and 2500 both give 2,
    // and 500 gives 0. Rounding 59501 gives 60 seconds, which carries into "01m00s", and minutes
    // are not capped at two digits.
    void elapsedText_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00m00s";
        QTest::newRow("below a half") << qint64(1499) << "00m01s";
        QTest::newRow("half to even down") << qint64(2500) << "00m02s";
        QTest::newRow("half to even up") << qint64(1500) << "00m02s";
        QTest::newRow("half at zero") << qint64(500) << "00m00s";
        QTest::newRow("rounds into a minute") << qint64(59501) << "01m00s";
        QTest::newRow("minute and seconds") << qint64(65000) << "01m05s";
        QTest::newRow("100 minutes") << qint64(6000000) << "100m00s";
    }

    void elapsedText() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ElapsedText(ms), text);
    }

    void captionHasSixteenBlanks() {
        // The caption is the question number, then exactly 16 spaces, then the elapsed time
        // formatted as in elapsedText.
        QCOMPARE(examCaption(3, 65000), QStringLiteral("Intrebarea numarul 3") + QString(16, u' ') +
                                            QStringLiteral("Durata: 01m05s"));
    }

    void fixedSeedsGiveAFixedDraw() {
        RandomGenerator random = steppedSeeds();
        // With steppedSeeds, ten questions and four asked draw 2, 5, 8 and 1 in that order. Any
        // change to how seeds turn into draws breaks this row.
        ExamRun run(numberedSet(10), settings(4), random);
        answer(run, QStringLiteral("rrrr"));
        QCOMPARE(run.drawn(), (QList<int>{2, 5, 8, 1}));
    }

    void everyQuestionOnceWhenAllAreAsked_data() {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("asked");
        // The 10000 row checks the no-repeat rule at scale, and the last row asks for 30 of 7
        // questions, so the run must cap itself at 7.
        QTest::newRow("N = S") << 6 << 6;
        QTest::newRow("N = S = 10000") << 10000 << 10000;
        QTest::newRow("N > S asks S") << 7 << 30;
    }

    void everyQuestionOnceWhenAllAreAsked() {
        QFETCH(int, questions);
        QFETCH(int, asked);
        RandomGenerator random; // the program's own seeding
        ExamRun run(numberedSet(questions), settings(asked), random);
        QCOMPARE(run.questionCount(), questions);
        // Every answer but the last returns true because questions remain, and the last returns
        // false.
        for (int i = 1; i < questions; ++i)
            QVERIFY(run.AnswerExamQuestion(0));
        QVERIFY(!run.AnswerExamQuestion(0));
        QList<int> drawn = run.drawn();
        // Sorting the draw and comparing it with 0..n-1 shows that each question came up exactly
        // once.
        std::sort(drawn.begin(), drawn.end());
        QList<int> all(questions);
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(drawn, all);
        // The maximum uses the capped count, so asking 30 of 7 questions gives 35, not 150.
        QCOMPARE(run.maximumScore(), questions * 5);
    }

    void startError_data() {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("error");
        const QString refusal =
            QStringLiteral("Numarul de intrebari pentru examen trebuie sa fie cel putin 1.");
        // Zero and negative counts share one refusal, while 1 passes with an empty message.
        QTest::newRow("zero") << 0 << refusal;
        QTest::newRow("negative") << -3 << refusal;
        QTest::newRow("one") << 1 << QString();
    }

    void startError() {
        QFETCH(int, questions);
        QFETCH(QString, error);
        const Result<void> start = checkExamStart(settings(questions));
        QCOMPARE(start.ok(), error.isEmpty());
        QCOMPARE(start.message(), error);
    }

    void oneQuestionEndsAtTheFirstClick() {
        RandomGenerator random = steppedSeeds();
        ExamRun run(numberedSet(5), settings(1), random);
        // With one question, the first answer ends the run, and a later answer still returns false
        // without drawing again.
        QVERIFY(!run.AnswerExamQuestion(1));
        QVERIFY(!run.AnswerExamQuestion(1)); // nothing more to answer
        QCOMPARE(run.drawnCount(), 1);
    }

    void allRightResultPage() {
        RandomGenerator random = steppedSeeds();
        ExamRun run(numberedSet(6), settings(3, 5), random);
        answer(run, QStringLiteral("rrr"));
        run.FinishExam(65000);
        // When every answer is right, the page gives the score and time, then a closing line
        // instead of the two answer lists.
        QCOMPARE(run.resultPage(),
                 scoreHead +
                     "<b>Rezultat:</b> 15 puncte din 15<br><br><b>Durata:</b> "
                     "01m05s<br><br><br></span>" +
                     scoreHead + "<b>Bravo, ai raspuns corect la toate intrebarile !<b></span>");
    }

    void allWrongResultPage() {
        RandomGenerator random = steppedSeeds();
        const rec_grila set = numberedSet(10);
        ExamRun run(set, settings(2, 5), random);
        answer(run, QStringLiteral("ww"));
        run.FinishExam(2500);
        const QList<int> drawn = run.drawn();
        // Wrong answers are listed with the choice actually made. The heading for correct answers
        // appears even when that list is empty.
        QCOMPARE(run.resultPage(),
                 scoreHead +
                     "<b>Rezultat:</b> 0 puncte din 10<br><br><b>Durata:</b> "
                     "00m02s<br><br><br></span>"
                     "<hr><span style=\"color:red\">RASPUNSURI GRESITE:</span><br><br>" +
                     renderQuestionPage(set, QuestionPageKind::qpSummary, drawn[0],
                                        wrongAnswerOf(drawn[0])) +
                     renderQuestionPage(set, QuestionPageKind::qpSummary, drawn[1],
                                        wrongAnswerOf(drawn[1])) +
                     "<hr><span style=\"color:green\">RASPUNSURI CORECTE:</span><br><br>");
    }

    void mixedListsFollowTheDrawOrder() {
        RandomGenerator random = steppedSeeds(); // draws 2, 5, 8, 1
        const rec_grila set = numberedSet(10);
        // With 0 points per question, both the score and the maximum are 0.
        ExamRun run(set, settings(4, 0), random);
        answer(run, QStringLiteral("rwrw"));
        run.FinishExam(0);
        const auto entry = [&set](int q, int chosen) {
            return renderQuestionPage(set, QuestionPageKind::qpSummary, q, chosen);
        };
        const QString page = run.resultPage();
        QVERIFY(page.contains(QStringLiteral("0 puncte din 0")));
        // Each list keeps the draw order: wrong answers 5 then 1, and right answers 2 then 8, with
        // each entry rendered with the choice that was made.
        QVERIFY(page.endsWith(QStringLiteral("RASPUNSURI GRESITE:</span><br><br>") + entry(5, 0) +
                              entry(1, 2) +
                              "<hr><span style=\"color:green\">RASPUNSURI CORECTE:</span><br><br>" +
                              entry(2, 2) + entry(8, 2)));
    }

    void timeLimit_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("up");
        // Zero or negative minutes never time out. A limit is reached at exactly minutes × 60000
        // ms and not one millisecond before.
        QTest::newRow("no limit") << 0 << qint64(100) * 60000 << false;
        QTest::newRow("negative is no limit") << -5 << qint64(100) * 60000 << false;
        QTest::newRow("just before") << 20 << qint64(20) * 60000 - 1 << false;
        QTest::newRow("at the limit") << 20 << qint64(20) * 60000 << true;
    }

    void timeLimit() {
        QFETCH(int, minutes);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, up);
        RandomGenerator random = steppedSeeds();
        const ExamRun run(numberedSet(3), settings(3, 5, minutes), random);
        QCOMPARE(run.timeIsUp(elapsedMs), up);
    }

    void timeLimitEndsTheRunWithTheAnswersGiven() {
        RandomGenerator random = steppedSeeds(); // draws 2, 5, 8, ...
        const rec_grila set = numberedSet(10);
        ExamRun run(set, settings(5, 5, 1), random);
        answer(run, QStringLiteral("rr")); // question 8 is on screen, unanswered
        // Passing true marks the run as ended by time, which adds a notice to the page. The
        // maximum still covers all five questions (25 points), and the unanswered question 8
        // appears in neither list.
        run.FinishExam(60000, true);
        QCOMPARE(run.resultPage(),
                 scoreHead +
                     "Timpul alocat examenului s-a terminat.<br><br>"
                     "<b>Rezultat:</b> 10 puncte din 25<br><br><b>Durata:</b> "
                     "01m00s<br><br><br></span>"
                     "<hr><span style=\"color:red\">RASPUNSURI GRESITE:</span><br><br>"
                     "<hr><span style=\"color:green\">RASPUNSURI CORECTE:</span><br><br>" +
                     renderQuestionPage(set, QuestionPageKind::qpSummary, 2, 2) +
                     renderQuestionPage(set, QuestionPageKind::qpSummary, 5, 2));
    }

    void resultAddress_data() {
        QTest::addColumn<QString>("onlineId");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("tail");
        QTest::newRow("online set")
            << "1234" << qint64(85) << "17m03s"
            << "&set_rezultat_simulator_examen=1&id_test=1234&punctaj=85&durata=17m03s";
        QTest::newRow("local set, no points, long run")
            << "" << qint64(0) << "100m00s"
            << "&set_rezultat_simulator_examen=1&id_test=&punctaj=0&durata=100m00s";
        // The identifier is percent-encoded, so its '&', '=' and '#' stay inside id_test instead
        // of adding parameters.
        QTest::newRow("an identifier cannot add parameters")
            << "17&punctaj=100#x" << qint64(5) << "00m09s"
            << "&set_rezultat_simulator_examen=1&id_test=17%26punctaj%3D100%23x&punctaj=5"
               "&durata=00m09s";
    }

    void resultAddress() {
        QFETCH(QString, onlineId);
        QFETCH(qint64, score);
        QFETCH(QString, duration);
        QFETCH(QString, tail);
        const QString archive = QStringLiteral(
            "http://127.0.0.1:80/app tests.php?versiune=3&app_clnt=0123456789abcdef");
        // The expected address drops the default port, encodes the space in the path, and keeps
        // the existing query, with the parameters appended after it.
        QCOMPARE(::resultAddress(archive, onlineId, score, duration),
                 QStringLiteral("http://127.0.0.1/app%20tests.php?versiune=3&app_clnt="
                                "0123456789abcdef") +
                     tail);
    }
};

QTEST_GUILESS_MAIN(TestExam)
#include "test_exam.moc"
