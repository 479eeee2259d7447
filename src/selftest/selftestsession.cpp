// SPDX-License-Identifier: GPL-3.0-or-later
#include "selftestsession.h"

#include "clock.h"
#include "historystore.h"
#include "settings.h"

// m_random is declared before m_run, so it already exists when m_run's constructor reseeds and
// draws from it.
SelfTestSession::SelfTestSession(const rec_setari& settings, const rec_grila& set, Clock& clock,
                                 HistoryStore* history, QObject* parent)
    : QObject(parent), m_clock(clock), m_history(history),
      m_run(set, isOn(settings.TestareOrdineAleatoare), m_random) {}

void SelfTestSession::start() {
    m_startMs = m_clock.monotonicMs();
    showQuestion();
}

void SelfTestSession::answer(int a) {
    // Checked here so a repeated click is ignored before any time is measured; the time runs from
    // when the question was shown.
    if (m_run.isAnswered())
        return;
    Q_EMIT answered(m_run.AnswerQuestion(a, m_clock.monotonicMs() - m_shownAtMs));
}

void SelfTestSession::next() {
    if (m_run.next())
        showQuestion();
    else
        finish();
}

void SelfTestSession::showQuestion() {
    m_shownAtMs = m_clock.monotonicMs();
    Q_EMIT questionShown();
}

void SelfTestSession::finish() {
    // The record holds the whole run's monotonic duration since start, and is written before
    // finished is emitted.
    if (m_history) {
        // A run that cannot be kept is told by the store itself.
        static_cast<void>(m_history->addRun(
            makeRunRecord(m_run.set(), RunKind::SelfTest, m_clock.now(),
                          {m_run.questionCount(), m_run.correctCount(), m_run.wrongCount(),
                           m_run.grade(), 10, m_clock.monotonicMs() - m_startMs})));
    }
    Q_EMIT finished();
}
