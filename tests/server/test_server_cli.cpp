// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-server as an operator runs it: import, results, keygen, release
// and serve, each in its own process on a temporary database.
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

const QByteArray goodSet = "1. Prima?\r\na. da\r\nb. nu\r\n\r\nANS: A\r\n\r\n"
                           "2. A doua?\r\na. da\r\nb. nu\r\n\r\nANS: b\r\n\r\n";

} // namespace

class ServerCliTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    Run run(QStringList arguments) {
        arguments << QStringLiteral("--db") << path(QStringLiteral("cli.sqlite"));
        QProcess process;
        process.start(QStringLiteral(QUIZORA_SERVER_BINARY), arguments);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    bool write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void importChecksTheSetWithTheReader() {
        QVERIFY(write(QStringLiteral("Drept civil.txt"), goodSet));
        QByteArray broken = goodSet;
        broken.replace("2. A doua?\r\na. da\r\n", "2. A doua?\r\n \r\n");
        QVERIFY(write(QStringLiteral("broken.txt"), broken));

        const Run good = run({QStringLiteral("import"), path(QStringLiteral("Drept civil.txt"))});
        QCOMPARE(good.exitCode, 0);
        QVERIFY2(good.out.contains(QStringLiteral("\"Drept civil\" a fost adaugat cu numarul 1 "
                                                  "(2 intrebari, 2 variante)")),
                 qPrintable(good.out));

        const Run bad = run({QStringLiteral("import"), path(QStringLiteral("broken.txt"))});
        QCOMPARE(bad.exitCode, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("S-a gasit o eroare la intrebarea numarul 2.")),
                 qPrintable(bad.err));
    }

    void keygenAndReleaseSignTheUpdate() {
        const Run keygen = run({QStringLiteral("keygen"), path(QStringLiteral("keys"))});
        QCOMPARE(keygen.exitCode, 0);
        QVERIFY(write(QStringLiteral("Quizora.exe"), QByteArray(4096, 'q')));
        const Run release = run({QStringLiteral("release"), QStringLiteral("10.0.17"),
                                 path(QStringLiteral("Quizora.exe")), QStringLiteral("--key"),
                                 path(QStringLiteral("keys/quizora-update.key"))});
        QCOMPARE(release.exitCode, 0);
        QVERIFY2(release.out.contains(
                     QStringLiteral("/orbitdesk/online/descarcare/10.0.17/Quizora.exe")),
                 qPrintable(release.out));
        const Run withoutKey = run({QStringLiteral("release"), QStringLiteral("10.0.18"),
                                    path(QStringLiteral("Quizora.exe"))});
        QCOMPARE(withoutKey.exitCode, 2);
    }

    void servePublishesResultsThatResultsLists() {
        QProcess server;
        server.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                     {QStringLiteral("serve"), QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                      path(QStringLiteral("cli.sqlite"))});
        QVERIFY(server.waitForStarted());
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QString banner;
        while (!listening.match(banner).hasMatch() && server.waitForReadyRead(30000))
            banner += QString::fromUtf8(server.readAllStandardOutput());
        const QString port = listening.match(banner).captured(1);
        QVERIFY2(!port.isEmpty(), qPrintable(banner));

        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(
            QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt="
                           "3f2504e0-4f89-11d3-9a0c-0305e82c3301&set_rezultat_simulator_examen=1"
                           "&id_test=1&punctaj=42&durata=100m07s")
                .arg(port))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->readAll(), QByteArray("1"));
        delete reply;

        const Run results =
            run({QStringLiteral("results"), QStringLiteral("--set"), QStringLiteral("1")});
        server.kill();
        server.waitForFinished();
        QCOMPARE(results.exitCode, 0);
        QVERIFY2(results.out.contains(QStringLiteral("1 Drept civil\t42\t100m07s")),
                 qPrintable(results.out));
    }
};

QTEST_GUILESS_MAIN(ServerCliTest)
#include "test_server_cli.moc"
