// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpage.h"

#include "text.h"
#include "wordmarker.h"

#include <QLatin1StringView>

namespace {

// Every page opens with this span, and each branch of appendClosingPart ends with spanEnd to close
// it.
const QLatin1StringView fontSpan("<span style=\"font-family:Tahoma; font-size:12px\">");
const QLatin1StringView spanEnd("</span>");
const QLatin1StringView boldOpen("<b>");
// The closing bold tag carries its own break, so the question text always ends its line; most
// kinds add one more break after it.
const QLatin1StringView boldClose("</b><br>");
const QLatin1StringView lineBreak("<br>");
const QLatin1StringView correctColour("<span style=\"color:green\">");
const QLatin1StringView
    chosenWrongColour("<span style=\"text-decoration:line-through; color:red\">");
const QLatin1StringView
    otherWrongColour("<span style=\"text-decoration:line-through; color:gray\">");
const QLatin1StringView underlineOn("this.style.textDecoration='underline'");
const QLatin1StringView underlineOff("this.style.textDecoration='none'");
const QLatin1StringView linkEnd("</a>");
const QLatin1StringView foundOpen("<span style=\"background-color:yellow; color:red\"><b>");
const QLatin1StringView exclusiveOpen("<span style=\"background-color:pink; color:blue\"><b>");

// clickMarker writes this prefix and clickedAnswer requires it, so a title written by a handler
// reads back as its index: answer 2 gives "qvx2", which returns 2.
const QLatin1StringView clickPrefix("qvx");
const QLatin1StringView answerAttribute("data-answer");
constexpr int maxClickDigits = 255;
constexpr int maxClickIndex = 255;

// Maps 0 to 'A', 1 to 'B' and so on, for the letters on the summary page.
QChar letterOf(int index) {
    return QChar(65 + index);
}

// For index 1 this gives "document.title='qvx1';", which clickedAnswer turns back into 1.
QString clickHandler(int index) {
    return "document.title='" + clickMarker(index) + "';";
}

// Without a token the answer carries its click handler; with one (a page the
// view shows), the token and the marker, and no handler at all.
void appendClickableAnswer(QString& page, int index, QStringView answer, WordMarker& marker,
                           const QString& answerToken) {
    if (answerToken.isEmpty())
        page += "<a onmouseover=\"" + underlineOn + "\" onmouseout=\"" + underlineOff +
                "\" onclick=\"" + clickHandler(index) + "\" style=\"cursor:hand\">";
    else
        page += "<a " + answerAttribute + "=\"" + answerToken + clickMarker(index) +
                "\" style=\"cursor:pointer\">";
    marker.markInto(page, answer);
    page += linkEnd;
}

// The correct answer is tested first, so a right choice shows green. A chosen value of -1 matches
// no index, so every other answer shows gray.
QLatin1StringView colourOf(int index, int correct, int chosen) {
    if (index == correct)
        return correctColour;
    if (index == chosen)
        return chosenWrongColour;
    return otherWrongColour;
}

bool hidesNumber(QuestionPageKind kind) {
    return kind == QuestionPageKind::qpTestChoice || kind == QuestionPageKind::qpTestReview ||
           kind == QuestionPageKind::qpExamChoice;
}

bool marksWords(QuestionPageKind kind) {
    return kind == QuestionPageKind::qpChoice || kind == QuestionPageKind::qpReview ||
           kind == QuestionPageKind::qpListed;
}

QLatin1StringView markingOf(QuestionPageKind kind) {
    return kind == QuestionPageKind::qpListed ? foundOpen : exclusiveOpen;
}

// The listed kind marks words in the question text. The summary kind adds no break after the text.
// The other kinds add one, and the kinds that hide the number strip the label through
// withoutLabel.
void appendQuestionPart(QString& page, const rec_intrebare& q, QuestionPageKind kind,
                        WordMarker& marker) {
    page += boldOpen;
    switch (kind) {
    case QuestionPageKind::qpListed:
        marker.markInto(page, q.text);
        page += boldClose;
        return;
    case QuestionPageKind::qpSummary:
        page += q.text + boldClose;
        return;
    default:
        page += (hidesNumber(kind) ? withoutLabel(q.text) : q.text) + boldClose + lineBreak;
        return;
    }
}

// The marker marks nothing for the kinds that show answers plainly.
void appendAnswerPart(QString& page, const rec_intrebare& q, QuestionPageKind kind, int index,
                      int chosen, WordMarker& marker, const QString& answerToken) {
    const QString& answer = q.answers.at(index);
    switch (kind) {
    case QuestionPageKind::qpChoice:
    case QuestionPageKind::qpTestChoice:
    case QuestionPageKind::qpExamChoice:
        appendClickableAnswer(page, index, answer, marker, answerToken);
        page += lineBreak + lineBreak;
        return;
    case QuestionPageKind::qpReview:
    case QuestionPageKind::qpTestReview:
        page += colourOf(index, q.correct, chosen);
        marker.markInto(page, answer);
        page += spanEnd + lineBreak + lineBreak;
        return;
    // A listed entry puts only the correct answer in a green span, and each answer gets a single
    // break instead of two.
    case QuestionPageKind::qpListed:
        // One append per piece: a list writes this for thousands of entries.
        if (index == q.correct) {
            page += correctColour;
            marker.markInto(page, answer);
            page += spanEnd;
            page += lineBreak;
            return;
        }
        marker.markInto(page, answer);
        page += lineBreak;
        return;
    case QuestionPageKind::qpSummary:
        page += answer + lineBreak;
        return;
    }
}

void appendClosingPart(QString& page, const rec_intrebare& q, QuestionPageKind kind, int chosen) {
    switch (kind) {
    case QuestionPageKind::qpListed:
        page += lineBreak;
        page += spanEnd;
        return;
    case QuestionPageKind::qpSummary:
        // The summary closes with the chosen and the correct letters, both from letterOf.
        page += lineBreak + QLatin1StringView("Raspunsul tau: ") + letterOf(chosen) + lineBreak +
                QLatin1StringView("Raspuns corect: ") + letterOf(q.correct) + lineBreak +
                lineBreak + spanEnd;
        return;
    default:
        page += spanEnd;
        return;
    }
}

// Enough for the page without marks, so it grows at most for them.
qsizetype pageRoom(const rec_intrebare& q, int slots) {
    // With a 50-character question and three 40-character slots, the room is 200 + 50 + 3 × (200 +
    // 40) = 970.
    constexpr qsizetype fixedRoom = 200;
    constexpr qsizetype answerRoom = 200;
    qsizetype room = fixedRoom + q.text.size();
    for (int index = 0; index < slots; ++index)
        room += answerRoom + q.answers.at(index).size();
    return room;
}

// Appends the question's page to `page`, whose storage may be reused.
void appendPage(QString& page, const rec_grila& set, QuestionPageKind kind, int question,
                int chosen, WordMarker& marker, const QString& answerToken = {}) {
    const rec_intrebare& q = set.questions.at(question);
    // Only the smaller of the set's answer count and the question's own answer list is shown. This
    // keeps answers.at within range when the set claims more answers than a question holds.
    const int slots = static_cast<int>(qMin<qsizetype>(set.answer_count, q.answers.size()));
    // The reserve counts from the current size because `page` may already hold text, or keep
    // capacity from an earlier entry.
    page.reserve(page.size() + pageRoom(q, slots));
    page += fontSpan;
    appendQuestionPart(page, q, kind, marker);
    for (int index = 0; index < slots; ++index) {
        // Blank slots are skipped, but the loop index still advances. The remaining answers
        // therefore keep their index for colours, letters and click markers.
        if (!isBlankAnswer(q.answers.at(index)))
            appendAnswerPart(page, q, kind, index, chosen, marker, answerToken);
    }
    appendClosingPart(page, q, kind, chosen);
}

} // namespace

