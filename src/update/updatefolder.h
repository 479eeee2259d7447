// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The folder an update is made in: one per update, under the temporary
// folder, readable and writable by its user only. The program writes the
// download, its signature, the key it checked them with and the updater
// there; the updater reads them from there and logs there.

#include <QString>

/// The files of one update inside its folder.
struct UpdatePaths {
    QString folder;
    QString downloadedFile; ///< the program's file name with ".tmp" for its extension
    QString signatureFile;  ///< the download's ".sig", as the server served it
    QString keyFile;        ///< "update-key.pub": the key the program checked with
    QString updaterFile;    ///< "update.exe"
    QString updaterLog;     ///< "update.log": what the updater did
};
UpdatePaths updatePaths(const QString& folder, const QString& programFile);

/// The name template of an update's folder in the temporary folder.
inline constexpr auto updateFolderTemplate = "quizora-update-XXXXXX";

/// Deletes the update folders this user's earlier runs left in
/// `tempFolder`; other users' folders and anything else there stay.
void removeUpdateLeftovers(const QString& tempFolder);
