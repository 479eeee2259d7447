// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "questionset.h"
#include "reader.h"

#include <QObject>
#include <QString>
#include <memory>

/// The course of one load without a window: 250 ms after start() it reads
/// the set from a local file, or downloads it from an "http..." address and
/// reads it; it tells each step, at most every 16 ms but for the steps that
/// must show; it publishes a finished set and asks to close 250 ms later. A
/// failed load publishes nothing and waits for the user. A close asked for
/// while the load runs waits for its end.
class LoadingSession : public QObject {
    Q_OBJECT
public:
    static constexpr int timerIntervalMs = 250;
    /// Long enough that a load of a large set spends its time parsing, short
    /// enough that the bar still moves smoothly (about one frame).
    static constexpr qint64 repaintIntervalMs = 16;

    /// `clock` outlives the session.
    explicit LoadingSession(Clock& clock, const QString& source = {}, QObject* parent = nullptr);
    ~LoadingSession() override;

    void setSource(const QString& source) { m_source = source; }
    const QString& source() const { return m_source; }

    /// Starts the start timer (timpPornire); the load runs on its tick.
    void start();
    /// Whether the window may close now; during the load the close waits
    /// for its end (closeNow).
    bool requestClose();
    /// Whether a timer still runs that ends in a load or a close.
    bool isStarting() const { return m_start->isActive(); }
    bool isClosing() const { return m_close->isActive(); }

    /// Texts of the messages after a failed load.
    static QString downloadFailedText(); ///< a download that did not arrive
    static QString tooLargeText();       ///< a download over the size cap

Q_SIGNALS:
    /// A step to show at once: the bar's position and the status text.
    void progress(int position, const QString& text);
    /// Once, after a successful load: the opener copies the set.
    void setLoaded(const rec_grila& set);
    /// The set could not be read: `errorText` says where.
    void loadFailed(const QString& errorText);
    /// The download did not arrive: `message` says why.
    void downloadFailed(const QString& message);
    /// The window closes now: accepted after a load, rejected after a close
    /// asked for during a failed one.
    void closeNow(bool accepted);

private:
    void timpPornireTimer();
    void timpInchidereTimer();
    void LoadFromFile(const QString& path);
    void LoadFromUrl(const QString& url);
    void finishLoad(const LoadOutcome& outcome);
    void showStep(const LoadStep& step, bool now);
    ProgressFn progressFn();

    Clock& m_clock;
    QString m_source;
    std::unique_ptr<Ticker> m_start;
    std::unique_ptr<Ticker> m_close;
    bool m_loading = false;
    bool m_closeRequested = false;
    qint64 m_lastShownMs = -1; ///< when a step was last shown; -1: never
};
