// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test server that answers the update check and serves one release with
// its ".sig", as quizora-server does.

#include "test_net_server.h"

#include <QFile>
#include <QTimer>

inline const QString releasePath = QStringLiteral("/descarcare/quizora");

/// Serves the check (offering 10.0.17), HEAD declaring `declared` bytes (-1:
/// the file's size), the file and its signature; a null file or signature is
/// not found.
inline void serveRelease(TinyHttpServer& server, const QByteArray& file,
                         const QByteArray& signature, qint64 declared = -1) {
    server.handler = [=, &server](const QByteArray& request) {
        const QByteArray line = TinyHttpServer::requestLine(request);
        const QByteArray path = line.split(' ').value(1);
        if (line.startsWith("POST"))
            return TinyHttpServer::response(200,
                                            "OK|-|10.0.17|-|" + server.url(releasePath).toUtf8());
        if (line.startsWith("HEAD"))
            return "HTTP/1.1 200 OK\r\nContent-Length: " +
                   QByteArray::number(declared < 0 ? file.size() : declared) +
                   "\r\nConnection: close\r\n\r\n";
        if (path == releasePath.toUtf8() + ".sig")
            return signature.isNull() ? TinyHttpServer::response(404, "no")
                                      : TinyHttpServer::response(200, signature);
        if (path == releasePath.toUtf8())
            return file.isNull() ? TinyHttpServer::response(404, "no")
                                 : TinyHttpServer::response(200, file);
        return TinyHttpServer::response(404, "no");
    };
}

/// A hostile release server: HEAD gets `headAnswer`, and a GET of the release
/// gets `getHead` and then a body that never ends, as fast as the program
/// takes it or, with `trickleMs`, `trickleBytes` every `trickleMs`. It never holds
/// more than a little of that body itself, so the test process's memory is
/// the program's.
class EndlessServer {
public:
    QByteArray headAnswer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    QByteArray getHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    int trickleMs = 0;
    QByteArray trickleBytes = "x"; ///< sent every `trickleMs`
    qint64 sent = 0;               ///< body bytes sent so far

    EndlessServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(releasePath);
    }

private:
    static constexpr qint64 chunk = qint64{64} * 1024;
    static constexpr qint64 backlog = 4 * chunk;

    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        if (request.startsWith("HEAD")) {
            socket->write(headAnswer);
            socket->disconnectFromHost();
        } else if (!TinyHttpServer::requestLine(request).contains(releasePath.toUtf8() + ' ')) {
            socket->write(TinyHttpServer::response(404, "no"));
            socket->disconnectFromHost();
        } else {
            socket->write(getHead);
            if (trickleMs > 0)
                trickle(socket);
            else
                flood(socket);
        }
    }
    void flood(QTcpSocket* socket) {
        const QByteArray bytes(chunk, 'x');
        auto more = [this, socket, bytes] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < backlog) {
                socket->write(bytes);
                sent += bytes.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }
    void trickle(QTcpSocket* socket) {
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
            socket->write(trickleBytes);
            sent += trickleBytes.size();
        });
        timer->start(trickleMs);
    }

    QTcpServer m_server;
};

/// This process's resident memory in bytes: `field` "VmRSS" for now,
/// "VmHWM" for the peak since resetPeakMemory(); -1 when unknown.
inline qint64 memoryOfThisProcess(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(qstrlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toLongLong() *
                   1024;
    return -1;
}

/// Starts the peak ("VmHWM") afresh at the memory in use now.
inline bool resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
