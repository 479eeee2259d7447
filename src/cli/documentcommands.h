// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Commands that turn a set into the program's documents (the statistics page,
// the printable exports); they return the exit code like the set commands:
// 0 success, 1 the set or the file failed, 2 a usage error.

/// stats [--exam-questions Q] [--answer-points V] FILE: the statistics page
/// with the exclusive words; Q and V default to the user's exam settings.
int runStats(const QStringList& args);

/// export learn|test FILE OUT: writes the learning or testing document in the
/// form the main window saves.
int runExport(const QStringList& args);
