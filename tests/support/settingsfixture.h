// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files.h"
#include "settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

/// Stands in for the system keychain so that no test reaches the user's own.
class FakeSecretStore final : public SecretStore {
public:
    bool available = true;
    std::optional<QString> secret;

    Status read(QString& out) override {
        if (!available)
            return Status::Unavailable;
        if (!secret)
            return Status::NotFound;
        out = *secret;
        return Status::Ok;
    }
    bool write(const QString& in) override {
        if (available)
            secret = in;
        return available;
    }
    void remove() override { secret.reset(); }
};

/// Keeps the settings file in a temporary folder instead of the user's own.
class TemporarySettings {
public:
    /// Points the settings store at the folder; true when it is used.
    bool redirect() {
        QStandardPaths::setTestModeEnabled(true);
        if (!m_dir.isValid())
            return false;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        return settingsFileName().startsWith(m_dir.path());
    }

    /// Forgets every stored value: the next load is a first start.
    void clear() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

/// The settings file as it is on disk.
inline QByteArray settingsFileBytes() {
    return readFile(settingsFileName());
}

/// A record that goes through a proxy with an account.
inline rec_setari proxySettings() {
    rec_setari s;
    s.ClientId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    s.ProxyUse = 1;
    s.ProxyHost = QStringLiteral("10.0.0.1");
    s.ProxyPort = 3128;
    s.ProxyAuth = 1;
    s.ProxyUser = QStringLiteral("elev");
    s.ProxyPass = QStringLiteral("secret");
    return s;
}
