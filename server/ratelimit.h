// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QString>

/// At most `count` events per key within `windowMs`. Memory stays bounded:
/// expired keys are dropped as the table grows, and a table still full of
/// live keys refuses new ones rather than grow.
class RateLimiter {
public:
    RateLimiter(int count, qint64 windowMs, qsizetype maxKeys = 100000)
        : m_count(count), m_windowMs(windowMs), m_maxKeys(maxKeys) {}

    /// Counts an event for `key`; false when the key is over its limit.
    bool allow(const QString& key);

private:
    struct Window {
        QDeadlineTimer ends;
        int used = 0;
    };
    void dropExpired();

    int m_count;
    qint64 m_windowMs;
    qsizetype m_maxKeys;
    QHash<QString, Window> m_windows;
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
