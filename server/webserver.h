// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "archivecache.h"
#include "boundedtcpserver.h"
#include "publishworker.h"
#include "ratelimit.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QUrl;
class Storage;
struct Release;

/// One answer before it goes on the wire.
struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString filePath; ///< a file streamed from disk as the body, instead of `body`
};

/// The product web server's routes over a storage: the archive page and the
/// result publishing on it, set downloads, the news page, the web-site pages,
/// the update check and the update downloads.
class WebServer : public QObject {
    Q_OBJECT
public:
    explicit WebServer(Storage& storage, QObject* parent = nullptr);
    ~WebServer() override;

    /// Starts listening; returns the port (useful with port 0), 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return m_error; }
    /// "host:port" (an IPv6 host in brackets) that the server listens on.
    QString listenAuthority() const { return m_listenAuthority; }

    /// The address the links on the pages and the update answer use, such as
    /// "https://grile.example.org"; by default "http://" and the listening
    /// address. Never taken from a request.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    /// With a prefix such as "/quizora-files", release downloads are
    /// answered with "X-Accel-Redirect: prefix/<sha256>" for nginx to send
    /// the file itself.
    void setAccelRedirect(const QString& prefix) { m_accelRedirect = prefix; }
    /// Connection limits; set before listen().
    void setConnectionLimits(const BoundedTcpServer::Limits& limits) { m_limits = limits; }
    /// Result publishing allowed per client and set within `windowMs`.
    void setPublishLimit(int count, qint64 windowMs) {
        m_publishLimit = RateLimiter(count, windowMs);
    }

    /// The path of a release's download; its signature is at the same path
    /// followed by ".sig".
    static QString releasePath(const QString& version, const QString& fileName);

private:
    Reply handle(const QHttpServerRequest& request);
    Reply archive(const QHttpServerRequest& request);
    /// Answers a result publishing once the worker has stored it.
    void publishResult(const QUrl& url, QHttpServerResponder&& responder);
    Reply setDownload(const QUrl& url);
    Reply news();
    Reply updateCheck();
    Reply releaseDownload(const QUrl& url);
    Reply releaseFile(const Release& release) const;
    Reply databaseFailure();
    QString baseUrl() const;

    Storage& m_storage;
    QHttpServer* m_http;
    QString m_listenAuthority;
    QString m_publicUrl;
    QString m_accelRedirect;
    BoundedTcpServer::Limits m_limits;
    QString m_error;
    ArchiveCache m_archive;
    RateLimiter m_publishLimit{5, 60000};
    LogLimiter m_log;
    std::unique_ptr<PublishWorker> m_publisher;
};
