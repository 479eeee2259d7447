// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Raw HTTP on a socket for the server tests: answers read as they come,
// and whether the server closed the connection.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

// Reads from `socket` until one whole answer (head and the body its
// Content-Length declares) has come, the peer closed, or 5 s passed.
inline QByteArray readAnswer(QTcpSocket& socket, QByteArray& buffer) {
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        buffer += socket.readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            static const QRegularExpression length(
                QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
            const QRegularExpressionMatch match =
                length.match(QString::fromLatin1(buffer.first(headEnd)));
            const qsizetype total =
                headEnd + 4 + (match.hasMatch() ? match.captured(1).toLongLong() : 0);
            if (buffer.size() >= total) {
                QByteArray answer = buffer.first(total);
                buffer.remove(0, total);
                return answer;
            }
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return std::exchange(buffer, {});
}

// True once the peer has closed `socket` (within 5 s).
inline bool closedByPeer(QTcpSocket& socket) {
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    return socket.state() != QAbstractSocket::ConnectedState;
}
