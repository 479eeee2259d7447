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
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/ioctl.h>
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
// Bytes of whole requests, and of their answers, that may wait for the HTTP
// layer and the client before no more is read; and how much one read may
// bring beyond the request being received.
constexpr qint64 pipelineBytes = qint64{64} * 1024;
constexpr qint64 pipelineAnswerBytes = qint64{1024} * 1024;
constexpr qint64 readRoomBytes = qint64{256} * 1024;
constexpr qint64 evictionGraceMs = 1000;
constexpr int capRetryMs = 200;
constexpr int minListenBacklog = 1024;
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
        socket->setReadBufferSize(readRoomBytes);
        // The first request's head is due from the moment of connecting.
        m_inHead = true;
        m_timer.start(m_limits.headDeadlineMs);
    }

    /// Once the HTTP layer has connected its reader.
    void followHttpLayer() {
        connect(m_socket, &QTcpSocket::readyRead, this, &RequestFramer::afterHttp);
    }

    /// How little closing this connection for a newcomer loses: 0 nothing
    /// received of a request (a new connection, or one between requests),
    /// 1 part of a head; -1 while a whole request came (even if only the
    /// kernel holds it yet) or an answer is under way, and for a moment
    /// after an answer, so the next request about to come is not cut
    /// either. (A new connection is accepted once its first bytes came, or
    /// after the client kept silent a while: see listenBounded.)
    int evictionRank() const {
        if (m_bodyLeft > 0 || m_sending > 0 || isStreaming(m_socket) ||
            m_socket->bytesToWrite() > 0 || m_completeEnd > firstUnread() || m_refusal ||
            (m_completeEnd > 0 && now() - m_since < evictionGraceMs))
            return -1;
        int unread = 0;
        if (::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &unread) != 0 || unread > 0)
            return -1;
        return m_head.head().isEmpty() && m_socket->bytesAvailable() == 0 ? 0 : 1;
    }
    /// When the connection last became idle or began a request (ms).
    qint64 since() const { return m_since; }
    QTcpSocket* socket() const { return m_socket; }
    /// The HTTP layer has taken the request after which the connection ends.
    bool closesAfterAnswer() const { return m_closeAfter >= 0 && firstUnread() >= m_closeAfter; }
    void sendingStarted() { ++m_sending; }
    void sendingEnded() { --m_sending; }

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
        const qint64 freshCount = qMax<qint64>(0, available - m_unread);
        m_unread = available;
        const qint64 freshStart = m_seen;
        m_seen += freshCount;
        if (m_refusal)
            return; // what follows a malformed request is dropped with it
        if (isStreaming(m_socket) && available > 0) {
            // A request pipelined behind an answer still to come (a file, or
            // a wait for the database): its answer would overtake that one
            // or land inside the file. The connection ends after that
            // answer, and the client asks again on a new one.
            stopReading();
            m_closeAfter = 0;
            return;
        }
        // The HTTP layer emits readyRead again for what it left; nothing new.
        if (freshCount == 0)
            return adjustReading();
        const QByteArray buffered = m_socket->peek(available);
        const QByteArrayView fresh = QByteArrayView(buffered).sliced(available - freshCount);
        qsizetype at = 0;
        while (at < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, fresh.size() - at));
                m_bodyLeft -= take;
                at += take;
                if (m_bodyLeft == 0)
                    requestComplete(freshStart + at);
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
                m_requestStart = freshStart + at;
                m_timer.start(m_limits.headDeadlineMs);
            }
            at += m_head.take(fresh.sliced(at));
            if (m_head.refusal())
                return refuse(*m_head.refusal());
            if (!m_head.isComplete())
                break;
            Head parsed;
            const auto refusal = readHead(m_head.head(), parsed);
            m_head.reset();
            if (refusal)
                return refuse(*refusal);
            m_inHead = false;
            m_keepAlive = parsed.keepAlive;
            m_bodyLeft = parsed.bodyLength;
            if (m_bodyLeft > 0 && parsed.expectContinue)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            if (m_bodyLeft == 0)
                requestComplete(freshStart + at);
        }
        adjustReading();
    }

    // Whole requests the HTTP layer has yet to take are work enough: no more
    // is read until it has taken most of them, and then much at once. So a
    // long pipeline waits in the kernel (and at its sender) rather than
    // here, and each read brings many bytes, not the few the HTTP layer just
    // took; the request being received always has room for its head and
    // body.
    void adjustReading() {
        if (!m_reading)
            return;
        const qint64 waiting = m_socket->bytesAvailable();
        const bool requestsWaiting = m_completeEnd > firstUnread();
        const bool full = requestsWaiting && (waiting >= pipelineBytes ||
                                              m_socket->bytesToWrite() >= pipelineAnswerBytes);
        m_socket->setReadBufferSize(full ? qMax<qint64>(1, waiting)
                                         : waiting + m_bodyLeft + readRoomBytes);
    }

    void afterHttp() {
        m_unread = m_socket->bytesAvailable();
        // The HTTP layer takes one request at a time; once it has taken the
        // last one before a malformed request, it must not read on.
        if (m_refusal && m_reading && firstUnread() >= m_refuseAt)
            return stopAndRefuse();
        adjustReading();
    }

    void requestComplete(qint64 end) {
        m_completeEnd = end;
        m_timer.start(m_limits.idleMs);
        m_since = now();
        // The HTTP layer answers in its own readyRead slot, after this one;
        // the connection ends once that answer is out.
        if (!m_keepAlive && m_closeAfter < 0)
            m_closeAfter = end;
    }

    void written() {
        // A client taking a long answer is not idle.
        if (!m_inHead && m_bodyLeft == 0)
            m_timer.start(m_limits.idleMs);
        adjustReading();
        if (closesAfterAnswer() && m_socket->bytesToWrite() == 0 && !isStreaming(m_socket))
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
        m_socket->setReadBufferSize(0);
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
        m_head.reset();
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
    HeadReader m_head;
    bool m_inHead = false;
    bool m_keepAlive = true;
    qint64 m_closeAfter = -1; ///< stream position after the last request answered
    bool m_reading = true;
    qint64 m_bodyLeft = 0;
    qint64 m_drained = 0;
    qint64 m_seen = 0;         ///< bytes of the stream looked at
    qint64 m_unread = 0;       ///< of those, still unread by the HTTP layer
    qint64 m_requestStart = 0; ///< stream position of the request's first byte
    qint64 m_completeEnd = 0;  ///< stream position after the last whole request
    std::optional<Refusal> m_refusal;
    qint64 m_refuseAt = 0; ///< stream position of the refused request
    bool m_refused = false;
    int m_sending = 0;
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

bool BoundedTcpServer::closesAfterAnswer(const QTcpSocket* socket) {
    const RequestFramer* framer = framerOf(socket);
    return framer && framer->closesAfterAnswer();
}

BoundedTcpServer::SendSlot::SendSlot(QTcpSocket* socket, qint64 heldBytes) {
    RequestFramer* framer = framerOf(socket);
    auto* server = framer ? qobject_cast<BoundedTcpServer*>(socket->parent()) : nullptr;
    if (!server)
        return;
    // Counted as sending first, so making room never closes this very one.
    framer->sendingStarted();
    const bool file = heldBytes == 0;
    const int maxSending = qMax(1, server->m_limits.maxDescriptors / 4);
    if (server->m_sending >= maxSending ||
        server->m_heldBytes + heldBytes > server->m_limits.maxHeldBytes ||
        (file && server->descriptorsFull() && !server->evictOne())) {
        framer->sendingEnded();
        return;
    }
    ++server->m_sending;
    server->m_files += file ? 1 : 0;
    server->m_heldBytes += heldBytes;
    m_heldBytes = heldBytes;
    m_server = server;
    m_framer = framer;
}

BoundedTcpServer::SendSlot::~SendSlot() {
    if (m_server) {
        --m_server->m_sending;
        m_server->m_files -= m_heldBytes == 0 ? 1 : 0;
        m_server->m_heldBytes -= m_heldBytes;
        m_server->resumeAccepting();
    }
    if (auto* framer = static_cast<RequestFramer*>(m_framer.data()))
        framer->sendingEnded();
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
    // Room in the backlog for a classroom arriving at once, and for as many
    // newcomers as there are connections, so they wait there instead of
    // sending their SYN again a second later (the kernel caps it at
    // net.core.somaxconn).
    setListenBacklogSize(qMax(minListenBacklog, m_limits.maxDescriptors));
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
    // The kernel hands over a connection once its first bytes came (or the
    // client kept silent for a second): one that has sent nothing by then
    // is the first to make room at the cap, one whose request came never.
    const int deferSeconds = 1;
    ::setsockopt(m_acceptDescriptor, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds,
                 sizeof deferSeconds);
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
        // At the cap, newcomers wait in the listen backlog until a
        // connection ends, rather than one whose request came being cut;
        // only a connection idle between requests makes room.
        if (descriptorsFull() && !evictOne()) {
            // Looked at again when a connection ends, and now and then, as
            // one may have become idle long enough to make room.
            m_acceptNotifier->setEnabled(false);
            QTimer::singleShot(capRetryMs, this, &BoundedTcpServer::resumeAccepting);
            return;
        }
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
        resumeAccepting();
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

void BoundedTcpServer::resumeAccepting() {
    // At the cap too: acceptReady makes room or pauses again.
    if (m_acceptNotifier && !m_acceptNotifier->isEnabled() && !m_backingOff)
        m_acceptNotifier->setEnabled(true);
}

void BoundedTcpServer::outOfDescriptors() {
    // Every further accept would fail at once, so trying on would only
    // spin. Free one and try again a little later.
    m_acceptNotifier->setEnabled(false);
    evictOne();
    m_backoffMs = qMin(maxBackoffMs, qMax(10, m_backoffMs * 2));
    m_backingOff = true;
    QTimer::singleShot(m_backoffMs, this, [this] {
        m_backingOff = false;
        resumeAccepting();
    });
}
