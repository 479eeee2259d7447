// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString folderName = QStringLiteral("grile");

} // namespace

QString exportFolder(const QString& programFolder, const QString& documentsFolder) {
    // A folder beside the program is used only when it already exists and is writable; this
    // function never creates one there.
    const QFileInfo besideProgram(QDir(programFolder).filePath(folderName));
    if (besideProgram.isDir() && besideProgram.isWritable())
        return besideProgram.absoluteFilePath();
    QString inDocuments = QDir(documentsFolder).filePath(folderName);
    // mkpath also returns true when the folder already exists, so an existing documents folder
    // "grile" is reused; only when it cannot be made does the dialog open in the documents folder
    // itself.
    if (QDir().mkpath(inDocuments))
        return inDocuments;
    return documentsFolder;
}
