// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QUuid>
#include <array>
#include <optional>
#include <qt6keychain/keychain.h>
#include <variant>

namespace {

constexpr auto keychainService = "Quizora";
constexpr auto clientIdName = "ClientId";
constexpr auto proxyPassName = "ProxyPass";
// Set while the password lives in the keychain, so that a load only asks the
// keychain (and may wait for it) when there is something to read.
constexpr auto proxyPassInKeychainName = "ProxyPassInKeychain";
// A keychain that has not answered by then is taken as absent: without a
// secret service (CI, minimal desktops) the settings must not hang the start.
constexpr int keychainTimeoutMs = 3000;

class KeychainStore final : public SecretStore {
public:
    Status read(QString& secret) override {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(keychainService));
        job->setKey(QString::fromLatin1(proxyPassName));
        const std::optional<QKeychain::Error> error = run(job, [&] { secret = job->textData(); });
        if (error == QKeychain::NoError)
            return Status::Ok;
        return error == QKeychain::EntryNotFound ? Status::NotFound : Status::Unavailable;
    }

    bool write(const QString& secret) override {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(keychainService));
        job->setKey(QString::fromLatin1(proxyPassName));
        job->setTextData(secret);
        return run(job, [] {}) == QKeychain::NoError;
    }

    void remove() override {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(keychainService));
        job->setKey(QString::fromLatin1(proxyPassName));
        run(job, [] {});
    }

private:
    // Runs a job in a local event loop. The job deletes itself when it
    // finishes, so one that outlives the time-out is left to finish alone.
    template <typename OnSuccess>
    std::optional<QKeychain::Error> run(QKeychain::Job* job, OnSuccess onSuccess) {
        if (m_unavailable || QCoreApplication::instance() == nullptr) {
            delete job;
            return std::nullopt;
        }
        std::optional<QKeychain::Error> result;
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
            result = done->error();
            if (*result == QKeychain::NoError)
                onSuccess();
            loop.quit();
        });
        QTimer::singleShot(keychainTimeoutMs, &loop, &QEventLoop::quit);
        job->setAutoDelete(true);
        job->start();
        loop.exec();
        if (!result || *result == QKeychain::NoBackendAvailable ||
            *result == QKeychain::NotImplemented) {
            m_unavailable = true; // don't wait again in this run
        }
        return result;
    }

    bool m_unavailable = false;
};

SecretStore* replacementStore = nullptr; // set by tests

SecretStore& secretStore() {
    static KeychainStore keychain;
    return replacementStore != nullptr ? *replacementStore : keychain;
}

QSettings openStore() {
    return QSettings(QStringLiteral("Corvant"), QStringLiteral("Quizora"));
}

