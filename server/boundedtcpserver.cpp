// SPDX-License-Identifier: GPL-3.0-or-later
#include "boundedtcpserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <optional>
#include <sys/resource.h>

namespace {

// How long a refused client may keep sending before the connection is cut;
// reading on for a moment lets it receive the refusal instead of a reset.
constexpr int drainMilliseconds = 3000;
constexpr qint64 drainBytes = 8 * 1024 * 1024;
constexpr int maxBackoffMs = 1000;
const char* const streamingProperty = "quizoraStreaming";

qint64 now() {
    return QDeadlineTimer::current().deadline();
}

struct Refusal {
    int status = 0;
    const char* reason = nullptr;
    const char* text = nullptr;
};

const Refusal badRequest{400, "Bad Request", "Cererea nu este valida."};

bool isKnownMethod(const QByteArray& method) {
    static const QList<QByteArray> methods{"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                           "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return methods.contains(method);
}

// A Host value: a name or an address, and a port a TCP port can be.
bool isHostValue(const QByteArray& value) {
    static const QRegularExpression authority(QStringLiteral(
        "\\A(?:[A-Za-z0-9._~-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(?::([0-9]{0,5}))?\\z"));
    const QRegularExpressionMatch match = authority.match(QString::fromLatin1(value));
    return match.hasMatch() && match.capturedView(1).toUInt() <= 65535;
}

struct Head {
    bool keepAlive = true;
    bool expectContinue = false;
    qint64 bodyLength = 0;
};

// The request line "METHOD target HTTP/1.x": a method in upper case, a
// target of visible characters (no raw blank), and a version we speak.
std::optional<Refusal> checkRequestLine(const QByteArray& line, bool& http10) {
    static const QRegularExpression pattern(QStringLiteral(
        "\\A([!#$%&'*+.^_`|~0-9A-Za-z-]+) ([\\x21-\\x7E]+) HTTP/([0-9])\\.([0-9])\\z"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return badRequest;
    const QByteArray method = match.captured(1).toLatin1();
    if (method != method.toUpper())
        return badRequest;
    if (!isKnownMethod(method))
        return Refusal{501, "Not Implemented", "Metoda nu este cunoscuta."};
    const QString target = match.captured(2);
    if (!target.startsWith(u'/') && target != u"*" && !target.startsWith(u"http://") &&
        !target.startsWith(u"https://"))
        return badRequest;
    if (match.captured(3) != u"1")
        return Refusal{505, "HTTP Version Not Supported", "Versiunea HTTP nu este suportata."};
    http10 = match.captured(4) == u"0";
    return std::nullopt;
}

// Reads the head's request line and the headers that frame the request.
std::optional<Refusal> readHead(const QByteArray& head, Head& result) {
    QList<QByteArray> lines = head.first(head.size() - 4).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    bool http10 = false;
    if (const auto refusal = checkRequestLine(lines.first(), http10))
        return refusal;
    bool lengthSeen = false;
    int hosts = 0;
    QByteArray connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // No name, a blank before the colon or a folded line: a proxy and
        // we could read such a head differently.
        if (colon <= 0 || line.first(colon).contains(' ') || line.first(colon).contains('\t'))
            return badRequest;
        const QByteArray name = line.first(colon).toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return Refusal{411, "Length Required", "Cererea trebuie sa isi declare lungimea."};
        if (name == "content-length") {
            bool ok = false;
            const qint64 declared = value.toLongLong(&ok);
            if (!ok || declared < 0 || (lengthSeen && declared != result.bodyLength))
                return Refusal{400, "Bad Request", "Lungimea cererii nu este valida."};
            result.bodyLength = declared;
            lengthSeen = true;
        } else if (name == "host") {
            ++hosts;
            if (!isHostValue(value))
                return badRequest;
        } else if (name == "connection") {
            connection += value.toLower() + ',';
        } else if (name == "expect") {
            if (value.toLower() != "100-continue")
                return Refusal{417, "Expectation Failed", "Asteptarea nu poate fi indeplinita."};
            result.expectContinue = true;
        }
    }
    if (hosts > 1 || (!http10 && hosts == 0))
        return badRequest;
    if (result.bodyLength > BoundedTcpServer::maxBodyBytes)
        return Refusal{413, "Payload Too Large", "Cererea depaseste 1 MiB."};
    result.keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");
    return std::nullopt;
}

} // namespace

/// Follows the request boundaries of one connection. It sees each byte once:
/// its readyRead slot runs before the HTTP layer's and only peeks.
class RequestFramer : public QObject {
public:
    RequestFramer(QTcpSocket* socket, const BoundedTcpServer::Limits& limits)
        : QObject(socket), m_socket(socket), m_limits(limits) {
        connect(socket, &QTcpSocket::readyRead, this, &RequestFramer::inspect);
        connect(socket, &QTcpSocket::bytesWritten, this, &RequestFramer::written);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RequestFramer::timedOut);
        // The first request's head is due from the moment of connecting.
        m_inHead = true;
        m_timer.start(m_limits.headDeadlineMs);
    }

    /// Between requests, with nothing left to send and no answer on its way
    /// (a file being sent, or an answer waiting for the database).
    bool idle() const {
        return !m_inHead && m_bodyLeft == 0 && m_socket->bytesToWrite() == 0 &&
               !m_socket->property(streamingProperty).toBool();
    }
    /// When the connection last became idle or began a request (ms).
    qint64 since() const { return m_since; }
    QTcpSocket* socket() const { return m_socket; }

private:
    void inspect() {
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype at = 0;
        while (at < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, fresh.size() - at));
                m_bodyLeft -= take;
                at += take;
                if (m_bodyLeft == 0)
                    requestComplete();
                continue;
            }
            if (!m_inHead && m_socket->property(streamingProperty).toBool()) {
                // A request pipelined behind a file still being sent: its
                // answer would land inside the file. The connection ends
                // after the file, and the client asks again on a new one.
                stopReading();
                m_closeWhenSent = true;
                return;
            }
            if (!m_inHead) {
                // A new request's first byte: its head is due within the deadline.
                m_inHead = true;
                m_since = now();
                m_timer.start(m_limits.headDeadlineMs);
            }
            const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 3);
            m_head += fresh.sliced(at);
            if (const auto refusal = checkFirstLine())
                return refuse(*refusal);
            const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
            if (end < 0 || end + 4 > BoundedTcpServer::maxHeadBytes) {
                if (m_head.size() > BoundedTcpServer::maxHeadBytes)
                    return refuse({431, "Request Header Fields Too Large",
                                   "Antetul cererii este prea mare."});
                return;
            }
            const qsizetype headEnd = end + 4;
            at = fresh.size() - (m_head.size() - headEnd);
            const QByteArray head = m_head.first(headEnd);
            m_head.clear();
            Head parsed;
            if (const auto refusal = readHead(head, parsed))
                return refuse(*refusal);
            m_inHead = false;
            m_keepAlive = parsed.keepAlive;
            m_bodyLeft = parsed.bodyLength;
            if (m_bodyLeft > 0 && parsed.expectContinue)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            if (m_bodyLeft == 0)
                requestComplete();
        }
    }

    // The request line is judged as soon as it is complete: an HTTP/0.9
    // request ends with it and would otherwise wait for a head that never
    // comes.
    std::optional<Refusal> checkFirstLine() {
        const qsizetype lineEnd = m_head.indexOf('\n');
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray line = m_head.first(lineEnd);
        if (line.endsWith('\r'))
            line.chop(1);
        bool http10 = false;
        return checkRequestLine(line, http10);
    }

    void requestComplete() {
        m_timer.start(m_limits.idleMs);
        m_since = now();
        // The HTTP layer answers in its own readyRead slot, after this one;
        // the connection ends once that answer is out.
        if (!m_keepAlive)
            m_closeWhenSent = true;
    }

    void written() {
        // A client taking a long answer is not idle.
        if (!m_inHead && m_bodyLeft == 0)
            m_timer.start(m_limits.idleMs);
        if (m_closeWhenSent && m_socket->bytesToWrite() == 0 &&
            !m_socket->property(streamingProperty).toBool())
            m_socket->disconnectFromHost();
    }

    void timedOut() {
        if (m_inHead)
            return refuse({408, "Request Timeout", "Cererea nu a sosit la timp."});
        // Idle between requests: close quietly; an answer still being
        // written goes out first.
        m_socket->disconnectFromHost();
    }

    // Nothing of this connection may reach the HTTP layer any more; what
    // still comes is read and dropped, up to a bound.
    void stopReading() {
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->readAll();
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            m_drained += m_socket->readAll().size();
            if (m_drained > drainBytes)
                m_socket->abort();
        });
    }

    void refuse(const Refusal& refusal) {
        m_timer.stop();
        m_inHead = false;
        stopReading();
        const QByteArray body = QByteArray(refusal.text) + "\n";
        m_socket->write("HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + refusal.reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QTimer::singleShot(drainMilliseconds, m_socket,
                           [socket = m_socket] { socket->disconnectFromHost(); });
    }

    QTcpSocket* m_socket;
    BoundedTcpServer::Limits m_limits;
    QTimer m_timer;
    qint64 m_since = now();
    QByteArray m_head;
    bool m_inHead = false;
    bool m_keepAlive = true;
    bool m_closeWhenSent = false;
    qint64 m_bodyLeft = 0;
    qint64 m_drained = 0;
};

