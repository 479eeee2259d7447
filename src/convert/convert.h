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

/// The result of one conversion. `output` is to be written only when
/// `converted` is above zero and `error` is empty.
struct Conversion {
    QByteArray output;
    int converted = 0;   ///< questions written
    QStringList notices; ///< skipped questions, what was left out, padding
    QString error;       ///< why nothing can be written; names the line

    bool ok() const { return error.isEmpty() && converted > 0; }
};

/// Parses `input` as `format`: its questions as they stand, not yet padded.
ParsedBank readBank(QByteArrayView input, BankFormat format);

/// Writes a set padded to one answer count as `format`; sets `error` when the
/// format cannot hold it.
QByteArray writeBank(const rec_grila& set, BankFormat format, QString& error);

/// Parses `input` as `from` and writes its single-answer multiple-choice
/// questions as `to`.
Conversion convertBank(QByteArrayView input, BankFormat from, BankFormat to);
