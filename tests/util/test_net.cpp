// SPDX-License-Identifier: GPL-3.0-or-later
#include "net.h"
#include "test_net_server.h"
#include "url.h"

#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// A port on loopback where nothing listens: bound once, then freed.
quint16 closedPort() {
    QTcpServer probe;
    // Port 0 asks the system for a free port; the probe closes when it goes out of scope, leaving
    // that port with no listener.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Pulls one field's value out of a multipart body: it starts after the blank line that ends the
// part's headers and stops before the next CR LF and boundary dashes. <missing> cannot equal any
// expected value, empty ones included.
QByteArray multipartField(const QByteArray& request, const QByteArray& name) {
    const QByteArray marker = "name=\"" + name + "\"";
    const qsizetype at = request.indexOf(marker);
    if (at < 0)
        return "<missing>";
    const qsizetype start = request.indexOf("\r\n\r\n", at) + 4;
    return request.mid(start, request.indexOf("\r\n--", start) - start);
}

} // namespace

// Each test uses a TinyHttpServer that records the raw requests it receives in requests and
// answers through its handler.
class TestNet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRequestSendsTheConventions_data();
    void everyRequestSendsTheConventions();
    void getReturnsTheBody();
    void encodedUrlReachesTheServerAsItIs();
    void cookiesAreSharedBetweenRequests();
    void postFormSendsMultipartFields();
    void postFormFailuresBecomeText_data();
    void postFormFailuresBecomeText();
    void slowAnswerIsNoConnectTimeout();
    void oversizedBodyIsRefused_data();
    void oversizedBodyIsRefused();
    void postFormThroughProxyWithBasicAuth();
    void proxyCredentialsOnlyTravelInPlainHttp_data();
    void proxyCredentialsOnlyTravelInPlainHttp();
    void getReportsProgress();
    void cancelBreaksOffTheRequest_data();
    void cancelBreaksOffTheRequest();
    void onlyWebAddressesAreRequested_data();
    void onlyWebAddressesAreRequested();
    void sinkTakesTheBodyAsItComes();
};

void TestNet::everyRequestSendsTheConventions_data() {
    QTest::addColumn<QString>("verb");
    QTest::newRow("get") << "GET";
    QTest::newRow("head") << "HEAD";
    QTest::newRow("post") << "POST";
}

// GET, HEAD and POST must each send exactly one request carrying the same User-Agent and Accept
// headers.
void TestNet::everyRequestSendsTheConventions() {
    QFETCH(QString, verb);
    TinyHttpServer server;
    if (verb == u"GET")
        QVERIFY(httpGet(server.url()).ok);
    else if (verb == u"HEAD")
        QVERIFY(httpHead(server.url()).ok);
    else
        QCOMPARE(PostForm(server.url(), "a=1", {}), QString("ok"));
    QCOMPARE(server.requests.size(), 1);
    const QByteArray request = server.requests.first();
    QVERIFY(request.startsWith(verb.toLatin1() + ' '));
    QCOMPARE(TinyHttpServer::header(request, "User-Agent"),
             QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(TinyHttpServer::header(request, "Accept"), QByteArray("text/html, */*"));
}

void TestNet::getReturnsTheBody() {
    TinyHttpServer server;
    // The body carries raw non-ASCII bytes, which must come back untouched.
    const QByteArray body = "1. Q\r\na. x\r\n\xC8\x99\r\n";
    server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, body); };
    const HttpResult result = httpGet(server.url("/a.txt"));
    QVERIFY(result.ok);
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body, body);
}

void TestNet::encodedUrlReachesTheServerAsItIs() {
    TinyHttpServer server;
    // EncodeUrl turns the path's + into %2B but leaves the query's + as it is.
    QVERIFY(httpGet(EncodeUrl(server.url("/sets/Drept+penal.txt?get=17&q=a+b"))).ok);
    QCOMPARE(TinyHttpServer::requestLine(server.requests.value(0)),
             QByteArray("GET /sets/Drept%2Bpenal.txt?get=17&q=a+b HTTP/1.1"));
    // EncodeUrl leaves letters with diacritics in the query; they still travel as UTF-8.
    QVERIFY(httpGet(EncodeUrl(server.url(QString::fromUtf8("/a?n=\u00EEn")))).ok);
    QCOMPARE(TinyHttpServer::requestLine(server.requests.value(1)),
             QByteArray("GET /a?n=%C3%AEn HTTP/1.1"));
}

