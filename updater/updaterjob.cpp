// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterjob.h"

#include "text.h"
#include "updatefolder.h"
#include "updatesignature.h"
#include "updateversion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 256 MiB, i.e. 268,435,456 bytes; a larger downloaded release is refused before it is read.
constexpr qint64 maxUpdateBytes = qint64(256) * 1024 * 1024;
constexpr qint64 maxKeyBytes = 4096;

// The old file's owner, and its permission bits without set-id or sticky:
// a release never becomes a set-user-id program, whatever the old file was.
bool copyOwnerAndMode(int fd, const struct stat& old) {
    // Only root can give the file to another owner, so a non-root run leaves it as its own. A
    // failed chown fails the whole replacement rather than installing a file owned by root.
    if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // Masking with 0777 drops the set-id and sticky bits: e.g. 04755 becomes 0755.
    return fchmod(fd, old.st_mode & 0777) == 0;
}

bool onlyRootWrites(const struct stat& folder) {
    // True only when root owns the folder and neither group nor others may write it.
    return folder.st_uid == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Opens `folder` (an absolute path) one name at a time from "/", through no
/// link and no "..": the handle is the folder the path names now, and stays
/// it whatever is renamed later. -1 with errno set when it cannot be.
int openFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (!path.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    // A ".." anywhere is refused before walking, so the walk never goes back up.
    if (path.split('/').contains("..")) {
        errno = EINVAL;
        return -1;
    }
    // Each step opens the next name relative to the previous handle, without following a link, and
    // closes the previous one, so only the last handle is kept.
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& name : path.split('/')) {
        // Empty names from the leading or doubled slashes and "." are skipped. Once a step fails,
        // fd stays -1 and the rest are skipped, so the failing errno reaches the caller.
        if (fd < 0 || name.isEmpty() || name == ".")
            continue;
        const int next =
            openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may change errno, so openat's error is saved across it.
        const int saved = errno;
        close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

/// A fresh name beside `name` for the new version before it takes the name.
QByteArray temporaryName(const QByteArray& name) {
    // A dot, the name, a dot and a random 64-bit number in base 36: hidden in listings, and
    // unlikely to meet an existing name. create retries if it does.
    return '.' + name + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QString systemError() {
    return QString::fromLocal8Bit(strerror(errno));
}

/// A file of the folder: opened once without following a link, and only a
/// regular file of at most `cap` bytes is read, all from that one handle.
Result<QByteArray> readFromFolder(const UpdateFolder& folder, const QString& name, qint64 cap) {
    const QString path = QDir(folder.path()).filePath(name);
    // Opened relative to the folder's handle. O_NOFOLLOW makes a link fail with ELOOP, which gets
    // its own message. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = openat(folder.fd(), QFile::encodeName(name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ELOOP
                        ? QStringLiteral("%1 este o legatura, nu un fisier.").arg(path)
                        : QStringLiteral("%1 nu s-a putut citi (%2).").arg(path, systemError()));
    const auto closed = qScopeGuard([fd] { close(fd); });
    struct stat info {};
    // Type and size are checked on the open handle, so they describe the very file that is read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(QStringLiteral("%1 nu este un fisier obisnuit.").arg(path));
    if (info.st_size > cap)
        return fail(
            QStringLiteral("%1 depaseste %2.").arg(path, counted(cap, u"octet", u"octeti")));
    QFile file;
    if (file.open(fd, QIODevice::ReadOnly)) {
        // Reading one byte past the cap catches a file that grew after fstat.
        QByteArray bytes = file.read(cap + 1);
        if (file.error() == QFileDevice::NoError && bytes.size() <= cap)
            return bytes;
    }
    return fail(QStringLiteral("%1 nu s-a putut citi.").arg(path));
}

} // namespace

QString programPathFrom(const QString& parameter) {
    QString path = parameter;
    // Every "%32" becomes a blank, e.g. "/opt/my%32app/prog" becomes "/opt/my app/prog".
    return path.replace(QStringLiteral("%32"), QStringLiteral(" "));
}

bool isProgramRunning(const QString& programFile) {
    const QString wanted = QFileInfo(programFile).canonicalFilePath();
    // A missing program has no canonical path and counts as not running.
    if (wanted.isEmpty())
        return false;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        // Only numeric /proc entries are processes, and the updater's own process is skipped.
        if (!numeric || pid == self)
            continue;
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted)
            return true;
    }
    return false;
}

