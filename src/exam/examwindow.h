// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exam.h"
#include "random.h"

#include <QDialog>
#include <functional>
#include <optional>

class HistoryStore;
class HtmlView;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class ResultPublisher;
class Services;
struct rec_setari;

/// Whether the exam settings of `settings` allow a run; when they do not, the
/// user is told why over `parent`, and the opener opens no window.
bool examCanStart(Services& services, const rec_setari& settings, QWidget* parent);

/// The exam window: runs of distinct questions drawn at random, the question
/// number and elapsed time in the caption, the result page, and the result
/// sent to the product web server after every finished run.
class TfrmExamen : public QDialog {
    Q_OBJECT

public:
    /// Milliseconds on a monotonic clock (tests give their own).
    using Clock = std::function<qint64()>;

    /// Every run reads the exam settings of `settings` as they are when it
    /// starts, which must pass examCanStart; `settings` outlives the window.
    /// `archiveUrl` is the online archive's address, the base of the results.
    /// Every finished run is recorded in `history` (none: nothing is
    /// recorded). `clock` is for tests; a monotonic clock unless given.
    /// `services` outlives the window.
    TfrmExamen(Services& services, const rec_setari& settings, const rec_grila& set,
               const QString& archiveUrl, HistoryStore* history = nullptr, Clock clock = {},
               QWidget* parent = nullptr);
    ~TfrmExamen() override;

    const ExamRun& run() const { return *m_run; }
    const ResultPublisher& publisher() const { return *m_publisher; }

    QLabel* lblInstructaj = nullptr;
    QLabel* lblTasteRaspuns = nullptr; ///< the answer keys' hint, beside the instruction
    QFrame* panColor = nullptr;
    HtmlView* browserQuestion = nullptr;
    QFrame* panButoane = nullptr;
    QPushButton *butRepeta = nullptr, *butInchide = nullptr;
    QTimer* timp = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartExam();
    void ShowExamQuestion();
    void UpdateExamCaption();
    void AnswerExamQuestion(int a);
    void FinishExam(bool timeUp);
    void PublishResult();
    void placeControls();
    void setClientHeight(int height);
    qint64 elapsedMs() const { return m_clock() - m_startMs; }

    Services& m_services;
    const rec_setari& m_settings;
    rec_grila m_set;
    QString m_archiveUrl;
    Clock m_clock;
    RandomGenerator m_random;
    std::optional<ExamRun> m_run;
    qint64 m_startMs = 0;
    ResultPublisher* m_publisher = nullptr;
    HistoryStore* m_history = nullptr;
};
