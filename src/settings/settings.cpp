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
#include <initializer_list>
#include <optional>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {

constexpr auto keychainService = "Quizora";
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
bool prepareFile(QString* error) {
    const QString path = settingsFileName();
    QFile file(path);
    if (file.exists()) {
        // an older file may still be readable by others; a store that is not
        // a file fails later with the store's own error
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    return true;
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
bool readInt(const QSettings& store, const char* name, rec_setari& s, int rec_setari::*field) {
    const QVariant value = store.value(QLatin1String(name));
    if (!value.isValid()) {
        s.*field = loadDefaults.*field;
        return true;
    }
    if (isIntegerType(value)) {
        s.*field = static_cast<qint32>(value.toLongLong());
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    bool ok = false;
    const int number = value.toString().toInt(&ok, 10);
    if (ok)
        s.*field = number;
    return ok;
}

// A text value; a number is taken as its decimal text.
void readText(const QSettings& store, const char* name, rec_setari& s, QString rec_setari::*field) {
    const QVariant value = store.value(QLatin1String(name));
    if (!value.isValid())
        s.*field = loadDefaults.*field;
    else if (value.typeId() == QMetaType::QStringList)
        // the file format reads an unquoted "a, b" as a list: give back what was written
        s.*field = value.toStringList().join(u", ");
    else
        s.*field = value.toString();
}

void issueClientId(QSettings& store, rec_setari& s) {
    s.ClientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.setValue(QStringLiteral("ClientId"), s.ClientId);
    store.sync();
}

// Set when the last load found the password in a keychain that did not answer:
// the record's empty password then stands for one that was never read, and
// saving the record must not erase it.
bool proxyPassUnread = false;

void readProxyPass(const QSettings& store, rec_setari& s) {
    if (store.contains(QLatin1String(proxyPassName))) {
        readText(store, proxyPassName, s, &rec_setari::ProxyPass);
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

} // namespace

rec_setari& setari() {
    static rec_setari instance;
    return instance;
}

QString settingsFileName() {
    return openStore().fileName();
}

void setSecretStore(SecretStore* store) {
    replacementStore = store;
}

bool LoadSettings(rec_setari& s) {
    proxyPassUnread = false;
    if (!prepareFile(nullptr))
        return false;
    QSettings store = openStore();
    if (store.status() != QSettings::NoError)
        return false;

    readText(store, "ClientId", s, &rec_setari::ClientId);
    if (s.ClientId.isEmpty())
        issueClientId(store, s);
    readText(store, "ServerUrl", s, &rec_setari::ServerUrl);

    using R = rec_setari;
    const auto readInts = [&](std::initializer_list<std::pair<const char*, int R::*>> fields) {
        for (const auto& [name, field] : fields) {
            if (!readInt(store, name, s, field))
                return false;
        }
        return true;
    };
    if (!readInts({{"ProxyUse", &R::ProxyUse}}))
        return false;
    readText(store, "ProxyHost", s, &R::ProxyHost);
    if (!readInts({{"ProxyPort", &R::ProxyPort}, {"ProxyAuth", &R::ProxyAuth}}))
        return false;
    readText(store, "ProxyUser", s, &R::ProxyUser);
    readProxyPass(store, s);
    return readInts({{"InvatareEvidentiereCuvinteCorecte", &R::InvatareEvidentiereCuvinteCorecte},
                     {"TestareOrdineAleatoare", &R::TestareOrdineAleatoare},
                     {"ExamenDurata", &R::ExamenDurata},
                     {"ExamenNumarIntrebari", &R::ExamenNumarIntrebari},
                     {"ExamenValoareRaspuns", &R::ExamenValoareRaspuns}});
}

SettingsSaveResult SaveSettings(const rec_setari& s) {
    QString error;
    if (!prepareFile(&error))
        return {false, error};
    QSettings store = openStore();
    store.setValue(QStringLiteral("ClientId"), s.ClientId);
    store.setValue(QStringLiteral("ServerUrl"), s.ServerUrl);
    store.setValue(QStringLiteral("ProxyUse"), s.ProxyUse);
    store.setValue(QStringLiteral("ProxyHost"), s.ProxyHost);
    store.setValue(QStringLiteral("ProxyPort"), s.ProxyPort);
    store.setValue(QStringLiteral("ProxyAuth"), s.ProxyAuth);
    store.setValue(QStringLiteral("ProxyUser"), s.ProxyUser);
    writeProxyPass(store, s.ProxyPass);
    store.setValue(QStringLiteral("InvatareEvidentiereCuvinteCorecte"),
                   s.InvatareEvidentiereCuvinteCorecte);
    store.setValue(QStringLiteral("TestareOrdineAleatoare"), s.TestareOrdineAleatoare);
    store.setValue(QStringLiteral("ExamenDurata"), s.ExamenDurata);
    store.setValue(QStringLiteral("ExamenNumarIntrebari"), s.ExamenNumarIntrebari);
    store.setValue(QStringLiteral("ExamenValoareRaspuns"), s.ExamenValoareRaspuns);
    store.sync();
    if (store.status() != QSettings::NoError)
        return {false, writeErrorText()};
    return {};
}

void ResetSettings(rec_setari& s) {
    proxyPassUnread = false; // the empty password of a reset is meant
    rec_setari reset;
    reset.ClientId = s.ClientId;
    reset.ServerUrl = s.ServerUrl;
    reset.InvatareEvidentiereCuvinteCorecte = 0;
    s = reset;
}

QString serverUrl(const rec_setari& s) {
    QString url = qEnvironmentVariable("QUIZORA_SERVER_URL");
    if (url.isEmpty())
        url = s.ServerUrl.isEmpty() ? QString::fromLatin1(defaultServerUrl) : s.ServerUrl;
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}