QString renderQuestionPage(const rec_grila& set, QuestionPageKind kind, int question, int chosen,
                           const QStringList& words, const QString& answerToken) {
    // A question outside the set gives an empty fragment, before any marker is built.
    if (question < 0 || question >= set.questions.size())
        return {};
    // Kinds that do not mark get an empty word list, so their marker leaves text as it stands.
    WordMarker marker(marksWords(kind) ? words : QStringList(), markingOf(kind));
    QString page;
    appendPage(page, set, kind, question, chosen, marker, answerToken);
    return page;
}

ListedEntries::ListedEntries(const rec_grila& set, const QStringList& words)
    : m_set(set), m_marker(words, foundOpen) {}

QStringView ListedEntries::entry(int question) {
    // resize(0) keeps the capacity, so each entry reuses the storage of the one before it.
    m_entry.resize(0);
    // A question outside the set leaves the entry empty and returns an empty view.
    if (question >= 0 && question < m_set.questions.size())
        appendPage(m_entry, m_set, QuestionPageKind::qpListed, question, -1, m_marker);
    return m_entry;
}

QString markFound(const QString& text, const QStringList& words) {
    return WordMarker(words, foundOpen).mark(text);
}

QString markExclusive(const QString& text, const QStringList& words) {
    return WordMarker(words, exclusiveOpen).mark(text);
}

QString answerElementAttribute() {
    return answerAttribute;
}

QString clickMarker(int index) {
    return clickPrefix + QString::number(index);
}

std::optional<int> clickedAnswer(const QString& title) {
    if (!title.startsWith(clickPrefix, Qt::CaseSensitive))
        return std::nullopt;
    // Only the first maxClickDigits characters after the prefix are examined; anything after them
    // is ignored.
    const QStringView rest = QStringView(title).mid(clickPrefix.size(), maxClickDigits);
    // Only a plain decimal number counts: no blanks, no hexadecimal forms.
    const QStringView digits = rest.startsWith(u'+') || rest.startsWith(u'-') ? rest.mid(1) : rest;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Too many digits for an int leave `ok` false, so an overflowing number gives nothing.
    const int value = rest.toInt(&ok, 10);
    if (!ok || value < 0 || value > maxClickIndex)
        return std::nullopt;
    return value;
}
