// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>

/// Calls `visit` with each word of an answer text, in order: its runs of ASCII
/// letters, digits and the characters ( ) * +. Every other character separates
/// words; empty pieces between two separators are not words.
void forEachWord(QStringView text, const std::function<void(QStringView)>& visit);

/// The words of an answer text, as forEachWord gives them.
QList<QStringView> answerWords(QStringView text);

/// Finds which of many words occur as a case-sensitive substring in any of
/// many texts, in time linear in the words' and the texts' total length
/// (an Aho-Corasick automaton over the words, run once over every text).
class WordOccurrences {
public:
    /// Adds a word to look for.
    void addWord(QStringView word);

    /// Call once after the last addWord and before the first scan.
    void build();

    /// Marks every added word that occurs in `text`.
    void scan(QStringView text);

    /// After build: the number of an added word, the same for the same text.
    int id(QStringView word) const;

    /// After the last scan: whether word `id` occurred in any scanned text.
    bool occurred(int id);

private:
    // While building. The failure links wait for the final numbering.
    struct Node {
        int firstChild = -1; // a list through nextSibling
        int nextSibling = -1;
        std::int8_t symbol = -1; // a number below symbolCount, -1 at the root
    };
    // After build: the children of a node are consecutive from firstChild in
    // symbol order, and a bit per symbol says which exist, so a step is one
    // bit test and a population count.
    struct Goto {
        std::array<std::uint64_t, 2> symbols{};
        int firstChild = 0;
        int fail = 0;
    };
    /// The characters a word can hold: ( ) * +, digits, ASCII letters.
    static constexpr int symbolCount = 66;
    static std::array<int, symbolCount> filledRoot() {
        std::array<int, symbolCount> none;
        none.fill(-1);
        return none;
    }
    inline int child(int node, int symbol) const;
    int buildingChild(int node, int symbol) const;
    int addChild(int node, int symbol);
    void layOutChildren();

    QList<Node> m_nodes{Node{}};
    QList<Goto> m_goto;
    QList<std::uint8_t> m_symbols; // each node's, under the final numbers, while linking
    // While building: the root's children.
    std::array<int, symbolCount> m_rootChildren = filledRoot();
    QList<bool> m_reached;
    bool m_propagated = false;
};

/// Gives every question its exclusive words (and their count): the words of
/// its correct answer found in no wrong answer of the set. Every `correct`
/// must lie within its question's answers.
void addExclusiveWords(QList<rec_intrebare>& questions);

/// The exclusive words of a set whose questions come one at a time, for a
/// set too large to keep: three rounds over the same questions in the same
/// order, addCorrect for each, then scan for each, then wordsOf for each.
/// The words are those addExclusiveWords gives a set in memory.
class ExclusiveWordFinder {
public:
    void addCorrect(const rec_intrebare& q);
    void scan(const rec_intrebare& q);
    /// The question's exclusive words; the same word is the same shared text.
    QStringList wordsOf(const rec_intrebare& q);

private:
    WordOccurrences m_occurrences;
    bool m_built = false;
    QHash<int, QString> m_texts; // each exclusive word met so far, by its id
    QStringList m_words;         // one question's, copied at its exact size
};

/// The union of exclusive word lists added in question order: sorted without
/// regard to case, each word once (ignoring case, the first spelling met stays).
class ExclusiveWordUnion {
public:
    void add(const QStringList& words);
    QStringList sorted() const;

private:
    QStringList m_words;
    QSet<QString> m_seen; // case-folded
};
