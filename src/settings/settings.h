// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QString>

/// Where the product web server answers unless the settings or the
/// environment variable QUIZORA_SERVER_URL say otherwise.
inline constexpr auto defaultServerUrl = "http://127.0.0.1:8017";

/// The user's settings. The member initialisers are the values a missing
/// stored value gives at load; `ResetSettings` sets the reset values.
struct rec_setari {
    QString ClientId; ///< 36 characters, sent as app_clnt; issued at the first start
    int ProxyUse = 0;
    QString ProxyHost;
    int ProxyPort = 8080;
    int ProxyAuth = 0;
    QString ProxyUser;
    QString ProxyPass; ///< a secret: never print or log it
    int InvatareEvidentiereCuvinteCorecte = 1;
    int TestareOrdineAleatoare = 1;
    int ExamenDurata = 20;
    int ExamenNumarIntrebari = 20;
    int ExamenValoareRaspuns = 5;
    QString ServerUrl = QString::fromLatin1(defaultServerUrl); ///< as stored; see serverUrl()

    bool operator==(const rec_setari&) const = default;
};

/// A switch of the record (ProxyUse, ProxyAuth, InvatareEvidentiereCuvinteCorecte,
/// TestareOrdineAleatoare) is on exactly when it holds 1: any other stored value
/// reads as off, in the options dialog and in the windows that follow it alike.
constexpr bool isOn(int flag) {
    return flag == 1;
}

/// Reads every value of QSettings("Corvant", "Quizora") into `s`, in the
/// record's order, and returns false at the first value that cannot be read
/// (a store that cannot be opened, or a text that is not a number for an
/// integer field); the fields read before it keep their new values. A start
/// that finds no client identifier issues one and stores it at once.
[[nodiscard]] bool LoadSettings(rec_setari& s);

/// Writes every value of `s`; a failure carries the system's text. The proxy password goes to the
/// system keychain when one answers, otherwise into the settings file, which only its owner may
/// read. A password the last load could not get from the keychain (empty in the record) stays there
/// unless a new one is given or the record was reset.
Result<void> SaveSettings(const rec_setari& s);

/// Sets every preference to its reset value; the installation's client
/// identifier and server address stay.
void ResetSettings(rec_setari& s);

/// The product web server's address, without a trailing "/": the environment
/// variable QUIZORA_SERVER_URL when set, else the stored "ServerUrl".
QString serverUrl(const rec_setari& s);

/// The file that holds the settings (for messages and tests).
QString settingsFileName();

/// Keeps the proxy password outside the settings file. The default one is the
/// system keychain; tests put their own in place so that they never touch the
/// user's keychain.
class SecretStore {
public:
    enum class Status { Ok, NotFound, Unavailable };
    virtual ~SecretStore() = default;
    virtual Status read(QString& secret) = 0;
    virtual bool write(const QString& secret) = 0;
    virtual void remove() = 0;
};

/// Replaces the secret store used by LoadSettings and SaveSettings; nullptr
/// puts the system keychain back. The caller keeps ownership.
void setSecretStore(SecretStore* store);