// Creates the settings file, readable by its owner only, before anything is
// written into it: the file may hold the proxy password, and QSettings keeps
// the permissions of an existing file when it rewrites it.
Result<void> prepareFile() {
    const QString path = settingsFileName();
    QFile file(path);
    if (file.exists()) {
        // an older file may still be readable by others; a store that is not
        // a file fails later with the store's own error
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    return {};
}

// The system's text for a settings file that could not be written.
QString writeErrorText() {
    QFile probe(settingsFileName());
    if (!probe.open(QIODevice::ReadWrite))
        return probe.errorString();
    return QStringLiteral("Setarile nu au putut fi salvate in %1.")
        .arg(QDir::toNativeSeparators(settingsFileName()));
}

bool isIntegerType(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A missing value gives the field's load default, the record's initialiser.
const rec_setari loadDefaults;

// An integer value: a number as it is (DWORDs wrap like the registry's), a
// text only when it is a decimal number.
bool readInt(const QVariant& value, int& field) {
    if (isIntegerType(value)) {
        field = static_cast<qint32>(value.toLongLong());
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    bool ok = false;
    const int number = value.toString().toInt(&ok, 10);
    if (ok)
        field = number;
    return ok;
}

// A text value; a number is taken as its decimal text.
void readText(const QVariant& value, QString& field) {
    if (value.typeId() == QMetaType::QStringList)
        // the file format reads an unquoted "a, b" as a list: give back what was written
        field = value.toStringList().join(u", ");
    else
        field = value.toString();
}

void issueClientId(QSettings& store, rec_setari& s) {
    s.ClientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.setValue(QLatin1String(clientIdName), s.ClientId);
    store.sync();
}

// Set when the last load found the password in a keychain that did not answer:
// the record's empty password then stands for one that was never read, and
// saving the record must not erase it.
bool proxyPassUnread = false;

void readProxyPass(const QSettings& store, rec_setari& s) {
    if (store.contains(QLatin1String(proxyPassName))) {
        readText(store.value(QLatin1String(proxyPassName)), s.ProxyPass);
    } else if (store.value(QLatin1String(proxyPassInKeychainName)).toInt() == 1) {
        QString secret;
        const SecretStore::Status status = secretStore().read(secret);
        s.ProxyPass = status == SecretStore::Status::Ok ? secret : QString();
        proxyPassUnread = status == SecretStore::Status::Unavailable;
    } else {
        s.ProxyPass.clear();
    }
}

void writeProxyPass(QSettings& store, const QString& pass) {
    const bool wasInKeychain = store.value(QLatin1String(proxyPassInKeychainName)).toInt() == 1;
    if (pass.isEmpty() && wasInKeychain && proxyPassUnread)
        return;
    proxyPassUnread = false;
    if (!pass.isEmpty() && secretStore().write(pass)) {
        store.remove(QLatin1String(proxyPassName));
        store.setValue(QLatin1String(proxyPassInKeychainName), 1);
        return;
    }
    if (wasInKeychain)
        secretStore().remove();
    store.remove(QLatin1String(proxyPassInKeychainName));
    store.setValue(QLatin1String(proxyPassName), pass); // the file is the owner's only
}

/// What ResetSettings does with a field.
enum class OnReset {
    LoadDefault, ///< the value a missing stored value gives
    Keep,        ///< the installation's, not a preference
    Off,         ///< 0, unlike at load
};

/// One stored value of the record: its name in the store, the field (its
/// type with it) and its reset. The load default is the record's initialiser.
struct SettingsField {
    const char* name;
    std::variant<int rec_setari::*, QString rec_setari::*> member;
    OnReset reset = OnReset::LoadDefault;
    bool secret = false; ///< kept in the keychain when there is one
};

// In the record's order, but the server address second: a load failing at a
// later value must not leave it to be overwritten by the repair.
const std::array<SettingsField, 13>& settingsFields() {
    using R = rec_setari;
    static const std::array<SettingsField, 13> fields{{
        {clientIdName, &R::ClientId, OnReset::Keep},
        {"ServerUrl", &R::ServerUrl, OnReset::Keep},
        {"ProxyUse", &R::ProxyUse},
        {"ProxyHost", &R::ProxyHost},
        {"ProxyPort", &R::ProxyPort},
        {"ProxyAuth", &R::ProxyAuth},
        {"ProxyUser", &R::ProxyUser},
        {proxyPassName, &R::ProxyPass, OnReset::LoadDefault, true},
        {"InvatareEvidentiereCuvinteCorecte", &R::InvatareEvidentiereCuvinteCorecte, OnReset::Off},
        {"TestareOrdineAleatoare", &R::TestareOrdineAleatoare},
        {"ExamenDurata", &R::ExamenDurata},
        {"ExamenNumarIntrebari", &R::ExamenNumarIntrebari},
        {"ExamenValoareRaspuns", &R::ExamenValoareRaspuns},
    }};
    return fields;
}

bool readField(const QSettings& store, const SettingsField& field, rec_setari& s) {
    if (field.secret) {
        readProxyPass(store, s);
        return true;
    }
    const QVariant value = store.value(QLatin1String(field.name));
    if (const auto* number = std::get_if<int rec_setari::*>(&field.member)) {
        if (!value.isValid()) {
            s.*(*number) = loadDefaults.*(*number);
            return true;
        }
        return readInt(value, s.*(*number));
    }
    const auto text = std::get<QString rec_setari::*>(field.member);
    if (value.isValid())
        readText(value, s.*text);
    else
        s.*text = loadDefaults.*text;
    return true;
}

void writeField(QSettings& store, const SettingsField& field, const rec_setari& s) {
    if (field.secret)
        return writeProxyPass(store, s.ProxyPass);
    std::visit([&](auto member) { store.setValue(QLatin1String(field.name), s.*member); },
               field.member);
}

void resetField(const SettingsField& field, rec_setari& s) {
    std::visit(
        [&](auto member) {
            switch (field.reset) {
            case OnReset::Keep:
                return;
            case OnReset::LoadDefault:
                s.*member = loadDefaults.*member;
                return;
            case OnReset::Off:
                s.*member = {};
                return;
            }
        },
        field.member);
}

} // namespace

QString settingsFileName() {
    return openStore().fileName();
}

void setSecretStore(SecretStore* store) {
    replacementStore = store;
}

bool LoadSettings(rec_setari& s) {
    proxyPassUnread = false;
    if (!prepareFile())
        return false;
    QSettings store = openStore();
    if (store.status() != QSettings::NoError)
        return false;
    for (const SettingsField& field : settingsFields()) {
        if (!readField(store, field, s))
            return false;
        // The identifier is issued at once, so that a load failing later
        // still leaves the installation one.
        if (qstrcmp(field.name, clientIdName) == 0 && s.ClientId.isEmpty())
            issueClientId(store, s);
    }
    return true;
}

Result<void> SaveSettings(const rec_setari& s) {
    if (Result<void> prepared = prepareFile(); !prepared)
        return prepared;
    QSettings store = openStore();
    for (const SettingsField& field : settingsFields())
        writeField(store, field, s);
    store.sync();
    if (store.status() != QSettings::NoError)
        return fail(writeErrorText());
    return {};
}

void ResetSettings(rec_setari& s) {
    proxyPassUnread = false; // the empty password of a reset is meant
    for (const SettingsField& field : settingsFields())
        resetField(field, s);
}

QString serverUrl(const rec_setari& s) {
    QString url = qEnvironmentVariable("QUIZORA_SERVER_URL");
    if (url.isEmpty())
        url = s.ServerUrl.isEmpty() ? QString::fromLatin1(defaultServerUrl) : s.ServerUrl;
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}
