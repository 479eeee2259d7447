// SPDX-License-Identifier: GPL-3.0-or-later
#include "standardformat.h"

#include "reader.h"
#include "text.h"

namespace {

// The answer of a line as the reader cuts it, before folding: without the
// line's blanks, tabs and line breaks and without a one-character label.
QString bareAnswer(const QString& line) {
    QString text = Trim(line);
    text.remove(u'\t');
    text.remove(u'\v');
    if (text.size() >= 2 && (text[1] == u'.' || text[1] == u')'))
        text = Trim(QStringView(text).sliced(2));
    return text;
}

// The reader's answer with the diacritics of the file, when the file's line
// folds to exactly what the reader kept.
QString answerWithDiacritics(const QString& read, const QString& line) {
    const QString kept = withoutLabel(read);
    const QString bare = bareAnswer(line);
    return foldDiacritics(bare) == kept ? bare : kept;
}

// The key letter the reader turns back into `index`.
QChar keyLetter(int index) {
    return QChar(char16_t(index < 32 ? u'A' + index : u'a' + index));
}

QChar answerLetter(int index) {
    return QChar(char16_t(u'a' + index));
}

// The 1-based line the reader was at when it stopped.
int failedLine(const LoadOutcome& outcome, int variants) {
    const int first = (outcome.failedQuestion - 1) * (variants + 4) + 1;
    switch (outcome.lastStep.kind) {
    case LoadStep::Kind::Answer:
        return first + outcome.lastStep.answer;
    case LoadStep::Kind::Key:
        return first + variants + 2;
    default:
        return first;
    }
}

} // namespace

Result<ParsedBank> readStandard(QByteArrayView bytes) {
    ParsedBank bank;
    const QStringList lines = fileLines(bytes);
    const LoadOutcome outcome = readSetText(bytes);
    if (!outcome.ok) {
        bank.fail(failedLine(outcome, CountVariantsInLines(lines)),
                  outcome.errorText() + u' ' + outcome.lastStep.text());
        return std::move(bank).result();
    }
    const int blockSize = outcome.set.answer_count + 4;
    for (qsizetype i = 0; i < outcome.set.questions.size(); ++i) {
        const rec_intrebare& q = outcome.set.questions[i];
        QStringList answers;
        for (qsizetype j = 0; j < q.answers.size(); ++j)
            answers.append(answerWithDiacritics(q.answers[j], lines[i * blockSize + 1 + j]));
        bank.addQuestion(withoutLabel(q.text), answers, q.correct);
    }
    return std::move(bank).result();
}

QByteArray writeStandard(const rec_grila& set) {
    QString text;
    for (const rec_intrebare& q : set.questions) {
        text += q.text + u'\n';
        for (qsizetype j = 0; j < q.answers.size(); ++j) {
            const QString answer = withoutLabel(q.answers[j]);
            text += answerLetter(int(j)) + QStringLiteral(") ") +
                    (answer.isEmpty() ? QString(kBlankAnswer) : answer) + u'\n';
        }
        text += QStringLiteral("\nANS: ") + keyLetter(q.correct) + QStringLiteral("\n\n");
    }
    return text.toUtf8();
}
