// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionset.h"

#include "exclusivewords.h"

#include <utility>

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
    ExclusiveWordFinder finder;
    for (const rec_intrebare& q : std::as_const(set.questions))
        finder.addCorrect(q);
    for (const rec_intrebare& q : std::as_const(set.questions))
        finder.scan(q);
    for (rec_intrebare& q : set.questions) {
        q.exclusive_words = finder.wordsOf(q);
        q.exclusive_word_count = std::int32_t(q.exclusive_words.size());
    }
    set.all_exclusive_words = collectExclusiveWords(set);
}
