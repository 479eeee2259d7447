// SPDX-License-Identifier: GPL-3.0-or-later
#include "search.h"

#include "text.h"

#include <algorithm>

namespace {

constexpr QChar quote = u'"';
constexpr QChar comma = u',';

// Codes 1 to 32 count as blanks. NUL is left out because splitSearchTerms cuts the text at the
// first NUL before any blank is skipped.
constexpr bool isBlank(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Only A to Z are shifted, by 32: 'Q' (81) becomes 'q' (113). Every other character, including
// letters with diacritics, comes back unchanged.
constexpr QChar lowerAsciiChar(QChar c) {
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

/// Reads a quoted term starting at the opening quote; `pos` ends after the
/// closing quote, or at the end of the text when there is none.
QString quotedTerm(QStringView text, qsizetype& pos) {
    QString term;
    // Steps over the opening quote, so it never becomes part of the term.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c != quote) {
            term += c;
            continue;
        }
        // A doubled quote stands for one literal quote and the term goes on: "a""b" reads as a"b.
        if (pos < text.size() && text.at(pos) == quote) {
            term += quote;
            ++pos;
            continue;
        }
        // A single quote closes the term; pos has already moved past it.
        break;
    }
    return term;
}

// Stops at a blank, a control character or a comma. A quote inside a plain term is kept, so ab"c,d
// gives ab"c.
QString plainTerm(QStringView text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && text.at(pos).unicode() > 32 && text.at(pos) != comma)
        ++pos;
    return text.sliced(start, pos - start).toString();
}

void skipBlanks(QStringView text, qsizetype& pos) {
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
}

/// Lower-cases `text` into `buffer`, which keeps its storage between calls.
QStringView lowered(const QString& text, QString& buffer) {
    // Reusing the buffer avoids a new allocation per text. The view returned is valid only until
    // the next call with the same buffer.
    buffer.resize(text.size());
    std::transform(text.cbegin(), text.cend(), buffer.begin(), lowerAsciiChar);
    return buffer;
}

class TermMatcher {
public:
    explicit TermMatcher(QStringList terms) : m_terms(std::move(terms)) {
        // An empty term matches nothing; it only needs to be left out.
        m_terms.removeAll(QString());
    }

    // The terms arrive already lower-cased by searchTerms. Lowering the text here makes the
    // substring test ignore case for A to Z only.
    bool matches(const QString& text) {
        const QStringView haystack = lowered(text, m_buffer);
        return std::any_of(m_terms.cbegin(), m_terms.cend(),
                           [&](const QString& term) { return haystack.contains(term); });
    }

    bool isEmpty() const { return m_terms.isEmpty(); }

private:
    QStringList m_terms;
    QString m_buffer;
};

bool questionMatches(const rec_grila& set, const rec_intrebare& question,
                     const SearchOptions& options, TermMatcher& matcher) {
    if (options.questionTexts && matcher.matches(question.text))
        return true;
    // Only slots below both answer_count and the stored answers are searched. The correct slot
    // follows correctAnswers and every other slot follows wrongAnswers.
    const qsizetype slots = std::min<qsizetype>(set.answer_count, question.answers.size());
    for (qsizetype slot = 0; slot < slots; ++slot) {
        const bool searched =
            slot == question.correct ? options.correctAnswers : options.wrongAnswers;
        if (searched && matcher.matches(question.answers.at(slot)))
            return true;
    }
    return false;
}

bool stateSearched(const SearchOptions& options, int state) {
    // A state outside 0 to 2 is never searched.
    return state >= 0 && state < int(options.states.size()) && options.states.at(state);
}

} // namespace

QString lowerAscii(QString text) {
    std::transform(text.cbegin(), text.cend(), text.begin(), lowerAsciiChar);
    return text;
}

QStringList splitSearchTerms(QStringView text) {
    if (const qsizetype end = text.indexOf(QChar(0)); end >= 0)
        text = text.first(end);
    QStringList terms;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    while (pos < text.size()) {
        // Trace: a, "b""c", gives the terms a, b"c and an empty term.
        terms << (text.at(pos) == quote ? quotedTerm(text, pos) : plainTerm(text, pos));
        skipBlanks(text, pos);
        if (pos < text.size() && text.at(pos) == comma) {
            // Only a comma in the last position adds an empty term here. For "a, " the blanks
            // after the comma are skipped and no term is added. Two commas in a row give their
            // empty term through plainTerm, which stops at the second comma at once.
            if (pos == text.size() - 1)
                terms << QString();
            ++pos;
            skipBlanks(text, pos);
        }
    }
    return terms;
}

QStringList searchTerms(const QString& text, bool exactText) {
    const QString term = lowerAscii(Trim(text));
    // A blank text gives one empty term, which TermMatcher drops, so the search finds nothing.
    return exactText ? QStringList{term} : splitSearchTerms(term);
}

QuestionList searchQuestions(const rec_grila& set, const QList<int>& states, const QString& text,
                             const SearchOptions& options) {
    const QStringList terms = searchTerms(text, options.exactText);
    TermMatcher matcher(terms);
    QuestionList found;
    // With no usable term, the result holds no indices and a default page.
    if (matcher.isEmpty())
        return found;
    // Only indices present in both the set and the states list are examined.
    const int count = int(std::min(set.questions.size(), states.size()));
    for (int index = 0; index < count; ++index) {
        if (stateSearched(options, states.at(index)) &&
            questionMatches(set, set.questions.at(index), options, matcher))
            found.questions << index;
    }
    // Marking gets the lowered terms as split, or no terms when markFound is off.
    found.html = ListedPage(set, found.questions, options.markFound ? terms : QStringList());
    return found;
}

QString searchCountText(qsizetype count) {
    if (count == 0)
        return QStringLiteral("Nu s-a gasit nicio intrebare.");
    // For example, a count of 3 gives "Au fost gasite 3 intrebari.".
    return QStringLiteral("Au fost gasite %1 intrebari.").arg(count);
}

QuestionList reportQuestions(const rec_grila& set, const QList<int>& states, int state) {
    QuestionList report;
    const int count = int(std::min(set.questions.size(), states.size()));
    for (int index = 0; index < count; ++index) {
        // Matches the state exactly; no search option applies here.
        if (states.at(index) == state)
            report.questions << index;
    }
    report.html = ListedPage(set, report.questions, {});
    return report;
}

QString reportTitle(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("Lista intrebarilor asimilate:");
    case 1:
        return QStringLiteral("Lista intrebarilor de revizuit:");
    // Any state other than 0 or 1 is titled as not assimilated.
    default:
        return QStringLiteral("Lista intrebarilor neasimilate:");
    }
}

QString reportCountText(int state, qsizetype count) {
    if (count == 0)
        return QStringLiteral("Nicio intrebare.");
    const char* what = state == 0   ? " intrebari asimilate."
                       : state == 1 ? " intrebari de revizuit."
                                    : " intrebari neasimilate.";
    // For example, state 1 with a count of 4 gives "Total: 4 intrebari de revizuit.".
    return QStringLiteral("Total: ") + QString::number(count) + QLatin1StringView(what);
}
