// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning.h"
#include "smallsets.h"

#include <QTest>

Q_DECLARE_METATYPE(QuestionPageKind)

namespace {

/// A step through the session, as a button takes it.
using Command = void (LearningSession::*)();

/// `count` questions of three answers; question i has correct answer i % 3
/// and the exclusive word "corect" (which its text repeats).
rec_grila makeSet(int count) {
    rec_grila set;
    set.answer_count = 3;
    for (int i = 0; i < count; ++i) {
        rec_intrebare q = makeQuestion(
            QStringLiteral("%1. Care raspuns este corect?").arg(i + 1),
            {QStringLiteral("A) unu"), QStringLiteral("B) doi"), QStringLiteral("C) trei")}, i % 3);
        q.answers[q.correct] += QStringLiteral(" corect");
        q.exclusive_words = {QStringLiteral("corect")};
        q.exclusive_word_count = 1;
        set.questions << q;
    }
    set.question_count = count;
    return set;
}

void moveTo(LearningSession& session, int index) {
    session.goFirst();
    for (int i = 0; i < index; ++i)
        session.goNext();
}

const QString exclusiveMark = QStringLiteral("<span style=\"background-color:pink");
const QString clickable = QStringLiteral("document.title='qvx");

} // namespace

Q_DECLARE_METATYPE(Command)

using StateMap = QMap<int, int>;

