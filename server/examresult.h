// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage.h"

#include <QStringView>
#include <QUrlQuery>
#include <optional>

/// The installation's client identifier: 36 letters, digits or dashes.
bool isClientId(QStringView text);

/// A set's number as it travels in a query: a positive decimal of at most 18
/// digits, without a leading zero.
bool isSetId(QStringView text);

/// "17m03s" -> 1023 seconds: two or more digits of minutes, "m", two digits
/// of seconds below 60, "s".
[[nodiscard]] std::optional<qint64> parseDuration(QStringView text);

/// The longest run the program can report: it measures in 32-bit
/// milliseconds (71582m47s).
constexpr qint64 maxDurationSeconds = (qint64(1) << 32) / 1000;

/// The exam result carried by a publishing request (keys app_clnt,
/// set_rezultat_simulator_examen=1, id_test, punctaj, durata), or nothing
/// when any value is missing, repeated, malformed or out of bounds. A score
/// is any 32-bit value (points per answer may be negative). Whether the set
/// exists is the caller's question.
[[nodiscard]] std::optional<ExamResult> parseExamResult(const QUrlQuery& query);
