// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the update window tests share: fixtures, files, settings.

#include "files.h"
#include "signing.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

inline QString fixturePath(const char* name) {
    return QStringLiteral(QUIZORA_SOURCE_DIR "/tests/update/data/") + QLatin1String(name);
}

inline QByteArray fixture(const char* name) {
    return readFile(fixturePath(name));
}

/// The ".sig" file of `file` published as `version`, signed with the test
/// key (test-update.key; its public half is test-update.pub).
inline QByteArray signedAs(const QString& version, const QByteArray& file) {
    return signRelease(fixture("test-update.key"), version, file).value_or(QByteArray());
}

/// The product server the program asks (read at every check).
inline void useServer(const QString& url) {
    qputenv("QUIZORA_SERVER_URL", url.toUtf8());
}

/// The key updates must be signed with (the setting "UpdatePublicKey").
inline void useUpdateKey(const QString& setting) {
    QSettings(QStringLiteral("Corvant"), QStringLiteral("Quizora"))
        .setValue(QStringLiteral("UpdatePublicKey"), setting);
}

/// The mode bits of a stand-in program (unusual, so that keeping them shows).
inline constexpr QFileDevice::Permissions standInMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ExeOther;

/// The owner, group and other bits of a file (the "user" ones depend on who asks).
inline QFileDevice::Permissions modeOf(const QString& path) {
    constexpr QFileDevice::Permissions all =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFile::permissions(path) & all;
}

/// A copy of a program that runs until it is ended ("sleep"), as "quizora
/// stand in" in `folder`: the program an update replaces.
inline QString standIn(const QString& folder) {
    QDir().mkpath(folder);
    QString path = QDir(folder).filePath(QStringLiteral("quizora stand in"));
    QFile::remove(path);
    QFile::copy(QStringLiteral("/bin/sleep"), path);
    QFile::setPermissions(path, standInMode);
    return path;
}
