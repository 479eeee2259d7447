// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The text in Windows-1250, the single-byte code page of the Romanian
/// systems the files are read on. Comma-below s and t (which the code page
/// lacks) become their cedilla forms; any other character it cannot hold
/// becomes "?", one per character. No byte-order mark.
QByteArray toAnsi(QStringView text);

/// The lines in Windows-1250, each followed by CR LF.
QByteArray ansiLines(const QStringList& lines);

/// Writes `lines` as ansiLines to `path`. An existing file is replaced only
/// once the new content is complete, so a failed write keeps the old file;
/// the failure's message is the one to show.
Result<void> writeAnsiLines(const QString& path, const QStringList& lines);

/// The message for a file that could not be written; `reason` is the
/// system's text.
QString saveFailedMessage(const QString& path, const QString& reason);
