// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The updater's work: check the new version the program left in the update's
// folder, wait until the program has ended, then put that version in its
// place. It may run as root for a user: it trusts no path twice (the folder
// and the files are opened once, without following links, and what was read
// from them is what gets checked and installed) and no key that user can
// change.

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

/// Exit codes of quizora-updater.
enum UpdaterExit {
    updaterDone = 0,
    updaterFailed = 1,   ///< nothing replaced: the old program stays
    updaterBadCall = 2,  ///< not exactly the program's path and the update's folder
    updaterTimedOut = 3, ///< the program kept running: nothing replaced
    updaterRefused = 4,  ///< the new version failed a check: nothing replaced
};

/// The program's path from the updater's parameter: "%32" back to blanks.
QString programPathFrom(const QString& parameter);

/// Whether a process other than this one runs the executable `programFile`
/// (only the processes this user may look at count).
bool isProgramRunning(const QString& programFile);

/// Checks `isRunning` every `pollMs` until it is false (true) or `timeoutMs`
/// have passed (false).
bool waitForEnd(const std::function<bool()>& isRunning, int timeoutMs, int pollMs = 100);

/// The user the update is for: behind pkexec or sudo when running as root
/// for someone, else the real user.
uid_t invokingUser();

/// Whether this process has rights its user has not: set-id, or root started
/// for another user through pkexec or sudo. Then nothing of the update's
/// folder is trusted beyond what the signature proves.
bool isElevated();

/// `text` fit for one line of the log: control and format characters (a
/// newline that would forge a line, a bidirectional override) and the
/// backslash are written as escapes.
QString escapedForLog(const QString& text);

/// An update's folder, opened once; -1 when it could not be (a link, say).
class UpdateFolder {
public:
    explicit UpdateFolder(const QString& path);
    ~UpdateFolder();
    UpdateFolder(const UpdateFolder&) = delete;
    UpdateFolder& operator=(const UpdateFolder&) = delete;

    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }
    /// Whether it belongs to the user the update is for (never to root when
    /// elevated) and nobody else may enter it: only such a folder is read
    /// from or logged into.
    bool isTheUsers() const;

private:
    QString m_path;
    int m_fd = -1;
};

struct CheckedUpdate {
    QByteArray bytes; ///< the new version, as read and checked
    QString version;  ///< the version its signature names
};

/// Reads the new version of `programFile` and its signature from `folder`
/// and checks them: the folder is the user's (UpdateFolder::isTheUsers);
/// the file is a regular file, no link; its signature verifies with the
/// built-in key, the administrator's key, or, only when not elevated, the
/// key the program left there; the version it vouches for is not older than
/// `ownVersion` (the updater's own), so a signed old release never comes back.
/// A refusal says why.
Result<CheckedUpdate> readCheckedUpdate(const UpdateFolder& folder, const QString& programFile,
                                        const QString& ownVersion);

/// The steps of replaceProgram, for a test that changes the folder between them.
enum class ReplaceStep { FolderOpened, ProgramChecked, TemporaryMade, Written, BeforeRename };

/// Puts `bytes` in place of `programFile` with a rename in the program's
/// folder, so the path always holds a whole program. The folder is opened
/// once, through no link, and everything after is done in that handle: a
/// folder swapped meanwhile changes nothing elsewhere. As root the folder
/// must be root's and writable by nobody else. The program must be a regular
/// file (no link); the new one gets its owner and its permission bits, never
/// set-user-id, set-group-id or sticky. On any failure the old file stays
/// as it was. `between` runs between the steps (tests). Says what was done,
/// or fails with why nothing was.
Result<QString> replaceProgram(const QString& programFile, const QByteArray& bytes,
                               const std::function<void(ReplaceStep)>& between = {});

/// Writes a time-stamped line, escaped, to standard error and appends it to
/// "update.log" in `folder` when the folder is the user's; a link or a file
/// with other names is never written to.
void appendLog(const UpdateFolder& folder, const QString& line);

/// The whole run: `arguments` without the updater's own name, that is the
/// program's path ("%32" for blanks) and the update's folder.
UpdaterExit runUpdate(const QStringList& arguments, int timeoutMs);
