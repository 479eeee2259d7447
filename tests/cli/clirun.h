// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// How one run of quizora-cli ended, its output decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs quizora-cli with `args`; a run that does not end within a minute
/// gives exit code -1.
inline Run runCli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUIZORA_CLI), args);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

/// Writes `bytes` to the file `name` in `dir` (replacing it) and returns its path.
inline QString writeFixture(const QTemporaryDir& dir, const QString& name,
                            const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}
