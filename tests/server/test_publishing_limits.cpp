// SPDX-License-Identifier: GPL-3.0-or-later
// How many results the server stores per client address and per client id:
// a classroom behind one address keeps every result, a flood does not, and
// processes on one database share the count.
#include "storage.h"
#include "webserver.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// A client id of its own for each number, as each installation has one.
QString clientId(int number) {
    return QStringLiteral("%1-4f89-11d3-9a0c-0305e82c3301").arg(number, 8, 16, QLatin1Char('0'));
}

} // namespace

class PublishingLimitsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QNetworkAccessManager m_net;
    int m_clients = 0;

    QString database() const { return m_dir.filePath(QStringLiteral("server.sqlite")); }

    std::unique_ptr<Storage> openStorage() {
        auto storage = std::make_unique<Storage>();
        storage->setFilesFolder(m_dir.filePath(QStringLiteral("files")));
        return storage->open(database()).ok() ? std::move(storage) : nullptr;
    }

    // A server trusting this test's X-Forwarded-For, as it trusts nginx.
    std::unique_ptr<WebServer> startServer(Storage& storage, quint16& port) {
        auto server = std::make_unique<WebServer>(storage);
        server->setTrustedProxies({QHostAddress(QStringLiteral("127.0.0.1"))});
        const Result<quint16> listening = server->listen(QHostAddress::LocalHost, 0);
        port = listening ? *listening : quint16(0);
        return server;
    }

    // The answer to one result from `address`, of a new installation unless
    // `client` names one.
    QByteArray publish(quint16 port, const QString& address, const QString& client = {}) {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt=%2"
                                "&set_rezultat_simulator_examen=1&id_test=&punctaj=50"
                                "&durata=10m00s")
                     .arg(port)
                     .arg(client.isEmpty() ? clientId(++m_clients) : client)));
        request.setRawHeader("X-Forwarded-For", address.toLatin1());
        QNetworkReply* reply = m_net.get(request);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return QByteArray::number(status) + ' ' + reply->readAll();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A classroom of 300 behind one address hands its results in within a
    // minute: every one is stored.
    void classroomBehindOneAddressKeepsEveryResult() {
        const auto storage = openStorage();
        QVERIFY(storage);
        quint16 port = 0;
        const auto server = startServer(*storage, port);
        QVERIFY(port != 0);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(publish(port, QStringLiteral("198.51.100.7")), QByteArray("200 1"));
        QCOMPARE(storage->results()->size(), 300);
    }

    void addressesCountByNetwork_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<bool>>("stored");
        QTest::newRow("IPv6 addresses of one /64")
            << QStringList{"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", "2001:db8:1:2:1:2:3:4"}
            << QList<bool>{true, true, false};
        QTest::newRow("IPv6 addresses of two /64 networks")
            << QStringList{"2001:db8:1:3::1", "2001:db8:1:3::2", "2001:db8:1:4::1"}
            << QList<bool>{true, true, true};
        QTest::newRow("IPv4 addresses each on its own")
            << QStringList{"203.0.113.1", "203.0.113.2", "203.0.113.1", "203.0.113.1"}
            << QList<bool>{true, true, true, false};
        QTest::newRow("an IPv4 address mapped into IPv6 is that address")
            << QStringList{"203.0.113.9", "::ffff:203.0.113.9", "203.0.113.9"}
            << QList<bool>{true, true, false};
    }

    // With two results allowed per address: IPv6 clients count by their
    // /64 network, which one subscriber gets whole.
    void addressesCountByNetwork() {
        QFETCH(QStringList, addresses);
        QFETCH(QList<bool>, stored);
        const auto storage = openStorage();
        QVERIFY(storage);
        quint16 port = 0;
        const auto server = startServer(*storage, port);
        QVERIFY(port != 0);
        server->setPublishLimit(2, 60000);
        for (qsizetype i = 0; i < addresses.size(); ++i)
            QCOMPARE(publish(port, addresses[i]),
                     stored[i] ? QByteArray("200 1") : QByteArray("429 0"));
    }

    // Two processes on one database share the limits: neither doubles them.
    void processesShareTheLimits() {
        const auto first = openStorage();
        const auto second = openStorage();
        QVERIFY(first && second);
        quint16 firstPort = 0;
        quint16 secondPort = 0;
        const auto one = startServer(*first, firstPort);
        const auto other = startServer(*second, secondPort);
        QVERIFY(firstPort != 0 && secondPort != 0);
        one->setPublishLimit(3, 60000);
        other->setPublishLimit(3, 60000);
        const QString address = QStringLiteral("192.0.2.44");
        QCOMPARE(publish(firstPort, address), QByteArray("200 1"));
        QCOMPARE(publish(secondPort, address), QByteArray("200 1"));
        QCOMPARE(publish(firstPort, address), QByteArray("200 1"));
        QCOMPARE(publish(secondPort, address), QByteArray("429 0"));
        QCOMPARE(publish(firstPort, address), QByteArray("429 0"));

        // One installation from many addresses, beside its per-id limit.
        one->setClientLimit(2);
        other->setClientLimit(2);
        const QString client = clientId(0xabcdef);
        QCOMPARE(publish(firstPort, QStringLiteral("192.0.2.50"), client), QByteArray("200 1"));
        QCOMPARE(publish(secondPort, QStringLiteral("192.0.2.51"), client), QByteArray("200 1"));
        QCOMPARE(publish(firstPort, QStringLiteral("192.0.2.52"), client), QByteArray("429 0"));
        QCOMPARE(publish(firstPort, QStringLiteral("192.0.2.52")), QByteArray("200 1"));
    }
};

QTEST_GUILESS_MAIN(PublishingLimitsTest)
#include "test_publishing_limits.moc"
