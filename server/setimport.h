// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class Storage;

/// A set's text as the server keeps and serves it, and what the program's
/// own reader found in it.
struct SetCheck {
    bool ok = false;
    QString error; ///< the reader's message when `ok` is false
    QString text;  ///< the lines of the file, each ended by CR LF
    int questionCount = 0;
    int answerCount = 0;
};

/// Reads a file's bytes the way the program reads a local set, stores them
/// as the lines a client will download, and parses that download text with
/// the program's reader: a set that would fail on the client is refused.
SetCheck checkSetText(const QByteArray& fileBytes);

/// Why `name` cannot be a set name, or an empty text when it can. A name
/// travels as the last segment of the download address, where the client
/// reads "+" as a blank and cuts at "/" and "?".
QString setNameProblem(const QString& name);

/// The path and query of a set's download: "/grile/Drept+penal.txt?get=17".
QString setDownloadPath(const QString& name, qint64 id);

struct [[nodiscard]] ImportOutcome {
    bool ok = false;
    qint64 id = 0;
    QString message; ///< for the operator, Romanian
};

/// Checks the set file and adds it; `name` defaults to the file name
/// without ".txt".
ImportOutcome importSetFile(Storage& storage, const QString& path, const QString& name = {});

/// Imports every ".txt" file of a folder in name order; reports each outcome.
int importSetFolder(Storage& storage, const QString& folder,
                    const std::function<void(const QString& file, const ImportOutcome&)>& report);
