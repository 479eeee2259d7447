// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>

/// Reads an Aiken file: question text lines, answer lines "A. text" or
/// "A) text", then "ANSWER: X". A question without its ANSWER line fails the
/// file. A key naming several letters (multiple right answers) and a question
/// without answer lines (short answer) are skipped.
Result<ParsedBank> readAiken(QByteArrayView bytes);

/// Writes Aiken: the question on one line, "A. answer" lines, "ANSWER: X" and
/// a blank line. Aiken letters stop at Z: a set with a question of more
/// answers fails.
Result<QByteArray> writeAiken(const rec_grila& set);
