// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Writes the updater the program carries (resource "app_update") to `path`,
/// replacing any file there, executable by its owner only. Gives the reason
/// of a failure, or an empty text.
QString writeUpdater(const QString& path);
