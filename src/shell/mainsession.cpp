// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainsession.h"

#include "ansitext.h"
#include "exportdocuments.h"
#include "loadingsession.h"
#include "mainpages.h"
#include "net.h"
#include "updatefolder.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

// Only stores the clock. No settings, timers or set exist until start() is called.
MainSession::MainSession(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

MainSession::~MainSession() = default;

QString MainSession::noSetText() {
    return QStringLiteral("Nu s-a incarcat nicio grila.");
}

Result<void> MainSession::start(const QString& tempFolder) {
    // Leftovers are removed before the settings are read, so this runs even when the settings
    // later fail to load.
    removeUpdateLeftovers(tempFolder);
    // Stays a success when the settings load. Only the reset-and-store path can make start() fail.
    Result<void> saved;
    if (!LoadSettings(m_settings)) {
        ResetSettings(m_settings);
        saved = SaveSettings(m_settings);
    }
    // The server and archive addresses are derived from the settings, so they must come after the
    // load or reset.
    m_server = serverUrl(m_settings);
    m_archiveUrl = archivePageUrl(m_server, m_settings.ClientId);
    // After updateCheckDelayMs (3000 ms) the clock's ticker calls timer_actualizareTimer, which
    // stops the ticker itself.
    m_updateTimer = m_clock.ticker(
        updateCheckDelayMs, [this] { timer_actualizareTimer(); }, true);
    m_updateTimer->start();
    return saved;
}

bool MainSession::hasLoadedSet() const {
    // A set counts as loaded only when both the count and the question list are non-empty. Either
    // one being zero or empty means no set.
    return m_set.question_count > 0 && !m_set.questions.isEmpty();
}

void MainSession::publishSet(const rec_grila& set) {
    // The session keeps its own CopySet copy, and the signal carries a reference to that copy, not
    // to the caller's set.
    m_set = CopySet(set);
    Q_EMIT setPublished(m_set);
}

Result<void> MainSession::loadFromComputer(const QString& path) {
    // The source is replaced before any check. An empty path, as when the dialog is cancelled,
    // returns success and requests no load.
    m_source = path;
    if (m_source.isEmpty())
        return {};
    if (!QFileInfo::exists(m_source))
        return fail(QStringLiteral("Fisierul pe care doresti sa il incarci nu a fost gasit."));
    Q_EMIT loadRequested(m_source);
    return {};
}

Result<void> MainSession::downloadSet(const QString& url) {
    // A double click on a set link sends the command twice; the second one
    // arrives while the first still waits.
    if (url.isEmpty() || m_downloading)
        return {};
    m_downloading = true;
    // The guard clears the flag on every return below, including the failure return.
    const auto done = qScopeGuard([this] { m_downloading = false; });
    // Only asks whether the server answers; the loading window downloads the
    // set again by itself. The windows take no input meanwhile.
    RequestOptions check;
    check.maxBodyBytes = kMaxSetBytes;
    check.excludeUserInput = true;
    Q_EMIT checkingChanged(true);
    const HttpResult answer = httpGet(url, check);
    Q_EMIT checkingChanged(false);
    // A body over kMaxSetBytes gets the loading session's too-large text. Any other failure gets
    // the cannot-contact text.
    if (!answer.ok)
        return fail(answer.tooLarge ? LoadingSession::tooLargeText()
                                    : QStringLiteral("Nu s-a putut contacta serverul pentru "
                                                     "descarcarea setului grila."));
    // The source changes only after the server has answered.
    m_source = url;
    Q_EMIT loadRequested(m_source);
    return {};
}

Result<void> MainSession::exportToFile(ExportKind kind, const QString& path) const {
    // Without a loaded set nothing is written and the no-set text is returned.
    if (!hasLoadedSet())
        return fail(noSetText());
    return writeAnsiLines(path, exportDocument(m_set, kind, ExportForm::File));
}

void MainSession::showScriptError(const QString& text) {
    m_scriptError = text;
    Q_EMIT scriptErrorChanged(text);
    // Finished timers are dropped before a new one is added, so the vector holds only timers that
    // still run.
    std::erase_if(m_scriptErrorTimers, [](const auto& timer) { return !timer->isActive(); });
    // Each error has its own 10 s; only the one still shown goes at its end.
    m_scriptErrorTimers.push_back(m_clock.ticker(
        scriptErrorShownMs,
        [this, text] {
            // A newer error has replaced this one, so this timer leaves it alone. For example,
            // error A at 0 s and B at 4 s: A's timer at 10 s finds B and returns, and B is cleared
            // at 14 s.
            if (m_scriptError != text)
                return;
            m_scriptError.clear();
            Q_EMIT scriptErrorChanged(QString());
        },
        true));
    m_scriptErrorTimers.back()->start();
}

void MainSession::setUpdateCheck(std::function<bool()> check) {
    m_updateCheck = std::move(check);
}

bool MainSession::updateCheckPending() const {
    // False before start() and after the check has fired, because the callback stops the ticker.
    return m_updateTimer && m_updateTimer->isActive();
}

void MainSession::timer_actualizareTimer() {
    // Stopped first, so the check runs only once. An unset check does nothing and asks for no
    // update.
    m_updateTimer->stop();
    if (m_updateCheck && m_updateCheck())
        Q_EMIT updateWanted();
}
