// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatechecker.h"

#include "settings.h"
#include "updatesignature.h"
#include "wireprotocol.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Copies only the proxy fields at the moment of the call, so each request uses the proxy as the
// settings then hold it.
ProxySettings proxyOf(const rec_setari& s) {
    return {s.ProxyUse, s.ProxyHost, s.ProxyPort, s.ProxyAuth, s.ProxyUser, s.ProxyPass};
}

} // namespace

// The installer is a QObject child of the checker and is deleted with it. Its setup gets here the
// parts that stay the same for the whole run; check() and apply() fill in the rest just before
// each use.
UpdateChecker::UpdateChecker(const rec_setari& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_installer(new UpdateInstaller(this)) {
    UpdateInstaller::Setup& setup = m_installer->setup();
    setup.programFile = QCoreApplication::applicationFilePath();
    setup.ownVersion = ownVersion();
    // cleanPath folds the "..": a program at /usr/bin/quizora gives
    // /usr/libexec/quizora/quizora-updater.
    setup.installedUpdater = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../libexec/quizora/quizora-updater"));
}

UpdateChecker::~UpdateChecker() = default;

QString UpdateChecker::ownVersion() {
    return QStringLiteral(QUIZORA_VERSION);
}

QString UpdateChecker::askText() {
    return QStringLiteral("Exista o versiune mai noua a programului.\r\n"
                          "Doriti sa actualizati programul?");
}

QString UpdateChecker::askTitle() {
    return QStringLiteral("Versiune noua");
}

QString UpdateChecker::serviceUrl() const {
    return serverUrl(m_settings) + wire::updateCheckPath;
}

// Goes through queryUpdateService rather than the installer, so the offer held by the installer is
// left as it was.
bool UpdateChecker::updateAvailable() const {
    return queryUpdateService(serviceUrl(), m_settings.ClientId, proxyOf(m_settings), ownVersion())
               .kind == UpdateAnswer::Kind::NewVersion;
}

bool UpdateChecker::offerUpdate(
    const std::function<bool(const QString&, const QString&)>& ask) const {
    // The && asks the user only when a newer version is offered; no answer, or an up-to-date one,
    // gives false without a question.
    return updateAvailable() && ask(askText(), askTitle());
}

UpdateAnswer UpdateChecker::check() {
    m_installer->setup().proxy = proxyOf(m_settings);
    return m_installer->check(serviceUrl(), m_settings.ClientId);
}

Result<UpdateInstaller::Outcome> UpdateChecker::apply(const QString& tempFolder) {
    UpdateInstaller::Setup& setup = m_installer->setup();
    setup.tempFolder = tempFolder;
    // The proxy is read again here, since the options may have changed it since check().
    setup.proxy = proxyOf(m_settings);
    setup.keys = programUpdateKeys();
    setup.updaterKey = updatePublicKey();
    return m_installer->apply();
}

void UpdateChecker::cancel() {
    m_installer->cancel();
}