// Polls isRunning every pollMs. It returns true as soon as the program has ended, at once if it
// already had, and false once the deadline passes first.
bool waitForEnd(const std::function<bool()>& isRunning, int timeoutMs, int pollMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(pollMs));
    }
    return true;
}

uid_t invokingUser() {
    // As root, the first of PKEXEC_UID and SUDO_UID that parses as a number names the user;
    // otherwise the real uid does.
    if (geteuid() == 0) {
        // Set by pkexec and sudo themselves, not by the user who called them.
        for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
            bool numeric = false;
            const uint uid = qEnvironmentVariable(name).toUInt(&numeric);
            if (numeric)
                return uid_t(uid);
        }
    }
    return getuid();
}

bool isElevated() {
    // Elevated when the effective uid differs from the real one, or when root was reached through
    // pkexec or sudo by another user.
    return getuid() != geteuid() || invokingUser() != geteuid();
}

QString escapedForLog(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category kind = c.category();
        // Backslashes are doubled so that an escape written below cannot be confused with the same
        // characters in the input.
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (kind == QChar::Other_Control || kind == QChar::Other_Format ||
                 kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph)
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

// The folder is opened once, without following a link. A missing folder, a link or an empty path
// leaves m_fd at -1, which every check below treats as failure.
UpdateFolder::UpdateFolder(const QString& path)
    : m_path(path), m_fd(open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}

UpdateFolder::~UpdateFolder() {
    if (m_fd >= 0)
        close(m_fd);
}

namespace {

/// Whether a folder of `owner` is the user's the update is for. Elevated,
/// root's own is not: a mounted stick or network share can claim root.
bool ownedByTheUser(uid_t owner) {
    // When not elevated, the folder must belong to the effective user.
    return isElevated() ? owner == invokingUser() && owner != 0 : owner == geteuid();
}

} // namespace

bool UpdateFolder::isTheUsers() const {
    struct stat info {};
    // The mode must be exactly 0700, set-id and sticky bits included: 0750 or 01700 fail.
    return m_fd >= 0 && fstat(m_fd, &info) == 0 && (info.st_mode & 07777) == 0700 &&
           ownedByTheUser(info.st_uid);
}

Result<CheckedUpdate> readCheckedUpdate(const UpdateFolder& folder, const QString& programFile,
                                        const QString& ownVersion) {
    struct stat info {};
    // Owner and mode are checked on the handle the files are then read through, so both describe
    // the same folder.
    if (folder.fd() < 0 || fstat(folder.fd(), &info) != 0)
        return fail(QStringLiteral("Dosarul %1 nu s-a putut deschide (lipseste sau este o "
                                   "legatura).")
                        .arg(folder.path()));
    if (!ownedByTheUser(info.st_uid))
        return fail(QStringLiteral("Dosarul %1 nu este al utilizatorului pentru care se face "
                                   "actualizarea (proprietar %2, utilizator %3).")
                        .arg(folder.path())
                        .arg(info.st_uid)
                        .arg(invokingUser()));
    if ((info.st_mode & 07777) != 0700)
        return fail(QStringLiteral("Dosarul %1 nu este privat (drepturi %2; se cer drepturile "
                                   "700).")
                        .arg(folder.path())
                        .arg(info.st_mode & 07777, 3, 8, QLatin1Char('0')));

    const UpdatePaths paths = updatePaths(folder.path(), programFile);
    const Result<QByteArray> file =
        readFromFolder(folder, QFileInfo(paths.downloadedFile).fileName(), maxUpdateBytes);
    if (!file)
        return file.failure();
    if (file->isEmpty())
        return fail(QStringLiteral("Versiunea noua %1 este goala.").arg(paths.downloadedFile));
    const Result<QByteArray> signature =
        readFromFolder(folder, QFileInfo(paths.signatureFile).fileName(), maxSignatureFileBytes);
    if (!signature)
        return signature.failure();

    // The built-in key and the root-owned system key are always offered.
    QList<QByteArray> keys{builtInUpdateKey(), rootOwnedKey(QLatin1String(systemUpdateKeyPath))};
    // The program's own key is only as safe as the folder it lies in: trusted
    // only when this process has no rights beyond those of the folder's user.
    if (!isElevated()) {
        const Result<QByteArray> key =
            readFromFolder(folder, QFileInfo(paths.keyFile).fileName(), maxKeyBytes);
        if (key)
            keys << *key;
    }
    // Yields the release's version only when some key verifies the signature over the file.
    const std::optional<QString> version = verifiedReleaseVersion(keys, *file, *signature);
    if (!version)
        return fail(QStringLiteral("Semnatura versiunii noi nu se verifica cu nicio cheie de "
                                   "incredere."));
    // Even a correctly signed release older than the updater's own version is not installed.
    if (isOlderVersion(*version, ownVersion))
        return fail(QStringLiteral("Versiunea noua %1 este mai veche decat versiunea %2 a "
                                   "programului de actualizare: nu se instaleaza.")
                        .arg(*version, ownVersion));
    return CheckedUpdate{*file, *version};
}

namespace {

/// The program's folder, opened once; the temporary file made in it is
/// removed again unless the rename took it.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& path) : m_fd(openFolder(path)) {}
    // Closes the written file, then removes the temporary name if the rename did not take it, and
    // only then closes the folder handle that unlinkat needs.
    ~ProgramFolder() {
        if (m_written >= 0)
            close(m_written);
        if (!m_temporary.isEmpty())
            unlinkat(m_fd, m_temporary.constData(), 0);
        if (m_fd >= 0)
            close(m_fd);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    int fd() const { return m_fd; }
    /// Creates a new file in the folder; never opens what is there.
    int create(const QByteArray& besideName) {
        // Up to 16 names are tried, retrying only when one already exists. O_EXCL means an
        // existing file is never opened. Once a file is open, further calls return the same
        // handle.
        for (int attempt = 0; attempt < 16 && m_written < 0; ++attempt) {
            const QByteArray name = temporaryName(besideName);
            m_written = openat(m_fd, name.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_written >= 0)
                m_temporary = name;
            else if (errno != EEXIST)
                break;
        }
        return m_written;
    }
    bool renameTo(const QByteArray& name) {
        // The rename stays inside the one folder handle, so the program's name switches to the new
        // file in a single step.
        if (renameat(m_fd, m_temporary.constData(), m_fd, name.constData()) != 0)
            return false;
        // Clearing the name keeps the destructor from unlinking what is now the program.
        m_temporary.clear();
        return true;
    }

private:
    int m_fd = -1;
    int m_written = -1;
    QByteArray m_temporary;
};

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is retried, and a short write continues from where it stopped. A
        // write of zero bytes counts as failure so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    // fsync puts the contents on disk before the rename makes them the program.
    return fsync(fd) == 0;
}

} // namespace

