// SPDX-License-Identifier: GPL-3.0-or-later
#include "aiken.h"

#include "text.h"

#include <QRegularExpression>

namespace {

// The letters A to Z: the most answers one Aiken question can label.
constexpr int kLetters = 26;

const QRegularExpression& answerLine() {
    // A capital letter, then "." or ")", then optional whitespace and text. "B) Paris" captures B
    // and Paris; "C." captures C with an empty text. A lowercase "a)" does not match.
    static const QRegularExpression re(QStringLiteral("^([A-Z])[.)](?:\\s+(.*))?$"));
    return re;
}

// Case-insensitive, so "answer: b" is a key line too. The capture is everything after the colon;
// finish upper-cases it.
const QRegularExpression& keyLine() {
    static const QRegularExpression re(QStringLiteral("^ANSWER:\\s*(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// One question as it is read, line by line.
struct Pending {
    // readAiken resets the whole struct to Pending{} after each key line, which is what closes the
    // question.
    int line = 0; ///< where its text starts; 0 when none is open
    QStringList text;
    QStringList answers;
    // Position i here is the letter of answers[i]. finish looks the key up in this string, so
    // letters need not run A, B, C: answers "B." and "D." with key D give correct index 1.
    QString letters; ///< the answers' letters, in order
};

// Upper-cases the key and splits it at whitespace, commas and semicolons, so "b, d" gives [B, D].
// The checks run in order: no answers is skipped as short answer whatever the key says; several
// letters is skipped; otherwise one letter must be among the question's letters, or the file fails
// at the key's line.
void finish(ParsedBank& bank, const Pending& q, const QString& key, int keyLineNumber) {
    const QStringList named =
        key.toUpper().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    if (q.answers.isEmpty()) {
        bank.skip(q.line, QStringLiteral("raspuns scurt"));
        return;
    }
    if (named.size() > 1) {
        bank.skip(q.line, QStringLiteral("mai multe raspunsuri corecte"));
        return;
    }
    const qsizetype correct = named.isEmpty() ? -1 : q.letters.indexOf(named.first());
    // The size check is needed because indexOf finds substrings: key "AB" with letters "ABC" would
    // give 0. An empty key gives -1 and short-circuits before first() is called on the empty list.
    if (correct < 0 || named.first().size() != 1) {
        bank.fail(keyLineNumber, QStringLiteral("ANSWER: nu numeste una dintre variantele "
                                                "intrebarii de la linia %1")
                                     .arg(q.line));
        return;
    }
    // A multi-line question text is joined with single spaces.
    bank.addQuestion(q.text.join(u' '), q.answers, int(correct));
}

void missingKey(ParsedBank& bank, const Pending& q) {
    bank.fail(q.line, QStringLiteral("intrebarea de aici nu are linia ANSWER:"));
}

// Why Aiken cannot hold the question, or nothing. Aiken has no escapes: the
// first line of a question must read as its text.
Result<void> writableInAiken(const Choices& q, int number) {
    if (q.answers.size() > kLetters) {
        return fail(QStringLiteral("formatul Aiken are cel mult %1; intrebarea \"%2\" are %3")
                        .arg(counted(kLetters, u"varianta", u"variante"))
                        .arg(q.text)
                        .arg(q.answers.size()));
    }
    if (q.text.isEmpty())
        return fail(QStringLiteral("formatul Aiken cere un text pentru intrebarea %1").arg(number));
    // Such a text would be read back as a key line with no open question, which fails the whole
    // file.
    if (keyLine().match(q.text).hasMatch()) {
        return fail(
            QStringLiteral("in formatul Aiken textul intrebarii %1 nu poate incepe cu ANSWER:")
                .arg(number));
    }
    return {};
}

} // namespace

// A state machine over trimmed lines. Blank lines are ignored, so questions need no blank line
// between them. A key closes the open question. An answer-shaped line counts as an answer only
// after text has opened a question. Other lines extend the text until the first answer; after that
// they fail the file as a missing key. The loop stops at the first failure.
Result<ParsedBank> readAiken(QByteArrayView bytes) {
    ParsedBank bank;
    Pending q;
    const QStringList lines = textLines(bytes);
    for (qsizetype i = 0; i < lines.size() && !bank.failed(); ++i) {
        const int number = int(i + 1);
        const QString line = Trim(lines[i]);
        if (line.isEmpty())
            continue;
        if (const QRegularExpressionMatch key = keyLine().match(line); key.hasMatch()) {
            if (q.line == 0) {
                bank.fail(number, QStringLiteral("ANSWER: fara intrebare inainte"));
                break;
            }
            finish(bank, q, key.captured(1), number);
            q = Pending{};
        } else if (const QRegularExpressionMatch answer = answerLine().match(line);
                   answer.hasMatch() && q.line != 0) {
            q.letters += answer.captured(1);
            q.answers.append(answer.captured(2));
        } else if (q.answers.isEmpty()) {
            if (q.line == 0)
                q.line = number;
            q.text.append(line);
        } else {
            missingKey(bank, q);
        }
    }
    // A question still open at the end of input has no key, and the file fails at the line where
    // that question starts.
    if (!bank.failed() && q.line != 0)
        missingKey(bank, q);
    return std::move(bank).result();
}

// Each question is checked before it is written, so the first unwritable one fails the whole
// output. Letters follow answer positions, and the key is the letter of q.correct: correct 2 gives
// "ANSWER: C".
Result<QByteArray> writeAiken(const rec_grila& set) {
    QString text;
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        const Choices q = choicesOf(set.questions[i]);
        if (Result<void> writable = writableInAiken(q, int(i + 1)); !writable)
            return writable.failure();
        text += q.text + u'\n';
        for (qsizetype j = 0; j < q.answers.size(); ++j)
            text += QChar(char16_t(u'A' + j)) + QStringLiteral(". ") + q.answers[j] + u'\n';
        text +=
            QStringLiteral("ANSWER: ") + QChar(char16_t(u'A' + q.correct)) + QStringLiteral("\n\n");
    }
    // The reader drops a byte-order mark at the start as the encoding's, so a
    // first text that starts with one needs another before it.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return text.toUtf8();
}
