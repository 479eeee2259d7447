// SPDX-License-Identifier: GPL-3.0-or-later
// The routes: which address answers what.
#include "webserver.h"

#include "boundedtcpserver.h"
#include "examresult.h"
#include "pages.h"
#include "storage.h"
#include "wireprotocol.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

namespace {

using Method = QHttpServerRequest::Method;

using wire::archivePath;
using wire::newsPath;
using wire::releasePrefix;
using wire::setPrefix;
using wire::updateCheckPath;

// The publish answer's body.
const QByteArray storedBody(wire::publishStored.latin1());
const QByteArray refusedBody(wire::publishRefused.latin1());

bool isPublishing(const QHttpServerRequest& request) {
    return request.method() == Method::Get && request.url().path() == archivePath &&
           QUrlQuery(request.url()).hasQueryItem(wire::publishField);
}

Reply databaseFailure(DatabaseWorker::Connection& connection, const Failure& failure) {
    connection.warnFailure(failure);
    return failurePage();
}

std::function<Reply()> ready(Reply reply) {
    return [reply = std::move(reply)] { return reply; };
}

// One text per address, whether it came as IPv4 or mapped into IPv6.
QString addressText(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

// What the limits count a client by: its address, or for IPv6 its /64
// network, which one subscriber usually gets whole.
QString limitKey(const QString& address) {
    const QHostAddress parsed(address);
    if (parsed.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    Q_IPV6ADDR bytes = parsed.toIPv6Address();
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

} // namespace

WebServer::WebServer(Storage& storage, QObject* parent)
    : QObject(parent), m_storage(storage), m_http(new QHttpServer(this)) {
    // Every request goes through our own dispatch, so HEAD, the method checks
    // and the failure answers are handled in one place for all routes.
    m_http->setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (isPublishing(request))
                return publishResult(request, std::move(responder));
            const bool headOnly = request.method() == Method::Head;
            Route answer = route(request);
            if (answer.archive)
                return archive(request, std::move(responder), headOnly);
            if (answer.read)
                return answerAfter(std::move(answer.read), std::move(responder), headOnly);
            send(responder, answer.now, headOnly);
        });
}

WebServer::~WebServer() = default;

Result<quint16> WebServer::listen(const QHostAddress& address, quint16 port) {
    for (std::unique_ptr<DatabaseWorker>* worker : {&m_reader, &m_publisher}) {
        if (*worker)
            continue;
        auto started = std::make_unique<DatabaseWorker>();
        if (const Result<void> opened =
                started->start(m_storage.databaseName(), m_storage.filesFolder());
            !opened)
            return opened.failure();
        *worker = std::move(started);
    }
    // Other servers' changes, as the database announces them (PostgreSQL).
    m_reader->run<bool>(
        this,
        [this](DatabaseWorker::Connection& connection) {
            return connection.storage.watchChanges([this] {
                QMetaObject::invokeMethod(this, &WebServer::archiveChanged, Qt::QueuedConnection);
            });
        },
        [](bool) {});
    auto* tcp = new BoundedTcpServer(m_http);
    tcp->setLimits(m_limits);
    if (!tcp->listenBounded(address, port)) {
        const Failure failure{tcp->errorString()};
        delete tcp;
        return failure;
    }
    m_http->bind(tcp);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    m_listenAuthority = host + u':' + QString::number(tcp->serverPort());
    return tcp->serverPort();
}

QString WebServer::releasePath(const QString& version, const QString& fileName) {
    return releasePrefix + version + u'/' + fileName;
}

QString WebServer::baseUrl() const {
    // A Host header is the client's word; links built from it would let
    // anyone point a cached page or an update at another server.
    return m_publicUrl.isEmpty() ? QStringLiteral("http://") + m_listenAuthority : m_publicUrl;
}

WebServer::Route WebServer::route(const QHttpServerRequest& request) {
    const QUrl url = request.url();
    const QString path = url.path();
    const Method method = request.method();
    const bool readOnly = method == Method::Get || method == Method::Head;

    if (path == updateCheckPath)
        return method == Method::Post ? Route{{}, updateCheck()}
                                      : Route{methodNotAllowed("POST"), {}};
    const bool known = path == archivePath || path == newsPath || path.startsWith(setPrefix) ||
                       path.startsWith(releasePrefix) || sitePage(path).has_value();
    if (!known)
        return {notFound(), {}};
    if (!readOnly)
        return {methodNotAllowed("GET, HEAD"), {}};

    if (path == archivePath) {
        if (QUrlQuery(url).hasQueryItem(wire::publishField)) {
            // Storing is not something a HEAD may do; a GET never gets
            // here (see isPublishing).
            return {methodNotAllowed("GET"), {}};
        }
        return {{}, {}, true};
    }
    if (path == newsPath) {
        return {{}, [](DatabaseWorker::Connection& connection) {
                    const Result<QList<NewsItem>> items = connection.storage.latestNews(3);
                    return ready(items ? page(200, newsPage(*items))
                                       : databaseFailure(connection, items.failure()));
                }};
    }
    if (path.startsWith(setPrefix))
        return setDownload(url);
    if (path.startsWith(releasePrefix))
        return releaseDownload(url);
    return {page(200, *sitePage(path)), {}};
}

void WebServer::answerAfter(Read read, QHttpServerResponder&& responder, bool headOnly) {
    if (m_reader->pending() >= m_waitLimit)
        return send(responder, busyPage(), headOnly);
    const HeldResponder held(std::move(responder));
    m_reader->run<Finish>(this, std::move(read), [held, headOnly](const Finish& finish) {
        held.answer(finish(), headOnly);
    });
}

QString WebServer::clientAddress(const QHttpServerRequest& request) const {
    const QHostAddress peer = request.remoteAddress();
    const bool trusted =
        std::any_of(m_trustedProxies.begin(), m_trustedProxies.end(), [&peer](const auto& proxy) {
            return proxy.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
        });
    if (trusted) {
        // The proxy appends the address it got the request from; what comes
        // before is the client's own word.
        const QByteArray forwarded = request.value("X-Forwarded-For");
        const QHostAddress client(
            QString::fromLatin1(forwarded.sliced(forwarded.lastIndexOf(',') + 1).trimmed()));
        if (!client.isNull())
            return addressText(client);
    }
    return addressText(peer);
}

void WebServer::publishResult(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const std::optional<ExamResult> result = parseExamResult(QUrlQuery(request.url()));
    if (!result)
        return send(responder, text(400, refusedBody), false);
    if (m_publisher->pending() >= m_waitLimit)
        return send(responder, busy(textType, refusedBody), false);
    // Limited per address first: ids cost a flood nothing. A result that is
    // then not stored gives its turn back.
    const QString address = limitKey(clientAddress(request));
    if (!m_publishLimit.take(address))
        return send(responder, text(429, refusedBody), false);
    QList<Storage::Quota> quotas{{QStringLiteral("a ") + address, m_perAddress}};
    quotas.append({QStringLiteral("c ") + result->clientId, m_perClient});
    const HeldResponder held(std::move(responder));
    m_publisher->run<int>(
        this,
        [result = *result, quotas,
         windowMs = m_publishWindowMs](DatabaseWorker::Connection& connection) {
            Storage& storage = connection.storage;
            if (result.setId) {
                const Result<std::optional<StoredSet>> set = storage.setById(*result.setId);
                if (set && !*set)
                    return 400;
                if (!set) {
                    connection.warnFailure(set.failure());
                    return 500;
                }
            }
            const Result<Storage::Storing> stored = storage.addResult(result, quotas, windowMs);
            if (!stored) {
                connection.warnFailure(stored.failure());
                return 500;
            }
            return *stored == Storage::Storing::Stored ? 200 : 429;
        },
        [this, held, address](int status) {
            // Even a failed write may have changed the database.
            archiveChanged();
            if (status != 200)
                m_publishLimit.giveBack(address);
            held.answer(text(status, status == 200 ? storedBody : refusedBody), false);
        });
}

WebServer::Route WebServer::setDownload(const QUrl& url) {
    // The client reads the set's name from this segment ("+" for a blank)
    // and its online id from "get"; both must name the same set.
    QString segment = url.path(QUrl::FullyDecoded).sliced(setPrefix.size());
    if (segment.contains(u'/') || !segment.endsWith(wire::setSuffix))
        return {notFound(), {}};
    segment.chop(wire::setSuffix.size());
    segment.replace(u'+', u' ');
    const QString idText =
        QUrlQuery(url).queryItemValue(wire::setDownloadIdField, QUrl::FullyDecoded);
    if (!isSetId(idText))
        return {notFound(), {}};
    const qint64 id = idText.toLongLong();
    if (const auto kept = m_keptSets.constFind(id); kept != m_keptSets.cend())
        return {kept->name == segment ? kept->reply : notFound(), {}};
    return {{},
            [this, id, segment,
             accel = m_accelRedirect](DatabaseWorker::Connection& connection) -> Finish {
                const Result<std::optional<StoredSet>> set = connection.storage.setById(id);
                if (!set)
                    return ready(databaseFailure(connection, set.failure()));
                if (!*set || (*set)->name != segment)
                    return ready(notFound());
                const QByteArray& body = (*set)->text;
                if (accel.isEmpty())
                    return keep(id, segment, text(200, body));
                // nginx sends it from the files folder, where the first
                // download of this text leaves it.
                const Result<QString> sha = connection.storage.storeFile(body);
                if (!sha) {
                    connection.warnFailure(sha.failure());
                    return ready(text(200, body));
                }
                return keep(id, segment,
                            storedFile(textType, connection.storage.filePath(*sha), *sha, accel));
            }};
}

WebServer::Finish WebServer::keep(qint64 id, const QString& name, Reply reply) {
    // Runs on the read worker: only the answer, on the HTTP thread, keeps it.
    return [this, id, name, reply = std::move(reply)] {
        keepSet(id, name, reply);
        return reply;
    };
}

void WebServer::keepSet(qint64 id, const QString& name, const Reply& reply) {
    const qint64 size = reply.body.size();
    if (size > maxKeptSetBytes / 4)
        return;
    // Rarely full: a handful of sets are downloaded again and again.
    if (m_keptSetBytes + size > maxKeptSetBytes) {
        m_keptSets.clear();
        m_keptSetBytes = 0;
    }
    if (!m_keptSets.contains(id)) {
        m_keptSets.insert(id, {name, reply});
        m_keptSetBytes += size;
    }
}

WebServer::Read WebServer::updateCheck() const {
    return [base = baseUrl()](DatabaseWorker::Connection& connection) {
        const Result<std::optional<Release>> release = connection.storage.latestRelease();
        if (!release) {
            connection.warnFailure(release.failure());
            return ready(text(
                500, wire::updateFailure(QStringLiteral("Eroare interna a serverului")).toUtf8()));
        }
        // Before the first release the server offers its own version, which
        // the program reads as "up to date" rather than as a failed
        // connection.
        const std::optional<Release>& newest = *release;
        if (!newest)
            return ready(
                text(200, wire::updateAnswer(QStringLiteral(QUIZORA_VERSION), {}).toUtf8()));
        return ready(
            text(200, wire::updateAnswer(newest->version,
                                         base + releasePath(newest->version, newest->fileName))
                          .toUtf8()));
    };
}

WebServer::Route WebServer::releaseDownload(const QUrl& url) const {
    const QStringList parts = url.path(QUrl::FullyDecoded).sliced(releasePrefix.size()).split(u'/');
    if (parts.size() != 2)
        return {notFound(), {}};
    return {{},
            [version = parts[0], fileName = parts[1],
             accel = m_accelRedirect](DatabaseWorker::Connection& connection) {
                const Result<std::optional<Release>> release =
                    connection.storage.releaseByVersion(version);
                if (!release)
                    return ready(databaseFailure(connection, release.failure()));
                if (!*release)
                    return ready(notFound());
                const Release& found = **release;
                if (fileName == found.fileName + wire::signatureSuffix)
                    return ready(bytes(found.signature));
                if (fileName != found.fileName)
                    return ready(notFound());
                if (found.fileSha256.isEmpty()) // published before release files moved to disk
                    return ready(bytes(found.file));
                return ready(storedFile(bytesType, connection.storage.releaseFilePath(found),
                                        found.fileSha256, accel));
            }};
}
