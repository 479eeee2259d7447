// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

/// The file formats of question banks.
enum class BankFormat { Standard, Aiken, Gift, MoodleXml };

/// "standard", "aiken", "gift" or "moodle-xml".
QString formatName(BankFormat format);
std::optional<BankFormat> formatNamed(QStringView name);

/// The format a file's content shows: an XML document is Moodle XML, "ANS:"
/// key lines the standard format, "ANSWER:" lines Aiken, braces GIFT.
std::optional<BankFormat> guessFormat(QByteArrayView bytes);

/// What a conversion wrote: at least one question.
struct ConvertedBank {
    QByteArray output;
    int converted = 0; ///< questions written
};

/// The result of one conversion: its notices, told either way, and what was
/// written or why nothing can be (naming the line when the input is bad).
struct Conversion {
    QStringList notices; ///< skipped questions, what was left out, padding
    Result<ConvertedBank> written = Failure{};
};

/// Parses `input` as `format`: its questions as they stand, not yet padded.
Result<ParsedBank> readBank(QByteArrayView input, BankFormat format);

/// Writes a set padded to one answer count as `format`; fails when the format
/// cannot hold it.
Result<QByteArray> writeBank(const rec_grila& set, BankFormat format);

/// Parses `input` as `from` and writes its single-answer multiple-choice
/// questions as `to`.
Conversion convertBank(QByteArrayView input, BankFormat from, BankFormat to);
