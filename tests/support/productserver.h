// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

/// A loopback port nothing listens on right now.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool serverAnswers(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

/// Starts the product web server (QUIZORA_SERVER_BINARY) on `port` with its
/// database in `database` and the sample sets, and waits until it answers.
inline bool startProductServer(QProcess& server, quint16 port, const QString& database) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                 {QStringLiteral("serve"), QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"), database,
                  QStringLiteral("--sets"), QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")});
    return server.waitForStarted() &&
           QTest::qWaitFor([port] { return serverAnswers(port); }, 15000);
}
