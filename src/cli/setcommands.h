// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "console.h"
#include "questionset.h"
#include "result.h"

#include <QStringList>

// Each command takes its arguments (without the command name) and returns the
// process exit code: 0 success, 1 the set failed, 2 a usage error.

/// check FILE: loads the file as the program does and summarises it.
int runCheck(const QStringList& args);

/// inspect FILE: the loaded set as one JSON object.
int runInspect(const QStringList& args);

/// The exit code of a usage error.
inline constexpr int usageExitCode = 2;

/// Prints a usage error on standard error and returns usageExitCode.
int usageError(const QString& message);

/// Loads a set file as the program does; fails with why (the error line and
/// the step where the load stopped). A last question left out for want of its
/// closing empty line is named too: on standard error when the load succeeds,
/// in the failure's text when it fails.
Result<rec_grila> loadSetFile(const QString& path);

/// Prints the failure on standard error and returns the exit code of a failed
/// command.
int reportFailure(const Failure& failure);
