// SPDX-License-Identifier: GPL-3.0-or-later
#include "boundedtcpserver.h"
#include "requesthead.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a refused client may keep sending before the connection is cut;
// reading on for a moment lets it receive the refusal instead of a reset.
constexpr int drainMilliseconds = 3000;
constexpr qint64 drainBytes = qint64{8} * 1024 * 1024;
constexpr int maxBackoffMs = 1000;
// Connections accepted in one go before other work gets its turn.
constexpr int acceptBatch = 64;
const char* const streamingProperty = "quizoraStreaming";
const char* const framerProperty = "quizoraFramer";

qint64 now() {
    return QDeadlineTimer::current().deadline();
}

bool isStreaming(const QTcpSocket* socket) {
    return socket->property(streamingProperty).toBool();
}

} // namespace

/// Follows the request boundaries of one connection. Its readyRead slot runs
/// before the HTTP layer's and only peeks; a second one runs after it and
/// notes what the HTTP layer took, so each byte is looked at once.
class RequestFramer : public QObject {
public:
    RequestFramer(QTcpSocket* socket, const BoundedTcpServer::Limits& limits)
        : QObject(socket), m_socket(socket), m_limits(limits) {
        socket->setProperty(framerProperty, QVariant::fromValue<QObject*>(this));
        connect(socket, &QTcpSocket::readyRead, this, &RequestFramer::inspect);
        connect(socket, &QTcpSocket::bytesWritten, this, &RequestFramer::written);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RequestFramer::timedOut);
        // The first request's head is due from the moment of connecting.
        m_inHead = true;
        m_timer.start(m_limits.headDeadlineMs);
    }

    /// Once the HTTP layer has connected its reader.
    void followHttpLayer() {
        connect(m_socket, &QTcpSocket::readyRead, this, &RequestFramer::afterHttp);
    }

    /// How little closing this connection loses: 0 idle between requests,
    /// 1 waiting for its head, 2 sending its body, 3 waiting for an answer
    /// from the database; -1 while an answer is being sent, which is never
    /// cut for a newcomer.
    int evictionRank() const {
        if (m_files > 0 || m_socket->bytesToWrite() > 0)
            return -1;
        if (isStreaming(m_socket))
            return 3;
        if (m_bodyLeft > 0)
            return 2;
        return m_inHead ? 1 : 0;
    }
    /// When the connection last became idle or began a request (ms).
    qint64 since() const { return m_since; }
    QTcpSocket* socket() const { return m_socket; }
    void fileOpened() { ++m_files; }
    void fileClosed() { --m_files; }

    /// An answer written later is out; a refusal waiting behind it follows.
    void answerDone() {
        if (m_refusal && !m_reading)
            QMetaObject::invokeMethod(this, &RequestFramer::sendRefusal, Qt::QueuedConnection);
    }

