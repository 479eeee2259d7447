// SPDX-License-Identifier: GPL-3.0-or-later
// Files kept on disk under their SHA-256, so equal files are kept once.
#include "storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

Result<QString> Storage::storeFile(const QByteArray& bytes) {
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString path = filePath(sha);
    if (QFileInfo::exists(path))
        return sha;
    // Another process may write the same file at the same time; each
    // renames a whole file into place, so a reader never sees half of it.
    QSaveFile file(path);
    if (!QDir().mkpath(m_filesFolder) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(QStringLiteral("Fisierul nu s-a putut scrie in %1.").arg(path));
    }
    return sha;
}

QString Storage::filePath(const QString& sha256) const {
    return QDir(m_filesFolder).filePath(sha256);
}

QString Storage::releaseFilePath(const Release& release) const {
    return release.fileSha256.isEmpty() ? QString() : filePath(release.fileSha256);
}
