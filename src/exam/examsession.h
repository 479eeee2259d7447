// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exam.h"
#include "random.h"
#include "result.h"

#include <QObject>
#include <memory>
#include <optional>

class Clock;
class HistoryStore;
class ResultPublisher;
class Ticker;
struct rec_setari;

/// The exam preferences of the program's settings.
ExamSettings examSettings(const rec_setari& settings);

/// The course of exam runs on one set, without a window: the run, its time
/// in the caption, the time limit, the record of every finished run and its
/// result sent to the product web server.
class ExamSession : public QObject {
    Q_OBJECT

public:
    /// How often the caption's time is brought up to date.
    static constexpr int kCaptionIntervalMs = 500;

    /// Every run reads the exam settings of `settings` as they are when it
    /// starts, which must pass checkExamStart; `settings` and `clock` outlive
    /// the session. `archiveUrl` is the online archive's address, the base of
    /// the results. Every finished run is recorded in `history` (none:
    /// nothing is recorded). `random` draws the questions.
    ExamSession(const rec_setari& settings, const rec_grila& set, QString archiveUrl, Clock& clock,
                HistoryStore* history = nullptr, RandomGenerator random = RandomGenerator(),
                QObject* parent = nullptr);
    ~ExamSession() override;

    const rec_grila& set() const { return m_set; }
    /// The run going on, or the one finished last; only after start().
    const ExamRun& run() const { return *m_run; }
    const ResultPublisher& publisher() const { return *m_publisher; }
    /// The window's caption: the question number and the time so far, or the end.
    const QString& caption() const { return m_caption; }

    /// Starts a new run.
    void start();
    /// Answer `a` to the question shown; nothing once the run has finished.
    void answer(int a);

Q_SIGNALS:
    /// A run has started; its first question follows.
    void runStarted();
    /// Another question is to be shown (run().questionPage()).
    void questionShown();
    void captionChanged(const QString& caption);
    /// The run has ended: its result page (run().resultPage()) is to be shown.
    void finished();
    /// The result of a finished run reached the server, or why it did not.
    void published(const Result<void>& result);

private:
    void showQuestion();
    void updateCaption();
    void setCaption(const QString& caption);
    void finish(bool timeUp);
    void record(qint64 durationMs);
    qint64 elapsedMs() const;

    const rec_setari& m_settings;
    rec_grila m_set;
    QString m_archiveUrl;
    Clock& m_clock;
    HistoryStore* m_history = nullptr;
    RandomGenerator m_random;
    std::optional<ExamRun> m_run;
    qint64 m_startMs = 0;
    QString m_caption;
    std::unique_ptr<Ticker> m_ticker;
    ResultPublisher* m_publisher = nullptr;
};
