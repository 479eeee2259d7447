// SPDX-License-Identifier: GPL-3.0-or-later
// The archive page, answered from its cache while that is fresh.
#include "webserver.h"

#include "storage.h"
#include "text.h"
#include "wireprotocol.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>
#include <utility>

namespace {

constexpr int searchLimit = 100;

/// What a look at the database gives the archive: no generation when the
/// database failed; the sets only when the generation moved on.
struct ArchiveCheck {
    std::optional<qint64> generation;
    std::optional<QList<SetSummary>> sets;
};

} // namespace

void WebServer::archive(const QHttpServerRequest& request, QHttpServerResponder&& responder,
                        bool headOnly) {
    const QUrlQuery query(request.url());
    const QString clientId = query.queryItemValue(wire::clientIdField, QUrl::FullyDecoded);
    // The search box is an HTML form: its blanks arrive as "+", a typed "+"
    // as %2B.
    QString search = query.queryItemValue(wire::searchField, QUrl::FullyEncoded);
    search.replace(u'+', QStringLiteral("%20"));
    search = Trim(QUrl::fromPercentEncoding(search.toLatin1())).left(searchLimit);

    if (!m_archiveFreshUntil.hasExpired())
        return send(responder, page(200, m_archive.page(baseUrl(), search, clientId)), headOnly);
    if (m_archiveWaits.size() >= m_waitLimit)
        return send(responder, busyPage(), headOnly);
    const HeldResponder held(std::move(responder));
    m_archiveWaits.append(
        {m_archiveChanges, [this, held, headOnly, clientId, search](bool databaseAnswered) {
             held.answer(databaseAnswered ? page(200, m_archive.page(baseUrl(), search, clientId))
                                          : failurePage(),
                         headOnly);
         }});
    checkArchive();
}

void WebServer::checkArchive() {
    // One look at a time, whatever the number of waiting requests: a stuck
    // database holds one read, not one per request.
    if (m_archiveChecking)
        return;
    m_archiveChecking = true;
    const quint64 changes = m_archiveChanges;
    const std::optional<qint64> cached = m_archive.generation();
    m_reader->run<ArchiveCheck>(
        this,
        [cached](DatabaseWorker::Connection& connection) {
            ArchiveCheck check;
            const Result<qint64> generation = connection.storage.generation();
            if (!generation) {
                connection.warnFailure(generation.failure());
                return check;
            }
            if (*generation != cached) {
                Result<QList<SetSummary>> sets = connection.storage.sets();
                if (!sets) {
                    connection.warnFailure(sets.failure());
                    return check;
                }
                check.sets = std::move(*sets);
            }
            check.generation = *generation;
            return check;
        },
        [this, changes](ArchiveCheck check) {
            m_archiveChecking = false;
            if (check.sets)
                m_archive.reset(*check.generation, std::move(*check.sets));
            // A change heard of meanwhile may have come after the look.
            if (check.generation && changes == m_archiveChanges)
                m_archiveFreshUntil.setRemainingTime(m_archiveFreshnessMs);
            QList<ArchiveWait> later;
            for (ArchiveWait& wait : std::exchange(m_archiveWaits, {})) {
                if (wait.changes <= changes)
                    wait.answer(check.generation.has_value());
                else
                    later.append(std::move(wait));
            }
            m_archiveWaits = std::move(later);
            if (!m_archiveWaits.isEmpty())
                checkArchive();
        });
}

void WebServer::archiveChanged() {
    ++m_archiveChanges;
    m_archiveFreshUntil = QDeadlineTimer();
}
