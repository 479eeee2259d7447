// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historystore.h"
#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// The headings of the history table, as the window and the CSV show them.
QStringList historyColumns();

/// One run as the cells of the history table: local date and time, kind,
/// questions, right, wrong, grade or points, maximum, duration, set name.
QStringList historyRow(const RunRecord& run);

/// The chart's value of a run: a self-test's grade (0 to 10) or an exam's
/// points as a percentage of its maximum (0 to 100).
double chartValue(const RunRecord& run);

/// The table as CSV (RFC 4180: comma, CR LF, quotes doubled) in UTF-8, with
/// the headings first. A cell that a spreadsheet would take for a formula
/// starts with an apostrophe.
QByteArray historyCsv(const QList<RunRecord>& runs);

/// Writes historyCsv(runs) to `path` as a whole, or not at all.
Result<void> saveHistoryCsv(const QString& path, const QList<RunRecord>& runs);
