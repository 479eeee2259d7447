// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning.h"
#include "settings.h"
#include "smallsets.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

Q_DECLARE_METATYPE(QuestionPageKind)

namespace {

/// A step through the session, as a button takes it.
using Command = void (LearningSession::*)();

/// `count` questions of three answers; question i has correct answer i % 3
/// and the exclusive word "corect" (which its text repeats).
rec_grila makeSet(int count) {
    // Each question gets three answers, and question i's correct answer is i % 3, so in a set of
    // three questions the correct answers fall on slots 0, 1 and 2.
    rec_grila set;
    set.answer_count = 3;
    for (int i = 0; i < count; ++i) {
        rec_intrebare q = makeQuestion(
            QStringLiteral("%1. Care raspuns este corect?").arg(i + 1),
            {QStringLiteral("A) unu"), QStringLiteral("B) doi"), QStringLiteral("C) trei")}, i % 3);
        // Only the correct answer gets the word appended. For i = 0 this makes "A) unu corect",
        // the exact text that clickedPageRevealsUnderPolicyOne looks for in green.
        q.answers[q.correct] += QStringLiteral(" corect");
        q.exclusive_words = {QStringLiteral("corect")};
        q.exclusive_word_count = 1;
        set.questions << q;
    }
    // question_count is set to the number of questions appended, so it always matches
    // set.questions.
    set.question_count = count;
    return set;
}

// Reaches an index only through goFirst and then index calls to goNext. For example,
// moveTo(session, 17) is goFirst followed by 17 goNext. The caller checks current() afterwards, so
// a faulty goNext fails before the command under test runs.
void moveTo(LearningSession& session, int index) {
    session.goFirst();
    for (int i = 0; i < index; ++i)
        session.goNext();
}

// The opening of the pink span that marks an exclusive word. Tests count how often it appears to
// learn how many words were marked.
const QString exclusiveMark = QStringLiteral("<span style=\"background-color:pink");
// Text that tests treat as the sign that a page still offers answers to click. Its absence means
// the page shows the answers revealed.
const QString clickable = QStringLiteral("document.title='qvx");

} // namespace

// Registering the member-function pointer type lets QTest carry a navigation command as a data
// column.
Q_DECLARE_METATYPE(Command)

using StateMap = QMap<int, int>;

// init clears m_settings before every test function, so a setting changed by one test, such as the
// word marking in wordMarkingFollowsTheSettings, cannot carry over into the next.
class TestLearning : public QObject {
    Q_OBJECT

    rec_setari m_settings;

private Q_SLOTS:
    void init() { m_settings = {}; }

