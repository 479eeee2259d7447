// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>

/// Reads a standard format file with the program's own reader, so a file is
/// taken exactly when the program would load it. The answers keep their
/// diacritics, which the program folds only for showing.
Result<ParsedBank> readStandard(QByteArrayView bytes);

/// Writes a set (padded to one answer count) in the standard format, as the
/// program's reader reads it back: "N. question", "a) answer" lines, a blank
/// line, "ANS: X" and a blank line per question.
QByteArray writeStandard(const rec_grila& set);
