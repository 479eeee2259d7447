// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning.h"

#include "fingerprint.h"
#include "historystore.h"
#include "settings.h"
#include "statistics.h"
#include "text.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace {

// A fast move goes this many questions. moveTo clamps the target, so going back fast from question
// 3 lands on question 0.
constexpr int fastStep = 10;

QuestionPageChoice review(int chosen) {
    return {QuestionPageKind::qpReview, chosen};
}

} // namespace

// A given answer below zero means the question was not answered. revealAnswered reviews only an
// answered question. revealAssimilated reviews only an assimilated one, showing the given answer
// or else the correct one. revealAlways reviews every question, with -1 when nothing was chosen.
// Any other policy gets a default choice.
QuestionPageChoice learningPageChoice(RevealPolicy policy, LearningState state, int given,
                                      int correct) {
    const bool answered = given >= 0;
    switch (policy) {
    case revealAnswered:
        return answered ? review(given) : QuestionPageChoice{};
    case revealAssimilated:
        if (state != stAsimilata)
            return {};
        return review(answered ? given : correct);
    case revealAlways:
        return review(answered ? given : -1);
    default:
        return {};
    }
}

QString counterText(int count) {
    return QString::number(count) + QStringLiteral(" intrebari");
}

// The counts come from the stored states, not from the session's own.
QString resumeQuestion(const QList<int>& states) {
    return QStringLiteral("Ati mai invatat acest set: %1, %2 de revizuit. "
                          "Continuati de unde ati ramas?")
        .arg(counted(states.count(stAsimilata), u"intrebare asimilata", u"intrebari asimilate"))
        .arg(states.count(stDeRevizuit));
}

// Every question starts unassimilated with no given answer (-1). The opening copy is what
// changed() and changedStates() compare against.
LearningSession::LearningSession(rec_grila copy, const rec_setari& settings, HistoryStore* history,
                                 QObject* parent)
    : QObject(parent), m_set(std::move(copy)), m_settings(settings), m_history(history),
      m_questionStates(questionCount(), stNeasimilata), m_openingStates(m_questionStates),
      m_givenAnswers(questionCount(), -1) {
    m_counts[stNeasimilata] = questionCount();
    // With no questions there is nothing to keep, so no fingerprint is made, and neither
    // offerStoredProgress nor storeProgress touches the store.
    if (m_history && questionCount() == 0)
        m_history = nullptr; // nothing to keep
    if (m_history)
        m_fingerprint = setFingerprint(m_set);
}

LearningSession::~LearningSession() = default;

LearningState LearningSession::currentState() const {
    return m_current < questionCount() ? LearningState(m_questionStates.at(m_current))
                                       : stNeasimilata;
}

void LearningSession::moveTo(int index) {
    // The upper bound is held at 0 or more, so std::clamp never gets a bound below its lower one
    // when the set is empty. With 25 questions, goNextFast from 20 asks for 30 and stops at 24.
    m_current = std::clamp(index, 0, std::max(questionCount() - 1, 0));
    // Every command shows its question again, also one that stays put.
    Q_EMIT pageChanged();
}

void LearningSession::goFirst() {
    moveTo(0);
}

void LearningSession::goPreviousFast() {
    moveTo(m_current - fastStep);
}

void LearningSession::goPrevious() {
    moveTo(m_current - 1);
}

void LearningSession::goNext() {
    moveTo(m_current + 1);
}

void LearningSession::goNextFast() {
    moveTo(m_current + fastStep);
}

void LearningSession::goLast() {
    moveTo(questionCount() - 1);
}

void LearningSession::setState(LearningState state) {
    // A state outside the known range, or no current question, is ignored, which keeps every
    // m_counts index in range.
    if (state < 0 || state >= learningStateCount || m_current >= questionCount())
        return;
    int& stored = m_questionStates[m_current];
    // The old state's count goes down before the new one's goes up. Setting the same state again
    // leaves the counts unchanged but still emits.
    --m_counts[stored];
    stored = state;
    ++m_counts[stored];
    Q_EMIT statesChanged();
}

bool LearningSession::answerClicked(int index) {
    if (m_current >= questionCount())
        return false;
    const rec_intrebare& question = m_set.questions.at(m_current);
    // Only the first min(answer_count, answers.size()) answers can be chosen. With answer_count 4
    // and three answers, indices 0 to 2 are accepted.
    const qsizetype slots = std::min<qsizetype>(m_set.answer_count, question.answers.size());
    if (index < 0 || index >= slots)
        return false;
    m_givenAnswers[m_current] = index;
    // The right answer marks the question assimilated and any other marks it for review. The page
    // is then shown again so the chosen policy can reveal it.
    setState(index == question.correct ? stAsimilata : stDeRevizuit);
    Q_EMIT pageChanged();
    return true;
}

void LearningSession::setRevealPolicy(RevealPolicy policy) {
    m_policy = policy;
    Q_EMIT pageChanged();
}

