// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

UpdatePaths updatePaths(const QString& folder, const QString& programFile) {
    const QDir dir(folder);
    const QString downloaded =
        dir.filePath(QFileInfo(programFile).completeBaseName() + QStringLiteral(".tmp"));
    return {folder,
            downloaded,
            downloaded + QStringLiteral(".sig"),
            dir.filePath(QStringLiteral("update-key.pub")),
            dir.filePath(QStringLiteral("update.exe")),
            dir.filePath(QStringLiteral("update.log"))};
}

void removeUpdateLeftovers(const QString& tempFolder) {
    const QString pattern =
        QString::fromLatin1(updateFolderTemplate).replace(u'X', QString()) + QLatin1Char('*');
    const QDir temp(tempFolder);
    for (const QString& name :
         temp.entryList({pattern}, QDir::Dirs | QDir::Hidden | QDir::System)) {
        const QString path = temp.filePath(name);
        struct stat info {};
        // A link, or a folder of someone else, is not ours to clear.
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        // What cannot be deleted now is tried again at the next start.
        QDir(path).removeRecursively();
    }
}
