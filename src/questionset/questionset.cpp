// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionset.h"

#include "exclusivewords.h"
#include "text.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {
// Length of the label that withoutLabel removes, so texts can be read in place.
qsizetype labelLength(const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? 0 : space + 1;
}
} // namespace

rec_grila CopySet(const rec_grila& set) {
    // QString and QList copy on write, so a plain copy is already independent.
    return set;
}

QStringList collectExclusiveWords(const rec_grila& set) {
    QStringList words;
    QSet<QString> seen; // case-folded
    for (const rec_intrebare& q : set.questions) {
        for (const QString& word : q.exclusive_words) {
            if (!seen.contains(word.toCaseFolded())) {
                seen.insert(word.toCaseFolded());
                words.append(word);
            }
        }
    }
    if (words.size() < 2)
        return words; // sorted already, and no collator to load
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys compare far faster than the collator on sets with many words.
    // Keys of case-folded words keep the order case-blind even where the
    // collator itself is not (the C locale compares code points).
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(words.size());
    for (const QString& word : std::as_const(words))
        keyed.emplace_back(collator.sortKey(word.toCaseFolded()), word);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(words.size());
    for (auto& [key, word] : keyed)
        sorted.append(std::move(word));
    return sorted;
}

namespace {
// The words of a question's correct answer, its label left out.
void forEachCorrectWord(const rec_intrebare& q, const std::function<void(QStringView)>& visit) {
    const QString& correct = q.answers.at(q.correct);
    forEachWord(QStringView(correct).sliced(labelLength(correct)), visit);
}
} // namespace

void FinishSet(rec_grila& set) {
    // Every word of every correct answer goes into one automaton, which then
    // reads each wrong answer once: linear in the set's text, where testing
    // each word against each wrong answer would grow with its square.
    WordOccurrences occurrences;
    for (const rec_intrebare& q : std::as_const(set.questions))
        forEachCorrectWord(q, [&](QStringView word) { occurrences.addWord(word); });
    occurrences.build();
    for (const rec_intrebare& q : std::as_const(set.questions)) {
        for (qsizetype j = 0; j < q.answers.size(); ++j) {
            if (j != q.correct)
                occurrences.scan(QStringView(q.answers[j]).sliced(labelLength(q.answers[j])));
        }
    }
    // The correct answers are split again rather than their words kept: on a
    // large set that list would outweigh the automaton. Each exclusive word is
    // made once; every list that holds it shares it.
    QHash<int, QString> texts;
    QStringList words; // one question's, copied at its exact size
    for (rec_intrebare& q : set.questions) {
        words.resize(0);
        forEachCorrectWord(q, [&](QStringView word) {
            const int id = occurrences.id(word);
            if (occurrences.occurred(id)) // occurred in a wrong answer
                return;
            QString& text = texts[id];
            if (text.isNull())
                text = word.toString();
            words.append(text);
        });
        q.exclusive_words = QStringList(words.cbegin(), words.cend());
        q.exclusive_word_count = std::int32_t(q.exclusive_words.size());
    }
    set.all_exclusive_words = collectExclusiveWords(set);
}
