// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivecache.h"

#include "examresult.h"
#include "pages.h"
#include "text.h"

#include <QUuid>

namespace {

// Cuts text at each occurrence of marker and drops the markers, so n markers give n+1 pieces and
// text without one stays whole. For example, "a#b#" with marker "#" gives "a", "b" and "".
QList<QByteArray> splitAt(const QByteArray& text, const QByteArray& marker) {
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, from)) {
        pieces.append(text.sliced(from, at - from));
        from = at + marker.size();
    }
    pieces.append(text.sliced(from));
    return pieces;
}

} // namespace

void ArchiveCache::reset(qint64 generation, QList<SetSummary> sets) {
    m_generation = generation;
    m_sets = std::move(sets);
    // Pages of an older generation hold its sets and the old marker, so none may survive.
    m_pages.clear();
    m_order.clear();
    // Unguessable, so no set name or search text can hold it.
    m_marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray ArchiveCache::page(const QString& baseUrl, const QString& search,
                              const QString& clientId) {
    const bool knownClient = isClientId(clientId);
    // Only clients with a valid identifier get a page carrying the marker, so the key keeps them
    // apart from the others.
    const QString key = (knownClient ? u'c' : u'-') + baseUrl + u'\n' + search;
    auto found = m_pages.constFind(key);
    if (found == m_pages.constEnd()) {
        // The oldest inserted key goes first, whatever its use; m_order and m_pages always hold
        // the same keys, at most maxSearches of them.
        if (m_order.size() >= maxSearches)
            m_pages.remove(m_order.takeFirst());
        found = m_pages.insert(key, render(baseUrl, search, knownClient));
        m_order.append(key);
    }
    const QList<QByteArray>& pieces = found->pieces;
    const QByteArray id = clientId.toLatin1();
    QByteArray page;
    page.reserve(pieces.size() * id.size() + pieces.size() * 256);
    // The identifier goes only between neighbouring pieces: three pieces take two copies, and a
    // single piece takes none.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            page += id;
        page += pieces[i];
    }
    return page;
}

ArchiveCache::Template ArchiveCache::render(const QString& baseUrl, const QString& search,
                                            bool knownClient) const {
    ArchiveView view;
    view.baseUrl = baseUrl;
    view.search = search;
    view.clientId = knownClient ? m_marker : QString();
    // The search and each name are folded and compared case-insensitively; an empty search keeps
    // every set.
    const QString wanted = foldDiacritics(search);
    for (const SetSummary& set : m_sets) {
        if (foldDiacritics(set.name).contains(wanted, Qt::CaseInsensitive))
            view.sets.append(set);
    }
    const QByteArray page = archivePage(view);
    if (!knownClient)
        return {{page}};
    // A client identifier is letters, digits and dashes, which no escaping
    // changes, so the marker stands exactly where each identifier goes.
    return {splitAt(page, m_marker.toLatin1())};
}
