// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadingsession.h"

#include "net.h"
#include "url.h"

QString LoadingSession::downloadFailedText() {
    return QStringLiteral("Setul de grila nu s-a putut descarca de pe net.\n\n"
                          "Verificati conexiunea de internet si incercati din nou.\n\n"
                          "Daca problema persista, contactati echipa de suport tehnic.");
}

QString LoadingSession::tooLargeText() {
    return QStringLiteral("Setul de grila este mai mare de %1 MiB si nu a fost descarcat.\n\n"
                          "Un set atat de mare nu poate fi incarcat in program.")
        .arg(kMaxSetBytes / (qint64{1024} * 1024));
}

LoadingSession::LoadingSession(Clock& clock, const QString& source, QObject* parent)
    : QObject(parent), m_clock(clock), m_source(source),
      m_start(clock.ticker(timerIntervalMs, [this] { timpPornireTimer(); })),
      m_close(clock.ticker(timerIntervalMs, [this] { timpInchidereTimer(); })) {}

LoadingSession::~LoadingSession() = default;

void LoadingSession::start() {
    m_start->start();
}

bool LoadingSession::requestClose() {
    if (m_loading) {
        m_closeRequested = true;
        return false;
    }
    m_start->stop();
    return true;
}

void LoadingSession::showStep(const LoadStep& step, bool now) {
    if (!now && m_lastShownMs >= 0 && m_clock.monotonicMs() - m_lastShownMs < repaintIntervalMs)
        return;
    Q_EMIT progress(step.position, step.text());
    // Counted from the end of the repaint, which the load waits for.
    m_lastShownMs = m_clock.monotonicMs();
}

ProgressFn LoadingSession::progressFn() {
    return [this](const LoadStep& step) { showStep(step, false); };
}

void LoadingSession::timpPornireTimer() {
    m_start->stop();
    m_loading = true;
    if (m_source.startsWith(QStringLiteral("http"), Qt::CaseSensitive))
        LoadFromUrl(m_source);
    else
        LoadFromFile(m_source);
    m_loading = false;
    // A close asked for while the download was waiting takes effect now; after
    // a success the close timer is already running.
    if (m_closeRequested && !m_close->isActive())
        Q_EMIT closeNow(false);
}

void LoadingSession::LoadFromFile(const QString& path) {
    finishLoad(::LoadFromFile(path, progressFn()));
}

void LoadingSession::LoadFromUrl(const QString& url) {
    showStep(LoadStep{2, LoadStep::Kind::Name}, false);
    // The window waits here for the network: show the step before waiting.
    showStep(LoadStep{6, LoadStep::Kind::Download}, true);
    RequestOptions options;
    options.maxBodyBytes = kMaxSetBytes;
    const HttpResult result = httpGet(EncodeUrl(url), options);
    if (!result.ok) {
        Q_EMIT downloadFailed(result.tooLarge ? tooLargeText() : downloadFailedText());
        return;
    }
    finishLoad(readDownloadedSet(result.body, url, progressFn()));
}

void LoadingSession::finishLoad(const LoadOutcome& outcome) {
    // Whatever was skipped while parsing, the last step is what the user sees.
    showStep(outcome.lastStep, true);
    if (outcome.ok) {
        Q_EMIT setLoaded(outcome.set);
        m_close->start();
        return;
    }
    Q_EMIT loadFailed(outcome.errorText());
}

void LoadingSession::timpInchidereTimer() {
    m_close->stop();
    Q_EMIT closeNow(true);
}
