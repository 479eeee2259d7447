// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>

/// Reads GIFT: questions separated by blank lines, "//" comment lines,
/// "::title::", answers between braces ("=" right, "~" wrong, "%n%" weights,
/// "#" feedback, "####" general feedback, "{#" numeric) and the escapes \~ \=
/// \# \{ \} \: and \n. A format marker ("[html]", "[moodle]", "[plain]",
/// "[markdown]") opening the question text or an answer is taken off. Only
/// "{=right ~wrong}" questions with one right answer are kept; a brace left
/// open fails the file.
Result<ParsedBank> readGift(QByteArrayView bytes);

/// Writes GIFT: "[html]question{", one "=right" or "~wrong" line per answer,
/// "}", with the special characters escaped (and "[html]" before an answer
/// that itself starts with a format marker).
/// Every question must have at least two choices (see enoughChoices).
QByteArray writeGift(const rec_grila& set);
