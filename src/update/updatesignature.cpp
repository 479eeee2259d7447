// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesignature.h"

#include "signing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The maker keeps the private half offline and signs every release with it.
constexpr char productKey[] = "-----BEGIN PUBLIC KEY-----\n"
                              "MCowBQYDK2VwAyEAOQqdRXeGgeVcK4oH5BOkcRnKPszNYAqRtHFzlqGMofQ=\n"
                              "-----END PUBLIC KEY-----\n";

constexpr qsizetype ed25519SignatureSize = 64;
constexpr qint64 maxKeyBytes = 4096;

bool onlyRootWrites(const struct stat& info) {
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Whether only root can rename or replace what `folder` holds, up to "/":
/// every folder on the way belongs to root and nobody else may write it,
/// unless it is sticky (like /tmp), where nobody renames root's entries.
/// Links on the way are resolved first, so the folders checked are the real ones.
bool onlyRootChangesFoldersUpTo(const QString& folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (;;) {
        struct stat info {};
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != 0)
            return false;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return false;
        if (path == QLatin1String("/"))
            return true;
        path = QFileInfo(path).absolutePath();
    }
}

} // namespace

std::optional<QString> verifiedReleaseVersion(const QList<QByteArray>& keys, QByteArrayView file,
                                              QByteArrayView signatureFile) {
    return verifiedReleaseVersionOfDigest(
        keys, QCryptographicHash::hash(file, QCryptographicHash::Sha256), signatureFile);
}

std::optional<QString> verifiedReleaseVersionOfDigest(const QList<QByteArray>& keys,
                                                      QByteArrayView sha256,
                                                      QByteArrayView signatureFile) {
    const std::optional<ReleaseSignature> read = readReleaseSignatureFile(signatureFile);
    if (!read || read->signature.size() != ed25519SignatureSize)
        return std::nullopt;
    const QByteArray signedText = releaseSignedTextOfDigest(read->version, sha256);
    for (const QByteArray& key : keys) {
        if (!key.isEmpty() && verify(key, signedText, read->signature))
            return read->version;
    }
    return std::nullopt;
}

QByteArray builtInUpdateKey() {
    return QByteArray(productKey);
}

bool onlyRootCanChange(const QString& path) {
    struct stat folder {};
    struct stat file {};
    const QString folderPath = QFileInfo(path).absolutePath();
    return lstat(QFile::encodeName(folderPath).constData(), &folder) == 0 &&
           S_ISDIR(folder.st_mode) && onlyRootWrites(folder) &&
           onlyRootChangesFoldersUpTo(folderPath) &&
           lstat(QFile::encodeName(path).constData(), &file) == 0 && S_ISREG(file.st_mode) &&
           onlyRootWrites(file);
}

QByteArray rootOwnedKey(const QString& path) {
    if (!onlyRootCanChange(path))
        return {};
    // Read through the one handle checked again, should the name move meanwhile.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile key;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !onlyRootWrites(info) ||
        info.st_size > maxKeyBytes ||
        !key.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return {};
    }
    return key.read(maxKeyBytes);
}

QByteArray updatePublicKey(const QString& setting) {
    if (setting.isEmpty())
        return builtInUpdateKey();
    if (setting.startsWith(QLatin1String("-----BEGIN")))
        return setting.toUtf8();
    QFile file(setting);
    return file.open(QIODevice::ReadOnly) ? file.read(maxKeyBytes) : QByteArray();
}

QByteArray updatePublicKey() {
    const QSettings store(QStringLiteral("Corvant"), QStringLiteral("Quizora"));
    return updatePublicKey(store.value(QStringLiteral("UpdatePublicKey")).toString());
}

QList<QByteArray> programUpdateKeys() {
    return {updatePublicKey(), rootOwnedKey(QLatin1String(systemUpdateKeyPath))};
}
