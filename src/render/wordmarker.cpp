// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordmarker.h"

#include <algorithm>

namespace {

const QLatin1StringView markClose("</b></span>");

// Folds every UTF-16 unit (a surrogate pair as one character) the way Qt's
// case-insensitive search compares them, so that a plain search of folded
// texts finds what a case-insensitive replace finds.
void foldCase(QStringView text, QString& folded) {
    folded.resize(text.size());
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = text[at].unicode();
        if (c < 0x80) {
            out[at] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && at + 1 < size && text[at + 1].isLowSurrogate()) {
            const char32_t folded32 =
                QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[at + 1].unicode()));
            out[at] = QChar::highSurrogate(folded32);
            out[++at] = QChar::lowSurrogate(folded32);
        } else {
            out[at] = char16_t(QChar::toCaseFolded(char32_t(c)));
        }
    }
}

// A plain search: terms are short, and the general one costs more to set up
// than to run on a question or an answer.
qsizetype indexIn(QStringView text, QStringView pattern, qsizetype from) {
    const char16_t* begin = text.utf16();
    const char16_t* const last = begin + text.size() - pattern.size();
    const char16_t* const patternBegin = pattern.utf16();
    const char16_t* const patternEnd = patternBegin + pattern.size();
    for (const char16_t* at = begin + from; at <= last; ++at) {
        if (*at == *patternBegin && std::equal(patternBegin + 1, patternEnd, at + 1))
            return at - begin;
    }
    return -1;
}

} // namespace

WordMarker::WordMarker(const QStringList& words, QLatin1StringView open)
    : m_words(words), m_open(open), m_marked(words.size()) {
    m_foldedWords.reserve(words.size());
    for (const QString& word : words) {
        QString folded;
        foldCase(word, folded);
        m_foldedWords.append(folded);
        m_anyWord = m_anyWord || !word.isEmpty();
    }
}

QString WordMarker::mark(const QString& text) {
    if (!m_anyWord)
        return text;
    QString result;
    markInto(result, text);
    return result;
}

void WordMarker::markInto(QString& out, QStringView text) {
    if (!m_anyWord) {
        out += text;
        return;
    }
    foldCase(text, m_folded);
    markInto(out, text, m_folded, 0);
}

void WordMarker::markInto(QString& out, QStringView text, QStringView folded, qsizetype firstWord) {
    const Occurrences found = occurrences(folded, firstWord);
    qsizetype done = 0;
    for (const Occurrence& occurrence : found) {
        out += text.sliced(done, occurrence.start - done);
        out += markedWord(occurrence.word);
        done = occurrence.end;
    }
    out += text.sliced(done);
}

// Word by word, in list order, the leftmost occurrences that neither overlap
// each other nor an occurrence an earlier word took: what a replace pass over
// the previous result finds outside the marks. Sorted by position.
WordMarker::Occurrences WordMarker::occurrences(QStringView folded, qsizetype firstWord) const {
    const auto byStart = [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; };
    Occurrences found;
    for (qsizetype word = firstWord; word < m_foldedWords.size(); ++word) {
        const QString& pattern = m_foldedWords.at(word);
        const qsizetype length = pattern.size();
        // An empty word would match between every two characters.
        if (length == 0)
            continue;
        // The earlier words' occurrences, sorted; `next` is the first that
        // does not end before the start looked at (starts only grow).
        const qsizetype earlier = found.size();
        qsizetype next = 0;
        qsizetype from = 0;
        qsizetype start;
        while ((start = indexIn(folded, pattern, from)) >= 0) {
            while (next < earlier && found[next].end <= start)
                ++next;
            if (next < earlier && found[next].start < start + length) {
                // Every start before that occurrence's end overlaps it too.
                from = found[next].end;
                continue;
            }
            found.append({start, start + length, word});
            from = start + length;
        }
        // The first word's occurrences are in order already; a merge would
        // fetch a buffer for nothing.
        if (earlier > 0 && found.size() > earlier)
            std::inplace_merge(found.begin(), found.begin() + earlier, found.end(), byStart);
    }
    return found;
}

// The word as the list spells it, in its marking; the later words search that
// spelling as a replace pass would.
const QString& WordMarker::markedWord(qsizetype word) {
    std::optional<QString>& marked = m_marked.at(word);
    if (!marked) {
        QString inner = m_open;
        markInto(inner, m_words.at(word), m_foldedWords.at(word), word + 1);
        marked = inner + markClose;
    }
    return *marked;
}