// The whole list is checked before anything changes, so a misfit leaves the session as it was. The
// opening copies are reset too, so restored progress alone does not count as a change to store.
Result<void> LearningSession::restore(const QList<int>& states, int current) {
    const Failure misfit{QStringLiteral("Progresul pastrat nu se potriveste cu setul.")};
    if (states.size() != questionCount() || current < 0 || current >= questionCount())
        return misfit;
    std::array<int, learningStateCount> counts{};
    for (const int state : states) {
        if (state < 0 || state >= learningStateCount)
            return misfit;
        ++counts[state];
    }
    m_questionStates = states;
    m_openingStates = states;
    m_counts = counts;
    m_current = current;
    m_openingCurrent = current;
    Q_EMIT statesChanged();
    Q_EMIT pageChanged();
    return {};
}

void LearningSession::offerStoredProgress(const std::function<bool(const QString& question)>& ask) {
    if (!m_history)
        return;
    // Progress that cannot be read is told by the store; learning starts afresh.
    const Result<std::optional<StoredProgress>> stored =
        m_history->progress(m_fingerprint, questionCount());
    // The user is asked only when something could be read and progress is stored for this set.
    if (stored && *stored && ask(resumeQuestion((*stored)->states)))
        // What the store gives fits the set: it checks the same.
        static_cast<void>(restore((*stored)->states, (*stored)->current));
}

void LearningSession::storeProgress() {
    // Nothing is written when neither the states nor the current question moved since the session
    // opened or was restored.
    if (!m_history || !changed())
        return;
    // A change that cannot be kept is told by the store; learning goes on.
    static_cast<void>(m_history->saveProgress(m_fingerprint, m_set.name,
                                              {questionCount(), changedStates(), m_current}));
}

bool LearningSession::changed() const {
    return m_current != m_openingCurrent || m_questionStates != m_openingStates;
}

// Only questions whose state differs from the opening state are named, so a save never overwrites
// the others.
QMap<int, int> LearningSession::changedStates() const {
    QMap<int, int> changes;
    for (int i = 0; i < questionCount(); ++i) {
        if (m_questionStates.at(i) != m_openingStates.at(i))
            changes.insert(i, m_questionStates.at(i));
    }
    return changes;
}

int LearningSession::count(int state) const {
    return state >= 0 && state < learningStateCount ? m_counts[state] : 0;
}

// With more than one question the bar runs from 1 to the question count. With one or none it runs
// from 0 to 1. progressValue clamps into that range, so 0 assimilated of 30 shows as 1.
int LearningSession::progressMinimum() const {
    return questionCount() > 1 ? 1 : 0;
}

int LearningSession::progressMaximum() const {
    return std::max(questionCount(), 1);
}

int LearningSession::progressValue() const {
    return std::clamp(m_counts[stAsimilata], progressMinimum(), progressMaximum());
}

QuestionPageChoice LearningSession::pageChoice(RevealPolicy policy) const {
    if (m_current >= questionCount())
        return {};
    return learningPageChoice(policy, LearningState(m_questionStates.at(m_current)),
                              m_givenAnswers.at(m_current), m_set.questions.at(m_current).correct);
}

QString LearningSession::page(RevealPolicy policy, bool markExclusiveWords,
                              const QString& answerToken) const {
    if (m_current >= questionCount())
        return {};
    const QuestionPageChoice choice = pageChoice(policy);
    const bool answered = m_givenAnswers.at(m_current) >= 0;
    const rec_intrebare& question = m_set.questions.at(m_current);
    // Exclusive words are marked only after an answer and when the setting asks for it. Only the
    // first exclusive_word_count words are used, and a negative count is taken as none.
    const QStringList words =
        answered && markExclusiveWords
            ? question.exclusive_words.mid(0, std::max(question.exclusive_word_count, 0))
            : QStringList();
    return renderQuestionPage(m_set, choice.kind, m_current, choice.chosen, words, answerToken);
}

QString LearningSession::currentPage(const QString& answerToken) const {
    return page(m_policy, m_settings.InvatareEvidentiereCuvinteCorecte == 1, answerToken);
}

QuestionList LearningSession::search(const QString& text, const SearchOptions& options) const {
    return searchQuestions(m_set, m_questionStates, text, options);
}

QuestionList LearningSession::report(int state) const {
    return reportQuestions(m_set, m_questionStates, state);
}

void LearningSession::makeStatistics() {
    // The statistics are started once per session. Every later call does nothing, also after the
    // result has arrived.
    if (m_statisticsStarted)
        return;
    m_statisticsStarted = true;
    // Made on another thread from a copy of the set, so that the window paints
    // and answers meanwhile; a session gone first simply drops the result.
    auto promise = std::make_shared<QPromise<QString>>();
    auto* watcher = new QFutureWatcher<QString>(this);
    // The watcher is a child of the session and the connection's context is the session, so the
    // result is emitted on the session's thread.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        Q_EMIT statisticsReady(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    // The set and the two exam settings are captured by value, so the worker reads nothing of the
    // session. The shared promise stays alive for both the worker and the watcher's future.
    QThreadPool::globalInstance()->start([promise, set = m_set,
                                          questions = m_settings.ExamenNumarIntrebari,
                                          points = m_settings.ExamenValoareRaspuns] {
        promise->start();
        promise->addResult(statisticsPage(set, true, questions, points));
        promise->finish();
    });
}
