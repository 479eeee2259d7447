// SPDX-License-Identifier: GPL-3.0-or-later
// Exam results sent to the archive address: what is stored and answered,
// and the per-address limit.
#include "ratelimit.h"
#include "serverfixture.h"

// Publishing results goes through the fixture's server for the request rows, through private
// servers for the rate-limit tests, and through a RateLimiter directly for eviction.
class PublishingTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startServer(); }

    // A row gives a verb, the query after the archive path, the expected status, and whether
    // exactly one result row must be added.
    void publishResult_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        // The %1 stands for the set id. publishResult swaps in m_penalId before sending.
        const QString ok =
            resultFields(QStringLiteral("%1"), QStringLiteral("85"), QStringLiteral("17m03s"));
        // The alias keeps rows short when they vary one field of resultFields.
        const auto tail = &ServerFixture::resultFields;
        QTest::newRow("online set") << QByteArray("GET") << archivePath(ok) << 200 << true;
        // An empty set id is a local set and is accepted, as are a score of 0 and a duration over
        // 100 minutes.
        QTest::newRow("local set, score 0, long exam")
            << QByteArray("GET") << archivePath(tail("", "0", "105m59s")) << 200 << true;
        QTest::newRow("HEAD stores nothing")
            << QByteArray("HEAD") << archivePath(ok) << 405 << false;
        QTest::newRow("unknown set")
            << QByteArray("GET") << archivePath(tail("999999", "85", "17m03s")) << 400 << false;
        QTest::newRow("set id text")
            << QByteArray("GET") << archivePath(tail("1%20OR%201=1", "85", "17m03s")) << 400
            << false;
        QTest::newRow("score not integer")
            << QByteArray("GET") << archivePath(tail("%1", "8.5", "17m03s")) << 400 << false;
        QTest::newRow("score with SQL")
            << QByteArray("GET") << archivePath(tail("%1", "85;DROP%20TABLE%20results", "17m03s"))
            << 400 << false;
        QTest::newRow("score quote")
            << QByteArray("GET") << archivePath(tail("%1", "85'%20OR%20'1'='1", "17m03s")) << 400
            << false;
        // 2147483648 is one past the largest 32-bit signed value, and the row below is one under
        // the smallest. Both are refused, while the exact extremes further down are stored.
        QTest::newRow("score beyond 32 bits")
            << QByteArray("GET") << archivePath(tail("%1", "2147483648", "17m03s")) << 400 << false;
        QTest::newRow("score below 32 bits")
            << QByteArray("GET") << archivePath(tail("%1", "-2147483649", "17m03s")) << 400
            << false;
        QTest::newRow("N x V over 100000, a run over a day")
            << QByteArray("GET") << archivePath(tail("%1", "150000", "2000m00s")) << 200 << true;
        QTest::newRow("negative score")
            << QByteArray("GET") << archivePath(tail("%1", "-5", "17m03s")) << 200 << true;
        QTest::newRow("32-bit extremes")
            << QByteArray("GET") << archivePath(tail("%1", "-2147483648", "00m00s")) << 200 << true;
        // 71582m47s is 4,294,967 s, or 4,294,967,000 ms, which stays under 2^32 (4,294,967,296).
        // One more second, in the next row, passes it and is refused.
        QTest::newRow("longest run the program can time")
            << QByteArray("GET") << archivePath(tail("%1", "2147483647", "71582m47s")) << 200
            << true;
        QTest::newRow("longer than the program can time")
            << QByteArray("GET") << archivePath(tail("%1", "85", "71582m48s")) << 400 << false;
        QTest::newRow("longest duration of the format")
            << QByteArray("GET") << archivePath(tail("%1", "85", "999999999m59s")) << 400 << false;
        // Minutes need at least two digits and seconds exactly two, in the range 00 to 59.
        QTest::newRow("one digit of minutes")
            << QByteArray("GET") << archivePath(tail("%1", "85", "7m03s")) << 400 << false;
        QTest::newRow("one digit of seconds")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m3s")) << 400 << false;
        QTest::newRow("60 seconds")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m60s")) << 400 << false;
        QTest::newRow("duration with script")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m03s%3Cscript%3E")) << 400
            << false;
        // Changing examen=1 to examen=2 leaves every other field as in ok.
        QTest::newRow("flag not 1")
            << QByteArray("GET") << archivePath(QString(ok).replace("examen=1", "examen=2")) << 400
            << false;
        QTest::newRow("no duration")
            << QByteArray("GET")
            << archivePath(QStringLiteral("&set_rezultat_simulator_examen=1&id_test=&punctaj=85"))
            << 400 << false;
        // A repeated field is refused rather than resolved to either value.
        QTest::newRow("score twice")
            << QByteArray("GET") << archivePath(ok + QStringLiteral("&punctaj=90")) << 400 << false;
        QTest::newRow("short client id")
            << QByteArray("GET") << wire::archiveUrl({}, QStringLiteral("abc")) + ok << 400
            << false;
        // The client id is as long as a valid one but carries quotes and SQL, so its characters
        // are what get it refused.
        QTest::newRow("client id with SQL")
            << QByteArray("GET")
            << wire::archiveUrl({}, QStringLiteral("%27%3BDROP%20TABLE%20results%3B--"
                                                   "aaaaaaaaaaaaaaaaaaaaaa")) +
                   ok
            << 400 << false;
    }

    void publishResult() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(bool, stored);
        // The result count is read before the request, so the check below sees only this row's
        // effect.
        const qint64 before = resultCount();
        query.replace(QStringLiteral("%1"), QString::number(m_penalId));
        const Answer answer = send(verb, query);
        QCOMPARE(answer.status, status);
        // HEAD answers have no body, so only GET bodies are checked: 1 on success and 0 on every
        // refusal.
        if (verb == "GET")
            QCOMPARE(answer.body, QByteArray(status == 200 ? "1" : "0"));
        QCOMPARE(resultCount(), before + (stored ? 1 : 0));
        // Whatever came in, the server still serves its pages.
        QCOMPARE(get(archivePath()).status, 200);
    }

    // A student finishing one-question exams as fast as he can click, on one
    // set: every result is kept.
    void quickResultsOfOneClientAreKept() {
        // A fresh server with default limits, so the fixture server's state does not apply.
        WebServer server(*m_storage);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        // The other tests' results of this client are forgotten first.
        QVERIFY(sideSql(QStringLiteral("DELETE FROM publish_windows")));
        const qint64 before = resultCount();
        // Twelve publishes are sent back to back with one client id and one set, and each is
        // answered 1.
        for (int i = 0; i < 12; ++i) {
            const Answer answer = wait(m_net.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) +
                     archivePath(resultFields(QString::number(m_penalId), QStringLiteral("5"),
                                              QStringLiteral("00m02s")))))));
            QCOMPARE(answer.body, QByteArray("1"));
        }
        QCOMPARE(resultCount(), before + 12);
    }

    // The limit holds per address, whatever client ids a flood invents;
    // behind a trusted proxy the address it forwards counts.
    void publishingIsLimitedPerAddress() {
        WebServer server(*m_storage);
        // At most 3 accepted publishes per address in a 60,000 ms window.
        server.setPublishLimit(3, 60000);
        // The test's own peer address is the trusted proxy, so X-Forwarded-For is read at first.
        server.setTrustedProxies({QHostAddress(QStringLiteral("127.0.0.1"))});
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        int invented = 0;
        const auto publish = [&](const QByteArray& forwardedFor, const QString& set) {
            // Each call invents a new client id: the counter is written as 8 zero-padded hex
            // digits, with 1 giving 00000001-4f89-11d3-9a0c-0305e82c3301. Only the address can
            // then tie requests together.
            QNetworkRequest request(
                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) +
                     wire::archiveUrl({}, QStringLiteral("%1-4f89-11d3-9a0c-0305e82c3301")
                                              .arg(++invented, 8, 16, QLatin1Char('0'))) +
                     resultFields(set, QStringLiteral("50"), QStringLiteral("10m00s"))));
            // Without a value no header is sent, and the peer address alone counts.
            if (!forwardedFor.isEmpty())
                request.setRawHeader("X-Forwarded-For", forwardedFor);
            return wait(m_net.get(request));
        };
        const QString penal = QString::number(m_penalId);
        // Refused requests take no turn.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(publish("10.0.0.1", QStringLiteral("999999")).status, 400);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(publish("10.0.0.1", penal).body, QByteArray("1"));
        const Answer refused = publish("10.0.0.1", penal);
        // The fourth accepted-looking request is refused with 429 and the body 0.
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.body, QByteArray("0"));
        // What a client writes itself before the proxy's entry is not believed.
        QCOMPARE(publish("10.0.0.2, 10.0.0.1", penal).status, 429);
        QCOMPARE(publish("10.0.0.2", penal).body, QByteArray("1"));
        // A peer that is no trusted proxy cannot name another address. The
        // other tests' results from this very address are forgotten first.
        QVERIFY(sideSql(QStringLiteral("DELETE FROM publish_windows")));
        server.setTrustedProxies({});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(publish("10.0.0." + QByteArray::number(10 + i), penal).body, QByteArray("1"));
        QCOMPARE(publish("10.0.0.20", penal).status, 429);
    }

    // A full table of addresses makes room for a newcomer by forgetting the
    // windows that began first.
    void fullLimiterForgetsTheOldestAddresses() {
        // One take per 60,000 ms window, with at most 3 addresses kept at once.
        RateLimiter limiter(1, 60000, 3);
        for (const char* key : {"a", "b", "c"})
            QVERIFY(limiter.take(QLatin1String(key)));
        QVERIFY(!limiter.take(QStringLiteral("c")));
        // The table is full, so taking for d evicts the window that began first, the one for a.
        QVERIFY(limiter.take(QStringLiteral("d")));
        QCOMPARE(limiter.keyCount(), 3);
        // This new window for a evicts the oldest one left, that of b, while d keeps its used
        // turn.
        QVERIFY(limiter.take(QStringLiteral("a"))); // forgotten, so a new window
        QVERIFY(!limiter.take(QStringLiteral("d")));
        // giveBack returns d's turn, so the next take succeeds within the same window.
        limiter.giveBack(QStringLiteral("d"));
        QVERIFY(limiter.take(QStringLiteral("d")));
    }
};

QTEST_GUILESS_MAIN(PublishingTest)
#include "test_server_publishing.moc"
