// SPDX-License-Identifier: GPL-3.0-or-later
#include "exclusivewords.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The symbol of every ASCII character (the symbolCount characters a word can
// hold, numbered densely), -1 for those that separate words.
constexpr std::array<signed char, 128> kSymbolOf = [] {
    std::array<signed char, 128> table{};
    table.fill(-1);
    for (int c = 40; c <= 43; ++c) // ( ) * +
        table[std::size_t(c)] = static_cast<signed char>(c - 40);
    for (int c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = static_cast<signed char>(4 + c - '0');
    for (int c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = static_cast<signed char>(14 + c - 'A');
    for (int c = 'a'; c <= 'z'; ++c)
        table[std::size_t(c)] = static_cast<signed char>(40 + c - 'a');
    return table;
}();

// std::popcount becomes a library call unless the build targets processors
// with the instruction; this stays inline everywhere.
constexpr int bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return int((x * 0x0101010101010101u) >> 56);
}

int symbolOf(QChar c) {
    return c.unicode() < kSymbolOf.size() ? kSymbolOf[c.unicode()] : -1;
}

// forEachWord without a call through std::function for every word.
template <typename Visit> void forEachWordOf(QStringView text, Visit&& visit) {
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && symbolOf(text[i]) >= 0;
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            visit(text.sliced(start, i - start));
            start = -1;
        }
    }
}

// Length of the label that withoutLabel removes, so texts can be read in place.
// Inline: the label is a few characters, and there are many answers.
qsizetype labelLength(const QString& text) {
    const auto space = std::find(text.begin(), text.end(), u' ');
    return space == text.end() ? 0 : space - text.begin() + 1;
}

// An answer without its label.
QStringView answerText(const QString& answer) {
    return QStringView(answer).sliced(labelLength(answer));
}

// The words of a question's correct answer, its label left out.
template <typename Visit> void forEachCorrectWord(const rec_intrebare& q, Visit&& visit) {
    forEachWordOf(answerText(q.answers.at(q.correct)), visit);
}

} // namespace

void forEachWord(QStringView text, const std::function<void(QStringView)>& visit) {
    forEachWordOf(text, visit);
}

QList<QStringView> answerWords(QStringView text) {
    QList<QStringView> words;
    forEachWord(text, [&words](QStringView word) { words.append(word); });
    return words;
}

void WordOccurrences::addWord(QStringView word) {
    int node = 0;
    for (QChar c : word)
        node = addChild(node, symbolOf(c));
}

int WordOccurrences::buildingChild(int node, int symbol) const {
    if (node == 0)
        return m_rootChildren[std::size_t(symbol)];
    for (int c = m_nodes[node].firstChild; c >= 0; c = m_nodes[c].nextSibling) {
        if (m_nodes[c].symbol == symbol)
            return c;
    }
    return -1;
}

int WordOccurrences::addChild(int node, int symbol) {
    if (const int existing = buildingChild(node, symbol); existing >= 0)
        return existing;
    Node added;
    added.symbol = static_cast<std::int8_t>(symbol);
    added.nextSibling = m_nodes[node].firstChild;
    const int id = int(m_nodes.size());
    m_nodes.append(added);
    m_nodes[node].firstChild = id;
    if (node == 0)
        m_rootChildren[std::size_t(symbol)] = id;
    return id;
}

inline int WordOccurrences::child(int node, int symbol) const {
    const Goto& g = m_goto[node];
    const std::uint64_t word = g.symbols[std::size_t(symbol >> 6)];
    const std::uint64_t bit = std::uint64_t(1) << (symbol & 63);
    if ((word & bit) == 0)
        return -1;
    int rank = bitCount(word & (bit - 1));
    if (symbol >= 64)
        rank += bitCount(g.symbols[0]);
    return g.firstChild + rank;
}

