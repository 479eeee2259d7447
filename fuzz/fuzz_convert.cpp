// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the bank readers. A first byte 0 to 3 picks one
// format for the rest; any other input goes to all four, so the test
// fixtures serve as seeds as they are. What a reader accepts must be a valid
// set, and writing it in each format and reading it back must give the same
// questions.
#include "convert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::array<BankFormat, 4> kFormats{BankFormat::Standard, BankFormat::Aiken,
                                             BankFormat::Gift, BankFormat::MoodleXml};

void expect(bool holds, const char* what, BankFormat format) {
    if (holds)
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(formatName(format)), what);
    std::abort();
}

void checkValid(const rec_grila& set, BankFormat format) {
    expect(set.question_count == set.questions.size(), "question count", format);
    for (const rec_intrebare& q : set.questions) {
        expect(q.answers.size() == set.answer_count, "answer count", format);
        expect(q.correct >= 0 && q.correct < set.answer_count, "key in range", format);
    }
}

// GIFT has no escape for a backslash before "n" and reads a leading "%" of
// an answer as a weight: the writer puts HTML entities there instead.
QString giftShown(QString text) {
    return text.replace(QStringLiteral("\\n"), QStringLiteral("&#92;n"));
}

// XML cannot hold U+FFFE and U+FFFF: the writer puts U+FFFD there. It
// writes no files, so it breaks up what would read as a reference to one.
QString xmlShown(QString text) {
    text.replace(QChar(0xFFFE), QChar::ReplacementCharacter)
        .replace(QChar(0xFFFF), QChar::ReplacementCharacter);
    const QLatin1StringView reference("@@PLUGINFILE@@");
    while (text.contains(reference))
        text.replace(reference, QStringLiteral("&#64;@PLUGINFILE@@"));
    return text;
}

// The question as reading back what was written in `format` should give it.
Choices expectedBack(rec_intrebare question, BankFormat format) {
    if (format == BankFormat::MoodleXml) {
        question.text = xmlShown(question.text);
        for (QString& answer : question.answers)
            answer = xmlShown(answer);
    }
    Choices q = choicesOf(question);
    if (format != BankFormat::Gift)
        return q;
    q.text = giftShown(q.text);
    for (QString& answer : q.answers) {
        answer = giftShown(answer);
        if (answer.startsWith(u'%'))
            answer = QStringLiteral("&#37;") + answer.sliced(1);
    }
    return q;
}

QString shown(const Choices& q) {
    return q.text + u'|' + q.answers.join(u'|') + u'|' + QString::number(q.correct);
}

void expectSame(const Choices& expected, const Choices& read, BankFormat format) {
    if (shown(expected) == shown(read) && expected.answers.size() == read.answers.size())
        return;
    std::fprintf(stderr, "expected: %s\nread:     %s\n", qPrintable(shown(expected)),
                 qPrintable(shown(read)));
    expect(false, "same question, answers and key", format);
}

void checkRoundTrip(const rec_grila& set, BankFormat format) {
    const Result<QByteArray> written = writeBank(set, format);
    if (!written) {
        expect(format != BankFormat::Standard, "the standard format takes any set", format);
        return;
    }
    const Result<ParsedBank> read = readBank(*written, format);
    expect(read.ok(), "own output reads back", format);
    const ParsedBank& back = *read;
    expect(back.skipped.isEmpty() && back.dropped.isEmpty() && back.replacedFiles.isEmpty(),
           "nothing skipped, dropped or replaced", format);
    expect(back.set.questions.size() == set.questions.size(), "same question count", format);
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        expectSame(expectedBack(set.questions[i], format), choicesOf(back.set.questions[i]),
                   format);
    }
}

void convert(QByteArrayView input, BankFormat format) {
    Result<ParsedBank> parsed = readBank(input, format);
    if (!parsed)
        return;
    ParsedBank& bank = *parsed;
    for (const rec_intrebare& q : bank.set.questions)
        expect(q.correct >= 0 && q.correct < q.answers.size(), "key among the answers", format);
    if (bank.set.questions.isEmpty())
        return;
    bank.padAnswers();
    checkValid(bank.set, format);
    for (const BankFormat to : kFormats)
        checkRoundTrip(bank.set, to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.isEmpty() && std::uint8_t(bytes.front()) < kFormats.size()) {
        convert(bytes.sliced(1), kFormats[std::uint8_t(bytes.front())]);
        return 0;
    }
    (void)guessFormat(bytes);
    for (const BankFormat format : kFormats)
        convert(bytes, format);
    return 0;
}
