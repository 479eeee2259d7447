// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Flags of RunProgram; the update uses runHidden | runElevated.
enum RunFlag {
    runHidden = 1,   ///< no window of its own (nothing to hide on this platform)
    runWait = 2,     ///< wait for the end and give the exit code
    runElevated = 4, ///< through pkexec when IsUacEnabled()
};

/// The exit code RunProgram gives for a program that is still running when
/// the application ends.
inline constexpr qint32 stillRunning = 259;

/// Starts `file` with `arguments`, each passed as it is (no shell, no
/// splitting). Gives -1 when it cannot start; without runWait 0 once started;
/// with runWait its exit code, or stillRunning when the application ends first.
qint32 RunProgram(const QString& file, const QStringList& arguments, int flags);

/// Whether replacing `programFile` needs more rights than the user has: the
/// file or its folder (the replacement is a rename there) is not writable.
bool IsUacEnabled(const QString& programFile);

/// The same for the running program.
bool IsUacEnabled();
