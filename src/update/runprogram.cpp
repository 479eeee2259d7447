// SPDX-License-Identifier: GPL-3.0-or-later
#include "runprogram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int pollMs = 50;

qint32 waitForExit(QProcess& process) {
    qint32 code = stillRunning;
    while (!QCoreApplication::closingDown()) {
        if (process.waitForFinished(pollMs) || process.state() == QProcess::NotRunning) {
            code = process.exitCode();
            break;
        }
    }
    return code;
}

} // namespace

qint32 RunProgram(const QString& file, const QStringList& parameters, int flags) {
    QString program = file;
    QStringList arguments = parameters;
    if ((flags & runElevated) && IsUacEnabled()) {
        // pkexec refuses to run for a process whose parent has gone, and a
        // detached start leaves it without one: a shell stays its parent.
        // The arguments reach pkexec as "$@", never as shell text.
        arguments = QStringList{QStringLiteral("-c"), QStringLiteral("pkexec \"$@\""),
                                QStringLiteral("sh"), file} +
                    arguments;
        program = QStringLiteral("/bin/sh");
    }
    if (!(flags & runWait))
        return QProcess::startDetached(program, arguments) ? 0 : -1;

    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    return waitForExit(process);
}

bool IsUacEnabled(const QString& programFile) {
    const QFileInfo file(programFile);
    return !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
}

bool IsUacEnabled() {
    return IsUacEnabled(QCoreApplication::applicationFilePath());
}
