// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratelimit.h"

#include <QtDebug>

bool RateLimiter::allow(const QString& key) {
    auto it = m_windows.find(key);
    if (it == m_windows.end() || it->ends.hasExpired()) {
        if (it == m_windows.end() && m_windows.size() >= m_maxKeys) {
            dropExpired();
            if (m_windows.size() >= m_maxKeys)
                return false;
        }
        it = m_windows.insert(key, Window{QDeadlineTimer(m_windowMs), 0});
    }
    if (it->used >= m_count)
        return false;
    ++it->used;
    return true;
}

void RateLimiter::dropExpired() {
    m_windows.removeIf([](const auto& entry) { return entry.value().ends.hasExpired(); });
}

bool LogLimiter::warn(const QString& kind, const QString& text) {
    // One entry per kind; kinds are the server's own texts, so it stays small.
    Entry& entry = m_entries[kind];
    if (!entry.quietUntil.hasExpired()) {
        ++entry.suppressed;
        return false;
    }
    if (entry.suppressed > 0)
        qWarning().noquote() << text << QStringLiteral("(inca de %1 ori)").arg(entry.suppressed);
    else
        qWarning().noquote() << text;
    entry.suppressed = 0;
    entry.quietUntil.setRemainingTime(m_intervalMs);
    return true;
}
