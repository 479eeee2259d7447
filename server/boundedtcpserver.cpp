// SPDX-License-Identifier: GPL-3.0-or-later
#include "boundedtcpserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// How long a refused client may keep sending before the connection is cut;
// reading on for a moment lets it receive the refusal instead of a reset.
constexpr int drainMilliseconds = 3000;
constexpr qint64 drainBytes = 8 * 1024 * 1024;
constexpr int idleMilliseconds = 60000;

/// Follows the request boundaries of one connection. It sees each byte once:
/// its readyRead slot runs before the HTTP layer's and only peeks.
class RequestFramer : public QObject {
public:
    explicit RequestFramer(QTcpSocket* socket) : QObject(socket), m_socket(socket) {
        connect(socket, &QTcpSocket::readyRead, this, &RequestFramer::inspect);
        // A connection that sends nothing for a while is closed, so idle or
        // stalled clients cannot hold sockets open for ever; an answer still
        // being written goes out first.
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleMilliseconds);
        connect(&m_idle, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
        m_idle.start();
    }

private:
    void inspect() {
        m_idle.start();
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype at = 0;
        while (at < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, fresh.size() - at));
                m_bodyLeft -= take;
                at += take;
                continue;
            }
            const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 3);
            m_head += fresh.sliced(at);
            const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
            if (end < 0) {
                if (m_head.size() > BoundedTcpServer::maxHeadBytes)
                    return refuse(431, "Request Header Fields Too Large",
                                  "Antetul cererii este prea mare.");
                return;
            }
            const qsizetype headEnd = end + 4;
            at = fresh.size() - (m_head.size() - headEnd);
            const QByteArray head = m_head.first(headEnd);
            m_head.clear();
            if (!startBody(head))
                return;
        }
    }

    // Reads the framing headers of one request head; false when it was refused.
    bool startBody(const QByteArray& head) {
        qint64 length = 0;
        bool lengthSeen = false;
        const QList<QByteArray> lines = head.split('\n');
        for (const QByteArray& rawLine : lines) {
            const qsizetype colon = rawLine.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = rawLine.first(colon).trimmed().toLower();
            const QByteArray value = rawLine.sliced(colon + 1).trimmed();
            if (name == "transfer-encoding") {
                refuse(411, "Length Required", "Cererea trebuie sa isi declare lungimea.");
                return false;
            }
            if (name == "content-length") {
                bool ok = false;
                const qint64 declared = value.toLongLong(&ok);
                if (!ok || declared < 0 || (lengthSeen && declared != length)) {
                    refuse(400, "Bad Request", "Lungimea cererii nu este valida.");
                    return false;
                }
                length = declared;
                lengthSeen = true;
            }
        }
        if (length > BoundedTcpServer::maxBodyBytes) {
            refuse(413, "Payload Too Large", "Cererea depaseste 1 MiB.");
            return false;
        }
        m_bodyLeft = length;
        return true;
    }

    void refuse(int status, const char* reason, const char* text) {
        // Nothing of this connection may reach the HTTP layer any more.
        disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        const QByteArray body = QByteArray(text) + "\n";
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        m_socket->readAll();
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            m_drained += m_socket->readAll().size();
            if (m_drained > drainBytes)
                m_socket->abort();
        });
        QTimer::singleShot(drainMilliseconds, m_socket,
                           [socket = m_socket] { socket->disconnectFromHost(); });
    }

    QTcpSocket* m_socket;
    QTimer m_idle;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_drained = 0;
};

} // namespace

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    new RequestFramer(socket);
    addPendingConnection(socket);
}
