// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratelimit.h"

#include "text.h"

#include <QtDebug>

namespace {

// "(inca o data)", "(inca de 3 ori)", "(inca de 20 de ori)".
QString repeatedText(qint64 times) {
    return times == 1 ? QStringLiteral("(inca o data)")
                      : QStringLiteral("(inca de %1)").arg(counted(times, u"data", u"ori"));
}

} // namespace

bool RateLimiter::take(const QString& key) {
    auto it = m_windows.find(key);
    if (it != m_windows.end() && it->ends.hasExpired()) {
        m_windows.erase(it);
        it = m_windows.end();
    }
    if (it == m_windows.end()) {
        makeRoom();
        it = m_windows.insert(key, Window{QDeadlineTimer(m_windowMs), 0, ++m_serial});
        m_order.enqueue({key, m_serial});
    }
    if (it->used >= m_count)
        return false;
    ++it->used;
    return true;
}

void RateLimiter::giveBack(const QString& key) {
    const auto it = m_windows.find(key);
    if (it != m_windows.end() && it->used > 0)
        --it->used;
}

void RateLimiter::makeRoom() {
    // Windows all last equally long, so the first begun is the first to end.
    while (!m_order.isEmpty()) {
        const auto& [key, serial] = m_order.head();
        const auto it = m_windows.constFind(key);
        const bool current = it != m_windows.cend() && it->serial == serial;
        if (current && !it->ends.hasExpired() && m_windows.size() < m_maxKeys)
            return;
        if (current)
            m_windows.erase(it);
        m_order.dequeue();
    }
}

bool LogLimiter::warn(const QString& kind, const QString& text) {
    // One entry per kind; kinds are the server's own texts, so it stays small.
    Entry& entry = m_entries[kind];
    if (!entry.quietUntil.hasExpired()) {
        ++entry.suppressed;
        return false;
    }
    if (entry.suppressed > 0)
        qWarning().noquote() << text << repeatedText(entry.suppressed);
    else
        qWarning().noquote() << text;
    entry.suppressed = 0;
    entry.quietUntil.setRemainingTime(m_intervalMs);
    return true;
}
