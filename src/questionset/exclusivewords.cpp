// SPDX-License-Identifier: GPL-3.0-or-later
#include "exclusivewords.h"

#include <algorithm>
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

} // namespace

void forEachWord(QStringView text, const std::function<void(QStringView)>& visit) {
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

QList<QStringView> answerWords(QStringView text) {
    QList<QStringView> words;
    forEachWord(text, [&words](QStringView word) { words.append(word); });
    return words;
}

int WordOccurrences::addWord(QStringView word) {
    // The word's end node keeps its id: finding a word again is a walk down
    // the trie, never a hash of the text.
    int node = 0;
    for (QChar c : word)
        node = addChild(node, symbolOf(c));
    if (const int known = m_nodes[node].word; known >= 0)
        return known;
    const int id = int(m_words.size());
    m_nodes[node].word = id;
    m_words.append(word);
    m_terminal.append(node);
    return id;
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
void WordOccurrences::layOutChildren() {
    QList<int> newId(m_nodes.size(), -1);
    QList<int> queue{0};
    queue.reserve(m_nodes.size());
    std::vector<int> children;
    newId[0] = 0;
    int next = 1;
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
    m_goto.fill(Goto{}, m_nodes.size());
    for (int old = 0; old < m_nodes.size(); ++old) {
        Goto& g = m_goto[newId[old]];
        g.firstChild = next; // no child: never read
        for (int c = m_nodes[old].firstChild; c >= 0; c = m_nodes[c].nextSibling) {
            const int symbol = m_nodes[c].symbol;
            g.symbols[std::size_t(symbol >> 6)] |= std::uint64_t(1) << (symbol & 63);
            g.firstChild = std::min(g.firstChild, newId[c]);
        }
    }
    for (int& terminal : m_terminal)
        terminal = newId[terminal];
    // Keep each node's symbol for the failure links, under the new numbers.
    QList<Node> renumbered(m_nodes.size());
    for (int old = 0; old < m_nodes.size(); ++old)
        renumbered[newId[old]].symbol = m_nodes[old].symbol;
    m_nodes = std::move(renumbered);
}

void WordOccurrences::build() {
    layOutChildren();
    // Failure links, parents before children: the longest proper suffix of a
    // node's string that is also in the trie.
    for (int node = 0; node < m_goto.size(); ++node) {
        const Goto& g = m_goto[node];
        const int childCount = bitCount(g.symbols[0]) + bitCount(g.symbols[1]);
        for (int c = g.firstChild; c < g.firstChild + childCount; ++c) {
            const int symbol = m_nodes[c].symbol;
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
    m_nodes.clear();
    m_reached.fill(false, m_goto.size());
    m_propagated = false;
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
    return m_reached[m_terminal[id]];
}
