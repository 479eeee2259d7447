// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quizora-server for window tests: started on a free loopback port with its
// database in a folder of the test. Its commands (keygen, release) run on the
// same database. The test's CMake defines QUIZORA_SERVER_BINARY.

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class ProductServer {
public:
    ~ProductServer() {
        m_process.kill();
        m_process.waitForFinished();
    }

    /// Starts serving; false when the server does not answer in time.
    bool start(const QString& folder) {
        m_folder = folder;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                        {QStringLiteral("serve"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--db"),
                         database(), QStringLiteral("--sets"),
                         QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets")});
        if (!m_process.waitForStarted())
            return false;
        m_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return QTest::qWaitFor([port] { return answers(port); }, 15000);
    }

    /// http://127.0.0.1:<port>, without a trailing "/".
    QString url() const { return m_url; }

    /// Writes a fresh Ed25519 key pair into the server's folder:
    /// quizora-update.key and quizora-update.pub.
    bool keygen() const { return run({QStringLiteral("keygen"), m_folder}); }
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
    static bool answers(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    }

    QString database() const { return QDir(m_folder).filePath(QStringLiteral("server.sqlite")); }

    static bool run(const QStringList& arguments) {
        QProcess command;
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command.start(QStringLiteral(QUIZORA_SERVER_BINARY), arguments);
        return command.waitForFinished(30000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }

    QProcess m_process;
    QString m_folder;
    QString m_url;
};
