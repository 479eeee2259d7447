// SPDX-License-Identifier: GPL-3.0-or-later
#include "learning.h"

#include "text.h"

#include <algorithm>

namespace {

constexpr int fastStep = 10;

QuestionPageChoice review(int chosen) {
    return {QuestionPageKind::qpReview, chosen};
}

} // namespace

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

QString resumeQuestion(const QList<int>& states) {
    return QStringLiteral("Ati mai invatat acest set: %1, %2 de revizuit. "
                          "Continuati de unde ati ramas?")
        .arg(counted(states.count(stAsimilata), u"intrebare asimilata", u"intrebari asimilate"))
        .arg(states.count(stDeRevizuit));
}

LearningSession::LearningSession(rec_grila copy)
    : m_set(std::move(copy)), m_questionStates(questionCount(), stNeasimilata),
      m_openingStates(m_questionStates), m_givenAnswers(questionCount(), -1) {
    m_counts[stNeasimilata] = questionCount();
}

void LearningSession::moveTo(int index) {
    m_current = std::clamp(index, 0, std::max(questionCount() - 1, 0));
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
    if (state < 0 || state >= learningStateCount || m_current >= questionCount())
        return;
    int& stored = m_questionStates[m_current];
    --m_counts[stored];
    stored = state;
    ++m_counts[stored];
}

bool LearningSession::answerClicked(int index) {
    if (m_current >= questionCount())
        return false;
    const rec_intrebare& question = m_set.questions.at(m_current);
    const qsizetype slots = std::min<qsizetype>(m_set.answer_count, question.answers.size());
    if (index < 0 || index >= slots)
        return false;
    m_givenAnswers[m_current] = index;
    setState(index == question.correct ? stAsimilata : stDeRevizuit);
    return true;
}

bool LearningSession::restore(const QList<int>& states, int current) {
    if (states.size() != questionCount() || current < 0 || current >= questionCount())
        return false;
    std::array<int, learningStateCount> counts{};
    for (const int state : states) {
        if (state < 0 || state >= learningStateCount)
            return false;
        ++counts[state];
    }
    m_questionStates = states;
    m_openingStates = states;
    m_counts = counts;
    m_current = current;
    m_openingCurrent = current;
    return true;
}

bool LearningSession::changed() const {
    return m_current != m_openingCurrent || m_questionStates != m_openingStates;
}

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

int LearningSession::progressMinimum() const {
    return questionCount() > 1 ? 1 : 0;
}

int LearningSession::progressValue() const {
    return std::clamp(m_counts[stAsimilata], progressMinimum(), std::max(questionCount(), 1));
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
    const QStringList words =
        answered && markExclusiveWords
            ? question.exclusive_words.mid(0, std::max(question.exclusive_word_count, 0))
            : QStringList();
    return renderQuestionPage(m_set, choice.kind, m_current, choice.chosen, words, answerToken);
}
