// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

/// What an answer of the update service says.
struct UpdateAnswer {
    enum class Kind {
        ConnectionError, ///< no answer, or one not in the "OK|-|version|-|address" form
        UpToDate,        ///< the service names our own version, an older one, or no version
        NewVersion,      ///< a version later than ours
    };
    Kind kind = Kind::ConnectionError;
    QString version; ///< as received (NewVersion only)
    QString url;     ///< the download address, unchanged (NewVersion only)
};

/// Reads the check's answer: it must begin with "OK" and split at "|-|" into
/// exactly three parts; the second must be a version later than `ownVersion`
/// (isLaterVersion) to be offered.
UpdateAnswer readUpdateAnswer(const QString& answer, const QString& ownVersion);

/// The form fields of the check: the installation's client identifier.
QString updateCheckFields(const QString& clientId);

/// The updater's first parameter: the program's path with every blank as "%32".
QString updaterParameter(const QString& programFile);

/// Whether the updater would read `programFile` back as it is: a "%32" already
/// in the path would come back as a blank, naming another file.
bool updaterCanName(const QString& programFile);

/// `bytes` of `size` as a whole percentage, halves to the even neighbour,
/// within 0 to 100; 0 while the size is unknown (0 or less).
int progressPercent(qint64 bytes, qint64 size);
