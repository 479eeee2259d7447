// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "random.h"
#include "selftest.h"

#include <QObject>

class Clock;
class HistoryStore;
struct rec_setari;

/// The course of one self-test run, without a window: the questions in turn,
/// the time each answer took, and the record of the run once its end page is
/// shown.
class SelfTestSession : public QObject {
    Q_OBJECT

public:
    /// Takes the question order from `settings` once, here. The run is
    /// recorded in `history` when it ends (none: not recorded). `clock`
    /// outlives the session.
    SelfTestSession(const rec_setari& settings, const rec_grila& set, Clock& clock,
                    HistoryStore* history = nullptr, QObject* parent = nullptr);

    const SelfTest& run() const { return m_run; }

    /// Shows the first question; the run's time starts here.
    void start();
    /// Answer `a` to the question shown; a question answered keeps its first answer.
    void answer(int a);
    /// Goes on to the next question, or to the end page after the last one.
    void next();

Q_SIGNALS:
    /// Another question waits for its answer (run().questionPage()).
    void questionShown();
    /// The question shown was answered: `reviewPage` reveals its answers.
    void answered(const QString& reviewPage);
    /// The run has ended: its end page (run().summaryPage()) is to be shown.
    void finished();

private:
    void showQuestion();
    void finish();

    Clock& m_clock;
    HistoryStore* m_history = nullptr;
    RandomGenerator m_random;
    SelfTest m_run;
    qint64 m_shownAtMs = 0; ///< monotonic: the wall clock may jump meanwhile
    qint64 m_startMs = 0;   ///< when the first question was shown
};
