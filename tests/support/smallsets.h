// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Questions and small sets spelled out by the tests themselves.

#include "questionset.h"

#include <QStringList>

/// The question `text` with `answers` ("A) ..." each), the correct one at
/// slot `correct`.
inline rec_intrebare makeQuestion(const QString& text, const QStringList& answers, int correct) {
    rec_intrebare q;
    q.text = text;
    q.answers = answers;
    q.reserved_answers = QStringList(answers.size(), QString());
    q.correct = correct;
    return q;
}

/// A set of the one question makeQuestion(text, answers, correct); its
/// answers give the set's answer count.
inline rec_grila oneQuestionSet(const QString& text, const QStringList& answers, int correct) {
    rec_grila set;
    set.questions = {makeQuestion(text, answers, correct)};
    set.question_count = 1;
    set.answer_count = int(answers.size());
    return set;
}

/// `count` questions of three answers; question i (0-based) is
/// "i+1. Cat face i+1 plus unu?" with its correct answer at i % 3, the only
/// one that holds "exact" (its exclusive word).
inline rec_grila arithmeticSet(int count) {
    rec_grila set;
    set.answer_count = 3;
    set.name = QStringLiteral("Aritmetica");
    for (int i = 0; i < count; ++i) {
        rec_intrebare q = makeQuestion(QStringLiteral("%1. Cat face %1 plus unu?").arg(i + 1),
                                       {QStringLiteral("A) mai mult"),
                                        QStringLiteral("B) mai putin"), QStringLiteral("C) nimic")},
                                       i % 3);
        q.answers[q.correct] =
            QString(QChar(u'A' + q.correct)) + QStringLiteral(") exact %1").arg(i + 2);
        set.questions << q;
    }
    set.question_count = count;
    FinishSet(set);
    return set;
}
