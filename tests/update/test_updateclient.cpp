// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_net_server.h"
#include "updateclient.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Exercises UpdateClient against raw answers from TinyHttpServer. A HEAD gives the declared
// length. A GET returns the body and emits workBegin, work and workEnd unless it is silent. A
// limit, an HTTP error, a disconnect and a proxy that demands credentials each lead to a distinct
// Result. headAnswer declares a length and sends no body, while unmeasuredAnswer declares none, so
// its body ends when the connection closes. Each call returns only when the exchange is over, so
// QSignalSpy counts taken around one call hold all of its signals.
QByteArray headAnswer(qint64 length) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) +
           "\r\nConnection: close\r\n\r\n";
}

/// An answer without a declared length: the body ends with the connection.
QByteArray unmeasuredAnswer(const QByteArray& body) {
    return "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestUpdateClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headGivesTheDeclaredLength() {
        TinyHttpServer server;
        server.handler = [](const QByteArray&) { return headAnswer(123456); };
        UpdateClient client;
        const UpdateClient::Result result = client.head(server.url(QStringLiteral("/u/q")));
        QVERIFY(result.ok);
        QCOMPARE(result.length, 123456);
        // The request line and the User-Agent and Accept headers of the first request received
        // must match the client's constants.
        QCOMPARE(TinyHttpServer::requestLine(server.requests.value(0)),
                 QByteArray("HEAD /u/q HTTP/1.1"));
        QCOMPARE(TinyHttpServer::header(server.requests.value(0), "User-Agent"),
                 QByteArray(kUserAgent));
        QCOMPARE(TinyHttpServer::header(server.requests.value(0), "Accept"), QByteArray(kAccept));
    }

    void getReportsProgressAndKeepsTheBody() {
        TinyHttpServer server;
        // The body is filled with a pattern rather than left uninitialized, so a wrong or
        // reordered body can't compare equal by chance.
        QByteArray body(300 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7);
        server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, body); };
        UpdateClient client;
        QSignalSpy begin(&client, &UpdateClient::workBegin);
        QSignalSpy work(&client, &UpdateClient::work);
        QSignalSpy end(&client, &UpdateClient::workEnd);

        // The second argument is the most bytes accepted; here it is exactly the body's size,
        // which must pass.
        const UpdateClient::Result result = client.get(server.url(), body.size());
        QVERIFY(result.ok);
        QCOMPARE(result.body, body);
        QCOMPARE(result.length, body.size());
        QCOMPARE(begin.count(), 1);
        QCOMPARE(end.count(), 1);
        QVERIFY(!work.isEmpty());
        qint64 before = 0;
        // Each work signal carries the bytes received so far: strictly rising and ending at the
        // full size.
        for (const QList<QVariant>& event : work) {
            QVERIFY(event.at(0).toLongLong() > before);
            before = event.at(0).toLongLong();
        }
        QCOMPARE(before, body.size());
        // After a completed GET no connection stays open.
        QVERIFY(!client.connected());
    }

    void silentGetEmitsNothing() {
        TinyHttpServer server;
        server.handler = [](const QByteArray&) { return TinyHttpServer::response(200, "sig"); };
        UpdateClient client;
        QSignalSpy begin(&client, &UpdateClient::workBegin);
        QSignalSpy work(&client, &UpdateClient::work);
        QSignalSpy end(&client, &UpdateClient::workEnd);
        const UpdateClient::Result result =
            client.get(server.url(), 1024, UpdateClient::Progress::Silent);
        QVERIFY(result.ok);
        QCOMPARE(result.body, QByteArray("sig"));
        QCOMPARE(begin.count() + work.count() + end.count(), 0);
    }

    void overTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("declared") << TinyHttpServer::response(200, QByteArray(2000, 'x'));
        // A 2000-byte body against a limit of 1999 is refused whether its length is declared up
        // front or found only while reading; tooLarge is set, the body dropped and workEnd never
        // emitted.
        QTest::newRow("sent without a length") << unmeasuredAnswer(QByteArray(2000, 'x'));
    }
    void overTheLimitIsRefused() {
        QFETCH(QByteArray, answer);
        TinyHttpServer server;
        server.handler = [&](const QByteArray&) { return answer; };
        UpdateClient client;
        QSignalSpy end(&client, &UpdateClient::workEnd);
        const UpdateClient::Result result = client.get(server.url(), 1999);
        QVERIFY(!result.ok);
        QVERIFY(result.tooLarge);
        QVERIFY(result.body.isEmpty());
        QCOMPARE(end.count(), 0);
    }

    void exactlyTheLimitPasses() {
        TinyHttpServer server;
        server.handler = [](const QByteArray&) { return unmeasuredAnswer(QByteArray(2000, 'x')); };
        UpdateClient client;
        // The limit is inclusive: 2000 bytes against a limit of 2000 pass, even with no declared
        // length.
        const UpdateClient::Result result = client.get(server.url(), 2000);
        QVERIFY(result.ok);
        QCOMPARE(result.body.size(), 2000);
    }

    void httpErrorFails() {
        TinyHttpServer server;
        server.handler = [](const QByteArray&) { return TinyHttpServer::response(404, "no"); };
        UpdateClient client;
        QSignalSpy end(&client, &UpdateClient::workEnd);
        const UpdateClient::Result result = client.get(server.url(), 1024);
        QVERIFY(!result.ok);
        // An HTTP error status fails with an error text, but broken stays false; broken marks a
        // request that was cut off.
        QVERIFY(!result.broken);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.body.isEmpty());
        QCOMPARE(end.count(), 0);
    }

    void disconnectBreaksOffTheRequest() {
        TinyHttpServer server;
        UpdateClient client;
        // The server keeps the request waiting; the client gives it up meanwhile.
        server.handler = [&](const QByteArray&) {
            // The disconnect is posted to the client's event loop, so it runs while get is still
            // waiting for the answer.
            QTimer::singleShot(0, &client, [&] {
                QVERIFY(client.connected());
                client.disconnectFromHost();
            });
            return QByteArray();
        };
        const UpdateClient::Result result = client.get(server.url(), 1024);
        QVERIFY(!result.ok);
        // A request cut by disconnectFromHost fails with broken set and leaves no connection.
        QVERIFY(result.broken);
        QVERIFY(!client.connected());
        client.disconnectFromHost(); // nothing left to break off
    }

    void goesThroughTheProxyWithItsCredentials() {
        TinyHttpServer proxy;
        proxy.handler = [](const QByteArray& request) {
            // Without the right Basic credentials the proxy answers 407 with a challenge, so the
            // client must send Proxy-Authorization built from user and password, the blank in the
            // password included.
            if (TinyHttpServer::header(request, "Proxy-Authorization") !=
                "Basic " + QByteArray("ion:par ola").toBase64())
                return TinyHttpServer::response(407, "",
                                                "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
            return TinyHttpServer::response(200, "through the proxy");
        };
        UpdateClient client;
        ProxySettings settings;
        settings.ProxyUse = 1;
        settings.ProxyHost = QStringLiteral("127.0.0.1");
        settings.ProxyPort = proxy.port();
        settings.ProxyAuth = 1;
        settings.ProxyUser = QStringLiteral("ion");
        settings.ProxyPass = QStringLiteral("par ola");
        client.setProxy(settings);
        const UpdateClient::Result result =
            client.get(QStringLiteral("http://updates.invalid/q/quizora"), 1024);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.body, QByteArray("through the proxy"));
        // Through a proxy the request line carries the absolute address.
        QCOMPARE(TinyHttpServer::requestLine(proxy.requests.constLast()),
                 QByteArray("GET http://updates.invalid/q/quizora HTTP/1.1"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateClient)
#include "test_updateclient.moc"
