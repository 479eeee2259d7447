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
