// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert.h"

#include "aiken.h"
#include "bank.h"
#include "gift.h"
#include "moodlexml.h"
#include "standardformat.h"
#include "text.h"

#include <QRegularExpression>
#include <array>

namespace {

// Pairs each format with its command-line name. kFormats is the one list that both formatName and
// formatNamed search.
struct FormatName {
    BankFormat format;
    QStringView name;
};

constexpr std::array<FormatName, 4> kFormats{{
    {BankFormat::Standard, u"standard"},
    {BankFormat::Aiken, u"aiken"},
    {BankFormat::Gift, u"gift"},
    {BankFormat::MoodleXml, u"moodle-xml"},
}};

// Notices come in a fixed order: skipped questions, then replaced files, then dropped items, each
// as a line for the user.
QStringList noticesOf(const ParsedBank& bank) {
    QStringList notices;
    for (const SkippedQuestion& skipped : bank.skipped) {
        notices.append(
            QStringLiteral("linia %1: intrebare omisa (%2)").arg(skipped.line).arg(skipped.kind));
    }
    for (const ReplacedFile& file : bank.replacedFiles) {
        notices.append(QStringLiteral("linia %1: fisierul %2 nu a fost preluat; in locul lui "
                                      "apare \"%3\"")
                           .arg(QString::number(file.line), file.name, file.shownAs));
    }
    for (const QString& what : bank.dropped)
        notices.append(QStringLiteral("Nu au fost preluate: %1.").arg(what));
    return notices;
}

} // namespace

// Returns an empty string for a value that is not in kFormats.
QString formatName(BankFormat format) {
    for (const FormatName& known : kFormats) {
        if (known.format == format)
            return known.name.toString();
    }
    return {};
}

// An exact, case-sensitive match, so "GIFT" is unknown and gives nullopt.
std::optional<BankFormat> formatNamed(QStringView name) {
    for (const FormatName& known : kFormats) {
        if (known.name == name)
            return known.format;
    }
    return std::nullopt;
}

// The tests run in a fixed order and the first match wins. The XML test looks only at the start of
// the whole text. "ANSWER:" does not match "ANS:", so Aiken is not taken for standard. An Aiken
// file with braces in a question is still Aiken because its key is tested first. The key tests are
// case-sensitive, unlike the Aiken reader.
std::optional<BankFormat> guessFormat(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    static const QRegularExpression xml(QStringLiteral("^\\s*<(\\?xml|quiz)"));
    static const QRegularExpression standardKey(QStringLiteral("^\\s*ANS:"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression aikenKey(QStringLiteral("^\\s*ANSWER:"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression giftAnswers(QStringLiteral("\\{[^}]*\\}"));
    if (xml.match(text).hasMatch())
        return BankFormat::MoodleXml;
    if (standardKey.match(text).hasMatch())
        return BankFormat::Standard;
    if (aikenKey.match(text).hasMatch())
        return BankFormat::Aiken;
    if (giftAnswers.match(text).hasMatch())
        return BankFormat::Gift;
    return std::nullopt;
}

// Each enumerator returns inside the switch. The final line gives an empty bank only for a value
// outside the enum.
Result<ParsedBank> readBank(QByteArrayView input, BankFormat format) {
    switch (format) {
    case BankFormat::Standard:
        return readStandard(input);
    case BankFormat::Aiken:
        return readAiken(input);
    case BankFormat::Gift:
        return readGift(input);
    case BankFormat::MoodleXml:
        return readMoodleXml(input);
    }
    return ParsedBank();
}

// The two-choice check runs only for GIFT and Moodle XML. Standard and Aiken write a one-choice
// question as it is.
Result<QByteArray> writeBank(const rec_grila& set, BankFormat format) {
    switch (format) {
    case BankFormat::Standard:
        return writeStandard(set);
    case BankFormat::Aiken:
        return writeAiken(set);
    case BankFormat::Gift:
        // Both read a one-choice question back as another kind.
        if (Result<void> enough = enoughChoices(set, u"GIFT"); !enough)
            return enough.failure();
        return writeGift(set);
    case BankFormat::MoodleXml:
        if (Result<void> enough = enoughChoices(set, u"Moodle XML"); !enough)
            return enough.failure();
        return writeMoodleXml(set);
    }
    return QByteArray();
}

// The steps run as parse, collect notices, pad, refuse an empty set, write. A parse failure
// returns before any notices are gathered. Padding runs for every target, but only the standard
// format keeps the blank slots, since choicesOf removes them for the others. So the notice is
// added only for Standard.
Conversion convertBank(QByteArrayView input, BankFormat from, BankFormat to) {
    Conversion conversion;
    Result<ParsedBank> parsed = readBank(input, from);
    if (!parsed) {
        conversion.written = parsed.failure();
        return conversion;
    }
    ParsedBank& bank = *parsed;
    conversion.notices = noticesOf(bank);
    const int padded = bank.padAnswers();
    if (padded > 0 && to == BankFormat::Standard) {
        conversion.notices.append(
            QStringLiteral("Intrebari completate cu variante goale: %1 "
                           "(fiecare are acum %2).")
                .arg(padded)
                .arg(counted(bank.set.answer_count, u"raspuns", u"raspunsuri")));
    }
    // A file whose every question was skipped fails here, with its skip notices already collected
    // so the user sees why.
    if (bank.set.questions.isEmpty()) {
        conversion.written = fail(QStringLiteral("Nicio intrebare cu un singur raspuns corect nu "
                                                 "a putut fi convertita."));
        return conversion;
    }
    Result<QByteArray> written = writeBank(bank.set, to);
    if (!written) {
        conversion.written = written.failure();
        return conversion;
    }
    // The result holds the written bytes and the number of questions converted.
    conversion.written = ConvertedBank{std::move(written).value(), int(bank.set.questions.size())};
    return conversion;
}
