// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "questionset.h"
#include "result.h"
#include "settings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

enum class ExportKind;

/// The main window's course without a window: the settings of the run, the
/// loaded set and where it came from, the archive's address, the download
/// check before a set is loaded, the export to a file, the silent update
/// check 3 s after the start and the 10 s a page's script error stays shown.
class MainSession : public QObject {
    Q_OBJECT
public:
    static constexpr int updateCheckDelayMs = 3000;
    static constexpr int scriptErrorShownMs = 10000;

    /// `clock` outlives the session.
    explicit MainSession(Clock& clock, QObject* parent = nullptr);
    ~MainSession() override;

    /// The start: removes what earlier updates left in `tempFolder`, loads
    /// the settings (reset and stored when they cannot be read) and starts
    /// the update check's timer. Fails when reset settings cannot be stored.
    Result<void> start(const QString& tempFolder);

    /// The settings record of the run; the options dialog changes it in place.
    rec_setari& settings() { return m_settings; }
    const rec_setari& settings() const { return m_settings; }
    /// The product web server, without a trailing "/".
    const QString& server() const { return m_server; }

    const rec_grila& currentSet() const { return m_set; }
    const QString& currentSource() const { return m_source; }
    const QString& archiveUrl() const { return m_archiveUrl; }
    void setArchiveUrl(const QString& url) { m_archiveUrl = url; }
    bool hasLoadedSet() const;

    /// Takes a finished set as the loaded set.
    void publishSet(const rec_grila& set);
    /// The file the user chose (empty: none) becomes the source; an existing
    /// one is asked to load (loadRequested).
    Result<void> loadFromComputer(const QString& path);
    /// Asks whether the server answers for `url`, blocking but for painting,
    /// then asks to load it (the loading window downloads it again). A second
    /// call while the first waits, or an empty address, does nothing.
    Result<void> downloadSet(const QString& url);
    bool isDownloading() const { return m_downloading; }
    /// Writes the loaded set's export of `kind` to `path`.
    Result<void> exportToFile(ExportKind kind, const QString& path) const;

    /// A page's script error, shown for 10 s unless another replaces it.
    void showScriptError(const QString& text);
    const QString& scriptError() const { return m_scriptError; }

    /// The silent update check the start's timer runs once; true asks for
    /// the update window (updateWanted).
    void setUpdateCheck(std::function<bool()> check);
    bool updateCheckPending() const;

    static QString noSetText();

Q_SIGNALS:
    void setPublished(const rec_grila& set);
    /// The loading window is to load `source`.
    void loadRequested(const QString& source);
    /// The download check starts (true) or ends (false).
    void checkingChanged(bool checking);
    /// The script error to show; empty: none any more.
    void scriptErrorChanged(const QString& text);
    void updateWanted();

private:
    void timer_actualizareTimer();

    Clock& m_clock;
    rec_setari m_settings;
    QString m_server;
    rec_grila m_set;
    QString m_source;
    QString m_archiveUrl;
    bool m_downloading = false;
    std::function<bool()> m_updateCheck;
    std::unique_ptr<Ticker> m_updateTimer;
    QString m_scriptError;
    std::vector<std::unique_ptr<Ticker>> m_scriptErrorTimers;
};
