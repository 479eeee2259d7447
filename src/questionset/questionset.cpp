// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionset.h"

#include "exclusivewords.h"

rec_grila CopySet(const rec_grila& set) {
    // QString and QList copy on write, so a plain copy is already independent.
    return set;
}

QStringList collectExclusiveWords(const rec_grila& set) {
    ExclusiveWordUnion words;
    for (const rec_intrebare& q : set.questions)
        words.add(q.exclusive_words);
    return words.sorted();
}

void FinishSet(rec_grila& set) {
    addExclusiveWords(set.questions);
    set.all_exclusive_words = collectExclusiveWords(set);
}
