// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"
#include "reader.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
struct HttpResult;
class Services;

/// The loading window: loads one question set from a local file or from an
/// "http..." URL, shows the progress, and on success hands the finished set to
/// its opener through setLoaded and closes itself 250 ms later. A failed load
/// keeps the window open at the step where it stopped, publishes nothing and
/// waits for "Renunta" (or Esc, or the close box).
///
/// Typical use by the opener:
///     TfrmLoading frm(services(), current_source, this);
///     connect(&frm, &TfrmLoading::setLoaded, this, &TfrmMain::publishSet);
///     frm.run();
class TfrmLoading : public QDialog {
    Q_OBJECT

public:
    /// Message boxes go through `services`, which outlives the window.
    explicit TfrmLoading(Services& services, const QString& source = {}, QWidget* parent = nullptr);
    ~TfrmLoading() override;

    /// The path or URL to load; set before the window runs.
    void setSource(const QString& source) { m_source = source; }
    const QString& source() const { return m_source; }

    /// Starts timpPornire and shows the window modally; returns when it closes
    /// (QDialog::Accepted after a successful load).
    int run();
    /// Only starts timpPornire (show the window yourself, e.g. with open()).
    void start();

    /// Sets the bar and the status text and repaints the window at once.
    void ShowProgress(int position, const QString& text);

    /// Texts of the window's message boxes.
    static QString loadFailedTitle();    ///< "Eroare la incarcare"
    static QString loadFailedText();     ///< the warning after a parse failure
    static QString downloadFailedText(); ///< a download that did not arrive
    static QString tooLargeText();       ///< a download over the size cap

    QLabel *lblStatus = nullptr, *lblEroare = nullptr;
    QProgressBar* progres = nullptr;
    QPlainTextEdit* mmEroare = nullptr;
    QPushButton* butRenunta = nullptr;
    QTimer *timpPornire = nullptr, *timpInchidere = nullptr;

Q_SIGNALS:
    /// Emitted once, after a successful load, before the window closes: the
    /// opener copies the set into its own state.
    void setLoaded(const rec_grila& set);

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void timpPornireTimer();
    void timpInchidereTimer();
    void butRenuntaClick();

    void LoadFromFile(const QString& path);
    void LoadFromUrl(const QString& url);
    void finishLoad(const LoadOutcome& outcome);
    void downloadFailed(const HttpResult& result);

    ProgressFn progressFn();
    void showStep(const LoadStep& step, bool now);

    Services& m_services;
    QString m_source;
    bool m_loading = false;
    bool m_closeRequested = false;
    QElapsedTimer m_sincePaint;
};