class TestLearning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageChoiceFollowsThePolicy_data() {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("given");
        QTest::addColumn<QuestionPageKind>("kind");
        QTest::addColumn<int>("chosen");
        const auto choice = QuestionPageKind::qpChoice;
        const auto review = QuestionPageKind::qpReview;
        // The correct answer is 2 in every row.
        QTest::newRow("never, unanswered") << 0 << 2 << -1 << choice << -1;
        QTest::newRow("never, answered and assimilated") << 0 << 0 << 2 << choice << -1;
        QTest::newRow("answered only, unanswered") << 1 << 2 << -1 << choice << -1;
        QTest::newRow("answered only, unanswered but assimilated") << 1 << 0 << -1 << choice << -1;
        QTest::newRow("answered only, answered wrong") << 1 << 1 << 0 << review << 0;
        QTest::newRow("answered only, F3 after answering") << 1 << 2 << 1 << review << 1;
        QTest::newRow("assimilated only, to review, answered") << 2 << 1 << 0 << choice << -1;
        QTest::newRow("assimilated only, not assimilated") << 2 << 2 << -1 << choice << -1;
        QTest::newRow("assimilated only, F1 unanswered") << 2 << 0 << -1 << review << 2;
        QTest::newRow("assimilated only, F1 after a wrong answer") << 2 << 0 << 1 << review << 1;
        QTest::newRow("always, unanswered") << 3 << 2 << -1 << review << -1;
        QTest::newRow("always, answered") << 3 << 1 << 0 << review << 0;
        QTest::newRow("unknown policy") << 7 << 0 << 1 << choice << -1;
    }

    void pageChoiceFollowsThePolicy() {
        QFETCH(int, policy);
        QFETCH(int, state);
        QFETCH(int, given);
        QFETCH(QuestionPageKind, kind);
        QFETCH(int, chosen);
        QCOMPARE(learningPageChoice(RevealPolicy(policy), LearningState(state), given, 2),
                 (QuestionPageChoice{kind, chosen}));
    }

    void navigationStaysInTheSet_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("to");
        // A set of 25 questions: indices 0 to 24.
        QTest::newRow("first") << 17 << &LearningSession::goFirst << 0;
        QTest::newRow("last") << 3 << &LearningSession::goLast << 24;
        QTest::newRow("back 10 from 3") << 3 << &LearningSession::goPreviousFast << 0;
        QTest::newRow("back 10 from 15") << 15 << &LearningSession::goPreviousFast << 5;
        QTest::newRow("back 10 from 10") << 10 << &LearningSession::goPreviousFast << 0;
        QTest::newRow("forward 10 from N-4") << 21 << &LearningSession::goNextFast << 24;
        QTest::newRow("forward 10 from 4") << 4 << &LearningSession::goNextFast << 14;
        QTest::newRow("previous on 0") << 0 << &LearningSession::goPrevious << 0;
        QTest::newRow("previous") << 5 << &LearningSession::goPrevious << 4;
        QTest::newRow("next on N-1") << 24 << &LearningSession::goNext << 24;
        QTest::newRow("next") << 5 << &LearningSession::goNext << 6;
    }

    void navigationStaysInTheSet() {
        QFETCH(int, from);
        QFETCH(Command, command);
        QFETCH(int, to);
        LearningSession session(makeSet(25));
        moveTo(session, from);
        QCOMPARE(session.current(), from);
        (session.*command)();
        QCOMPARE(session.current(), to);
    }

    void opensUnansweredAndNotAssimilated() {
        LearningSession session(makeSet(4));
        QCOMPARE(session.current(), 0);
        QCOMPARE(session.questionStates(), QList<int>(4, stNeasimilata));
        QCOMPARE(session.givenAnswers(), QList<int>(4, -1));
        QCOMPARE(session.count(stAsimilata), 0);
        QCOMPARE(session.count(stDeRevizuit), 0);
        QCOMPARE(session.count(stNeasimilata), 4);
        QCOMPARE(session.progressValue(), 1);
        QCOMPARE(counterText(session.count(stNeasimilata)), QStringLiteral("4 intrebari"));
        QVERIFY(session.page(revealAnswered, true).contains(clickable));
    }

    void answerClickClassifies_data() {
        QTest::addColumn<QList<int>>("clicks"); // on question 0, whose correct answer is 0
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("given");
        QTest::newRow("correct") << QList<int>{0} << int(stAsimilata) << 0;
        QTest::newRow("wrong") << QList<int>{2} << int(stDeRevizuit) << 2;
        QTest::newRow("a later click replaces") << QList<int>{1, 0} << int(stAsimilata) << 0;
        QTest::newRow("correct, then wrong") << QList<int>{0, 1} << int(stDeRevizuit) << 1;
        QTest::newRow("outside the answers") << QList<int>{3} << int(stNeasimilata) << -1;
        QTest::newRow("negative") << QList<int>{-1} << int(stNeasimilata) << -1;
    }

    void answerClickClassifies() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, state);
        QFETCH(int, given);
        LearningSession session(makeSet(3));
        for (int click : clicks)
            session.answerClicked(click);
        QCOMPARE(session.questionStates().at(0), state);
        QCOMPARE(session.givenAnswers().at(0), given);
        for (int s = 0; s < learningStateCount; ++s)
            QCOMPARE(session.count(s), (s == state ? 1 : 0) + (s == stNeasimilata ? 2 : 0));
    }

    void clickedPageRevealsUnderPolicyOne() {
        LearningSession session(makeSet(3));
        session.answerClicked(1); // wrong: the correct one is 0
        const QString page = session.page(revealAnswered, false);
        QVERIFY(!page.contains(clickable));
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:green\">A) unu corect</span>")));
        QVERIFY(page.contains(QStringLiteral("color:red\">B) doi</span>")));
        QVERIFY(page.contains(QStringLiteral("color:gray\">C) trei</span>")));
    }

    void stateButtonKeepsTheGivenAnswer() {
        LearningSession session(makeSet(3));
        session.answerClicked(0);
        session.setState(stNeasimilata); // F3 on an answered question
        QCOMPARE(session.givenAnswers().at(0), 0);
        QCOMPARE(session.count(stAsimilata), 0);
        QCOMPARE(session.pageChoice(revealAnswered),
                 (QuestionPageChoice{QuestionPageKind::qpReview, 0}));
        session.setState(LearningState(99)); // no such state
        QCOMPARE(session.questionStates().at(0), int(stNeasimilata));
    }

    void neverRevealingKeepsThePageClickable() {
        LearningSession session(makeSet(3));
        for (int click : {0, 1, 0}) {
            session.answerClicked(click);
            QCOMPARE(session.questionStates().at(0), click == 0 ? 0 : 1);
            QVERIFY(session.page(revealNever, true).contains(clickable));
        }
    }

    void assimilatedOnlyRevealsAfterF1() {
        LearningSession session(makeSet(3));
        QVERIFY(session.page(revealAssimilated, false).contains(clickable));
        session.setState(stAsimilata);
        const QString page = session.page(revealAssimilated, false);
        QVERIFY(!page.contains(clickable));
        QCOMPARE(page.count(QStringLiteral("color:green")), 1);
        QVERIFY(!page.contains(QStringLiteral("color:red")));
        QCOMPARE(page.count(QStringLiteral("color:gray")), 2);
    }

    // The bar is empty at its minimum and full at N.
    void progressCountsAssimilatedWithinOneToN_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QList<int>>("afterEach"); // after each question is assimilated
        QTest::newRow("three questions") << 3 << 1 << QList<int>{1, 2, 3};
        QTest::newRow("one question, empty before") << 1 << 0 << QList<int>{1};
    }
    void progressCountsAssimilatedWithinOneToN() {
        QFETCH(int, count);
        QFETCH(int, minimum);
        QFETCH(QList<int>, afterEach);
        LearningSession session(makeSet(count));
        QCOMPARE(session.progressMinimum(), minimum);
        QCOMPARE(session.progressValue(), minimum);
        QList<int> values;
        for (int i = 0; i < count; ++i) {
            session.setState(stAsimilata);
            values << session.progressValue();
            session.goNext();
        }
        QCOMPARE(values, afterEach);
    }

    void restoreTakesBackStoredProgress() {
        LearningSession session(makeSet(4));
        QVERIFY(session.restore({0, 1, 0, 2}, 3));
        QCOMPARE(session.current(), 3);
        QCOMPARE(session.questionStates(), (QList<int>{0, 1, 0, 2}));
        QCOMPARE(session.count(stAsimilata), 2);
        QCOMPARE(session.count(stDeRevizuit), 1);
        QCOMPARE(session.count(stNeasimilata), 1);
        QCOMPARE(session.progressValue(), 2);
        QVERIFY(!session.changed());
        QCOMPARE(resumeQuestion(session.questionStates()),
                 QStringLiteral("Ati mai invatat acest set: 2 intrebari asimilate, 1 de revizuit. "
                                "Continuati de unde ati ramas?"));
    }

    void restoreRefusesWhatDoesNotFit_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("current");
        QTest::newRow("one state short") << QList<int>{0, 1, 2} << 0;
        QTest::newRow("unknown state") << QList<int>{0, 1, 3, 2} << 0;
        QTest::newRow("question outside the set") << QList<int>{0, 1, 2, 2} << 4;
        QTest::newRow("negative question") << QList<int>{0, 1, 2, 2} << -1;
    }
    void restoreRefusesWhatDoesNotFit() {
        QFETCH(QList<int>, states);
        QFETCH(int, current);
        LearningSession session(makeSet(4));
        QVERIFY(!session.restore(states, current));
        QVERIFY(!session.changed());
        QCOMPARE(session.count(stNeasimilata), 4);
    }

    // What a closing window stores: only what differs from how it opened.
    void changesAreThoseSinceOpening_data() {
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("steps"); // a/r/n: state of the current question; >: next
        QTest::addColumn<bool>("changed");
        QTest::addColumn<StateMap>("states");
        QTest::newRow("opened, nothing done") << false << "" << false << StateMap{};
        QTest::newRow("only moved") << false << ">>" << true << StateMap{};
        QTest::newRow("state set and set back") << false << "an" << false << StateMap{};
        QTest::newRow("two states set")
            << false << "a>r" << true << StateMap{{0, stAsimilata}, {1, stDeRevizuit}};
        QTest::newRow("restored, nothing done") << true << "" << false << StateMap{};
        QTest::newRow("restored, one state set back to not assimilated")
            << true << "n" << true << StateMap{{2, stNeasimilata}};
    }
    void changesAreThoseSinceOpening() {
        QFETCH(bool, restored);
        QFETCH(QString, steps);
        QFETCH(bool, changed);
        QFETCH(StateMap, states);
        LearningSession session(makeSet(4));
        if (restored)
            QVERIFY(session.restore({0, 1, 0, 2}, 2));
        for (const QChar step : steps) {
            if (step == u'>')
                session.goNext();
            else
                session.setState(step == u'a'   ? stAsimilata
                                 : step == u'r' ? stDeRevizuit
                                                : stNeasimilata);
        }
        QCOMPARE(session.changed(), changed);
        QCOMPARE(session.changedStates(), states);
    }

    void resumeQuestionCountsInRomanian_data() {
        QTest::addColumn<int>("assimilated");
        QTest::addColumn<QString>("counted");
        QTest::newRow("one") << 1 << "1 intrebare asimilata";
        QTest::newRow("twenty") << 20 << "20 de intrebari asimilate";
        QTest::newRow("hundred and five") << 105 << "105 intrebari asimilate";
    }
    void resumeQuestionCountsInRomanian() {
        QFETCH(int, assimilated);
        QFETCH(QString, counted);
        QList<int> states(assimilated, stAsimilata);
        states << stDeRevizuit << stNeasimilata;
        QCOMPARE(resumeQuestion(states),
                 QStringLiteral("Ati mai invatat acest set: %1, 1 de revizuit. "
                                "Continuati de unde ati ramas?")
                     .arg(counted));
    }

    void exclusiveWordsMarkedOnlyAfterAnswering_data() {
        QTest::addColumn<bool>("markSetting");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("marks");
        QTest::newRow("unanswered") << true << false << 0;
        QTest::newRow("answered") << true << true << 1;
        QTest::newRow("answered, setting off") << false << true << 0;
    }

    void exclusiveWordsMarkedOnlyAfterAnswering() {
        QFETCH(bool, markSetting);
        QFETCH(bool, answered);
        QFETCH(int, marks);
        LearningSession session(makeSet(3));
        if (answered)
            session.answerClicked(2);
        const QString page = session.page(revealAlways, markSetting);
        QCOMPARE(page.count(exclusiveMark), marks);
        // The question text holds the word too, and is never marked.
        QVERIFY(page.contains(QStringLiteral("<b>1. Care raspuns este corect?</b>")));
    }

    void emptySetIsHarmless() {
        LearningSession session{rec_grila()};
        session.goLast();
        session.goNextFast();
        session.setState(stAsimilata);
        QVERIFY(!session.answerClicked(0));
        QCOMPARE(session.current(), 0);
        QCOMPARE(session.progressValue(), session.progressMinimum()); // an empty bar
        QVERIFY(session.page(revealAlways, true).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLearning)
#include "test_learning.moc"
