// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quizora-server for window tests: started on a free loopback port with its
// database in a folder of the test, serving the sample sets. Its commands
// (keygen, release) run on the same database.

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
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

/// Starts `serverBinary` on `port` with its database in `database` and the
/// sample sets, and waits until it answers.
inline bool startServerProcess(QProcess& server, const QString& serverBinary, quint16 port,
                               const QString& database) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(serverBinary,
                 {QStringLiteral("serve"), QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"), database,
                  QStringLiteral("--sets"), QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")});
    return server.waitForStarted() &&
           QTest::qWaitFor([port] { return serverAnswers(port); }, 15000);
}

#ifdef QUIZORA_SERVER_BINARY
/// startServerProcess with the build's quizora-server.
inline bool startProductServer(QProcess& server, quint16 port, const QString& database) {
    return startServerProcess(server, QStringLiteral(QUIZORA_SERVER_BINARY), port, database);
}
#endif

/// The product web server of one test; stopped when destroyed.
class ProductServer {
public:
    ~ProductServer() {
        m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts `serverBinary` with its database in `folder`; false when it does not answer.
    bool start(const QString& serverBinary, const QString& folder) {
        m_binary = serverBinary;
        m_folder = folder;
        const quint16 port = freePort();
        m_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return startServerProcess(m_process, serverBinary, port, database());
    }
#ifdef QUIZORA_SERVER_BINARY
    bool start(const QString& folder) {
        return start(QStringLiteral(QUIZORA_SERVER_BINARY), folder);
    }
#endif

    /// "http://127.0.0.1:PORT", without a trailing "/".
    const QString& url() const {
        return m_url;
    }

    /// Writes a fresh Ed25519 key pair into the server's folder:
    /// quizora-update.key and quizora-update.pub.
    bool keygen() const {
        return run({QStringLiteral("keygen"), m_folder});
    }
    QString privateKey() const {
        return QDir(m_folder).filePath(QStringLiteral("quizora-update.key"));
    }
    QString publicKey() const {
        return QDir(m_folder).filePath(QStringLiteral("quizora-update.pub"));
    }

    /// Publishes `file` as the release `version`, signed with the private key.
    bool publish(const QString& version, const QString& file) const {
        return run({QStringLiteral("release"), version, file, QStringLiteral("--key"), privateKey(),
                    QStringLiteral("--db"), database()});
    }

private:
    QString database() const {
        return QDir(m_folder).filePath(QStringLiteral("server.sqlite"));
    }

    bool run(const QStringList& arguments) const {
        QProcess command;
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command.start(m_binary, arguments);
        return command.waitForFinished(30000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }

    QProcess m_process;
    QString m_binary;
    QString m_folder;
    QString m_url;
};
