// SPDX-License-Identifier: GPL-3.0-or-later
// Request heads as a client sends them, accepted or refused before the HTTP
// layer sees them.
#include "requesthead.h"

#include <QTest>

namespace {

// Neither value is an HTTP status, so a row can expect a head that has not ended yet (-1) or one
// that passed both readers (0) in the same int column as the refusal codes.
constexpr int incomplete = -1;
constexpr int accepted = 0;

// The status is a refusal's HTTP status, accepted or incomplete. end is set only once the head is
// complete, and head is filled only when readHead has run.
struct Outcome {
    int status = incomplete;
    Head head;
    qsizetype end = -1;
};

// What the server makes of a request's bytes received at once.
Outcome judge(const QByteArray& bytes) {
    // The order matters. A refusal from the reader is checked before completeness, because an
    // overlong head is refused before its blank line arrives. readHead's optional refusal is
    // truthy only when it refuses.
    Outcome outcome;
    HeadReader reader;
    const qsizetype taken = reader.take(bytes);
    if (reader.refusal()) {
        outcome.status = reader.refusal()->status;
        return outcome;
    }
    if (!reader.isComplete())
        return outcome;
    // end is recorded even when readHead then refuses, but heads() compares it only for accepted
    // rows.
    outcome.end = taken;
    const auto refusal = readHead(reader.head(), outcome.head);
    outcome.status = refusal ? refusal->status : accepted;
    return outcome;
}

// `count` header fields, Host among them.
QByteArray fields(int count) {
    // Host counts as the first field, so fields(100) yields Host plus X-Field-1 to X-Field-99:
    // exactly 100 lines.
    QByteArray headers = "Host: a\r\n";
    for (int i = 1; i < count; ++i)
        headers += "X-Field-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    return headers;
}

QByteArray get(const QByteArray& headers) {
    // Every line in headers must already end in CRLF. The final CRLF here is the blank line that
    // closes the head.
    return "GET /grile/Set.txt?get=1 HTTP/1.1\r\n" + headers + "\r\n";
}

} // namespace

