// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterjob.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString downloadedFileFor(const QString& programFile, const QString& updaterFolder) {
    return QDir(updaterFolder)
        .filePath(QFileInfo(programFile).completeBaseName() + QStringLiteral(".tmp"));
}

ReplaceResult failed(const QString& message) {
    return {false, message};
}

// Owner first: changing the owner clears the set-id bits the mode then restores.
bool copyOwnerAndMode(int fd, const struct stat& old) {
    if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

} // namespace

QString programPathFrom(const QString& parameter) {
    QString path = parameter;
    return path.replace(QStringLiteral("%32"), QStringLiteral(" "));
}

bool isProgramRunning(const QString& programFile) {
    const QString wanted = QFileInfo(programFile).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted)
            return true;
    }
    return false;
}

bool waitForEnd(const std::function<bool()>& isRunning, int timeoutMs, int pollMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(pollMs));
    }
    return true;
}

ReplaceResult replaceProgram(const QString& programFile, const QString& newFile) {
    struct stat old {};
    if (stat(QFile::encodeName(programFile).constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return failed(QStringLiteral("Programul %1 nu a fost gasit.").arg(programFile));
    QFile source(newFile);
    if (!source.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Versiunea noua %1 nu s-a putut citi.").arg(newFile));
    const QByteArray bytes = source.readAll();
    if (bytes.isEmpty())
        return failed(QStringLiteral("Versiunea noua %1 este goala.").arg(newFile));

    // Written beside the program: the rename below then replaces it at once.
    QTemporaryFile next(programFile + QStringLiteral(".XXXXXX"));
    if (!next.open())
        return failed(QStringLiteral("In dosarul programului nu se poate scrie: %1.")
                          .arg(next.errorString()));
    if (next.write(bytes) != bytes.size() || !next.flush() || fsync(next.handle()) != 0)
        return failed(
            QStringLiteral("Versiunea noua nu s-a putut scrie: %1.").arg(next.errorString()));
    if (!copyOwnerAndMode(next.handle(), old))
        return failed(QStringLiteral("Drepturile programului nu s-au putut pastra."));
    if (rename(QFile::encodeName(next.fileName()).constData(),
               QFile::encodeName(programFile).constData()) != 0)
        return failed(QStringLiteral("Programul nu s-a putut inlocui: %1.")
                          .arg(QString::fromLocal8Bit(strerror(errno))));
    next.setAutoRemove(false);
    return {true, QStringLiteral("Programul %1 a fost inlocuit cu %2 (%3 octeti).")
                      .arg(programFile, newFile)
                      .arg(bytes.size())};
}

void appendLog(const QString& logFile, const QString& line) {
    const int fd = open(QFile::encodeName(logFile).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    QFile log;
    if (log.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
        log.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
    } else {
        close(fd);
    }
}

UpdaterExit runUpdate(const QStringList& arguments, const QString& updaterFolder, int timeoutMs) {
    const QString logFile = QDir(updaterFolder).filePath(QStringLiteral("update.log"));
    if (arguments.size() != 1) {
        appendLog(logFile, QStringLiteral("Actualizarea asteapta un singur parametru: calea "
                                          "programului. Nu s-a schimbat nimic."));
        return updaterBadCall;
    }
    const QString programFile = programPathFrom(arguments.constFirst());
    appendLog(
        logFile,
        QStringLiteral("Actualizare pentru %1; astept inchiderea programului.").arg(programFile));
    if (!waitForEnd([&programFile] { return isProgramRunning(programFile); }, timeoutMs)) {
        appendLog(logFile, QStringLiteral("Programul nu s-a inchis in %1 s. Nu s-a schimbat "
                                          "nimic.")
                               .arg(timeoutMs / 1000));
        return updaterTimedOut;
    }
    const ReplaceResult result =
        replaceProgram(programFile, downloadedFileFor(programFile, updaterFolder));
    appendLog(logFile,
              result.ok ? result.message
                        : result.message + QStringLiteral(" Programul vechi a ramas neschimbat."));
    return result.ok ? updaterDone : updaterFailed;
}