// Renumbers the nodes breadth first with siblings in symbol order, so that
// each node's children are consecutive and the goto table finds them by rank.
// Each list goes as soon as it has served: a large set's words make many nodes.
void WordOccurrences::layOutChildren() {
    QList<int> newId(m_nodes.size(), -1);
    newId[0] = 0;
    int next = 1;
    {
        QList<int> queue{0};
        queue.reserve(m_nodes.size());
        std::vector<int> children;
        for (qsizetype i = 0; i < queue.size(); ++i) {
            children.clear();
            for (int c = m_nodes[queue[i]].firstChild; c >= 0; c = m_nodes[c].nextSibling)
                children.push_back(c);
            std::sort(children.begin(), children.end(),
                      [this](int a, int b) { return m_nodes[a].symbol < m_nodes[b].symbol; });
            for (int c : children) {
                newId[c] = next++;
                queue.append(c);
            }
        }
    }
    m_goto.fill(Goto{}, m_nodes.size());
    m_symbols.fill(0, m_nodes.size());
    for (int old = 0; old < m_nodes.size(); ++old) {
        Goto& g = m_goto[newId[old]];
        if (old != 0) // the root has no symbol
            m_symbols[newId[old]] = static_cast<std::uint8_t>(m_nodes[old].symbol);
        g.firstChild = next; // no child: never read
        for (int c = m_nodes[old].firstChild; c >= 0; c = m_nodes[c].nextSibling) {
            const int symbol = m_nodes[c].symbol;
            g.symbols[std::size_t(symbol >> 6)] |= std::uint64_t(1) << (symbol & 63);
            g.firstChild = std::min(g.firstChild, newId[c]);
        }
    }
    m_nodes = {};
}

void WordOccurrences::build() {
    layOutChildren();
    // Failure links, parents before children: the longest proper suffix of a
    // node's string that is also in the trie.
    for (int node = 0; node < m_goto.size(); ++node) {
        const Goto& g = m_goto[node];
        const int childCount = bitCount(g.symbols[0]) + bitCount(g.symbols[1]);
        for (int c = g.firstChild; c < g.firstChild + childCount; ++c) {
            const int symbol = m_symbols[c];
            int fail = 0;
            if (node != 0) {
                int f = m_goto[node].fail;
                while (true) {
                    const int target = child(f, symbol);
                    if (target >= 0) {
                        fail = target;
                        break;
                    }
                    if (f == 0)
                        break;
                    f = m_goto[f].fail;
                }
            }
            m_goto[c].fail = fail;
        }
    }
    m_symbols = {};
    m_reached.fill(false, m_goto.size());
    m_propagated = false;
}

// A word's number is the node where it ends.
int WordOccurrences::id(QStringView word) const {
    int node = 0;
    for (QChar c : word)
        node = child(node, symbolOf(c));
    return node;
}

void WordOccurrences::scan(QStringView text) {
    int node = 0;
    for (QChar ch : text) {
        const int symbol = symbolOf(ch);
        if (symbol < 0) {
            node = 0; // no word spans a separator
            continue;
        }
        int next = child(node, symbol);
        while (next < 0 && node != 0) {
            node = m_goto[node].fail;
            next = child(node, symbol);
        }
        node = next < 0 ? 0 : next;
        m_reached[node] = true;
    }
}

bool WordOccurrences::occurred(int id) {
    if (!m_propagated) {
        // A reached node also reaches every suffix of its string, that is its
        // whole chain of failure links; deeper nodes have higher numbers.
        for (qsizetype node = m_goto.size() - 1; node > 0; --node) {
            if (m_reached[node])
                m_reached[m_goto[node].fail] = true;
        }
        m_propagated = true;
    }
    return m_reached[id];
}

// Every word of every correct answer goes into one automaton, which then reads
// each wrong answer once: linear in the set's text, where testing each word
// against each wrong answer would grow with its square. The correct answers
// are split again in the last round rather than their words kept: on a large
// set that list would outweigh the automaton.
void ExclusiveWordFinder::addCorrect(const rec_intrebare& q) {
    forEachCorrectWord(q, [this](QStringView word) { m_occurrences.addWord(word); });
}

