// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "questionset.h"

#include <QDialog>

class LoadingSession;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class Services;

/// The loading window: shows the course of one LoadingSession, which loads
/// one question set from a local file or from an "http..." URL. On success
/// it hands the finished set to its opener through setLoaded and closes
/// itself 250 ms later. A failed load keeps the window open at the step where
/// it stopped, publishes nothing and waits for "Renunta" (or Esc, or the
/// close box).
///
/// Typical use by the opener:
///     TfrmLoading frm(services(), current_source, this);
///     connect(&frm, &TfrmLoading::setLoaded, this, &TfrmMain::publishSet);
///     frm.run();
class TfrmLoading : public QDialog {
    Q_OBJECT

public:
    /// Message boxes go through `services`, which outlives the window; the
    /// load runs on the system's clock.
    explicit TfrmLoading(Services& services, const QString& source = {}, QWidget* parent = nullptr);
    /// The same on `clock`, which outlives the window.
    TfrmLoading(Services& services, Clock& clock, const QString& source, QWidget* parent = nullptr);
    ~TfrmLoading() override;

    /// The path or URL to load; set before the window runs.
    void setSource(const QString& source);
    const QString& source() const;
    LoadingSession& session() const { return *m_session; }

    /// Starts timpPornire and shows the window modally; returns when it closes
    /// (QDialog::Accepted after a successful load).
    int run();
    /// Only starts timpPornire (show the window yourself, e.g. with open()).
    void start();

    /// Sets the bar and the status text and repaints the window at once.
    void ShowProgress(int position, const QString& text);

    /// Texts of the window's message boxes.
    static QString loadFailedTitle(); ///< "Eroare la incarcare"
    static QString loadFailedText();  ///< the warning after a parse failure

    QLabel *lblStatus = nullptr, *lblEroare = nullptr;
    QProgressBar* progres = nullptr;
    QPlainTextEdit* mmEroare = nullptr;
    QPushButton* butRenunta = nullptr;

Q_SIGNALS:
    /// Emitted once, after a successful load, before the window closes: the
    /// opener copies the set into its own state.
    void setLoaded(const rec_grila& set);

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void butRenuntaClick();
    void showLoadFailure(const QString& errorText);
    void showDownloadFailure(const QString& message);
    void closeNow(bool accepted);

    Services& m_services;
    LoadingSession* m_session = nullptr;
};
