// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <functional>

class Storage;

/// A set's text as the server keeps and serves it, with the sizes the
/// program's own reader found in it.
struct SetText {
    QString text; ///< the lines of the file, each ended by CR LF
    int questionCount = 0;
    int answerCount = 0;
};

/// Reads a file's bytes the way the program reads a local set, stores them
/// as the lines a client will download, and parses that download text with
/// the program's reader: a set that would fail on the client is refused
/// with the reader's message.
Result<SetText> checkSetText(const QByteArray& fileBytes);

/// Fails with the reason when `name` cannot be a set name. A name travels
/// as the last segment of the download address, where the client reads "+"
/// as a blank and cuts at "/" and "?".
Result<void> checkSetName(const QString& name);

/// A set the import added.
struct ImportedSet {
    qint64 id = 0;
    QString message; ///< for the operator, Romanian
};

/// Checks the set file and adds it; `name` defaults to the file name
/// without ".txt". Failures are for the operator, Romanian.
Result<ImportedSet> importSetFile(Storage& storage, const QString& path, const QString& name = {});

/// What an import tells the operator, whether it added the set or not.
QString importMessage(const Result<ImportedSet>& outcome);

/// Imports every ".txt" file of a folder in name order; reports each outcome.
int importSetFolder(
    Storage& storage, const QString& folder,
    const std::function<void(const QString& file, const Result<ImportedSet>&)>& report);
