// SPDX-License-Identifier: GPL-3.0-or-later
// The site's pages and HTTP itself: methods, malformed and pipelined
// requests, and slow clients.
#include "boundedtcpserver.h"
#include "rawhttp.h"
#include "serverfixture.h"

#include <QTcpSocket>
#include <algorithm>
#include <sys/socket.h>
#include <vector>

// Each test sends requests to a running WebServer and checks the status line, the body and whether
// the connection stays open. Most rows use the one server the fixture starts on m_port. Tests that
// need their own deadlines or connection caps build a separate WebServer on a free port.
class HttpTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs initTestCase once before every other test function, so all rows that use m_port
    // share one server and its state.
    void initTestCase() { startServer(); }

    // A row gives a verb, a path, the expected status and a text the body must contain. An empty
    // text always matches, so those rows check the status alone.
    void pages_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        QTest::newRow("news") << QByteArray("GET") << wire::newsUrl({}, clientId) << 200
                              << "Bine ati venit!";
        QTest::newRow("home") << QByteArray("GET") << "/" << 200 << "<h1>Quizora</h1>";
        QTest::newRow("forum") << QByteArray("GET") << "/forum" << 200 << "<h1>Forum</h1>";
        QTest::newRow("contact") << QByteArray("GET") << "/contact" << 200 << "<h1>Contact";
        QTest::newRow("help") << QByteArray("GET") << "/ajutor" << 200
                              << "<h1>Intrebari frecvente</h1>";
        QTest::newRow("terms") << QByteArray("GET") << "/termeni-si-conditii" << 200
                               << "<h1>Termeni si conditii</h1>";
        QTest::newRow("recommend") << QByteArray("GET") << "/recomanda" << 200 << "<h1>Recomanda";
        QTest::newRow("unknown") << QByteArray("GET") << "/admin" << 404
                                 << "Pagina nu a fost gasita";
        // A trailing slash is not folded onto /forum: the exact path must match or the answer is
        // 404.
        QTest::newRow("trailing slash") << QByteArray("GET") << "/forum/" << 404 << "";
        // The percent-encoded slashes must not reach a file on disk; the row expects the plain 404
        // and nothing else.
        QTest::newRow("file path") << QByteArray("GET") << "/..%2F..%2Fetc%2Fpasswd" << 404 << "";
        // A known path asked with the wrong verb gets 405, not 404, so routing tells the two cases
        // apart.
        QTest::newRow("POST to a page") << QByteArray("POST") << "/" << 405 << "";
        QTest::newRow("DELETE the archive") << QByteArray("DELETE") << archivePath() << 405 << "";
        QTest::newRow("GET the update check")
            << QByteArray("GET") << QString(wire::updateCheckPath) << 405 << "";
    }

    void pages() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, contains);
        const Answer answer = send(verb, path);
        QCOMPARE(answer.status, status);
        QVERIFY(QString::fromUtf8(answer.body).contains(contains));
        // Only 200 answers have their Content-Type checked, so error pages may carry any type.
        if (status == 200)
            QCOMPARE(answer.contentType, QByteArray("text/html; charset=utf-8"));
    }

    // Each element of parts goes out in its own write. statusLine is the prefix the first answer
    // must start with, and closes says whether the server must end the connection afterwards.
    void rawRequests_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("closes");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        // The value is 70 * 1024 = 71,680 bytes, so this single header line alone passes the 64
        // KiB head limit in one write.
        const QByteArray bigHeader = "X-Pad: " + QByteArray(qsizetype{70} * 1024, 'a') + "\r\n";
        // The row adds 80 lines of about 1,012 bytes each to the request line, about 81,000 bytes
        // in all. That passes 65,536 bytes near the 65th line. No blank line ever follows, so only
        // the size limit can end this head.
        QList<QByteArray> trickled{"GET /forum HTTP/1.1\r\n" + host};
        for (int i = 0; i < 80; ++i)
            trickled.append("X-Pad-" + QByteArray::number(i) + ": " + QByteArray(1000, 'b') +
                            "\r\n");
        QTest::newRow("plain") << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "\r\n"}
                               << QByteArray("HTTP/1.1 200") << false;
        // Under HTTP/1.0 a keep-alive request still ends in a closed connection, unlike the
        // HTTP/1.1 rows.
        QTest::newRow("HTTP/1.0 asking to keep the connection")
            << QList<QByteArray>{"GET /forum HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"}
            << QByteArray("HTTP/1.1 200") << true;
        // The explicit length of 12 keeps the NUL byte and what follows it. Without it the
        // constructor would stop at the NUL.
        QTest::newRow("NUL in a header value")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host +
                                 QByteArray("X-A: a\0b\r\n\r\n", 12)}
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("control byte in a header name")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "X\x01A: b\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("lone CR in a header value")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "X-A: a\rb\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // Bare LF line ends are accepted, and the connection stays usable for the follow-up
        // request.
        QTest::newRow("bare LF line ends")
            << QList<QByteArray>{"GET /forum HTTP/1.1\nHost: 127.0.0.1\n\n"}
            << QByteArray("HTTP/1.1 200") << false;
        QTest::newRow("HTTP/1.0 ends the connection")
            << QList<QByteArray>{"GET /forum HTTP/1.0\r\n\r\n"} << QByteArray("HTTP/1.1 200")
            << true;
        QTest::newRow("Connection: close")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"}
            << QByteArray("HTTP/1.1 200") << true;
        QTest::newRow("HTTP/0.9") << QList<QByteArray>{"GET /forum\r\n"}
                                  << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("raw blank in the target")
            << QList<QByteArray>{"GET /fo rum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("garbage line") << QList<QByteArray>{"\x16\x03\x01 hello\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("lower-case method")
            << QList<QByteArray>{"get /forum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // A well-formed but unknown method gets 501. A lower-case method is malformed and gets
        // 400.
        QTest::newRow("unknown method")
            << QList<QByteArray>{"BREW /forum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 501") << true;
        QTest::newRow("HTTP/2.0 text")
            << QList<QByteArray>{"GET /forum HTTP/2.0\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 505") << true;
        QTest::newRow("no Host in HTTP/1.1") << QList<QByteArray>{"GET /forum HTTP/1.1\r\n\r\n"}
                                             << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("port above 65535")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\nHost: 127.0.0.1:70000\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("folded header")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "X-A: 1\r\n  2\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("head over 64 KiB at once")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + bigHeader + "\r\n"}
            << QByteArray("HTTP/1.1 431") << true;
        QTest::newRow("head over 64 KiB in pieces")
            << trickled << QByteArray("HTTP/1.1 431") << true;
        // Here the head and the five-byte body are written separately, so the interim 100 Continue
        // must come before the body is sent.
        QTest::newRow("Expect: 100-continue")
            << QList<QByteArray>{"POST " + QByteArray(wire::updateCheckPath.latin1()) +
                                     " HTTP/1.1\r\n" + host +
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 5\r\nExpect: 100-continue\r\n\r\n",
                                 "a=b&c"}
            << QByteArray("HTTP/1.1 100 Continue") << false;
    }

    // Requests as bytes on a socket: each malformed one gets its status
    // instead of a silently dropped connection.
    void rawRequests() {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, closes);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        QByteArray buffer;
        QByteArray answer;
        for (const QByteArray& part : parts) {
            socket.write(part);
            socket.flush();
            // The test waits 1 ms after every part except the last, so the server reads each piece
            // as a separate arrival.
            if (parts.size() > 1 && part != parts.last()) {
                // Let the server see each piece on its own.
                QTest::qWait(1);
            }
            // In the 100-continue row the interim answer is read right after the head, before the
            // body goes out.
            if (part == parts.first() && statusLine.contains("100"))
                answer = readAnswer(socket, buffer);
        }
        // Other rows read their single answer only after all parts are sent.
        if (answer.isEmpty())
            answer = readAnswer(socket, buffer);
        // The failure message shows at most the first 200 bytes of the answer.
        QVERIFY2(answer.startsWith(statusLine), answer.first(qMin<qsizetype>(answer.size(), 200)));
        // After 100 Continue, the final answer to the POST must follow on the same buffer.
        if (statusLine.contains("100")) {
            const QByteArray final = readAnswer(socket, buffer);
            QVERIFY2(final.startsWith("HTTP/1.1 200"), final.constData());
        }
        // Either the answer carries Connection: close, or the server shut the socket.
        if (closes) {
            // A refusal says so and drains a moment; an answer closes at once.
            QVERIFY(answer.contains("\r\nConnection: close\r\n") || closedByPeer(socket));
        } else {
            // A second request on the same socket proves the connection stayed open.
            socket.write("GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY(readAnswer(socket, buffer).startsWith("HTTP/1.1 200"));
        }
        // Whatever came before, the server still serves.
        QCOMPARE(get(QStringLiteral("/forum")).status, 200);
    }

    // A row holds the raw pipelined bytes sent in one write, whether to shut down the sending side
    // afterwards, and the statuses expected in order.
    void answersComeInTheOrderAsked_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("halfClose");
        QTest::addColumn<QList<int>>("statuses");
        const QByteArray forum = "GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The third request has a raw blank in its target and no Host, so only it is refused.
        QTest::newRow("valid ones before a malformed one")
            << forum + "GET /contact HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                   "GET /x y HTTP/1.1\r\n\r\n"
            << false << QList<int>{200, 200, 400};
        QTest::newRow("a valid one before a malformed head")
            << forum + "GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\nX\x01: 1\r\n\r\n"
            << false << QList<int>{200, 400};
        // No blank line ever ends this head. The half-close is what must still bring out the 400.
        QTest::newRow("malformed request line, then the end of sending")
            << QByteArray("GET /x y HTTP/1.1\r\n") << true << QList<int>{400};
        QTest::newRow("bare LF line ends, nothing unasked after")
            << QByteArray("GET /forum HTTP/1.1\nHost: 127.0.0.1\n\n") << false << QList<int>{200};
    }

    // Pipelined requests get their answers in order, a refusal last; no
    // answer comes that was not asked for, even after the head deadline.
    void answersComeInTheOrderAsked() {
        QFETCH(QByteArray, request);
        QFETCH(bool, halfClose);
        QFETCH(QList<int>, statuses);
        // A private server with a 300 ms head deadline keeps the later wait short.
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        limits.headDeadlineMs = 300;
        server.setConnectionLimits(limits);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        QVERIFY(socket.waitForBytesWritten(5000));
        // shutdown with SHUT_WR sends the end of the stream but keeps the read side open, so
        // answers can still be read.
        if (halfClose)
            QCOMPARE(::shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
        QByteArray buffer;
        // The same buffer carries bytes past one answer into the next readAnswer call.
        for (const int status : std::as_const(statuses)) {
            const QByteArray answer = readAnswer(socket, buffer);
            QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)),
                     answer.left(200).constData());
        }
        // Waiting twice the deadline (600 ms) lets the head timer fire. Any 408 or other bytes
        // arriving now would be an answer nobody asked for.
        QTest::qWait(limits.headDeadlineMs * 2);
        buffer += socket.readAll();
        QVERIFY2(buffer.isEmpty(), buffer.left(200).constData());
    }

    // Clients that send one header line now and then hold their connection
    // until the head deadline; at the connection cap a new client still
    // gets its answer.
    void slowClientsAreCutAndOthersServed() {
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        limits.headDeadlineMs = 400;
        // With a cap of 6 descriptors, the six slow sockets below use the whole cap by themselves.
        limits.maxDescriptors = 6;
        server.setConnectionLimits(limits);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        QTimer trickle;
        // Each socket sends a request line and Host but no blank line, so its head never
        // completes.
        for (int i = 0; i < limits.maxDescriptors; ++i) {
            slow.push_back(std::make_unique<QTcpSocket>());
            slow.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(slow.back()->waitForConnected(5000));
            slow.back()->write("GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        // Every 50 ms each connected slow socket gets another header line, so only the deadline
        // can cut it. trickle is declared after slow, so it is destroyed first and its lambda
        // never touches freed sockets.
        connect(&trickle, &QTimer::timeout, this, [&slow] {
            for (auto& socket : slow) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("X-Slow: 1\r\n");
            }
        });
        trickle.start(50);

        // A normal client must still get its page while the cap is full.
        const Answer answer = wait(m_net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/forum").arg(port)))));
        QCOMPARE(answer.status, 200);
        // A slow socket counts as done once it is disconnected or its first bytes are a 408. peek
        // leaves those bytes unread.
        const auto allClosed = [&slow] {
            return std::all_of(slow.begin(), slow.end(), [](const auto& socket) {
                return socket->state() != QAbstractSocket::ConnectedState ||
                       socket->peek(64).startsWith("HTTP/1.1 408");
            });
        };
        // The check is retried until it holds or 5000 ms pass.
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 5000);
    }
};

// Generates main with a QCoreApplication, which is enough for sockets and timers without a GUI.
QTEST_GUILESS_MAIN(HttpTest)
#include "test_server_http.moc"
