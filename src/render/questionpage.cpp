// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpage.h"

#include "text.h"

#include <QLatin1StringView>

namespace {

const QLatin1StringView fontSpan("<span style=\"font-family:Tahoma; font-size:12px\">");
const QLatin1StringView spanEnd("</span>");
const QLatin1StringView boldOpen("<b>");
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
const QLatin1StringView markClose("</b></span>");

const QLatin1StringView clickPrefix("qvx");
constexpr int maxClickDigits = 255;
constexpr int maxClickIndex = 255;

QString markWords(QString text, const QStringList& words, QLatin1StringView open) {
    for (const QString& word : words) {
        // An empty pattern would match between every two characters.
        if (word.isEmpty())
            continue;
        text.replace(word, open + word + markClose, Qt::CaseInsensitive);
    }
    return text;
}

QChar letterOf(int index) {
    return QChar(65 + index);
}

QString clickHandler(int index) {
    return "document.title='" + clickPrefix + QString::number(index) + "';";
}

QString clickableAnswer(int index, const QString& shown) {
    return "<a onmouseover=\"" + underlineOn + "\" onmouseout=\"" + underlineOff + "\" onclick=\"" +
           clickHandler(index) + "\" style=\"cursor:hand\">" + shown + linkEnd;
}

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

QString questionPart(const rec_intrebare& q, QuestionPageKind kind, const QStringList& words) {
    switch (kind) {
    case QuestionPageKind::qpListed:
        return boldOpen + markFound(q.text, words) + boldClose;
    case QuestionPageKind::qpSummary:
        return boldOpen + q.text + boldClose;
    default: {
        const QString shown = hidesNumber(kind) ? withoutLabel(q.text) : q.text;
        return boldOpen + shown + boldClose + lineBreak;
    }
    }
}

QString answerPart(const rec_intrebare& q, QuestionPageKind kind, int index, int chosen,
                   const QStringList& words) {
    const QString& answer = q.answers.at(index);
    switch (kind) {
    case QuestionPageKind::qpChoice:
        return clickableAnswer(index, markExclusive(answer, words)) + lineBreak + lineBreak;
    case QuestionPageKind::qpReview:
        return colourOf(index, q.correct, chosen) + markExclusive(answer, words) + spanEnd +
               lineBreak + lineBreak;
    case QuestionPageKind::qpListed:
        if (index == q.correct)
            return correctColour + markFound(answer, words) + spanEnd + lineBreak;
        return markFound(answer, words) + lineBreak;
    case QuestionPageKind::qpSummary:
        return answer + lineBreak;
    case QuestionPageKind::qpTestChoice:
    case QuestionPageKind::qpExamChoice:
        return clickableAnswer(index, answer) + lineBreak + lineBreak;
    case QuestionPageKind::qpTestReview:
        return colourOf(index, q.correct, chosen) + answer + spanEnd + lineBreak + lineBreak;
    }
    return {};
}

QString closingPart(const rec_intrebare& q, QuestionPageKind kind, int chosen) {
    switch (kind) {
    case QuestionPageKind::qpListed:
        return lineBreak + spanEnd;
    case QuestionPageKind::qpSummary:
        return lineBreak + QLatin1StringView("Raspunsul tau: ") + letterOf(chosen) + lineBreak +
               QLatin1StringView("Raspuns corect: ") + letterOf(q.correct) + lineBreak + lineBreak +
               spanEnd;
    default:
        return spanEnd;
    }
}

} // namespace

QString renderQuestionPage(const rec_grila& set, QuestionPageKind kind, int question, int chosen,
                           const QStringList& words) {
    if (question < 0 || question >= set.questions.size())
        return {};
    const rec_intrebare& q = set.questions.at(question);
    QString page = fontSpan + questionPart(q, kind, words);
    const int slots = qMin<qsizetype>(set.answer_count, q.answers.size());
    for (int index = 0; index < slots; ++index) {
        if (!isBlankAnswer(q.answers.at(index)))
            page += answerPart(q, kind, index, chosen, words);
    }
    return page + closingPart(q, kind, chosen);
}

QString markFound(const QString& text, const QStringList& words) {
    return markWords(text, words, foundOpen);
}

QString markExclusive(const QString& text, const QStringList& words) {
    return markWords(text, words, exclusiveOpen);
}

QStringList answerLinkHandlers() {
    QStringList handlers{underlineOn, underlineOff};
    for (int index = 0; index <= maxClickIndex; ++index)
        handlers << clickHandler(index);
    return handlers;
}

std::optional<int> clickedAnswer(const QString& title) {
    if (!title.startsWith(clickPrefix, Qt::CaseSensitive))
        return std::nullopt;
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
    const int value = rest.toInt(&ok, 10);
    if (!ok || value < 0 || value > maxClickIndex)
        return std::nullopt;
    return value;
}
