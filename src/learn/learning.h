// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionpage.h"
#include "questionset.h"
#include "result.h"
#include "search.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class HistoryStore;
struct rec_setari;

/// Learning state of a question; the values are the indices of the state
/// buttons, counters and reports.
enum LearningState : int { stAsimilata = 0, stDeRevizuit = 1, stNeasimilata = 2 };
inline constexpr int learningStateCount = 3;

/// When the learning page shows the correct answer (the items of the
/// window's policy list, in order).
enum RevealPolicy : int {
    revealNever = 0,
    revealAnswered = 1,
    revealAssimilated = 2,
    revealAlways = 3,
};

/// The kind of page a question is shown in and the answer it shows as chosen.
struct QuestionPageChoice {
    QuestionPageKind kind = QuestionPageKind::qpChoice;
    int chosen = -1;
    bool operator==(const QuestionPageChoice&) const = default;
};

/// The page for a question in learning state `state` whose last given answer
/// is `given` (-1: none) under `policy`; `correct` is its correct index. An
/// unknown policy hides the answer.
QuestionPageChoice learningPageChoice(RevealPolicy policy, LearningState state, int given,
                                      int correct);

/// "N intrebari", the text of a state counter.
QString counterText(int count);

/// The question asked when a set opens whose progress was stored: how many
/// of the stored `states` are assimilated and how many are to be reviewed.
QString resumeQuestion(const QList<int>& states);

/// The course of learning a set, without widgets: its own copy of the set,
/// the question on screen, each question's state and last given answer, the
/// reveal policy, searches, reports and statistics. Every question starts not
/// assimilated and unanswered on question 0. With a history store it offers
/// the progress stored for the set and stores what changed when it finishes.
class LearningSession : public QObject {
    Q_OBJECT

public:
    /// Pages and statistics follow `settings` as they are when made;
    /// `settings` and `history` (none: no progress is kept) outlive the session.
    LearningSession(rec_grila copy, const rec_setari& settings, HistoryStore* history = nullptr,
                    QObject* parent = nullptr);
    ~LearningSession() override;

    const rec_grila& set() const { return m_set; }
    int questionCount() const { return int(m_set.questions.size()); }
    int current() const { return m_current; }
    /// The current question's state (not assimilated for an empty set).
    LearningState currentState() const;
    const QList<int>& questionStates() const { return m_questionStates; }
    const QList<int>& givenAnswers() const { return m_givenAnswers; }

    // The six navigation commands; each stays within the set.
    void goFirst();
    void goPreviousFast();
    void goPrevious();
    void goNext();
    void goNextFast();
    void goLast();

    /// Puts the current question in `state` (a value outside the three is ignored).
    void setState(LearningState state);

    /// Records a click on answer `index` of the current question and
    /// classifies it: assimilated when correct, to be reviewed when wrong.
    /// False (nothing changes) for an index outside the question's answers.
    bool answerClicked(int index);

    RevealPolicy revealPolicy() const { return m_policy; }
    /// When the current question's page shows the correct answer.
    void setRevealPolicy(RevealPolicy policy);

    /// Takes back stored progress: the state of every question and the
    /// question on screen. Fails, changing nothing, when it does not fit this
    /// set (one state from 0 to 2 per question, `current` within the set).
    Result<void> restore(const QList<int>& states, int current);
    /// Whether a state or the current question differs from how the session
    /// opened or was last restored.
    bool changed() const;
    /// The questions whose state differs from how the session opened or was
    /// last restored, with their states now.
    QMap<int, int> changedStates() const;

    /// When the history holds progress on this set, asks `ask` with
    /// resumeQuestion and takes the progress back on a yes. Without a history
    /// nothing is read or asked.
    void offerStoredProgress(const std::function<bool(const QString& question)>& ask);
    /// Stores in the history what changed since the set opened; the rest
    /// stays as stored, also when another session changed it meanwhile.
    void storeProgress();

    /// How many questions are in `state`.
    int count(int state) const;

    /// The progress bar's lowest position: 1, but 0 for a set of one question,
    /// whose bar would otherwise have no empty state.
    int progressMinimum() const;
    /// The progress bar's highest position: N, at least 1.
    int progressMaximum() const;

    /// The progress bar's position: the assimilated questions, within
    /// progressMinimum() to N.
    int progressValue() const;

    /// How the current question is shown under `policy`.
    QuestionPageChoice pageChoice(RevealPolicy policy) const;

    /// The current question's page under `policy`; its exclusive words are
    /// marked once it has been answered, when `markExclusiveWords`. Its
    /// answers carry `answerToken` when given (see renderQuestionPage).
    QString page(RevealPolicy policy, bool markExclusiveWords,
                 const QString& answerToken = {}) const;
    /// The current question's page under the session's policy, its words
    /// marked as the settings say now.
    QString currentPage(const QString& answerToken = {}) const;

    /// The questions the search tab finds for `text`, among the states searched.
    QuestionList search(const QString& text, const SearchOptions& options) const;
    /// The questions in `state`, for its report.
    QuestionList report(int state) const;

    /// Makes the statistics page once, on another thread, from a copy of the
    /// set; statisticsReady brings it. Later calls do nothing.
    void makeStatistics();

Q_SIGNALS:
    /// The current question's page is to be shown again: another question,
    /// an answer given, another policy.
    void pageChanged();
    /// A state changed, or the question on screen: the state shown, the
    /// counters and the progress.
    void statesChanged();
    void statisticsReady(const QString& html);

private:
    void moveTo(int index);

    rec_grila m_set;
    const rec_setari& m_settings;
    HistoryStore* m_history = nullptr;
    QString m_fingerprint; ///< of the set, when there is a history
    int m_current = 0;
    RevealPolicy m_policy = revealAnswered;
    QList<int> m_questionStates;
    QList<int> m_openingStates;
    int m_openingCurrent = 0;
    QList<int> m_givenAnswers;
    std::array<int, learningStateCount> m_counts{};
    bool m_statisticsStarted = false;
};
