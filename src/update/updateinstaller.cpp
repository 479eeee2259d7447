// SPDX-License-Identifier: GPL-3.0-or-later
#include "updateinstaller.h"

#include "runprogram.h"
#include "text.h"
#include "updatefolder.h"
#include "updaterresource.h"
#include "updatesignature.h"
#include "updateversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the too-large message from a byte limit shifted down to whole MiB, so 268435456 bytes
// reads as 256 and a limit under 1 MiB reads as 0.
QString tooLargeText(qint64 maxBytes) {
    return QStringLiteral("Fisierul de actualizare depaseste %1 MiB. Actualizarea a fost oprita.")
        .arg(maxBytes >> 20);
}

// Appends the shared closing sentence, so every stopped-update message ends the same way.
QString stoppedText(const QString& why) {
    return why + QStringLiteral(" Actualizarea a fost oprita.");
}

/// Creates `path` for writing into `file`; never opens what is already
/// there, a link least of all.
Result<void> createNewFile(const QString& path, mode_t mode, QFile& file) {
    // O_CREAT with O_EXCL fails when anything, a dangling link included, already has this name,
    // and O_NOFOLLOW refuses a link. A file planted in the folder is therefore never written
    // through.
    const int fd = open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        // errno is read at once, before any other call can overwrite it.
        if (errno == EEXIST)
            return fail(
                stoppedText(QStringLiteral("In dosarul actualizarii exista deja %1.").arg(path)));
        return fail(stoppedText(QStringLiteral("Fisierul %1 nu s-a putut crea (%2).")
                                    .arg(path, QString::fromLocal8Bit(strerror(errno)))));
    }
    // With AutoCloseHandle the QFile owns the descriptor after a successful open; only when open
    // fails is it closed here by hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return fail(stoppedText(QStringLiteral("Fisierul %1 nu s-a putut scrie.").arg(path)));
    }
    return {};
}

Result<void> writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile file;
    if (Result<void> created = createNewFile(path, mode, file); !created)
        return created;
    // A short write or a failed flush counts as failure; the file closes when `file` goes out of
    // scope.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(stoppedText(
            QStringLiteral("Fisierul %1 nu s-a putut scrie: %2.").arg(path, file.errorString())));
    return {};
}

/// Whether the folder just made is a real folder of this user that only
/// this user can enter.
bool isPrivateFolder(const QString& path) {
    // The mask 07777 also catches setuid, setgid and sticky bits, so only exactly rwx for the
    // owner passes, and lstat keeps a link from passing as a folder.
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 07777) == 0700;
}

} // namespace

UpdateAnswer queryUpdateService(const QString& serviceUrl, const QString& clientId,
                                const ProxySettings& proxy, const QString& ownVersion) {
    return readUpdateAnswer(PostForm(serviceUrl, updateCheckFields(clientId), proxy), ownVersion);
}

UpdateInstaller::UpdateInstaller(QObject* parent) : QObject(parent) {
    // Default hooks call the real RunProgram and IsUacEnabled; setup() lets a caller replace them
    // before apply().
    m_setup.runProgram = [](const QString& file, const QStringList& arguments, int flags) {
        return RunProgram(file, arguments, flags);
    };
    m_setup.needsRoot = [](const QString& programFile) { return IsUacEnabled(programFile); };
}

UpdateInstaller::~UpdateInstaller() = default;

// Only a NewVersion answer replaces the stored offer; any other kind leaves the earlier version
// and address in place.
UpdateAnswer UpdateInstaller::check(const QString& serviceUrl, const QString& clientId) {
    UpdateAnswer answer =
        queryUpdateService(serviceUrl, clientId, m_setup.proxy, m_setup.ownVersion);
    if (answer.kind == UpdateAnswer::Kind::NewVersion)
        setOffer(answer.version, answer.url);
    return answer;
}

void UpdateInstaller::setOffer(const QString& version, const QString& url) {
    m_version = version;
    m_url = url;
}

void UpdateInstaller::cancel() {
    // Raising the flag reaches a running request as well, because options() hands its address to
    // every HEAD and GET.
    m_cancel.raise();
}

QString UpdateInstaller::folder() const {
    return m_folder ? m_folder->path() : QString();
}

RequestOptions UpdateInstaller::options(qint64 maxBytes) const {
    RequestOptions options;
    options.proxy = m_setup.proxy;
    options.maxBodyBytes = maxBytes;
    // Points into this object, so the options must not outlive the installer.
    options.cancel = &m_cancel;
    // The HEAD and the signature are small, but a crawl there would hang the update too.
    options.limits = m_setup.limits;
    return options;
}

