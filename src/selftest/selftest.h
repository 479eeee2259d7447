// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QList>
#include <QString>

class RandomGenerator;

/// A permutation of 0..n-1: after re-seeding, position j in turn is swapped
/// with a position drawn from the whole range 0..n-1.
QList<int> ShuffleOrder(int n, RandomGenerator& random);

/// A number in the user's locale with `decimals` digits, as "%.Nf" writes it.
QString localeFixed(double value, int decimals);

/// One self-test run: every question of the set once, in the given order,
/// answered once each, with the running counts, grade and average time.
class SelfTest {
public:
    /// `shuffled` false asks the questions in the set's order.
    SelfTest(const rec_grila& set, bool shuffled, RandomGenerator& random);

    int questionCount() const { return m_set.question_count; }
    const rec_grila& set() const { return m_set; }
    const QList<int>& order() const { return m_order; }
    int position() const { return m_position; }
    /// The question on screen.
    int currentQuestion() const { return m_order.value(m_position, -1); }
    bool isAnswered() const { return m_answered; }
    bool isLast() const { return m_position >= questionCount() - 1; }

    /// The page of the question on screen, waiting for its answer; its answers
    /// carry `answerToken` when given (see renderQuestionPage).
    QString questionPage(const QString& answerToken = {}) const;
    /// Records answer `a` given after `responseMs` and returns the page with
    /// the answers revealed. A question already answered keeps its first answer
    /// (the result is then empty).
    QString AnswerQuestion(int a, qint64 responseMs);
    /// Moves to the next question; false when there is none left.
    bool next();

    int correctCount() const { return m_correctCount; }
    int wrongCount() const { return m_wrongCount; }
    /// 10 x right / answered so far; 10 before the first answer.
    double grade() const;
    /// Seconds per answered question; 0 before the first answer.
    double averageSeconds() const;
    QString gradeText() const { return localeFixed(grade(), 2); }
    QString averageTimeText() const { return localeFixed(averageSeconds(), 1) + u's'; }
    /// "k/N": k counts the questions answered, 1 before the first answer.
    QString counterText() const;

    /// The end page: the count of right answers and the wrongly answered
    /// questions in the set's order, or the congratulation.
    QString summaryPage() const;

private:
    int answeredCount() const { return m_position + (m_answered ? 1 : 0); }

    rec_grila m_set;
    QList<int> m_order;
    QList<bool> m_answeredWrong; ///< by question index
    QList<int> m_chosenAnswer;   ///< by question index
    int m_position = 0;
    bool m_answered = false;
    int m_counter = 1;
    int m_correctCount = 0;
    int m_wrongCount = 0;
    qint64 m_totalResponseMs = 0;
};
