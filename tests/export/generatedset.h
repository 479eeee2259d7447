// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QStringList>

/// A set of `questions` questions with four answers each, short enough that
/// no line wraps on a printed page; the correct answer moves round the slots.
inline rec_grila generatedSet(const QString& name, int questions) {
    rec_grila set;
    set.name = name;
    set.answer_count = 4;
    set.question_count = questions;
    for (int i = 1; i <= questions; ++i) {
        rec_intrebare q;
        q.text = QStringLiteral("%1. Care este raspunsul corect la intrebarea %1?").arg(i);
        for (int slot = 0; slot < set.answer_count; ++slot)
            q.answers << QStringLiteral("%1) varianta %2 a intrebarii %3")
                             .arg(QChar(u'A' + slot))
                             .arg(slot + 1)
                             .arg(i);
        q.correct = i % set.answer_count;
        set.questions << q;
    }
    return set;
}

/// The lines a reader sees in the set's learning document: each question,
/// then its answers.
inline QStringList learningTextLines(const rec_grila& set) {
    QStringList lines;
    for (const rec_intrebare& q : set.questions)
        lines << q.text << q.answers;
    return lines;
}