Result<UpdateInstaller::Outcome> UpdateInstaller::failWith(const Failure& failure) {
    // Dropping the QTemporaryDir deletes the folder and its files while auto-removal is still on,
    // which it is until apply() reaches the start of the updater.
    m_folder.reset();
    return failure;
}

UpdateInstaller::Outcome UpdateInstaller::stop() {
    m_folder.reset(); // with everything written into it
    return Outcome::Cancelled;
}

Result<UpdateInstaller::Outcome> UpdateInstaller::apply() {
    // Reset first, so updateSize() reports 0 until this run's HEAD answers.
    m_size = 0;
    if (isCancelled())
        return stop();
    if (!updaterCanName(m_setup.programFile))
        return failWith(fail(stoppedText(QStringLiteral(
            "Calea programului contine \"%32\", pe care programul de actualizare l-ar citi ca "
            "spatiu si ar inlocui alt fisier. Mutati programul intr-un dosar fara \"%32\" in "
            "nume."))));

    if (const Result<void> offer = checkOffer(); !offer)
        return failWith(offer.failure());

    // Run as root, an updater the user's account can swap would run its code as root.
    const bool needsRoot = m_setup.needsRoot(m_setup.programFile);
    if (needsRoot && !onlyRootCanChange(m_setup.installedUpdater))
        return failWith(fail(stoppedText(QStringLiteral(
            "Programul este instalat pentru toti utilizatorii, dar programul de actualizare "
            "instalat cu el lipseste sau poate fi schimbat de alti utilizatori. Actualizati "
            "programul prin administratorul de pachete al sistemului."))));

    // Cancellation is tested before the result, so a request broken off by cancel() ends as
    // Cancelled rather than as a failure.
    const Result<QByteArray> signature = download();
    if (isCancelled())
        return stop();
    if (!signature)
        return failWith(signature.failure());

    const Result<void> written = writeFiles(*signature);
    if (isCancelled())
        return stop();
    if (!written)
        return failWith(written.failure());

    // The updater reads the folder after the program has ended: it must outlive us.
    m_folder->setAutoRemove(false);
    const UpdatePaths paths = updatePaths(m_folder->path(), m_setup.programFile);
    // When root is needed the root-owned installed updater runs, and the copy written into the
    // user's folder is not used.
    const QString updater = needsRoot ? m_setup.installedUpdater : paths.updaterFile;
    // Whether it started or not, the program ends: the next start deletes the folder.
    m_setup.runProgram(updater, {updaterParameter(m_setup.programFile), paths.folder},
                       runHidden | runElevated);
    return Outcome::Started;
}

Result<void> UpdateInstaller::checkOffer() const {
    if (!isWebAddress(QUrl(m_url)))
        return fail(stoppedText(QStringLiteral("Adresa de descarcare oferita nu este o adresa "
                                               "http sau https.")));
    // Checked again here: whoever sets the offer, an older release never installs.
    if (!isLaterVersion(m_version, m_setup.ownVersion))
        return fail(stoppedText(QStringLiteral("Versiunea oferita %1 nu este mai noua decat "
                                               "versiunea %2 a programului.")
                                    .arg(m_version.left(40), m_setup.ownVersion)));
    return {};
}

Result<void> UpdateInstaller::makeFolder() {
    // QTemporaryDir replaces the trailing XXXXXX with random characters. If it is invalid,
    // m_folder still holds it and failWith then discards it.
    m_folder = std::make_unique<QTemporaryDir>(
        QDir(m_setup.tempFolder).filePath(QLatin1String(updateFolderTemplate)));
    if (!m_folder->isValid() || !isPrivateFolder(m_folder->path()))
        return fail(stoppedText(QStringLiteral("Dosarul actualizarii nu s-a putut crea in %1.")
                                    .arg(m_setup.tempFolder)));
    return {};
}