    // The policies are passed as 0 to 3, in the order the row names give: never, answered only,
    // assimilated only, always. States are passed as 0 assimilated, 1 to review and 2 not
    // assimilated. A given answer of -1 means nothing was clicked. The chosen answer is -1 on a
    // choice page. On a review page it is the given answer, or under "assimilated only" the
    // correct answer 2 when nothing was given.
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
        // A policy value of 7 matches no policy, and the expected result falls back to a plain
        // choice page.
        QTest::newRow("unknown policy") << 7 << 0 << 1 << choice << -1;
    }

    void pageChoiceFollowsThePolicy() {
        QFETCH(int, policy);
        QFETCH(int, state);
        QFETCH(int, given);
        QFETCH(QuestionPageKind, kind);
        QFETCH(int, chosen);
        // The last argument, 2, is the correct answer. The whole QuestionPageChoice struct, kind
        // and chosen together, is compared against the row.
        QCOMPARE(learningPageChoice(RevealPolicy(policy), LearningState(state), given, 2),
                 (QuestionPageChoice{kind, chosen}));
    }

    // The fast moves step by 10 and stop at the ends of the set. From 15 back lands on 5. From 3
    // back would be -7, so it stops at 0. From 21 forward would be 31, so it stops at 24.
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
        LearningSession session(makeSet(25), m_settings);
        moveTo(session, from);
        QCOMPARE(session.current(), from);
        (session.*command)();
        QCOMPARE(session.current(), to);
    }

    // A fresh session starts on question 0 with every question unanswered and not assimilated. The
    // progress bar starts at 1, which is its minimum for a set of more than one question.
    void opensUnansweredAndNotAssimilated() {
        LearningSession session(makeSet(4), m_settings);
        QCOMPARE(session.current(), 0);
        QCOMPARE(session.questionStates(), QList<int>(4, stNeasimilata));
        QCOMPARE(session.givenAnswers(), QList<int>(4, -1));
        QCOMPARE(session.count(stAsimilata), 0);
        QCOMPARE(session.count(stDeRevizuit), 0);
        QCOMPARE(session.count(stNeasimilata), 4);
        QCOMPARE(session.progressValue(), 1);
        QCOMPARE(counterText(session.count(stNeasimilata)), QStringLiteral("4 intrebari"));
        // Under revealAnswered an unanswered question still shows clickable answers.
        QVERIFY(session.page(revealAnswered, true).contains(clickable));
    }

    // The clicks in each row are applied in order and the last one decides. A click outside 0..2,
    // such as 3 or -1, leaves both the state and the given answer untouched.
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
        LearningSession session(makeSet(3), m_settings);
        for (int click : clicks)
            session.answerClicked(click);
        QCOMPARE(session.questionStates().at(0), state);
        QCOMPARE(session.givenAnswers().at(0), given);
        // Questions 1 and 2 are never touched, so each count is 1 for the state of question 0 plus
        // 2 for stNeasimilata. In the "wrong" row that gives assimilated 0, to review 1 and not
        // assimilated 2. In the "outside the answers" row it gives not assimilated 3.
        for (int s = 0; s < learningStateCount; ++s)
            QCOMPARE(session.count(s), (s == state ? 1 : 0) + (s == stNeasimilata ? 2 : 0));
    }

    void clickedPageRevealsUnderPolicyOne() {
        LearningSession session(makeSet(3), m_settings);
        // After a wrong click, the correct answer is shown in green, the clicked answer in red and
        // the remaining answer in gray.
        session.answerClicked(1); // wrong: the correct one is 0
        const QString page = session.page(revealAnswered, false);
        QVERIFY(!page.contains(clickable));
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:green\">A) unu corect</span>")));
        QVERIFY(page.contains(QStringLiteral("color:red\">B) doi</span>")));
        QVERIFY(page.contains(QStringLiteral("color:gray\">C) trei</span>")));
    }

    void stateButtonKeepsTheGivenAnswer() {
        LearningSession session(makeSet(3), m_settings);
        session.answerClicked(0);
        // Setting the state by hand leaves the given answer in place. That is why the page choice
        // becomes a review of answer 0, matching the row "answered only, F3 after answering".
        session.setState(stNeasimilata); // F3 on an answered question
        QCOMPARE(session.givenAnswers().at(0), 0);
        QCOMPARE(session.count(stAsimilata), 0);
        QCOMPARE(session.pageChoice(revealAnswered),
                 (QuestionPageChoice{QuestionPageKind::qpReview, 0}));
        // A state value outside the known states is ignored, so the question keeps the state set
        // just before.
        session.setState(LearningState(99)); // no such state
        QCOMPARE(session.questionStates().at(0), int(stNeasimilata));
    }

    void neverRevealingKeepsThePageClickable() {
        LearningSession session(makeSet(3), m_settings);
        // The clicks 0, 1, 0 switch question 0 between assimilated and to review. Under
        // revealNever the page stays clickable after each of them.
        for (int click : {0, 1, 0}) {
            session.answerClicked(click);
            QCOMPARE(session.questionStates().at(0), click == 0 ? 0 : 1);
            QVERIFY(session.page(revealNever, true).contains(clickable));
        }
    }

    void assimilatedOnlyRevealsAfterF1() {
        LearningSession session(makeSet(3), m_settings);
        QVERIFY(session.page(revealAssimilated, false).contains(clickable));
        // Setting the state to assimilated reveals the page even though nothing was clicked. The
        // result is one green answer, two gray ones and no red, since no wrong answer was given.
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
        // The bar value is the assimilated count but never below the minimum. With three questions
        // the bar starts at 1, and the first assimilation still shows 1, then 2, then 3. A single
        // question has minimum 0, so its one assimilation moves the bar from 0 to 1.
        QTest::newRow("three questions") << 3 << 1 << QList<int>{1, 2, 3};
        QTest::newRow("one question, empty before") << 1 << 0 << QList<int>{1};
    }
    void progressCountsAssimilatedWithinOneToN() {
        QFETCH(int, count);
        QFETCH(int, minimum);
        QFETCH(QList<int>, afterEach);
        LearningSession session(makeSet(count), m_settings);
        QCOMPARE(session.progressMinimum(), minimum);
        QCOMPARE(session.progressValue(), minimum);
        QList<int> values;
        // Each pass marks the current question assimilated before moving on. On the last question
        // goNext stays where it is.
        for (int i = 0; i < count; ++i) {
            session.setState(stAsimilata);
            values << session.progressValue();
            session.goNext();
        }
        QCOMPARE(values, afterEach);
    }

    void restoreTakesBackStoredProgress() {
        LearningSession session(makeSet(4), m_settings);
        // The states list has one entry per question, and 3 is the question to resume on.
        QVERIFY(session.restore({0, 1, 0, 2}, 3));
        QCOMPARE(session.current(), 3);
        QCOMPARE(session.questionStates(), (QList<int>{0, 1, 0, 2}));
        QCOMPARE(session.count(stAsimilata), 2);
        QCOMPARE(session.count(stDeRevizuit), 1);
        QCOMPARE(session.count(stNeasimilata), 1);
        QCOMPARE(session.progressValue(), 2);
        // A restore counts as the opening point, not as a change.
        QVERIFY(!session.changed());
        QCOMPARE(resumeQuestion(session.questionStates()),
                 QStringLiteral("Ati mai invatat acest set: 2 intrebari asimilate, 1 de revizuit. "
                                "Continuati de unde ati ramas?"));
    }

    void restoreRefusesWhatDoesNotFit_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("current");
        // The rows cover a list one state short of four, a state code of 3 that matches no state,
        // a current question equal to the set size, and a negative current question.
        QTest::newRow("one state short") << QList<int>{0, 1, 2} << 0;
        QTest::newRow("unknown state") << QList<int>{0, 1, 3, 2} << 0;
        QTest::newRow("question outside the set") << QList<int>{0, 1, 2, 2} << 4;
        QTest::newRow("negative question") << QList<int>{0, 1, 2, 2} << -1;
    }
    void restoreRefusesWhatDoesNotFit() {
        QFETCH(QList<int>, states);
        QFETCH(int, current);
        LearningSession session(makeSet(4), m_settings);
        // A refused restore leaves the session exactly as it opened: unchanged, with all four
        // questions not assimilated.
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
        // Moving alone counts as a change but adds no state to the map. Setting a state and then
        // setting it back to the opening one leaves nothing to store.
        QTest::newRow("opened, nothing done") << false << "" << false << StateMap{};
        QTest::newRow("only moved") << false << ">>" << true << StateMap{};
        QTest::newRow("state set and set back") << false << "an" << false << StateMap{};
        QTest::newRow("two states set")
            << false << "a>r" << true << StateMap{{0, stAsimilata}, {1, stDeRevizuit}};
        QTest::newRow("restored, nothing done") << true << "" << false << StateMap{};
        // After the restore the current question is 2, whose stored state was 0. Setting it to not
        // assimilated differs from the restored state, so it is reported even though it is the
        // starting state of a fresh session.
        QTest::newRow("restored, one state set back to not assimilated")
            << true << "n" << true << StateMap{{2, stNeasimilata}};
    }
    void changesAreThoseSinceOpening() {
        QFETCH(bool, restored);
        QFETCH(QString, steps);
        QFETCH(bool, changed);
        QFETCH(StateMap, states);
        LearningSession session(makeSet(4), m_settings);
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
        // changedStates maps question index to its new state, and holds only the questions whose
        // state differs from the state they had at opening.
        QCOMPARE(session.changedStates(), states);
    }

    void resumeQuestionCountsInRomanian_data() {
        QTest::addColumn<int>("assimilated");
        QTest::addColumn<QString>("counted");
        // The three rows cover the singular, 20 (written with "de") and 105 (written without
        // "de").
        QTest::newRow("one") << 1 << "1 intrebare asimilata";
        QTest::newRow("twenty") << 20 << "20 de intrebari asimilate";
        QTest::newRow("hundred and five") << 105 << "105 intrebari asimilate";
    }
    void resumeQuestionCountsInRomanian() {
        QFETCH(int, assimilated);
        QFETCH(QString, counted);
        // The states list holds the assimilated questions first, then one question to review and
        // one not assimilated, so every message also says "1 de revizuit".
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
        // Under revealAlways the correct answer's word is marked exactly once, but only after a
        // click and only when the marking flag is on.
        QTest::newRow("answered") << true << true << 1;
        QTest::newRow("answered, setting off") << false << true << 0;
    }

    void exclusiveWordsMarkedOnlyAfterAnswering() {
        QFETCH(bool, markSetting);
        QFETCH(bool, answered);
        QFETCH(int, marks);
        LearningSession session(makeSet(3), m_settings);
        if (answered)
            session.answerClicked(2);
        const QString page = session.page(revealAlways, markSetting);
        QCOMPARE(page.count(exclusiveMark), marks);
        // The question text holds the word too, and is never marked.
        QVERIFY(page.contains(QStringLiteral("<b>1. Care raspuns este corect?</b>")));
    }

    void emptySetIsHarmless() {
        // A default rec_grila has no questions. Every command on it must run without effect.
        LearningSession session(rec_grila(), m_settings);
        session.goLast();
        session.goNextFast();
        session.setState(stAsimilata);
        // With no question to answer, answerClicked returns false.
        QVERIFY(!session.answerClicked(0));
        QCOMPARE(session.current(), 0);
        QCOMPARE(session.progressValue(), session.progressMinimum()); // an empty bar
        QVERIFY(session.page(revealAlways, true).isEmpty());
    }

    // What the window shows after an answer: the page comes back revealed,
    // the exclusive word marked in the answer, and the counters move.
    void answerRedrawsTheRevealedPage_data() {
        // The rows use arithmeticSet(12). After one answer on question 0 the counters read 1 and 0
        // (or 0 and 1), with the other 11 questions not assimilated.
        QTest::addColumn<int>("slot"); // question 1's correct answer is slot 0
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QString>("clickedShown");
        QTest::newRow("correct")
            << 0 << int(stAsimilata) << QStringList{"1 intrebari", "0 intrebari", "11 intrebari"}
            << "<span style=\"color:green\">A) <span style=\"background-color:pink";
        QTest::newRow("wrong") << 2 << int(stDeRevizuit)
                               << QStringList{"0 intrebari", "1 intrebari", "11 intrebari"}
                               << "color:red\">C) nimic</span>";
    }
    void answerRedrawsTheRevealedPage() {
        QFETCH(int, slot);
        QFETCH(int, state);
        QFETCH(QStringList, counters);
        QFETCH(QString, clickedShown);
        LearningSession session(arithmeticSet(12), m_settings);
        // Each answer must emit exactly one statesChanged and one pageChanged, so the window
        // redraws both the counters and the page once.
        QSignalSpy states(&session, &LearningSession::statesChanged);
        QSignalSpy pages(&session, &LearningSession::pageChanged);
        QVERIFY(session.answerClicked(slot));
        QCOMPARE(states.count(), 1);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(int(session.currentState()), state);
        QCOMPARE((QStringList{counterText(session.count(stAsimilata)),
                              counterText(session.count(stDeRevizuit)),
                              counterText(session.count(stNeasimilata))}),
                 counters);
        const QString page = session.currentPage(QStringLiteral("jeton"));
        QVERIFY(page.contains(clickedShown));
        // A revealed page has no links left to click.
        QCOMPARE(page.count(QStringLiteral("<a ")), 0);
        QVERIFY(page.contains(QStringLiteral("background-color:pink")));
        // The correct answer A is shown in green even when slot 2 was the one clicked.
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:green\">A) ")));
    }

    // The options may change the marking while the window is open: every page
    // made follows the settings as they are then.
    void wordMarkingFollowsTheSettings() {
        // Marking is off for the first page, so the correct answer is shown green but without a
        // pink word.
        m_settings.InvatareEvidentiereCuvinteCorecte = 0;
        LearningSession session(arithmeticSet(12), m_settings);
        QVERIFY(session.answerClicked(0));
        QString page = session.currentPage();
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:green\">A) exact 2")));
        QVERIFY(!page.contains(QStringLiteral("background-color")));

        m_settings.InvatareEvidentiereCuvinteCorecte = 1;
        // goNext and then goFirst return to question 0. The page is made again and now follows the
        // marking setting changed just above.
        session.goNext();
        session.goFirst();
        page = session.currentPage();
        QVERIFY(page.contains(
            QStringLiteral("<span style=\"color:green\">A) <span style=\"background-color:pink")));
    }

    // Every command shows its question again and the policy chosen redraws
    // it; a state set from the keys or buttons only recolours.
    void commandsSayWhatToRedraw() {
        LearningSession session(arithmeticSet(3), m_settings);
        QSignalSpy states(&session, &LearningSession::statesChanged);
        QSignalSpy pages(&session, &LearningSession::pageChanged);
        // Even a move that stays on question 0 emits pageChanged.
        session.goPrevious(); // stays on question 0
        QCOMPARE(pages.count(), 1);
        // A state set by hand emits statesChanged only, so the page count stays at 1.
        session.setState(stDeRevizuit);
        QCOMPARE(states.count(), 1);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(session.revealPolicy(), revealAnswered);
        // Changing the reveal policy redraws the page without touching the states. With the
        // question set to review and revealAlways, the page shows gray answers and no links.
        session.setRevealPolicy(revealAlways);
        QCOMPARE(pages.count(), 2);
        const QString page = session.currentPage();
        QVERIFY(page.contains(QStringLiteral("color:gray")));
        QCOMPARE(page.count(QStringLiteral("<a ")), 0);
        QCOMPARE(states.count(), 1);
    }

    // One question: no fill until it is assimilated, all of the bar then.
    void oneQuestionFillsTheWholeBarWhenAnswered() {
        LearningSession session(arithmeticSet(1), m_settings);
        // A one-question set still has a bar that can fill, because its maximum lies above its
        // minimum.
        QVERIFY(session.progressMaximum() > session.progressMinimum());
        QCOMPARE(session.progressValue(), session.progressMinimum());
        QVERIFY(session.answerClicked(0)); // the correct one
        QCOMPARE(session.progressValue(), session.progressMaximum());
    }

    void searchMarksTheTermsFound() {
        LearningSession session(arithmeticSet(12), m_settings);
        SearchOptions options;
        // With exactText off, the query is trimmed, split on spaces and matched without regard to
        // case. The expected terms are "plus" and "unu?".
        options.exactText = false; // two terms: "plus", "unu?"
        const QuestionList found = session.search(QStringLiteral("  PLUS UNU?  "), options);
        QCOMPARE(found.questions.size(), 12);
        const QString hits = found.html.toString();
        // Every one of the 12 questions matches both terms, so there are two yellow marks per
        // question, 24 in all.
        QCOMPARE(hits.count(QStringLiteral("background-color:yellow")), 2 * 12);
        QVERIFY(hits.contains(QStringLiteral("<b>plus</b>")));
        QCOMPARE(searchCountText(found.questions.size()),
                 QStringLiteral("Au fost gasite 12 intrebari."));
        QVERIFY(session.search(QStringLiteral("nicaieri"), options).questions.isEmpty());
    }

    // The states searched and reported are those of the moment.
    void searchAndReportsFollowTheStates() {
        LearningSession session(arithmeticSet(12), m_settings);
        session.setState(stDeRevizuit);
        SearchOptions options;
        // The three flags follow the state order assimilated, to review, not assimilated, so only
        // questions to review are searched. Only question 0 was set to review.
        options.states = {false, true, false};
        QCOMPARE(session.search(QStringLiteral("plus"), options).questions, QList<int>{0});
        const QuestionList report = session.report(stDeRevizuit);
        QCOMPARE(report.questions, QList<int>{0});
        QVERIFY(report.html.toString().contains(QStringLiteral("1. Cat face 1 plus unu?")));
        QCOMPARE(session.report(stAsimilata).questions, QList<int>());
        // The 11 untouched questions make up the not-assimilated report.
        QCOMPARE(session.report(stNeasimilata).questions.size(), 11);
    }

    // A long hit list holds every question, in set order.
    void longHitListHoldsTheWholeList() {
        constexpr int count = 1000;
        LearningSession session(arithmeticSet(count), m_settings);
        const QuestionList found = session.search(QStringLiteral("plus"), SearchOptions());
        QCOMPARE(found.questions.size(), count);
        const QString text = found.html.toString();
        QCOMPARE(text.count(QStringLiteral("Cat face")), count);
        // The index of question 1000's text must come after question 999's, which checks that the
        // list keeps set order up to its end.
        const qsizetype last = text.indexOf(QStringLiteral("1000. Cat face 1000 "));
        QVERIFY(last > 0);
        QVERIFY(text.indexOf(QStringLiteral("999. Cat face 999 ")) < last);
    }

    // The statistics are made once, whatever asks for them again.
    void statisticsAreMadeOnce() {
        LearningSession session(arithmeticSet(12), m_settings);
        QSignalSpy ready(&session, &LearningSession::statisticsReady);
        // Two requests are made before the first result arrives, and only one statisticsReady may
        // follow.
        session.makeStatistics();
        session.makeStatistics();
        // Waits up to 10 seconds for the signal.
        QVERIFY(ready.wait(10000));
        // Waiting for the global pool and then processing events lets any second run finish and
        // deliver its signal before the count is checked.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(ready.count(), 1);
        QVERIFY(ready.first().first().toString().contains(QStringLiteral("Au fost identificate:")));
        // A request made after the result is ready must not emit again.
        session.makeStatistics();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(ready.count(), 1);
    }
};

// Builds main with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLearning)
#include "test_learning.moc"
