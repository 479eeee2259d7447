// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

class Storage;

/// What a command did, for the operator (Romanian); its failure likewise.
using CommandOutcome = Result<QString>;

/// The database used when --db is not given: a SQLite file in the user's
/// data folder.
QString defaultDatabasePath();

/// The sample sets: data/sets of an installed tree or of the source tree.
QString defaultSetsFolder();

/// Opens the database; a database without sets gets the sample sets of
/// `setsFolder`, one without news a welcome item. What each set's import
/// did goes to `log`.
Result<void> prepareStorage(Storage& storage, const QString& database, const QString& setsFolder,
                            QStringList& log);

/// Writes a new Ed25519 key pair into `folder` ("quizora-update.key", only
/// readable by its owner, and "quizora-update.pub"); never overwrites a key.
CommandOutcome writeKeyPair(const QString& folder);

/// Signs `file` with the private key in `keyFile` and stores it as the
/// release `version`.
CommandOutcome publishRelease(Storage& storage, const QString& version, const QString& file,
                              const QString& keyFile);

/// Takes the release `version` back; the update check then offers the
/// highest version left.
CommandOutcome removeRelease(Storage& storage, const QString& version);

/// quizora-server with its arguments (the program name first); returns the
/// exit code, after running the event loop for "serve".
int runServerCommand(const QStringList& arguments);
