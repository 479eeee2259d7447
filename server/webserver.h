// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "archivecache.h"
#include "boundedtcpserver.h"
#include "databaseworker.h"
#include "ratelimit.h"
#include "reply.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QUrl;
class Storage;
struct Release;

/// The product web server's routes over a storage: the archive page and the
/// result publishing on it, set downloads, the news page, the web-site pages,
/// the update check and the update downloads.
class WebServer : public QObject {
    Q_OBJECT
public:
    explicit WebServer(Storage& storage, QObject* parent = nullptr);
    ~WebServer() override;

    /// Starts listening; returns the port (useful with port 0).
    Result<quint16> listen(const QHostAddress& address, quint16 port);
    /// "host:port" (an IPv6 host in brackets) that the server listens on.
    QString listenAuthority() const { return m_listenAuthority; }

    /// The address the links on the pages and the update answer use, such as
    /// "https://grile.example.org"; by default "http://" and the listening
    /// address. Never taken from a request.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    /// With a prefix such as "/quizora-files", release and set downloads are
    /// answered with "X-Accel-Redirect: prefix/<sha256>" for nginx to send
    /// the file itself from the files folder.
    void setAccelRedirect(const QString& prefix) { m_accelRedirect = prefix; }
    /// Connection limits; set before listen().
    void setConnectionLimits(const BoundedTcpServer::Limits& limits) { m_limits = limits; }
    /// Results stored per client address (an IPv6 address by its /64
    /// network) and per client id within each window of `windowMs`, counted
    /// in the database for all processes on it; `maxAddresses` bounds the
    /// addresses this process remembers to turn a flood away before it
    /// reaches the database.
    void setPublishLimit(int perAddress, qint64 windowMs, qsizetype maxAddresses = 100000) {
        m_publishLimit = RateLimiter(perAddress, windowMs, maxAddresses);
        m_perAddress = perAddress;
        m_publishWindowMs = windowMs;
    }
    void setClientLimit(int perClient) { m_perClient = perClient; }
    /// Proxies (nginx) whose X-Forwarded-For names the client; from any other
    /// peer that header is the client's own word and is ignored.
    void setTrustedProxies(const QList<QHostAddress>& proxies) { m_trustedProxies = proxies; }
    /// Requests that may wait for the database per kind (pages, archive,
    /// publishing); beyond it, while the database is stuck, a request is
    /// answered 503 at once.
    void setWaitLimit(int requests) { m_waitLimit = requests; }
    static constexpr int defaultArchiveFreshnessMs = 100;
    /// How long after a look at the database the cached archive page is
    /// answered without another. Changes stored through this server show
    /// at once, on PostgreSQL those of other servers too (they notify);
    /// otherwise another server's change shows within this time.
    void setArchiveFreshness(int milliseconds) {
        m_archiveFreshnessMs = milliseconds;
        m_archiveFreshUntil = QDeadlineTimer();
    }

    /// The path of a release's download; its signature is at the same path
    /// followed by ".sig".
    static QString releasePath(const QString& version, const QString& fileName);

private:
    /// Runs on the read worker; gives what then answers on the HTTP thread.
    using Finish = std::function<Reply()>;
    using Read = std::function<Finish(DatabaseWorker::Connection&)>;
    /// An answer at once, a read of the database to answer after, or the
    /// archive page.
    struct Route {
        Reply now;
        Read read;
        bool archive = false;
    };
    /// An archive request that waits for the look at the database.
    struct ArchiveWait {
        quint64 changes = 0; ///< m_archiveChanges when it came
        std::function<void(bool databaseAnswered)> answer;
    };

    Route route(const QHttpServerRequest& request);
    /// Answers once `read` is done on the read worker.
    void answerAfter(Read read, QHttpServerResponder&& responder, bool headOnly);
    /// Answers from the cache while it is fresh, otherwise once the
    /// database was asked for its generation.
    void archive(const QHttpServerRequest& request, QHttpServerResponder&& responder,
                 bool headOnly);
    /// Asks the database for its generation (and the sets, when it moved
    /// on), unless that is already under way.
    void checkArchive();
    /// A change the cached page may not show yet.
    void archiveChanged();
    /// Answers a result publishing once the worker has stored it.
    void publishResult(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    /// The address of the client behind the request.
    QString clientAddress(const QHttpServerRequest& request) const;
    Route setDownload(const QUrl& url);
    /// Keeps a set's answer: a stored set never changes.
    void keepSet(qint64 id, const QString& name, const Reply& reply);
    /// `reply`, kept as the set's answer once it is given.
    Finish keep(qint64 id, const QString& name, Reply reply);
    Read updateCheck() const;
    Route releaseDownload(const QUrl& url) const;
    QString baseUrl() const;

    Storage& m_storage;
    QHttpServer* m_http;
    QString m_listenAuthority;
    QString m_publicUrl;
    QString m_accelRedirect;
    BoundedTcpServer::Limits m_limits;
    ArchiveCache m_archive;
    int m_archiveFreshnessMs = defaultArchiveFreshnessMs;
    QDeadlineTimer m_archiveFreshUntil; ///< expired: the next request asks the database
    quint64 m_archiveChanges = 0;       ///< changes heard of, here or notified
    bool m_archiveChecking = false;
    QList<ArchiveWait> m_archiveWaits;
    // A classroom behind one address stays below the first; a person
    // finishing one-question exams as fast as the program lets him stays
    // well below the second.
    static constexpr int defaultPerAddress = 600;
    static constexpr int defaultPerClient = 60;
    RateLimiter m_publishLimit{defaultPerAddress, 60000};
    int m_perAddress = defaultPerAddress;
    int m_perClient = defaultPerClient;
    qint64 m_publishWindowMs = 60000;
    /// Answers to set downloads by set id, with the set's name, up to
    /// `maxKeptSetBytes` of text.
    struct KeptSet {
        QString name;
        Reply reply;
    };
    static constexpr qint64 maxKeptSetBytes = qint64{64} * 1024 * 1024;
    QHash<qint64, KeptSet> m_keptSets;
    qint64 m_keptSetBytes = 0;
    QList<QHostAddress> m_trustedProxies;
    int m_waitLimit = 512;
    // Reads and writes have a connection each, so no read waits behind a
    // write that waits for a lock.
    std::unique_ptr<DatabaseWorker> m_reader;
    std::unique_ptr<DatabaseWorker> m_publisher;
};