Result<QString> replaceProgram(const QString& programFile, const QByteArray& bytes,
                               const std::function<void(ReplaceStep)>& between) {
    // Reports each ReplaceStep reached to the caller, which may act between steps. A null function
    // is skipped.
    auto step = [&between](ReplaceStep reached) {
        if (between)
            between(reached);
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("Versiunea noua este goala."));
    const QFileInfo info(programFile);
    const QString folderPath = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    ProgramFolder folder(folderPath);
    struct stat dir {};
    if (folder.fd() < 0 || fstat(folder.fd(), &dir) != 0)
        return fail(QStringLiteral("Dosarul programului %1 nu s-a putut deschide (%2); pe "
                                   "drumul lui nu poate fi nicio legatura.")
                        .arg(folderPath, systemError()));
    // As root, a folder someone else can change is theirs to redirect.
    if (geteuid() == 0 && !onlyRootWrites(dir))
        return fail(QStringLiteral("Dosarul programului %1 nu este doar al lui root: ca root "
                                   "nu se scrie in el.")
                        .arg(folderPath));
    step(ReplaceStep::FolderOpened);

    // Looked up by name in the opened folder, without following a link, so the checks below see
    // the entry itself.
    struct stat old {};
    if (fstatat(folder.fd(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(QStringLiteral("Programul %1 nu a fost gasit.").arg(programFile));
    if (S_ISLNK(old.st_mode))
        return fail(QStringLiteral("Programul %1 este o legatura, nu un fisier: nu se "
                                   "inlocuieste.")
                        .arg(programFile));
    if (!S_ISREG(old.st_mode))
        return fail(QStringLiteral("Programul %1 nu este un fisier obisnuit.").arg(programFile));
    // Without root, only the process's own program is replaced.
    if (geteuid() != 0 && old.st_uid != geteuid())
        return fail(QStringLiteral("Programul %1 este al altui utilizator: nu se inlocuieste.")
                        .arg(programFile));
    step(ReplaceStep::ProgramChecked);

    // Written beside the program: the rename below then replaces it at once.
    const int fd = folder.create(name);
    if (fd < 0)
        return fail(
            QStringLiteral("In dosarul programului nu se poate scrie: %1.").arg(systemError()));
    step(ReplaceStep::TemporaryMade);
    if (!writeAll(fd, bytes))
        return fail(QStringLiteral("Versiunea noua nu s-a putut scrie: %1.").arg(systemError()));
    step(ReplaceStep::Written);
    // Owner and mode are copied before the rename, so the program never appears with the
    // temporary's 0600 mode.
    if (!copyOwnerAndMode(fd, old))
        return fail(QStringLiteral("Drepturile programului nu s-au putut pastra."));
    step(ReplaceStep::BeforeRename);
    if (!folder.renameTo(name))
        return fail(QStringLiteral("Programul nu s-a putut inlocui: %1.").arg(systemError()));
    return QStringLiteral("Programul %1 a fost inlocuit (%2).")
        .arg(programFile, counted(bytes.size(), u"octet", u"octeti"));
}

void appendLog(const UpdateFolder& folder, const QString& line) {
    const QByteArray stamped = (QDateTime::currentDateTime().toString(Qt::ISODate) +
                                QLatin1Char(' ') + escapedForLog(line) + QLatin1Char('\n'))
                                   .toUtf8();
    // Every line goes to stderr. It goes to update.log only in a folder that isTheUsers accepts.
    std::fputs(stamped.constData(), stderr);
    struct stat dir {};
    if (!folder.isTheUsers() || fstat(folder.fd(), &dir) != 0)
        return;
    const int fd =
        openat(folder.fd(), "update.log",
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct stat log {};
    // A second name could be a file elsewhere that the folder's owner wants changed.
    if (fstat(fd, &log) == 0 && S_ISREG(log.st_mode) && log.st_nlink == 1 &&
        (log.st_uid == dir.st_uid || log.st_uid == geteuid())) {
        const ssize_t written = write(fd, stamped.constData(), size_t(stamped.size()));
        Q_UNUSED(written); // a log that cannot be written changes nothing
    }
    close(fd);
}

UpdaterExit runUpdate(const QStringList& arguments, int timeoutMs) {
    if (arguments.size() != 2) {
        // An empty UpdateFolder has no handle, so this message reaches only stderr.
        appendLog(UpdateFolder(QString()),
                  QStringLiteral("Actualizarea asteapta doi parametri: calea programului si "
                                 "dosarul actualizarii. Nu s-a schimbat nimic."));
        return updaterBadCall;
    }
    const QString programFile = programPathFrom(arguments.at(0));
    const UpdateFolder folder(arguments.at(1));
    appendLog(folder,
              QStringLiteral("Actualizare pentru %1 din %2.").arg(programFile, folder.path()));
    // The update is checked before waiting, so a refused release never waits on the program at
    // all.
    const Result<CheckedUpdate> update =
        readCheckedUpdate(folder, programFile, QLatin1String(QUIZORA_VERSION));
    if (!update) {
        appendLog(folder,
                  update.message() + QStringLiteral(" Programul vechi a ramas neschimbat."));
        return updaterRefused;
    }
    appendLog(folder, QStringLiteral("Versiunea %1 este semnata corect; astept inchiderea "
                                     "programului.")
                          .arg(update->version));
    // Waits up to timeoutMs for the program to end. main passes 60000, which the message shows as
    // 60 s.
    if (!waitForEnd([&programFile] { return isProgramRunning(programFile); }, timeoutMs)) {
        appendLog(folder, QStringLiteral("Programul nu s-a inchis in %1 s. Nu s-a schimbat "
                                         "nimic.")
                              .arg(timeoutMs / 1000));
        return updaterTimedOut;
    }
    // Replacement starts only after the check passed and the program has ended. Each outcome
    // returns its own exit value.
    const Result<QString> result = replaceProgram(programFile, update->bytes);
    appendLog(folder,
              result ? *result
                     : result.message() + QStringLiteral(" Programul vechi a ramas neschimbat."));
    return result ? updaterDone : updaterFailed;
}