void ExclusiveWordFinder::scan(const rec_intrebare& q) {
    if (!m_built) {
        m_occurrences.build();
        m_built = true;
    }
    for (qsizetype j = 0; j < q.answers.size(); ++j) {
        if (j != q.correct)
            m_occurrences.scan(answerText(q.answers[j]));
    }
}

QStringList ExclusiveWordFinder::wordsOf(const rec_intrebare& q) {
    if (!m_built) { // no question was scanned
        m_occurrences.build();
        m_built = true;
    }
    m_words.resize(0);
    forEachCorrectWord(q, [this](QStringView word) {
        const int id = m_occurrences.id(word);
        if (m_occurrences.occurred(id)) // occurred in a wrong answer
            return;
        QString& text = m_texts[id];
        if (text.isNull())
            text = word.toString();
        m_words.append(text);
    });
    return QStringList(m_words.cbegin(), m_words.cend());
}

namespace {

// What is known of a distinct word.
enum WordFlag : std::uint8_t { InCorrect = 1, InWrong = 2, Exclusive = 4 };

// Distinct words, numbered from 0 in the order they were first met, with
// their characters copied next to each other: looking words up then reads a
// small table instead of texts all over a large set.
class WordNumbers {
public:
    /// FNV-1a over the UTF-16 units, the hash numberOf wants.
    static constexpr std::uint32_t hashBasis = 2166136261u;
    static constexpr std::uint32_t hashStep(std::uint32_t hash, char16_t c) {
        return (hash ^ c) * 16777619u;
    }

    /// The word's number, a new one for a word not met before.
    int numberOf(QStringView word, std::uint32_t hash) {
        std::size_t at = hash & (m_slots.size() - 1);
        for (; m_slots[at].number >= 0; at = (at + 1) & (m_slots.size() - 1)) {
            const Slot slot = m_slots[at];
            if (slot.hash == hash && sameText(text(slot.number), word))
                return slot.number;
        }
        const int number = int(m_starts.size()) - 1;
        m_chars.insert(m_chars.end(), word.utf16(), word.utf16() + word.size());
        m_starts.push_back(qsizetype(m_chars.size()));
        m_slots[at] = Slot{hash, number};
        if (std::size_t(size()) * 2 > m_slots.size())
            grow();
        return number;
    }
    int size() const { return int(m_starts.size()) - 1; }
    /// Valid until the next word is added.
    QStringView text(int number) const {
        return QStringView(m_chars.data() + m_starts[std::size_t(number)],
                           m_starts[std::size_t(number) + 1] - m_starts[std::size_t(number)]);
    }

private:
    // Inline, unlike QStringView's ==: the words are short and many.
    static bool sameText(QStringView a, QStringView b) {
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0;
    }
    // Probing reads only the slots until a hash matches.
    struct Slot {
        std::uint32_t hash = 0;
        int number = -1;
    };
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.number < 0)
                continue;
            std::size_t at = slot.hash & (m_slots.size() - 1);
            while (m_slots[at].number >= 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    std::vector<qsizetype> m_starts{0}; // where each word's characters start, and the end
    std::vector<char16_t> m_chars;      // every word's, in turn
};

// forEachWordOf with each word's WordNumbers hash, found on the way.
template <typename Visit> void forEachHashedWord(QStringView text, Visit&& visit) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    const auto inWord = [](char16_t c) { return c < kSymbolOf.size() && kSymbolOf[c] >= 0; };
    while (true) {
        while (at != end && !inWord(*at))
            ++at;
        if (at == end)
            return;
        const char16_t* const start = at;
        std::uint32_t hash = WordNumbers::hashBasis;
        for (; at != end && inWord(*at); ++at)
            hash = WordNumbers::hashStep(hash, *at);
        visit(QStringView(start, at - start), hash);
    }
}

