// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The updater's work: wait until the program has ended, then put the
// downloaded version in its place. The program leaves the new version beside
// the updater, named after the program's file with ".tmp" for its extension.

#include <QString>
#include <QStringList>
#include <functional>

/// Exit codes of quizora-updater.
enum UpdaterExit {
    updaterDone = 0,
    updaterFailed = 1,   ///< nothing replaced: the old program stays
    updaterBadCall = 2,  ///< not exactly one parameter
    updaterTimedOut = 3, ///< the program kept running: nothing replaced
};

/// The program's path from the updater's parameter: "%32" back to blanks.
QString programPathFrom(const QString& parameter);

/// Whether a process other than this one runs the executable `programFile`
/// (only the processes this user may look at count).
bool isProgramRunning(const QString& programFile);

/// Checks `isRunning` every `pollMs` until it is false (true) or `timeoutMs`
/// have passed (false).
bool waitForEnd(const std::function<bool()>& isRunning, int timeoutMs, int pollMs = 100);

struct ReplaceResult {
    bool ok = false;
    QString message; ///< what was done, or why nothing was
};

/// Puts the contents of `newFile` in place of `programFile` with a rename in
/// the program's folder, so the path always holds a whole program; the mode
/// bits (and, when run as root, the owner) of the old file are kept. On any
/// failure the old file stays as it was.
ReplaceResult replaceProgram(const QString& programFile, const QString& newFile);

/// Appends a time-stamped line to `logFile`; a link there is never followed.
void appendLog(const QString& logFile, const QString& line);

/// The whole run: `arguments` without the updater's own name; the new version
/// and the log ("update.log") are looked for in `updaterFolder`.
UpdaterExit runUpdate(const QStringList& arguments, const QString& updaterFolder, int timeoutMs);
