// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QString>
#include <QStringList>

/// The learning document shows the correct answer as plain text beside small
/// gray wrong ones; the testing document shows all answers alike and gives the
/// correct letter after each question.
enum class ExportKind { Learning, Testing };

/// The file form is written straight to a file by the main window; the window
/// form, shown by the export window, adds the set's name as title.
enum class ExportForm { File, Window };

/// The document's lines, every slot of every question included; texts of the
/// set go in unescaped.
QStringList exportDocument(const rec_grila& set, ExportKind kind, ExportForm form);

/// ".INVATARE.html" or ".TESTARE.html".
QString exportSuffix(ExportKind kind);

/// The file name offered for a set named `name`: its extension (from the last
/// ".", unless a "\" or ":" follows it) replaced by the suffix, or the suffix
/// appended ("Anul 2.1" -> "Anul 2.INVATARE.html").
QString proposedFileName(const QString& name, ExportKind kind);

/// The short introduction shown above a document in the export window.
QStringList introductionPage(ExportKind kind);
