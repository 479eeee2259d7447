// SPDX-License-Identifier: GPL-3.0-or-later
#include "examsession.h"

#include "clock.h"
#include "historystore.h"
#include "resultpublisher.h"
#include "settings.h"

// Fields go in ExamSettings' order: question count, points per answer, duration in minutes.
ExamSettings examSettings(const rec_setari& settings) {
    return ExamSettings{settings.ExamenNumarIntrebari, settings.ExamenValoareRaspuns,
                        settings.ExamenDurata};
}

// The ticker is built here but started only by start(). The publisher is a child of the session,
// so it goes with the session unless outliveOwner moves it.
ExamSession::ExamSession(const rec_setari& settings, const rec_grila& set, QString archiveUrl,
                         Clock& clock, HistoryStore* history, RandomGenerator random,
                         QObject* parent)
    : QObject(parent), m_settings(settings), m_set(CopySet(set)),
      m_archiveUrl(std::move(archiveUrl)), m_clock(clock), m_history(history),
      m_random(std::move(random)),
      m_ticker(clock.ticker(kCaptionIntervalMs, [this] { updateCaption(); })),
      m_publisher(new ResultPublisher(this)) {
    // Each publish outcome is passed on as `published`.
    connect(m_publisher, &ResultPublisher::answered, this, &ExamSession::published);
}

ExamSession::~ExamSession() {
    // A result on its way still reaches the server after the session has gone.
    m_publisher->outliveOwner();
}

// Every call replaces the previous run with a fresh one, reading the settings as they are now.
// runStarted comes before questionShown, so the window sets its run layout before the first page,
// and the ticker starts last, once a run exists for updateCaption.
void ExamSession::start() {
    m_run.emplace(m_set, examSettings(m_settings), m_random);
    m_startMs = m_clock.monotonicMs();
    Q_EMIT runStarted();
    showQuestion();
    m_ticker->start();
}

// Clicks before start or after the end are ignored; a false answer result means no question is
// left, which ends the run normally.
void ExamSession::answer(int a) {
    if (!m_run || m_run->finished())
        return;
    if (m_run->AnswerExamQuestion(a))
        showQuestion();
    else
        finish(false);
}

// The caption is refreshed at once instead of waiting up to one tick for the new number.
void ExamSession::showQuestion() {
    Q_EMIT questionShown();
    updateCaption();
}

// Called by every tick and every new question. The time limit is checked only here, so a run ends
// within about one interval (500 ms) of the limit.
void ExamSession::updateCaption() {
    if (m_run->finished())
        return;
    const qint64 elapsed = elapsedMs();
    if (m_run->timeIsUp(elapsed))
        finish(true);
    else
        setCaption(examCaption(m_run->drawnCount(), elapsed));
}

// Ticks inside the same rounded second give the same text and emit nothing.
void ExamSession::setCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    Q_EMIT captionChanged(m_caption);
}

// Stopping the ticker first keeps a tick from finishing twice. The duration is read once, so the
// run, the record and the address all share it. Publishing comes last, after listeners have shown
// the result.
void ExamSession::finish(bool timeUp) {
    m_ticker->stop();
    const qint64 duration = elapsedMs();
    m_run->FinishExam(duration, timeUp);
    record(duration);
    setCaption(QStringLiteral("Examenul s-a incheiat."));
    Q_EMIT finished();
    m_publisher->publish(
        resultAddress(m_archiveUrl, m_set.online_id, m_run->score(), m_run->durationText()));
}

// The wrong count is answered minus right, so unanswered questions are neither. For example, with
// 20 asked, 15 answered and 12 right, 3 are wrong and 5 are left out.
void ExamSession::record(qint64 durationMs) {
    if (!m_history)
        return;
    const int right = m_run->rightCount();
    // A run that cannot be kept is told by the store itself.
    static_cast<void>(m_history->addRun(
        makeRunRecord(m_set, RunKind::Exam, m_clock.now(),
                      {m_run->questionCount(), right, m_run->answeredCount() - right,
                       double(m_run->score()), double(m_run->maximumScore()), durationMs})));
}

// The monotonic clock keeps wall-clock changes out of the duration.
qint64 ExamSession::elapsedMs() const {
    return m_clock.monotonicMs() - m_startMs;
}