void TestNet::cookiesAreSharedBetweenRequests() {
    TinyHttpServer server;
    // Every answer sets the cookie; the second and third requests, a POST between two GETs, must
    // both send it back, so one cookie store serves them all.
    server.handler = [](const QByteArray&) {
        return TinyHttpServer::response(200, "ok", "Set-Cookie: sid=abc42; Path=/\r\n");
    };
    QVERIFY(httpGet(server.url("/first")).ok);
    QCOMPARE(PostForm(server.url("/second"), "x=1", {}), QString("ok"));
    QVERIFY(httpGet(server.url("/third")).ok);
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(TinyHttpServer::header(server.requests[1], "Cookie"), QByteArray("sid=abc42"));
    QCOMPARE(TinyHttpServer::header(server.requests[2], "Cookie"), QByteArray("sid=abc42"));
}

void TestNet::postFormSendsMultipartFields() {
    TinyHttpServer server;
    server.handler = [](const QByteArray&) { return TinyHttpServer::response(200, "versiune=2"); };
    // The form string is split at & into multipart fields; empty= and a bare name without = both
    // give an empty value.
    const QString answer =
        PostForm(server.url("/update_check.php"),
                 "app_clnt=0123-ab&versiune=10.0.16&url=http://h/a?b=c&empty=&bare", {});
    QCOMPARE(answer, QString("versiune=2"));
    const QByteArray request = server.requests.value(0);
    QVERIFY(TinyHttpServer::requestLine(request).startsWith("POST /update_check.php "));
    QVERIFY(TinyHttpServer::header(request, "Content-Type")
                .startsWith("multipart/form-data; boundary="));
    QCOMPARE(multipartField(request, "app_clnt"), QByteArray("0123-ab"));
    QCOMPARE(multipartField(request, "versiune"), QByteArray("10.0.16"));
    // Only the first "=" separates the name from the value.
    QCOMPARE(multipartField(request, "url"), QByteArray("http://h/a?b=c"));
    QCOMPARE(multipartField(request, "empty"), QByteArray(""));
    QCOMPARE(multipartField(request, "bare"), QByteArray(""));
}

void TestNet::postFormFailuresBecomeText_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expectedStart");
    // Each failure becomes Internet:, an error kind, a dash and a message; the unreachable row
    // uses a port where nothing listens.
    QTest::newRow("unreachable port") << "closed"
                                      << "Internet:ConnectionRefusedError - ";
    QTest::newRow("server error status") << "500"
                                         << "Internet:InternalServerError - ";
    QTest::newRow("not found") << "404"
                               << "Internet:ContentNotFoundError - ";
    QTest::newRow("silent server") << "silent"
                                   << "Internet:ReadTimeout - Serverul nu a mai trimis date timp "
                                      "de 300 ms.";
}

void TestNet::postFormFailuresBecomeText() {
    QFETCH(QString, situation);
    QFETCH(QString, expectedStart);
    TinyHttpServer server;
    // silent answers nothing, so only the read limit, the last argument of PostForm, ends the
    // wait; the other rows answer with their status code.
    server.handler = [&](const QByteArray&) -> QByteArray {
        if (situation == u"silent")
            return {};
        return TinyHttpServer::response(situation.toInt(), "body of a failure");
    };
    const QString url = situation == u"closed"
                            ? QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort())
                            : server.url("/x");
    const QString answer = PostForm(url, "a=1", {}, 5000, 300);
    QVERIFY2(answer.startsWith(expectedStart), qPrintable(answer));
    // Failures other than silence add detail after the expected start; the silent row's text is
    // exactly the expected start.
    QVERIFY(answer.size() > expectedStart.size() || situation == u"silent");
}

// The connect time-out covers only reaching the server: a server that takes
// longer than that to answer a request it received is still waited for.
void TestNet::slowAnswerIsNoConnectTimeout() {
    TinyHttpServer server;
    // The handler answers nothing at first; 300 ms later answerWaiting sends the reply, long after
    // the 50 ms connect limit has passed.
    server.handler = [&](const QByteArray&) {
        QTimer::singleShot(300,
                           [&] { server.answerWaiting(TinyHttpServer::response(200, "late")); });
        return QByteArray();
    };
    RequestOptions options;
    options.connectTimeoutMs = 50;
    const HttpResult result = httpGet(server.url(), options);
    QVERIFY2(result.ok, qPrintable(result.failureText()));
    QCOMPARE(result.body, QByteArray("late"));
    // PostForm takes the connect limit and then the read limit, so here 50 for connecting and 5000
    // for reading.
    QCOMPARE(PostForm(server.url(), "a=1", {}, 50, 5000), QString("late"));
}

void TestNet::oversizedBodyIsRefused_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("cap");
    // limit is the size the refusal message names; in the first row 67108865 is 64 MiB plus one
    // byte, over kMaxSetBytes.
    QTest::addColumn<QString>("limit");
    // The header alone is enough: the body never arrives, the request must not wait for it.
    QTest::newRow("content length over 64 MiB")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\npartial") << kMaxSetBytes
        << "64 MiB";
    // No length is given, so the cap must be met while reading: 5000 bytes arrive against a cap of
    // 1000.
    QTest::newRow("body without length grows over the cap")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(5000, 'x')
        << qint64(1000) << "1000 de octeti";
}