class TestRequestHead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodyLength");
        // bodyLength and keepAlive are checked only for accepted rows; refused rows carry 0 and
        // true unread.
        QTest::addColumn<bool>("keepAlive");

        QTest::newRow("valid GET")
            << get("Host: example.org:8080\r\n") << accepted << qint64(0) << true;
        // Although keep-alive comes first, the Close token makes keepAlive false, and it is
        // matched whatever its case.
        QTest::newRow("POST, closing")
            << QByteArray("POST /rezultat HTTP/1.1\r\nHost: [::1]:80\r\nContent-Length: 12\r\n"
                          "Connection: keep-alive, Close\r\n\r\n")
            << accepted << qint64(12) << false;
        // HTTP/1.0 needs no Host and does not keep the connection alive by default.
        QTest::newRow("HTTP/1.0 without Host")
            << QByteArray("GET / HTTP/1.0\r\n\r\n") << accepted << qint64(0) << false;
        QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nHost: a\n\n") << accepted
                                 << qint64(0) << true;
        QTest::newRow("same Content-Length twice")
            << get("Host: a\r\nContent-Length: 5\r\nContent-Length: 5\r\n") << accepted << qint64(5)
            << true;
        // With no blank line yet, judge returns before readHead and the status stays incomplete.
        QTest::newRow("not complete")
            << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << incomplete << qint64(0) << true;

        QTest::newRow("lone CR in a header")
            << get("Host: a\rX-Other: b\r\n") << 400 << qint64(0) << true;
        QTest::newRow("control byte in a header")
            << get("Host: a\r\nX-Name: a\x01z\r\n") << 400 << qint64(0) << true;
        // The explicit length 22 keeps the embedded NUL: 9 bytes of Host line plus 13 of "X-Name:
        // a", NUL, "z", CRLF.
        QTest::newRow("NUL in a header")
            << get(QByteArray("Host: a\r\nX-Name: a\0z\r\n", 22)) << 400 << qint64(0) << true;
        QTest::newRow("missing Host") << get("Accept: */*\r\n") << 400 << qint64(0) << true;
        QTest::newRow("two Hosts") << get("Host: a\r\nHost: b\r\n") << 400 << qint64(0) << true;
        QTest::newRow("Host with a port out of range")
            << get("Host: a:65536\r\n") << 400 << qint64(0) << true;
        QTest::newRow("blank before the colon") << get("Host : a\r\n") << 400 << qint64(0) << true;
        QTest::newRow("folded header")
            << get("Host: a\r\nX-Name: a\r\n  folded\r\n") << 400 << qint64(0) << true;
        // Both framings at once are refused with 411, not 400.
        QTest::newRow("Content-Length and Transfer-Encoding")
            << get("Host: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n") << 411
            << qint64(0) << true;
        QTest::newRow("two different Content-Lengths")
            << get("Host: a\r\nContent-Length: 5\r\nContent-Length: 6\r\n") << 400 << qint64(0)
            << true;
        QTest::newRow("negative Content-Length")
            << get("Host: a\r\nContent-Length: -1\r\n") << 400 << qint64(0) << true;
        QTest::newRow("body over the limit")
            << get("Host: a\r\nContent-Length: " + QByteArray::number(maxRequestBodyBytes + 1) +
                   "\r\n")
            << 413 << qint64(0) << true;
        QTest::newRow("unknown expectation")
            << get("Host: a\r\nExpect: 200-ok\r\n") << 417 << qint64(0) << true;
        QTest::newRow("lower-case method")
            << QByteArray("get / HTTP/1.1\r\nHost: a\r\n\r\n") << 400 << qint64(0) << true;
        QTest::newRow("unknown method")
            << QByteArray("BREW / HTTP/1.1\r\nHost: a\r\n\r\n") << 501 << qint64(0) << true;
        QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\nHost: a\r\n\r\n") << 505
                                  << qint64(0) << true;
        // Judged by its line alone: no head follows it.
        QTest::newRow("HTTP/0.9 request line")
            << QByteArray("GET /\r\n") << 400 << qint64(0) << true;
        QTest::newRow("99 fields") << get(fields(99)) << accepted << qint64(0) << true;
        QTest::newRow("100 fields") << get(fields(100)) << accepted << qint64(0) << true;
        // One field past the 100 of the row above is refused with 431 rather than 400.
        QTest::newRow("101 fields") << get(fields(101)) << 431 << qint64(0) << true;
        QTest::newRow("500 fields") << get(fields(500)) << 431 << qint64(0) << true;
        // "X-Long: " is 8 bytes, so this line is exactly maxRequestLineBytes long without its
        // CRLF. The next row, at minus 7, is one byte over.
        QTest::newRow("line at the limit")
            << get("Host: a\r\nX-Long: " + QByteArray(maxRequestLineBytes - 8, 'a') + "\r\n")
            << accepted << qint64(0) << true;
        QTest::newRow("line over the limit")
            << get("Host: a\r\nX-Long: " + QByteArray(maxRequestLineBytes - 7, 'a') + "\r\n") << 431
            << qint64(0) << true;
        QTest::newRow("request line over the limit")
            << "GET /" + QByteArray(maxRequestLineBytes, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n"
            << 431 << qint64(0) << true;
        // The line never ends, so the reader must refuse on length alone while the head is still
        // incomplete.
        QTest::newRow("overlong line not yet ended")
            << QByteArray("GET / HTTP/1.1\r\nX-Long: " + QByteArray(maxRequestLineBytes, 'a'))
            << 431 << qint64(0) << true;
        // Each long line is 8010 bytes with its CRLF. floor(limit / 8000) + 1 of them always
        // exceed maxRequestHeadBytes, even before the 40 fields.
        QTest::newRow("overlong head")
            << get(fields(40) + QByteArray("X-Long: " + QByteArray(8000, 'a') + "\r\n")
                                    .repeated(maxRequestHeadBytes / 8000 + 1))
            << 431 << qint64(0) << true;
        QTest::newRow("overlong head not yet ended")
            << "GET / HTTP/1.1\r\n" + QByteArray("X-Long: " + QByteArray(8000, 'a') + "\r\n")
                                          .repeated(maxRequestHeadBytes / 8000 + 1)
            << 431 << qint64(0) << true;
    }
    void heads() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(qint64, bodyLength);
        QFETCH(bool, keepAlive);
        // end equal to the whole size shows that take consumed the head exactly, through its blank
        // line and no further.
        const Outcome outcome = judge(bytes);
        QCOMPARE(outcome.status, status);
        if (status == accepted) {
            QCOMPARE(outcome.end, bytes.size());
            QCOMPARE(outcome.head.bodyLength, bodyLength);
            QCOMPARE(outcome.head.keepAlive, keepAlive);
        }
    }

    // A head arriving a byte at a time ends where the whole of it does, and
    // the body behind it is not taken for head.
    void headArrivingInPieces() {
        // get already ends the head with its blank line. The extra four bytes below stand for the
        // 4-byte body that must not be taken.
        const QByteArray head = get("Host: a\r\nContent-Length: 4\r\nExpect: 100-continue\r\n");
        const QByteArray bytes = head + "\r\n\r\n";
        HeadReader reader;
        qsizetype taken = 0;
        // The bytes are fed singly and the loop stops at completion, so the bytes already taken
        // must add up to the head and not the body.
        for (const char byte : bytes) {
            taken += reader.take(QByteArrayView(&byte, 1));
            QVERIFY(!reader.refusal());
            if (reader.isComplete())
                break;
        }
        QCOMPARE(taken, head.size());
        // A complete reader takes nothing more: the body is left for its caller.
        QCOMPARE(reader.take("more"), 0);
        Head parsed;
        // readHead returns no refusal, and it keeps the 100-continue expectation and the length.
        QVERIFY(!readHead(reader.head(), parsed));
        QVERIFY(parsed.expectContinue);
        QCOMPARE(parsed.bodyLength, 4);
    }
};

QTEST_GUILESS_MAIN(TestRequestHead)
#include "test_requesthead.moc"
