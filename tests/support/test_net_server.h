// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tiny HTTP server on 127.0.0.1 for tests: it records every request and
// answers with whatever the test's handler returns (nothing: stays silent).
// It runs in the test's own thread, so it answers while a blocking request
// spins its local event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <utility>

class TinyHttpServer {
public:
    using Handler = std::function<QByteArray(const QByteArray& request)>;

    TinyHttpServer() {
        // Port 0 lets the system choose a free loopback port; url and port read that port back
        // from the listener.
        m_server.listen(QHostAddress::LocalHost, 0);
        // m_server is the context object, so this connection ends with the member and accept never
        // runs after the server is gone.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    /// http://127.0.0.1:<port> + path.
    QString url(const QString& path = QStringLiteral("/")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }

    /// A complete answer that closes the connection.
    static QByteArray response(int status, const QByteArray& body,
                               const QByteArray& extraHeaders = {}) {
        // The reason phrase is "Status" for every code. Content-Length is the body's byte count,
        // so a body "ok" gives "Content-Length: 2".
        return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" + extraHeaders +
               "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    /// The value of a request header, empty when absent.
    static QByteArray header(const QByteArray& request, const QByteArray& name) {
        // Only the head before the blank line is searched, so a colon in the body never matches.
        // Names compare case-insensitively, and trimmed() strips the '\r' left by splitting on
        // '\n'.
        const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    static QByteArray requestLine(const QByteArray& request) {
        return request.left(request.indexOf("\r\n"));
    }
    static QByteArray body(const QByteArray& request) {
        // The body starts four bytes past the start of the blank line that ends the head.
        return request.mid(request.indexOf("\r\n\r\n") + 4);
    }

    /// Answers the requests the handler left waiting.
    void answerWaiting(const QByteArray& answer) {
        // exchange empties m_waiting first, so each waiting socket is answered at most once. A
        // QPointer that is null means its socket was already deleted after disconnecting.
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_waiting, {}))
            if (socket)
                send(socket, answer);
    }

    // An empty answer from the handler leaves the socket waiting for answerWaiting.
    Handler handler = [](const QByteArray&) { return response(200, "ok"); };
    QList<QByteArray> requests;

private:
    static void send(QTcpSocket* socket, const QByteArray& answer) {
        socket->write(answer);
        socket->disconnectFromHost();
    }

    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Each connection has its own buffer, shared with its readyRead lambda, because one
            // request may arrive over several reads.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!complete(*buffer))
                    return;
                requests.append(*buffer);
                const QByteArray answer = handler(*buffer);
                // Clearing lets a later request on the same connection start afresh.
                buffer->clear();
                if (answer.isEmpty())
                    m_waiting.append(socket);
                else
                    send(socket, answer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    static bool complete(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray length = header(request, "Content-Length");
        // For a head ending at 40, the body starts at 44, so a 50-byte request with length 6 is
        // complete (50 - 44 = 6). With no Content-Length, a complete head is enough.
        return request.size() - (end + 4) >= (length.isEmpty() ? 0 : length.toLongLong());
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_waiting;
};
