// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

/// The rendered archive page, kept per database generation. A page differs
/// between clients only in their identifier, so each search is rendered once
/// with a marker in its place and cut there; a request only joins the pieces
/// with its own identifier.
class ArchiveCache {
public:
    /// Search texts remembered per generation; beyond it the oldest go, so
    /// no stream of searches can grow the cache without bound.
    static constexpr int maxSearches = 256;

    /// The generation the pages are for; nothing before the first reset().
    std::optional<qint64> generation() const { return m_generation; }
    /// Forgets every page and keeps `sets` (sorted by name) for `generation`.
    void reset(qint64 generation, QList<SetSummary> sets);

    QByteArray page(const QString& baseUrl, const QString& search, const QString& clientId);

private:
    struct Template {
        QList<QByteArray> pieces; ///< the client identifier goes between them
    };

    Template render(const QString& baseUrl, const QString& search, bool knownClient) const;

    std::optional<qint64> m_generation;
    QList<SetSummary> m_sets;
    QString m_marker;
    QHash<QString, Template> m_pages;
    QList<QString> m_order; ///< keys of m_pages, oldest first
};