// The distinct words of a set's answers. A set
// repeats its words many times over: the automaton takes and reads each one
// once, and the rest is a hash lookup per word.
class DistinctWords {
public:
    explicit DistinctWords(const QList<rec_intrebare>& questions) {
        reserveCorrectWords(questions);
        for (const rec_intrebare& q : questions) {
            for (qsizetype j = 0; j < q.answers.size(); ++j) {
                const bool correct = j == q.correct;
                forEachHashedWord(answerText(q.answers[j]),
                                  [&](QStringView word, std::uint32_t hash) {
                                      const int id = m_numbers.numberOf(word, hash);
                                      addFlag(id, correct ? InCorrect : InWrong);
                                      if (correct)
                                          m_correctWords.push_back(id);
                                  });
            }
            m_correctWords.push_back(-1);
        }
        markExclusive();
    }

    /// The exclusive words of the next question, in the order of the
    /// questions given; the same word is the same shared text.
    QStringList nextWords() {
        m_words.resize(0);
        for (; m_correctWords[m_next] >= 0; ++m_next) {
            const int id = m_correctWords[m_next];
            if ((m_flags[std::size_t(id)] & Exclusive) == 0)
                continue;
            QString& text = m_texts[id];
            if (text.isNull())
                text = m_numbers.text(id).toString();
            m_words.append(text);
        }
        ++m_next;
        return QStringList(m_words.cbegin(), m_words.cend());
    }

private:
    // Room for as many words as the correct answers could hold: never moved
    // while filled, and the pages never filled are never given memory.
    void reserveCorrectWords(const QList<rec_intrebare>& questions) {
        std::size_t most = 0;
        for (const rec_intrebare& q : questions)
            most += std::size_t(q.answers.at(q.correct).size()) / 2 + 2;
        m_correctWords.reserve(most);
    }

    void addFlag(int id, std::uint8_t flag) {
        if (id == int(m_flags.size()))
            m_flags.push_back(0);
        m_flags[std::size_t(id)] |= flag;
    }

    void markExclusive() {
        WordOccurrences occurrences;
        for (int id = 0; id < m_numbers.size(); ++id) {
            if (m_flags[std::size_t(id)] & InCorrect)
                occurrences.addWord(m_numbers.text(id));
        }
        occurrences.build();
        for (int id = 0; id < m_numbers.size(); ++id) {
            if (m_flags[std::size_t(id)] & InWrong)
                occurrences.scan(m_numbers.text(id));
        }
        for (int id = 0; id < m_numbers.size(); ++id) {
            if ((m_flags[std::size_t(id)] & InCorrect) &&
                !occurrences.occurred(occurrences.id(m_numbers.text(id))))
                m_flags[std::size_t(id)] |= Exclusive;
        }
    }

    WordNumbers m_numbers;
    std::vector<std::uint8_t> m_flags; // by number
    std::vector<int> m_correctWords;   // each question's correct words, then -1
    std::size_t m_next = 0;            // where nextWords reads
    QHash<int, QString> m_texts;       // each exclusive word met so far, by number
    QStringList m_words;               // one question's, copied at its exact size
};

} // namespace

void addExclusiveWords(QList<rec_intrebare>& questions) {
    DistinctWords words(questions);
    for (rec_intrebare& q : questions) {
        q.exclusive_words = words.nextWords();
        q.exclusive_word_count = std::int32_t(q.exclusive_words.size());
    }
}

void ExclusiveWordUnion::add(const QStringList& words) {
    for (const QString& word : words) {
        if (!m_seen.contains(word.toCaseFolded())) {
            m_seen.insert(word.toCaseFolded());
            m_words.append(word);
        }
    }
}

QStringList ExclusiveWordUnion::sorted() const {
    if (m_words.size() < 2)
        return m_words; // sorted already, and no collator to load
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys compare far faster than the collator on sets with many words.
    // Keys of case-folded words keep the order case-blind even where the
    // collator itself is not (the C locale compares code points).
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(std::size_t(m_words.size()));
    for (const QString& word : m_words)
        keyed.emplace_back(collator.sortKey(word.toCaseFolded()), word);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(m_words.size());
    for (auto& [key, word] : keyed)
        sorted.append(std::move(word));
    return sorted;
}
