// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The folder the export window's save dialog opens in: "grile" beside the
/// program when that folder exists and may be written, else "grile" in the
/// user's documents folder, created when missing (outside Windows the
/// program's own folder is seldom writable). When that cannot be created
/// either, the documents folder itself.
QString exportFolder(const QString& programFolder, const QString& documentsFolder);
