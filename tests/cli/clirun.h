// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/// What one run of quizora-cli gave.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs quizora-cli with `args` and waits for it (a run that hangs gives exit code -1).
inline Run runCli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUIZORA_CLI), args);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
