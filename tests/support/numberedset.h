// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

/// A set of `count` questions "1. Intrebarea 1" ... with three answers
/// "A) raspuns 1A" ...; question i has its correct answer at slot i % 3.
inline rec_grila numberedSet(int count, const QString& onlineId = {}) {
    rec_grila set;
    set.answer_count = 3;
    set.question_count = count;
    set.name = QStringLiteral("Numerotat");
    set.online_id = onlineId;
    for (int i = 0; i < count; ++i) {
        rec_intrebare q;
        q.text = QStringLiteral("%1. Intrebarea %1").arg(i + 1);
        for (const QChar letter : {u'A', u'B', u'C'})
            q.answers << QStringLiteral("%1) raspuns %2%1").arg(letter).arg(i + 1);
        q.reserved_answers = QStringList(3, QString());
        q.correct = i % 3;
        set.questions << q;
    }
    return set;
}

/// A wrong answer to question `q` of numberedSet.
inline int wrongAnswerOf(int q) {
    return (q + 1) % 3;
}
