// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionset.h"

#include "exclusivewords.h"
#include "text.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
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
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys compare far faster than the collator on sets with many words.
    // Keys of case-folded words keep the order case-blind even where the
    // collator itself is not (the C locale compares code points).
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(std::size_t(words.size()));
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

void FinishSet(rec_grila& set) {
    // Every word of every correct answer goes into one automaton, which then
    // reads each wrong answer once: linear in the set's text, where testing
    // each word against each wrong answer would grow with its square.
    WordOccurrences occurrences;
    QList<int> wordIds;            // the correct answers' words, question after question
    QList<qsizetype> firstWord{0}; // where each question's words start in wordIds
    firstWord.reserve(set.questions.size() + 1);
    for (const rec_intrebare& q : std::as_const(set.questions)) {
        const QString& correct = q.answers.at(q.correct);
        forEachWord(QStringView(correct).sliced(labelLength(correct)),
                    [&](QStringView word) { wordIds.append(occurrences.addWord(word)); });
        firstWord.append(wordIds.size());
    }
    occurrences.build();
    for (const rec_intrebare& q : std::as_const(set.questions)) {
        for (qsizetype j = 0; j < q.answers.size(); ++j) {
            if (j != q.correct)
                occurrences.scan(QStringView(q.answers[j]).sliced(labelLength(q.answers[j])));
        }
    }
    // Each exclusive word is made once; every list that holds it shares it.
    QList<QString> texts(occurrences.wordCount());
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        rec_intrebare& q = set.questions[i];
        q.exclusive_words.clear();
        for (qsizetype w = firstWord[i]; w < firstWord[i + 1]; ++w) {
            const int id = wordIds[w];
            if (occurrences.occurred(id)) // occurred in a wrong answer
                continue;
            if (texts[id].isNull())
                texts[id] = occurrences.word(id);
            q.exclusive_words.append(texts[id]);
        }
        q.exclusive_word_count = std::int32_t(q.exclusive_words.size());
    }
    set.all_exclusive_words = collectExclusiveWords(set);
}
