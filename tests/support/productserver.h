// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

/// A loopback port that nothing listens on right now.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

/// True when something accepts connections on the loopback port.
inline bool serverAnswers(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

/// The product web server for a test: `serverBinary` serving the sample sets
/// on a free loopback port, with its database in `folder`. Stopped when destroyed.
class ProductServer {
public:
    ~ProductServer() {
        m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts the server and waits until it answers; false when it does not.
    bool start(const QString& serverBinary, const QString& folder) {
        const quint16 port = freePort();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(serverBinary,
                        {QStringLiteral("serve"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"),
                         folder + QStringLiteral("/server.sqlite"), QStringLiteral("--sets"),
                         QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")});
        if (!m_process.waitForStarted())
            return false;
        m_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return QTest::qWaitFor([port] { return serverAnswers(port); }, 15000);
    }

    /// "http://127.0.0.1:PORT", without a trailing "/".
    const QString& url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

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
