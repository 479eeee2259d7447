// SPDX-License-Identifier: GPL-3.0-or-later
#include "bank.h"

#include "text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace {

// Every code unit below 32, and DEL, becomes a space: tab, CR and LF included. So "a\nb" becomes
// "a b" before Trim.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 32 || c.unicode() == 0x7F)
            c = u' ';
    }
    return Trim(text);
}

// Index 0 gives "A) " and index 2 gives "C) ". The index is not limited here.
QString answerLabel(int index) {
    return QChar(char16_t(u'A' + index)) + QStringLiteral(") ");
}

} // namespace

// The number is taken from the count before the append, so the third question becomes "3. text".
// question_count is kept equal to the list size after every append.
void ParsedBank::addQuestion(const QString& text, const QStringList& answers, int correct) {
    rec_intrebare q;
    q.text = QString::number(set.questions.size() + 1) + QStringLiteral(". ") + oneLine(text);
    for (const QString& answer : answers)
        q.answers.append(answerLabel(int(q.answers.size())) + oneLine(answer));
    q.correct = correct;
    set.questions.append(q);
    set.question_count = std::int32_t(set.questions.size());
}

// Each description is kept once, in the order it was first seen, however many questions lose it.
void ParsedBank::drop(const QString& what) {
    if (!dropped.contains(what))
        dropped.append(what);
}

// Only the first failure is recorded and later calls are ignored. The message is prefixed with its
// line, e.g. "linia 12: ...".
void ParsedBank::fail(int line, const QString& message) {
    if (!m_failure)
        m_failure = Failure{QStringLiteral("linia %1: %2").arg(line).arg(message)};
}

// Rvalue-qualified, so the bank is moved out: callers call it on std::move(bank), as readAiken
// does.
Result<ParsedBank> ParsedBank::result() && {
    if (m_failure)
        return *m_failure;
    return std::move(*this);
}

// With questions of 3 and 5 answers, the first gets "D) -" and "E) -", the return value is 1, and
// answer_count becomes 5. reserved_answers is resized for every question, padded or not. An empty
// set gives answer_count 0.
int ParsedBank::padAnswers() {
    qsizetype most = 0;
    for (const rec_intrebare& q : set.questions)
        most = std::max(most, q.answers.size());
    int padded = 0;
    for (rec_intrebare& q : set.questions) {
        if (q.answers.size() < most)
            ++padded;
        while (q.answers.size() < most)
            q.answers.append(answerLabel(int(q.answers.size())) + kBlankAnswer);
        q.reserved_answers = vector_string(most);
    }
    set.answer_count = std::int32_t(most);
    return padded;
}

// Strips labels and leaves out blank slots, except the correct one. The correct index is recounted
// among the kept answers: "A) x", "B) -", "C) y" with correct 2 give [x, y] and correct 1. An
// answer that is empty after its label is written as kBlankAnswer.
Choices choicesOf(const rec_intrebare& question) {
    Choices choices{withoutLabel(question.text), {}, 0};
    for (qsizetype i = 0; i < question.answers.size(); ++i) {
        if (i == question.correct)
            choices.correct = int(choices.answers.size());
        else if (isBlankAnswer(question.answers[i]))
            continue;
        const QString answer = withoutLabel(question.answers[i]);
        choices.answers.append(answer.isEmpty() ? QString(kBlankAnswer) : answer);
    }
    return choices;
}

// Fails at the first question with fewer than two kept choices, numbered from 1.
Result<void> enoughChoices(const rec_grila& set, QStringView format) {
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        if (choicesOf(set.questions[i]).answers.size() < 2) {
            return fail(
                QStringLiteral("formatul %1 cere cel putin doua variante; intrebarea %2 are una")
                    .arg(format)
                    .arg(i + 1));
        }
    }
    return {};
}

QStringList textLines(QByteArrayView bytes) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    // Only the file's own mark goes: QString::fromUtf8 would also drop one
    // that starts the text.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(bytes);
    // CR LF is replaced first so it counts as one break, not two. Only then does a lone CR become
    // a break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final break ends the last line instead of starting an empty one: "a\nb\n" gives [a, b].
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

// "<b>Hi</b>   there" gives "Hi there". Character entities are left as they are.
QString plainText(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tag);
    return text.simplified();
}
