// SPDX-License-Identifier: GPL-3.0-or-later
#include "webserver.h"

#include "boundedtcpserver.h"
#include "examresult.h"
#include "pages.h"
#include "storage.h"
#include "text.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtDebug>
#include <memory>

namespace {

using Method = QHttpServerRequest::Method;

const QString archivePath = QStringLiteral("/app_tests.php");
const QString setPrefix = QStringLiteral("/grile/");
const QString newsPath = QStringLiteral("/noutati");
const QString updateCheckPath = QStringLiteral("/orbitdesk/online/update_check.php");
const QString releasePrefix = QStringLiteral("/orbitdesk/online/descarcare/");

constexpr int searchLimit = 100;

const QByteArray htmlType = "text/html; charset=utf-8";
const QByteArray textType = "text/plain; charset=utf-8";
const QByteArray bytesType = "application/octet-stream";

Reply text(int status, const QByteArray& body) {
    return Reply{status, textType, body, {}, {}};
}

Reply bytes(const QByteArray& body) {
    return Reply{200, bytesType, body, {}, {}};
}

Reply page(int status, const QByteArray& body) {
    return Reply{status, htmlType, body, {}, {}};
}

Reply notFound() {
    return page(404, messagePage(QStringLiteral("Pagina nu a fost gasita"),
                                 QStringLiteral("Adresa ceruta nu exista pe acest server.")));
}

Reply methodNotAllowed(const QByteArray& allowed) {
    Reply reply = text(405, "Metoda nu este permisa pentru aceasta adresa.\n");
    reply.headers.append({"Allow", allowed});
    return reply;
}

/// Sends a file in chunks as the client takes them: the socket's buffer
/// holds at most about `highWater` bytes, whatever the file's size.
class FileStreamer : public QObject {
public:
    static constexpr qint64 chunkBytes = 64 * 1024;
    static constexpr qint64 highWater = 256 * 1024;

    FileStreamer(std::unique_ptr<QFile> file, QTcpSocket* socket)
        : QObject(socket), m_file(std::move(file)), m_socket(socket) {
        BoundedTcpServer::setStreaming(socket, true);
        connect(socket, &QTcpSocket::bytesWritten, this, &FileStreamer::fill);
        fill();
    }

private:
    void fill() {
        while (m_socket->bytesToWrite() < highWater && !m_file->atEnd()) {
            const QByteArray chunk = m_file->read(chunkBytes);
            if (chunk.isEmpty()) {
                // The client must not take a short file for a whole one.
                qWarning().noquote() << "Fisierul nu s-a putut citi:" << m_file->fileName();
                m_socket->abort();
                return finish();
            }
            m_socket->write(chunk);
        }
        if (m_file->atEnd())
            finish();
    }

    void finish() {
        disconnect(m_socket, nullptr, this, nullptr);
        BoundedTcpServer::setStreaming(m_socket, false);
        deleteLater();
    }

    std::unique_ptr<QFile> m_file;
    QTcpSocket* m_socket;
};

void send(QHttpServerResponder& responder, const Reply& reply, bool headOnly) {
    auto file = std::make_unique<QFile>(reply.filePath);
    if (!reply.filePath.isEmpty() && !file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Fisierul nu s-a putut deschide:" << reply.filePath;
        return send(responder,
                    page(500, messagePage(QStringLiteral("Eroare interna"),
                                          QStringLiteral("Fisierul nu este disponibil."))),
                    headOnly);
    }
    const qint64 length = reply.filePath.isEmpty() ? reply.body.size() : file->size();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    // A HEAD answer declares the length of the GET answer but carries no body.
    responder.writeBody(headOnly ? QByteArray() : reply.body);
    if (!reply.filePath.isEmpty() && !headOnly && length > 0)
        new FileStreamer(std::move(file), responder.socket());
}

bool isPublishing(const QHttpServerRequest& request) {
    return request.method() == Method::Get && request.url().path() == archivePath &&
           QUrlQuery(request.url()).hasQueryItem(QStringLiteral("set_rezultat_simulator_examen"));
}

} // namespace

WebServer::WebServer(Storage& storage, QObject* parent)
    : QObject(parent), m_storage(storage), m_http(new QHttpServer(this)) {
    // Every request goes through our own dispatch, so HEAD, the method checks
    // and the failure answers are handled in one place for all routes.
    m_http->setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (isPublishing(request))
                return publishResult(request.url(), std::move(responder));
            send(responder, handle(request), request.method() == Method::Head);
        });
}

WebServer::~WebServer() = default;

