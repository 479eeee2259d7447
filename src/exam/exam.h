// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"
#include "result.h"

#include <QList>
#include <QString>

class RandomGenerator;

/// The exam preferences a run reads once at its start.
struct ExamSettings {
    int questionCount = 20;   ///< questions per run; more than the set has asks them all
    int pointsPerAnswer = 5;  ///< points of one right answer
    int durationMinutes = 20; ///< above 0: the run ends when this time has passed
};

/// Whether a run can start with `settings`; the failure tells the user why not.
Result<void> checkExamStart(const ExamSettings& settings);

/// Elapsed time as minutes and seconds ("01m05s", "100m00s"): the seconds are
/// rounded to the nearest whole number, halves to the even neighbour.
QString ElapsedText(qint64 elapsedMs);

/// The caption of a running exam window.
QString examCaption(int questionNumber, qint64 elapsedMs);

/// The address that reports a finished run to the product web server, encoded
/// for the request. The set's identifier is percent-encoded as a value, so
/// it can add no parameter of its own.
QString resultAddress(const QString& archiveUrl, const QString& onlineId, qint64 score,
                      const QString& durationText);

/// One exam run: distinct questions drawn at random one at a time, each
/// answered once, points for the right ones, then the result page.
class ExamRun {
public:
    /// Starts the run on a copy of `set` and draws its first question.
    /// The settings must pass checkExamStart.
    ExamRun(const rec_grila& set, const ExamSettings& settings, RandomGenerator& random);

    /// How many questions the run asks: the setting, at most the set's size.
    int questionCount() const { return m_asked; }
    /// The 1-based number of the question on screen.
    int drawnCount() const { return int(m_drawn.size()); }
    int current() const { return m_drawn.isEmpty() ? -1 : m_drawn.constLast(); }
    const QList<int>& drawn() const { return m_drawn; }
    qint64 score() const { return m_score; }
    qint64 maximumScore() const { return qint64(m_asked) * m_settings.pointsPerAnswer; }
    bool finished() const { return m_finished; }
    /// Questions answered so far, and how many of them right.
    int answeredCount() const { return int(m_chosen.size()); }
    int rightCount() const;
    const rec_grila& set() const { return m_set; }

    /// The page of the question on screen; its answers carry `answerToken`
    /// when given (see renderQuestionPage).
    QString questionPage(const QString& answerToken = {}) const;

    /// Records answer `a` to the question on screen and draws the next one.
    /// False when no question is left (the run is then to be finished).
    bool AnswerExamQuestion(int a);

    /// The allowed time in milliseconds, 0 when unlimited.
    qint64 timeLimitMs() const;
    bool timeIsUp(qint64 elapsedMs) const;

    /// Ends the run after `elapsedMs`; the result page notes when the time
    /// limit ended it. Questions not answered count as not right.
    void FinishExam(qint64 elapsedMs, bool timeUp = false);
    const QString& durationText() const { return m_durationText; }
    QString resultPage() const;

private:
    void drawNext();
    QString entries(bool right) const;

    rec_grila m_set;
    ExamSettings m_settings;
    RandomGenerator& m_random;
    int m_asked = 0;
    QList<int> m_drawn;
    QList<bool> m_isDrawn; ///< by question index
    QList<int> m_chosen;   ///< by draw position, answered questions only
    QList<int> m_rightAnswer;
    qint64 m_score = 0;
    bool m_finished = false;
    bool m_timeUp = false;
    QString m_durationText;
};