private:
    // The stream position of the first byte the HTTP layer has not taken.
    qint64 firstUnread() const { return m_seen - m_socket->bytesAvailable(); }

    void inspect() {
        const qint64 available = m_socket->bytesAvailable();
        const QByteArray fresh = m_socket->peek(available).sliced(qMin(m_unread, available));
        m_seen += fresh.size();
        m_unread = available;
        if (m_refusal)
            return; // what follows a malformed request is dropped with it
        if (isStreaming(m_socket) && !m_inHead && m_bodyLeft == 0 && available > 0) {
            // A request pipelined behind an answer still to come (a file, or
            // a wait for the database): its answer would overtake that one
            // or land inside the file. The connection ends after that
            // answer, and the client asks again on a new one.
            stopReading();
            m_closeWhenSent = true;
            return;
        }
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
            if (!m_inHead) {
                // Line ends between requests are skipped, as the HTTP layer
                // skips them.
                if (fresh[at] == '\r' || fresh[at] == '\n') {
                    ++at;
                    continue;
                }
                // A new request's first byte: its head is due within the deadline.
                m_inHead = true;
                m_since = now();
                m_requestStart = m_seen - fresh.size() + at;
                m_timer.start(m_limits.headDeadlineMs);
            }
            const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 2);
            m_head += fresh.sliced(at);
            const HeadScan scan = scanHead(m_head, searchFrom);
            if (scan.refusal)
                return refuse(*scan.refusal);
            if (scan.end < 0)
                return;
            const qsizetype end = scan.end;
            at = fresh.size() - (m_head.size() - end);
            const QByteArray head = m_head.first(end);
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

    void afterHttp() {
        m_unread = m_socket->bytesAvailable();
        // The HTTP layer takes one request at a time; once it has taken the
        // last one before a malformed request, it must not read on.
        if (m_refusal && m_reading && firstUnread() >= m_refuseAt)
            stopAndRefuse();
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
        if (m_closeWhenSent && m_socket->bytesToWrite() == 0 && !isStreaming(m_socket))
            m_socket->disconnectFromHost();
    }

    void timedOut() {
        if (m_inHead)
            return refuse({408, "Request Timeout", "Cererea nu a sosit la timp."});
        // Idle between requests, or a peer that took nothing of its answer
        // for as long: an answer it does not take would hold the
        // connection (and a file) for ever, so it is cut.
        close();
    }

    void close() {
        if (m_socket->bytesToWrite() > 0)
            m_socket->abort();
        else
            m_socket->disconnectFromHost();
    }

    // Nothing of this connection may reach the HTTP layer any more; what
    // still comes is read and dropped, up to a bound.
    void stopReading() {
        m_reading = false;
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

    // The requests before a malformed one are answered first, in order: the
    // refusal waits until the HTTP layer has taken them.
    void refuse(const Refusal& refusal) {
        m_timer.stop();
        m_inHead = false;
        m_head.clear();
        m_refusal = refusal;
        m_refuseAt = m_requestStart;
        if (firstUnread() >= m_refuseAt)
            stopAndRefuse();
    }

    void stopAndRefuse() {
        stopReading();
        if (!isStreaming(m_socket))
            sendRefusal();
    }

    void sendRefusal() {
        if (m_refused || isStreaming(m_socket))
            return;
        m_refused = true;
        const QByteArray body = QByteArray(m_refusal->text) + "\n";
        m_socket->write("HTTP/1.1 " + QByteArray::number(m_refusal->status) + ' ' +
                        m_refusal->reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Out now: a client that closed its side after sending must still
        // get it before the socket sees the end.
        m_socket->flush();
        QTimer::singleShot(drainMilliseconds, this, [this] { close(); });
    }

    QTcpSocket* m_socket;
    BoundedTcpServer::Limits m_limits;
    QTimer m_timer;
    qint64 m_since = now();
    QByteArray m_head;
    bool m_inHead = false;
    bool m_keepAlive = true;
    bool m_closeWhenSent = false;
    bool m_reading = true;
    qint64 m_bodyLeft = 0;
    qint64 m_drained = 0;
    qint64 m_seen = 0;         ///< bytes of the stream looked at
    qint64 m_unread = 0;       ///< of those, still unread by the HTTP layer
    qint64 m_requestStart = 0; ///< stream position of the request's first byte
    std::optional<Refusal> m_refusal;
    qint64 m_refuseAt = 0; ///< stream position of the refused request
    bool m_refused = false;
    int m_files = 0;
};

namespace {

RequestFramer* framerOf(const QTcpSocket* socket) {
    return static_cast<RequestFramer*>(socket->property(framerProperty).value<QObject*>());
}

} // namespace

void BoundedTcpServer::setStreaming(QTcpSocket* socket, bool streaming) {
    socket->setProperty(streamingProperty, streaming);
    if (RequestFramer* framer = framerOf(socket); framer && !streaming)
        framer->answerDone();
}

BoundedTcpServer::FileSlot::FileSlot(QTcpSocket* socket) {
    RequestFramer* framer = framerOf(socket);
    auto* server = framer ? qobject_cast<BoundedTcpServer*>(socket->parent()) : nullptr;
    if (!server)
        return;
    // Counted as sending first, so making room never closes this very one.
    framer->fileOpened();
    const int maxFiles = qMax(1, server->m_limits.maxDescriptors / 4);
    if (server->m_files >= maxFiles || (server->descriptorsFull() && !server->evictOne())) {
        framer->fileClosed();
        return;
    }
    ++server->m_files;
    m_server = server;
    m_framer = framer;
}

BoundedTcpServer::FileSlot::~FileSlot() {
    if (m_server)
        --m_server->m_files;
    if (auto* framer = static_cast<RequestFramer*>(m_framer.data()))
        framer->fileClosed();
}

BoundedTcpServer::BoundedTcpServer(QObject* parent) : QTcpServer(parent) {
    setLimits({});
}

BoundedTcpServer::~BoundedTcpServer() {
    delete m_acceptNotifier;
    if (m_acceptDescriptor >= 0)
        ::close(m_acceptDescriptor);
}

void BoundedTcpServer::setLimits(const Limits& limits) {
    m_limits = limits;
    if (m_limits.maxDescriptors > 0)
        return;
    // Leave room below the descriptor limit for the database, logs and the
    // listening socket itself.
    rlimit files{};
    const rlim_t soft = getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    m_limits.maxDescriptors = int(qBound<rlim_t>(16, soft > 64 ? soft - 64 : 16, 10000));
}

bool BoundedTcpServer::listenBounded(const QHostAddress& address, quint16 port) {
    if (!listen(address, port))
        return false;
    // QTcpServer goes on trying to accept while the process has no
    // descriptor left, in a loop; this server accepts itself and sees it.
    // A copy of the descriptor: an event loop watches each one once, and
    // QTcpServer keeps its own (paused) watch on the original.
    pauseAccepting();
    m_acceptDescriptor = ::fcntl(int(socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (m_acceptDescriptor < 0) {
        close();
        return false;
    }
    m_acceptNotifier = new QSocketNotifier(m_acceptDescriptor, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &BoundedTcpServer::acceptReady);
    return true;
}

QTcpSocket* BoundedTcpServer::nextPendingConnection() {
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    // Taking one lets QTcpServer accept again; this server accepts itself.
    pauseAccepting();
    return socket;
}

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor) {
    accepted(int(socketDescriptor));
}

void BoundedTcpServer::acceptReady() {
    for (int i = 0; i < acceptBatch; ++i) {
        const int descriptor =
            ::accept4(m_acceptDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            accepted(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            outOfDescriptors();
        return;
    }
}

bool BoundedTcpServer::descriptorsFull() const {
    return m_connections.size() + m_files >= m_limits.maxDescriptors;
}

void BoundedTcpServer::accepted(int descriptor) {
    if (descriptorsFull() && !evictOne()) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_backoffMs = 0;
    auto* framer = new RequestFramer(socket, m_limits);
    m_connections.append(framer);
    connect(socket, &QTcpSocket::disconnected, this, [this, framer, socket] {
        m_connections.removeOne(framer);
        socket->deleteLater();
    });
    // The HTTP layer takes the socket and connects its reader at once.
    const QPointer<RequestFramer> alive(framer);
    addPendingConnection(socket);
    Q_EMIT newConnection();
    if (alive)
        framer->followHttpLayer();
}

bool BoundedTcpServer::evictOne() {
    RequestFramer* chosen = nullptr;
    int chosenRank = -1;
    for (RequestFramer* framer : std::as_const(m_connections)) {
        const int rank = framer->evictionRank();
        if (rank < 0)
            continue;
        if (!chosen || rank < chosenRank ||
            (rank == chosenRank && framer->since() < chosen->since())) {
            chosen = framer;
            chosenRank = rank;
        }
    }
    if (!chosen)
        return false;
    m_connections.removeOne(chosen);
    chosen->socket()->abort();
    return true;
}

void BoundedTcpServer::outOfDescriptors() {
    // Every further accept would fail at once, so trying on would only
    // spin. Free one and try again a little later.
    m_acceptNotifier->setEnabled(false);
    evictOne();
    m_backoffMs = qMin(maxBackoffMs, qMax(10, m_backoffMs * 2));
    QTimer::singleShot(m_backoffMs, this, [this] { m_acceptNotifier->setEnabled(true); });
}
