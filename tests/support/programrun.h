// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// How one run of a program ended, its output as the bytes it wrote.
struct RawRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// How one run of a program ended, its output decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs `program` with `args` in `environment`; a run that does not end
/// within a minute gives exit code -1.
inline RawRun
runProgramRaw(const QString& program, const QStringList& args,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

inline Run
runProgram(const QString& program, const QStringList& args,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const RawRun raw = runProgramRaw(program, args, environment);
    return {raw.exitCode, QString::fromUtf8(raw.out), QString::fromUtf8(raw.err)};
}

#ifdef QUIZORA_CLI
/// Runs the build's quizora-cli with `args`.
inline Run runCli(const QStringList& args) {
    return runProgram(QStringLiteral(QUIZORA_CLI), args);
}
#endif

/// Writes `bytes` to the file `name` in `dir` (replacing it) and returns its path.
inline QString writeFixture(const QTemporaryDir& dir, const QString& name,
                            const QByteArray& bytes) {
    QString path = dir.filePath(name);
    if (!writeFile(path, bytes))
        qFatal("cannot write the fixture");
    return path;
}
