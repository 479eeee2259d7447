// SPDX-License-Identifier: GPL-3.0-or-later
// Where one request ends and the next begins, and which connections are
// taken: the server's own reading of a head against the HTTP layer's, long
// pipelines on one connection, and many connections at the cap.
#include "boundedtcpserver.h"
#include "rawhttp.h"
#include "requesthead.h"
#include "storage.h"
#include "webserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A head of `count` fields, Host among them, whose body is a request of
// its own: read as a head without its Content-Length, the body would be
// answered as the next request.
QByteArray hiding(int count, const QByteArray& extraLine = {}) {
    const QByteArray hidden = "GET /hidden HTTP/1.1\r\nHost: a\r\n\r\n";
    QByteArray head =
        "POST /forum HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(hidden.size()) +
        "\r\n" + extraLine;
    for (int i = 2; i < count; ++i)
        head += "X-Field-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    return head + "\r\n" + hidden;
}

// What the HTTP layer made of each request on a connection.
QList<QByteArray> httpLayerReading(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes + "GET /after HTTP/1.1\r\nHost: a\r\n\r\n");
    QList<QByteArray> readings;
    QByteArray buffer;
    while (!readings.contains("/after 1 0")) {
        const QByteArray answer = readAnswer(socket, buffer);
        if (answer.isEmpty())
            break;
        readings.append(answer.sliced(answer.indexOf("\r\n\r\n") + 4));
    }
    return readings;
}

} // namespace

class FramingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<WebServer> m_server;
    quint16 m_port = 0;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_storage = std::make_unique<Storage>();
        m_storage->setFilesFolder(m_dir.filePath(QStringLiteral("files")));
        QVERIFY(m_storage->open(m_dir.filePath(QStringLiteral("server.sqlite"))).ok());
        m_server = std::make_unique<WebServer>(*m_storage);
        const Result<quint16> listening = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        m_port = *listening;
    }

    void heads_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray longValue(maxRequestLineBytes - 8, 'a');
        QTest::newRow("99 fields") << hiding(99);
        QTest::newRow("100 fields") << hiding(100);
        QTest::newRow("101 fields") << hiding(101);
        QTest::newRow("500 fields") << hiding(500);
        QTest::newRow("line at the limit") << hiding(3, "X-Long: " + longValue + "\r\n");
        QTest::newRow("line over the limit") << hiding(3, "X-Long: " + longValue + "a\r\n");
        QTest::newRow("head near its limit in long lines")
            << hiding(3, QByteArray("X-Long: " + longValue + "\r\n")
                             .repeated(maxRequestHeadBytes / maxRequestLineBytes - 1));
        QTest::newRow("request target at the limit")
            << "GET /" + QByteArray(maxRequestLineBytes - 15, 'a') +
                   " HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n";
    }

    // Every head this server hands on, the HTTP layer reads with the same
    // fields and the same body: a plain HTTP layer with no reader of ours
    // in front reports what it read of the very same bytes.
    void heads() {
        QFETCH(QByteArray, bytes);
        HeadReader reader;
        const qsizetype headSize = reader.take(bytes);
        Head ours;
        if (reader.refusal() || !reader.isComplete() || readHead(reader.head(), ours))
            return; // refused: the HTTP layer never sees it
        const qsizetype fields = reader.head().count('\n') - 2;

        QHttpServer plain;
        plain.setMissingHandler(
            [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                responder.write(request.url().path().left(20).toLatin1() + ' ' +
                                    QByteArray::number(request.headers().size()) + ' ' +
                                    QByteArray::number(request.body().size()),
                                "text/plain");
            });
        const Result<quint16> listening = plain.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        const QList<QByteArray> readings = httpLayerReading(port, bytes);
        QCOMPARE(readings.size(), 2);
        QCOMPARE(readings[0].split(' ').sliced(1),
                 (QList<QByteArray>{QByteArray::number(fields),
                                    QByteArray::number(bytes.size() - headSize)}));
        QCOMPARE(readings[1], QByteArray("/after 1 0"));
    }

    void oneAnswerPerHead_data() { heads_data(); }

    // Whatever the head, the server gives one answer to it, never a second
    // one to a request hidden in its body; the connection serves on after an
    // accepted one.
    void oneAnswerPerHead() {
        QFETCH(QByteArray, bytes);
        HeadReader reader;
        reader.take(bytes);
        Head head;
        const bool accepted = reader.isComplete() && !readHead(reader.head(), head);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        QByteArray buffer;
        const QByteArray answer = readAnswer(socket, buffer);
        if (accepted) {
            QVERIFY2(answer.startsWith("HTTP/1.1 ") && !answer.startsWith("HTTP/1.1 431"),
                     answer.left(100).constData());
            // The next answer is the next request's, not the hidden one's.
            socket.write("GET /forum HTTP/1.1\r\nHost: a\r\n\r\n");
            const QByteArray next = readAnswer(socket, buffer);
            QVERIFY2(next.startsWith("HTTP/1.1 200"), next.left(100).constData());
        } else {
            QVERIFY2(answer.startsWith("HTTP/1.1 431"), answer.left(100).constData());
            QVERIFY(answer.contains("\r\nConnection: close\r\n"));
        }
        QTest::qWait(300);
        buffer += socket.readAll();
        QVERIFY2(buffer.isEmpty(), buffer.left(200).constData());
    }

    // A request pipelined behind one that waits for the database is either
    // answered after it, or dropped (when its answer could overtake the
    // first one's): then the first answer says the connection ends, and it
    // does. Never is a request dropped without a word.
    void answerBeforeADroppedRequestSaysTheConnectionCloses() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /noutati HTTP/1.1\r\nHost: a\r\n\r\n"
                     "GET /forum HTTP/1.1\r\nHost: a\r\n\r\n");
        QByteArray buffer;
        const QByteArray answer = readAnswer(socket, buffer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.contains("<title>Noutati"),
                 answer.left(400).constData());
        if (!answer.contains("\r\nConnection: close\r\n")) {
            const QByteArray next = readAnswer(socket, buffer);
            QVERIFY2(next.startsWith("HTTP/1.1 200") && next.contains("Forumul"),
                     next.left(400).constData());
            return;
        }
        QVERIFY(closedByPeer(socket));
        buffer += socket.readAll();
        QVERIFY2(buffer.isEmpty(), buffer.left(100).constData());
    }

    // One client pipelining megabytes of small requests without reading
    // its answers: another client is still answered at once, and the
    // flooding one gets its answers in order once it reads them.
    void longPipelineFreezesNoOne() {
        // A small answer each, so the flood's answers stay a few megabytes.
        const QByteArray request =
            "GET /orbitdesk/online/update_check.php HTTP/1.1\r\nHost: a\r\n\r\n";
        const qsizetype requests = qsizetype{2} * 1024 * 1024 / request.size();
        QTcpSocket flooding;
        flooding.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(flooding.waitForConnected(5000));
        qsizetype answers = 0;
        QByteArray tail;
        connect(&flooding, &QTcpSocket::readyRead, this, [&] {
            const QByteArray data = tail + flooding.readAll();
            answers += data.count("HTTP/1.1 405 ");
            tail = data.right(12);
        });
        flooding.write(request.repeated(requests));

        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(other.waitForConnected(5000));
        QByteArray buffer;
        qint64 slowest = 0;
        int asked = 0;
        QElapsedTimer flood;
        flood.start();
        while ((answers < requests || asked < 5) && flood.elapsed() < 60000) {
            QElapsedTimer timer;
            timer.start();
            other.write("GET /forum HTTP/1.1\r\nHost: a\r\n\r\n");
            QVERIFY(readAnswer(other, buffer).startsWith("HTTP/1.1 200"));
            slowest = qMax(slowest, timer.elapsed());
            ++asked;
            QTest::qWait(10);
        }
        QCOMPARE(answers, requests);
        // A framer that rescans or copies what is waiting froze the others for
        // seconds; the sanitizer builds, several times slower, get more room.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        const qint64 bound = 400;
#else
        const qint64 bound = 100;
#endif
        QVERIFY2(slowest < bound, qPrintable(QStringLiteral("%1 ms, %2 asked in %3 ms")
                                                 .arg(slowest)
                                                 .arg(asked)
                                                 .arg(flood.elapsed())));
    }

    // A classroom asks at once, one request per connection, far beyond the
    // server's connection cap: the newcomers wait their turn and every one
    // is answered, none cut. The clients run on a thread of their own, so
    // each sends its request as soon as it is connected, as a real one does.
    void oneRequestConnectionsAtTheCapAreAllAnswered() {
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        limits.maxDescriptors = 64;
        server.setConnectionLimits(limits);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        std::atomic<int> answered = 0;
        std::atomic<int> cut = 0;
        std::thread classroom([port, &answered, &cut] {
            const QByteArray request =
                "GET /forum HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
            std::vector<int> clients;
            for (int i = 0; i < 300; ++i) {
                const int client = ::socket(AF_INET, SOCK_STREAM, 0);
                const timeval patience{30, 0};
                ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(port);
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                    ::write(client, request.constData(), size_t(request.size())) != request.size())
                    ++cut;
                clients.push_back(client);
            }
            for (const int client : clients) {
                QByteArray answer;
                char chunk[4096];
                ssize_t got = 0;
                while ((got = ::read(client, chunk, sizeof chunk)) > 0)
                    answer.append(chunk, got);
                ++(got == 0 && answer.startsWith("HTTP/1.1 200") && answer.endsWith("</html>\r\n")
                       ? answered
                       : cut);
                ::close(client);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered + cut >= 300, 60000);
        classroom.join();
        QCOMPARE(cut.load(), 0);
    }
};

QTEST_GUILESS_MAIN(FramingTest)
#include "test_framing.moc"