quint16 WebServer::listen(const QHostAddress& address, quint16 port) {
    if (!m_publisher) {
        auto publisher = std::make_unique<PublishWorker>();
        if (!publisher->start(m_storage.databaseName(), m_storage.filesFolder(), m_error))
            return 0;
        m_publisher = std::move(publisher);
    }
    auto* tcp = new BoundedTcpServer(m_http);
    tcp->setLimits(m_limits);
    if (!tcp->listen(address, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return 0;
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

Reply WebServer::handle(const QHttpServerRequest& request) {
    const QUrl url = request.url();
    const QString path = url.path();
    const Method method = request.method();
    const bool readOnly = method == Method::Get || method == Method::Head;

    if (path == updateCheckPath)
        return method == Method::Post ? updateCheck() : methodNotAllowed("POST");
    const bool known = path == archivePath || path == newsPath || path.startsWith(setPrefix) ||
                       path.startsWith(releasePrefix) || sitePage(path).has_value();
    if (!known)
        return notFound();
    if (!readOnly)
        return methodNotAllowed("GET, HEAD");

    if (path == archivePath) {
        if (QUrlQuery(url).hasQueryItem(QStringLiteral("set_rezultat_simulator_examen"))) {
            // Storing is not something a HEAD may do; a GET never gets
            // here (see isPublishing).
            return methodNotAllowed("GET");
        }
        return archive(request);
    }
    if (path == newsPath)
        return news();
    if (path.startsWith(setPrefix))
        return setDownload(url);
    if (path.startsWith(releasePrefix))
        return releaseDownload(url);
    return page(200, *sitePage(path));
}

Reply WebServer::databaseFailure() {
    m_log.warn(m_storage.lastFailureKind(),
               QStringLiteral("Eroare de baza de date: ") + m_storage.lastError());
    return page(500, messagePage(QStringLiteral("Eroare interna"),
                                 QStringLiteral("Serverul nu a putut raspunde acum. Incercati "
                                                "din nou peste cateva momente.")));
}

Reply WebServer::archive(const QHttpServerRequest& request) {
    const QUrlQuery query(request.url());
    const QString clientId = query.queryItemValue(QStringLiteral("app_clnt"), QUrl::FullyDecoded);
    // The search box is an HTML form: its blanks arrive as "+", a typed "+"
    // as %2B.
    QString search = query.queryItemValue(QStringLiteral("cauta"), QUrl::FullyEncoded);
    search.replace(u'+', QStringLiteral("%20"));
    search = Trim(QUrl::fromPercentEncoding(search.toLatin1())).left(searchLimit);

    const std::optional<qint64> generation = m_storage.generation();
    if (!generation)
        return databaseFailure();
    if (!m_archive.holds(*generation)) {
        std::optional<QList<SetSummary>> sets = m_storage.sets();
        if (!sets)
            return databaseFailure();
        m_archive.reset(*generation, std::move(*sets));
    }
    return page(200, m_archive.page(baseUrl(), search, clientId));
}

void WebServer::publishResult(const QUrl& url, QHttpServerResponder&& responder) {
    const std::optional<ExamResult> result = parseExamResult(QUrlQuery(url));
    if (!result)
        return send(responder, text(400, "0"), false);
    if (!m_publishLimit.allow(result->clientId + u'/' +
                              (result->setId ? QString::number(*result->setId) : QString())))
        return send(responder, text(429, "0"), false);
    // The answer is written later: a request pipelined behind it must not
    // be answered first, so it ends the connection instead.
    QPointer<QTcpSocket> socket = responder.socket();
    BoundedTcpServer::setStreaming(socket, true);
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_publisher->publish(*result, this, [socket, held](int status) {
        if (!socket) // the client went away meanwhile
            return;
        BoundedTcpServer::setStreaming(socket, false);
        send(*held, text(status, status == 200 ? "1" : "0"), false);
    });
}

Reply WebServer::setDownload(const QUrl& url) {
    // The client reads the set's name from this segment ("+" for a blank)
    // and its online id from "get"; both must name the same set.
    QString segment = url.path(QUrl::FullyDecoded).sliced(setPrefix.size());
    if (segment.contains(u'/') || !segment.endsWith(QStringLiteral(".txt")))
        return notFound();
    segment.chop(4);
    segment.replace(u'+', u' ');
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("get"), QUrl::FullyDecoded);
    if (!isSetId(id))
        return notFound();
    const Lookup<StoredSet> set = m_storage.setById(id.toLongLong());
    if (set.failed)
        return databaseFailure();
    if (!set.row || set.row->name != segment)
        return notFound();
    return text(200, set.row->text.toUtf8());
}

Reply WebServer::news() {
    const std::optional<QList<NewsItem>> items = m_storage.latestNews(3);
    if (!items)
        return databaseFailure();
    return page(200, newsPage(*items));
}

Reply WebServer::updateCheck() {
    const Lookup<Release> release = m_storage.latestRelease();
    if (release.failed) {
        databaseFailure();
        return text(500, "EROARE|-|Eroare interna a serverului");
    }
    // Before the first release the server offers its own version, which the
    // program reads as "up to date" rather than as a failed connection.
    if (!release.row)
        return text(200, "OK|-|" QUIZORA_VERSION "|-|");
    return text(
        200, "OK|-|" + release.row->version.toUtf8() + "|-|" +
                 (baseUrl() + releasePath(release.row->version, release.row->fileName)).toUtf8());
}

Reply WebServer::releaseFile(const Release& release) const {
    const QString path = m_storage.releaseFilePath(release);
    if (path.isEmpty()) // published before release files moved to disk
        return bytes(release.file);
    if (!m_accelRedirect.isEmpty()) {
        Reply reply = bytes({});
        reply.headers.append(
            {"X-Accel-Redirect", (m_accelRedirect + u'/' + release.fileSha256).toUtf8()});
        return reply;
    }
    return Reply{200, bytesType, {}, {}, path};
}

Reply WebServer::releaseDownload(const QUrl& url) {
    const QStringList parts = url.path(QUrl::FullyDecoded).sliced(releasePrefix.size()).split(u'/');
    if (parts.size() != 2)
        return notFound();
    const Lookup<Release> release = m_storage.releaseByVersion(parts[0]);
    if (release.failed)
        return databaseFailure();
    if (!release.row)
        return notFound();
    if (parts[1] == release.row->fileName)
        return releaseFile(*release.row);
    if (parts[1] == release.row->fileName + QStringLiteral(".sig"))
        return bytes(release.row->signature);
    return notFound();
}
