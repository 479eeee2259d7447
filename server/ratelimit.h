// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QPair>
#include <QQueue>
#include <QString>

/// At most `count` events per key within `windowMs`, the window starting
/// with the key's first event. Memory stays bounded: a full table drops the
/// windows that began first, so a flood of new keys never shuts out the next
/// one.
class RateLimiter {
public:
    RateLimiter(int count, qint64 windowMs, qsizetype maxKeys = 100000)
        : m_count(count), m_windowMs(windowMs), m_maxKeys(maxKeys) {}

    /// Takes one of the key's events; false, taking nothing, when the key has
    /// used them all.
    [[nodiscard]] bool take(const QString& key);
    /// Gives back an event taken for what then did not happen.
    void giveBack(const QString& key);
    qsizetype keyCount() const { return m_windows.size(); }

private:
    struct Window {
        QDeadlineTimer ends;
        int used = 0;
        quint64 serial = 0;
    };
    /// Drops the windows that have ended, and the first ones while the table
    /// is full.
    void makeRoom();

    int m_count;
    qint64 m_windowMs;
    qsizetype m_maxKeys;
    QHash<QString, Window> m_windows;
    /// Keys in the order their windows began; an entry whose serial no
    /// longer matches stands for a window already gone.
    QQueue<QPair<QString, quint64>> m_order;
    quint64 m_serial = 0;
};

/// Writes a warning once per `intervalMs` for each kind; repeats in between
/// are counted and reported with the next line, so a failing disk or a
/// flood of bad requests cannot fill the log.
class LogLimiter {
public:
    explicit LogLimiter(qint64 intervalMs = 60000) : m_intervalMs(intervalMs) {}

    /// True when the text was written now.
    bool warn(const QString& kind, const QString& text);

private:
    struct Entry {
        QDeadlineTimer quietUntil;
        qint64 suppressed = 0;
    };
    qint64 m_intervalMs;
    QHash<QString, Entry> m_entries;
};