void TestNet::oversizedBodyIsRefused() {
    QFETCH(QByteArray, answer);
    QFETCH(qint64, cap);
    TinyHttpServer server;
    server.handler = [&](const QByteArray&) { return answer; };
    RequestOptions options;
    options.maxBodyBytes = cap;
    const HttpResult result = httpGet(server.url("/big.txt"), options);
    // A refusal sets tooLarge and keeps none of the bytes already read.
    QVERIFY(!result.ok);
    QVERIFY(result.tooLarge);
    QVERIFY(result.body.isEmpty());
    QFETCH(QString, limit);
    QCOMPARE(result.failureText(), "Internet:SizeLimit - Raspunsul serverului depaseste " + limit +
                                       " si a fost refuzat.");
    // Exactly at the cap is still accepted.
    options.maxBodyBytes = 9;
    server.handler = [](const QByteArray&) { return TinyHttpServer::response(200, "123456789"); };
    QVERIFY(httpGet(server.url("/fits.txt"), options).ok);
}

void TestNet::postFormThroughProxyWithBasicAuth() {
    TinyHttpServer proxy;
    const QByteArray expected = "Basic " + QByteArray("ion:p@ss").toBase64();
    // The proxy answers 407 with a challenge unless the expected Basic credentials come with the
    // request.
    proxy.handler = [&](const QByteArray& request) {
        if (TinyHttpServer::header(request, "Proxy-Authorization") != expected)
            return TinyHttpServer::response(407, "auth",
                                            "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
        return TinyHttpServer::response(200, "through the proxy");
    };
    ProxySettings settings;
    settings.ProxyUse = 1;
    settings.ProxyHost = "127.0.0.1";
    settings.ProxyPort = proxy.port();
    settings.ProxyAuth = 1;
    settings.ProxyUser = "ion";
    settings.ProxyPass = "p@ss";
    // The target is never contacted: only the proxy sees the request.
    const QString target = QStringLiteral("http://127.0.0.1:%1/update").arg(closedPort());
    // A direct attempt could not succeed, since the target's port has no listener.
    QCOMPARE(PostForm(target, "a=1", settings), QString("through the proxy"));
    // The credentials go with the first try, no challenge needed.
    QCOMPARE(proxy.requests.size(), 1);
    // The request line carries the whole target URL, as requests sent to a proxy do.
    QVERIFY(
        TinyHttpServer::requestLine(proxy.requests.last()).startsWith("POST " + target.toLatin1()));

    // Without authentication the 407 comes back as ProxyAuthenticationRequiredError text.
    settings.ProxyAuth = 0;
    const QString refused = PostForm(target, "a=1", settings);
    QVERIFY2(refused.startsWith("Internet:ProxyAuthenticationRequiredError - "),
             qPrintable(refused));
}

void TestNet::proxyCredentialsOnlyTravelInPlainHttp_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("proxyAuth");
    QTest::addColumn<bool>("sent");
    // Credentials are attached only for plain http with authentication turned on.
    QTest::newRow("http") << "http://h/q" << 1 << true;
    QTest::newRow("http, no authentication") << "http://h/q" << 0 << false;
    // Through the tunnel they would reach the server itself.
    QTest::newRow("https") << "https://h/q" << 1 << false;
}

void TestNet::proxyCredentialsOnlyTravelInPlainHttp() {
    QFETCH(QString, url);
    QFETCH(int, proxyAuth);
    QFETCH(bool, sent);
    RequestOptions options;
    // The values follow ProxySettings' order: use, host, port, authentication, user and password.
    options.proxy = {1, "127.0.0.1", 3128, proxyAuth, "ion", "p@ss"};
    options.readTimeoutMs = 1234;
    // programRequest only builds the request, so its headers and transfer time-out can be read
    // without sending anything; readTimeoutMs becomes the transfer time-out.
    const QNetworkRequest request = programRequest(url, options);
    QCOMPARE(request.rawHeader("Proxy-Authorization"),
             sent ? "Basic " + QByteArray("ion:p@ss").toBase64() : QByteArray());
    QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(),
             QByteArray(kUserAgent));
    QCOMPARE(request.rawHeader("Accept"), QByteArray(kAccept));
    QCOMPARE(request.transferTimeout(), 1234);
}