Result<QByteArray> UpdateInstaller::download() {
    // The HEAD carries the full size limit; a declared length above it is refused before any
    // folder is made.
    const HttpResult head = httpHead(m_url, options(m_setup.maxBytes));
    if (head.tooLarge)
        return fail(tooLargeText(m_setup.maxBytes));
    if (!head.ok)
        return fail(head.errorMessage);
    // A missing length (-1) is stored as 0, which later means "no announced size".
    m_size = std::max<qint64>(head.length, 0);
    if (Result<void> made = makeFolder(); !made)
        return made.failure();
    Q_EMIT statusChanged(QStringLiteral("Descarcare fisier de actualizare..."));
    // A cancel is seen by the caller, whatever comes back.
    if (isCancelled())
        return QByteArray();

    const UpdatePaths paths = updatePaths(m_folder->path(), m_setup.programFile);
    Result<QByteArray> sha256 = downloadInto(paths.downloadedFile);
    if (!sha256)
        return sha256;

    // The signature's limit is maxSignatureFileBytes (1024), not the update's.
    const HttpResult sig = httpGet(m_url + QStringLiteral(".sig"), options(maxSignatureFileBytes));
    if (!sig.ok)
        return sig.cancelled ? Result<QByteArray>(QByteArray())
                             : fail(QLatin1String(unsignedUpdateText));
    // The digest was computed while the bytes were written, so the file is not read back for
    // checking.
    const std::optional<QString> version =
        verifiedReleaseVersionOfDigest(m_setup.keys, *sha256, sig.body);
    if (!version)
        return fail(QLatin1String(unsignedUpdateText));
    // An older release keeps a valid signature: it must be the version offered.
    if (*version != m_version)
        return fail(stoppedText(
            QStringLiteral("Fisierul descarcat este semnat pentru versiunea %1, nu pentru "
                           "versiunea oferita %2.")
                .arg(*version, m_version)));
    return sig.body;
}

Result<QByteArray> UpdateInstaller::downloadInto(const QString& path) {
    QFile file;
    if (Result<void> created = createNewFile(path, 0600, file); !created)
        return created.failure();
    // A body longer than the HEAD announced is not the file that was announced.
    const qint64 cap = m_size > 0 ? std::min(m_size, m_setup.maxBytes) : m_setup.maxBytes;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    RequestOptions withProgress = options(cap);
    // Progress goes out through this object's own work signal, between workBegin and workEnd.
    withProgress.progress = [this](qint64 bytes) { Q_EMIT work(bytes); };
    // Each piece is hashed and written as it arrives; the sink answers false on a short write.
    withProgress.sink = [&](QByteArrayView piece) {
        hash.addData(piece);
        return file.write(piece.data(), piece.size()) == piece.size();
    };
    Q_EMIT workBegin();
    const HttpResult body = httpGet(m_url, withProgress);
    if (body.tooLarge)
        return fail(cap < m_setup.maxBytes
                        ? stoppedText(QStringLiteral("Serverul a trimis mai mult decat marimea "
                                                     "anuntata de %1.")
                                          .arg(counted(cap, u"octet", u"octeti")))
                        : tooLargeText(m_setup.maxBytes));
    if (!body.ok)
        return fail(body.errorMessage);
    // flush empties Qt's buffer and fsync puts the data on disk before the updater reads the file.
    if (!file.flush() || fsync(file.handle()) != 0)
        return fail(stoppedText(
            QStringLiteral("Fisierul %1 nu s-a putut scrie: %2.").arg(path, file.errorString())));
    Q_EMIT workEnd();
    return hash.result();
}

Result<void> UpdateInstaller::writeFiles(const QByteArray& signature) {
    Q_EMIT statusChanged(QStringLiteral("Actualizare aplicatie..."));
    // Returns success on cancel; apply() checks the flag right after and stops.
    if (isCancelled())
        return {};

    // Read here from the program's resource; an empty result means the resource is missing.
    const QByteArray updater = carriedUpdater();
    if (updater.isEmpty())
        return fail(stoppedText(QStringLiteral("Programul de actualizare lipseste din program.")));
    const UpdatePaths paths = updatePaths(m_folder->path(), m_setup.programFile);
    // The entries hold references to `paths`, `signature` and the setup, all of which live until
    // the loop ends.
    const struct {
        const QString& path;
        const QByteArray& bytes;
        mode_t mode;
    } files[] = {{paths.signatureFile, signature, 0600},
                 {paths.keyFile, m_setup.updaterKey, 0600},
                 {paths.updaterFile, updater, 0700}};
    // Stops at the first file that fails, leaving earlier ones for failWith to delete with the
    // folder.
    for (const auto& [path, bytes, mode] : files) {
        if (Result<void> written = writeNewFile(path, bytes, mode); !written)
            return written;
    }
    return {};
}
