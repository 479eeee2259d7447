// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

/// A quizora-server for window tests, on a free loopback port, with the
/// sample sets and a database in `folder`. The test's CMake defines
/// QUIZORA_SERVER_BINARY; a server that does not answer fails the test.
class ServerProcess {
public:
    ~ServerProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts the server and waits until it answers; true when it does.
    bool start(const QString& folder) {
        const quint16 port = freePort();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                        {QStringLiteral("serve"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"),
                         QDir(folder).filePath(QStringLiteral("server.sqlite")),
                         QStringLiteral("--sets"),
                         QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")});
        if (!m_process.waitForStarted() ||
            !QTest::qWaitFor([port] { return answers(port); }, 15000))
            return false;
        m_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return true;
    }

    /// "http://127.0.0.1:PORT" once started.
    const QString& url() const { return m_url; }

private:
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool answers(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    }

    QProcess m_process;
    QString m_url;
};
