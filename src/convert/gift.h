// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>

/// Reads GIFT: questions separated by blank lines, "//" comment lines,
/// "::title::", a "[html]"-like format marker, answers between braces
/// ("=" right, "~" wrong, "%n%" weights, "#" feedback, "####" general
/// feedback) and the escapes \~ \= \# \{ \} \: and \n. Only "{=right ~wrong}"
/// questions with one right answer are kept; a brace left open fails the file.
ParsedBank readGift(QByteArrayView bytes);

/// Writes GIFT: "[html]question{", one "=right" or "~wrong" line per answer,
/// "}", with the special characters escaped.
/// Every question must have at least two choices (see tooFewChoices).
QByteArray writeGift(const rec_grila& set);