void BoundedTcpServer::setStreaming(QTcpSocket* socket, bool streaming) {
    socket->setProperty(streamingProperty, streaming);
}

BoundedTcpServer::BoundedTcpServer(QObject* parent) : QTcpServer(parent) {
    connect(this, &QTcpServer::acceptError, this, &BoundedTcpServer::acceptFailed);
    setLimits({});
}

void BoundedTcpServer::setLimits(const Limits& limits) {
    m_limits = limits;
    if (m_limits.maxConnections > 0)
        return;
    // Leave room below the descriptor limit for the database, logs and the
    // listening socket itself.
    rlimit files{};
    const rlim_t soft = getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    m_limits.maxConnections = int(qBound<rlim_t>(16, soft > 64 ? soft - 64 : 16, 10000));
}

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (m_connections.size() >= m_limits.maxConnections && !closeOldest()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_backoffMs = 0;
    auto* framer = new RequestFramer(socket, m_limits);
    m_connections.append(framer);
    connect(socket, &QTcpSocket::disconnected, this, [this, framer, socket] {
        m_connections.removeOne(framer);
        socket->deleteLater();
    });
    addPendingConnection(socket);
}

bool BoundedTcpServer::closeOldest() {
    RequestFramer* oldest = nullptr;
    for (RequestFramer* framer : std::as_const(m_connections)) {
        const bool better = !oldest || (framer->idle() && !oldest->idle()) ||
                            (framer->idle() == oldest->idle() && framer->since() < oldest->since());
        if (better)
            oldest = framer;
    }
    if (!oldest)
        return false;
    m_connections.removeOne(oldest);
    oldest->socket()->abort();
    return true;
}

void BoundedTcpServer::acceptFailed() {
    // Out of descriptors: every further accept fails at once, so trying on
    // would only spin. Free one and try again a little later.
    pauseAccepting();
    closeOldest();
    m_backoffMs = qMin(maxBackoffMs, qMax(10, m_backoffMs * 2));
    QTimer::singleShot(m_backoffMs, this, [this] { resumeAccepting(); });
}
