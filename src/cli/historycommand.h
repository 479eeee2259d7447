// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

/// history [SET]: the program's history of finished self-tests and exams as
/// CSV, newest first: of the set in the file SET, or of every set. Returns
/// 0, 1 when the set or the history cannot be read, 2 on a usage error.
int runHistory(const QStringList& args);