void TestNet::getReportsProgress() {
    TinyHttpServer server;
    // 300 KiB filled by index with a repeating pattern, so a lost or misplaced piece would change
    // the body.
    QByteArray body(qsizetype{300} * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(i * 7);
    server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, body); };
    QList<qint64> reported;
    RequestOptions options;
    options.progress = [&reported](qint64 bytes) { reported << bytes; };
    const HttpResult result = httpGet(server.url(), options);
    QVERIFY(result.ok);
    QCOMPARE(result.body, body);
    QCOMPARE(result.length, body.size());
    QVERIFY(!reported.isEmpty());
    // The reported totals never shrink and end at the body's full size.
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.constLast(), body.size());
}

void TestNet::cancelBreaksOffTheRequest_data() {
    QTest::addColumn<bool>("raisedBefore");
    QTest::newRow("while the answer is awaited") << false;
    QTest::newRow("raised before the request") << true;
}

void TestNet::cancelBreaksOffTheRequest() {
    QFETCH(bool, raisedBefore);
    TinyHttpServer server;
    CancelFlag cancel;
    server.handler = [&](const QByteArray&) {
        // A zero-delay singleShot raises the flag on a later turn of the event loop, while the
        // request is still waiting for an answer.
        QTimer::singleShot(0, &cancel, &CancelFlag::raise);
        return QByteArray(); // keeps the request waiting
    };
    if (raisedBefore)
        cancel.raise();
    RequestOptions options;
    options.cancel = &cancel;
    const HttpResult result = httpGet(server.url(), options);
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    QVERIFY(!result.tooLarge);
    QVERIFY(result.body.isEmpty());
    // A flag raised before the call stops it before any request is sent.
    QCOMPARE(server.requests.size(), raisedBefore ? 0 : 1);
}

void TestNet::onlyWebAddressesAreRequested_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("redirected"); // else asked for directly
    QTest::addColumn<QString>("kind");    // empty: the request is made
    // Each address is asked for directly and through a 302 from /start; * is replaced by the
    // server's own /target, the one address that must work.
    for (const bool redirected : {false, true}) {
        const char* how = redirected ? "redirect" : "direct";
        const QString refused =
            redirected ? QStringLiteral("RedirectRefused") : QStringLiteral("AddressRefused");
        QTest::addRow("%s file:", how) << "file:///etc/passwd" << redirected << refused;
        QTest::addRow("%s ftp:", how) << "ftp://127.0.0.1/x" << redirected << refused;
        QTest::addRow("%s data:", how) << "data:text/plain,hello" << redirected << refused;
        QTest::addRow("%s http", how) << "*" << redirected << QString();
    }
    // A bare path has no scheme and is refused as well.
    QTest::newRow("direct, no scheme") << "/etc/passwd" << false << "AddressRefused";
}

void TestNet::onlyWebAddressesAreRequested() {
    QFETCH(QString, address);
    QFETCH(bool, redirected);
    QFETCH(QString, kind);
    TinyHttpServer server;
    const QString target = server.url("/target");
    if (address == QLatin1String("*"))
        address = target;
    server.handler = [&](const QByteArray& request) {
        if (TinyHttpServer::requestLine(request).startsWith("GET /target "))
            return TinyHttpServer::response(200, "reached");
        // Any path but /target redirects to the row's address.
        return TinyHttpServer::response(302, "moved", "Location: " + address.toUtf8() + "\r\n");
    };
    const QString url = redirected ? server.url("/start") : address;

    const HttpResult result = httpGet(url);
    if (kind.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.failureText()));
        QCOMPARE(result.body, QByteArray("reached"));
        return;
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.errorKind, kind);
    QVERIFY2(result.errorMessage.contains(QStringLiteral("nu este http sau https")) ||
                 result.errorMessage.contains(QStringLiteral("nu este o adresa http sau https")),
             qPrintable(result.errorMessage));
    // A refused redirect still shows the first request to /start; a refused direct address never
    // reaches the server.
    QCOMPARE(server.requests.size(), redirected ? 1 : 0);
}

void TestNet::sinkTakesTheBodyAsItComes() {
    TinyHttpServer server;
    // 3 MiB filled by index, and the check below requires the sink to be called more than once for
    // it.
    QByteArray body(qsizetype{3} * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(i * 13);
    server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, body); };
    QByteArray taken;
    int pieces = 0;
    RequestOptions options;
    options.sink = [&](QByteArrayView piece) {
        taken += piece;
        ++pieces;
        return true;
    };
    const HttpResult result = httpGet(server.url(), options);
    QVERIFY(result.ok);
    // With a sink set, the body goes only to the sink and result.body stays empty.
    QVERIFY(result.body.isEmpty());
    QCOMPARE(taken, body);
    QVERIFY(pieces > 1);

    // A sink that cannot write stops the request.
    options.sink = [](QByteArrayView) { return false; };
    const HttpResult refused = httpGet(server.url(), options);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.errorKind, QStringLiteral("WriteFailed"));
}

QTEST_GUILESS_MAIN(TestNet)
#include "test_net.moc"
