// SPDX-License-Identifier: GPL-3.0-or-later
#include "url.h"

#include <QTest>

class TestUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodeUrl_data();
    void encodeUrl();
    void queryParam_data();
    void queryParam();
    void urlLastSegment_data();
    void urlLastSegment();
};

void TestUrl::encodeUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plus in document, kept in query")
        << "http://127.0.0.1:8017/sets/Drept+penal.txt?get=17&q=a+b"
        << "http://127.0.0.1:8017/sets/Drept%2Bpenal.txt?get=17&q=a+b";
    QTest::newRow("blank and brackets everywhere")
        << "http://h/a b/[x] y.txt?n=a b[1]"
        << "http://h/a%20b/%5Bx%5D%20y.txt?n=a%20b%5B1%5D";
    QTest::newRow("percent is always escaped") << "http://h/50%.txt?p=5%"
                                               << "http://h/50%25.txt?p=5%25";
    QTest::newRow("star, less and greater") << "http://h/*<>.txt?x=*<>"
                                            << "http://h/%2A%3C%3E.txt?x=%2A%3C%3E";
    QTest::newRow("number sign in the query") << "http://h/a?x=#1"
                                              << "http://h/a?x=%231";
    QTest::newRow("fragment of the document dropped") << "http://h/a/b.txt#top"
                                                      << "http://h/a/b.txt";
    QTest::newRow("non-ASCII as UTF-8 bytes, kept in the query")
        << QString::fromUtf8("http://h/Drept \u0219i \u021Bar\u0103.txt?n=\u00EEn")
        << QString::fromUtf8("http://h/Drept%20%C8%99i%20%C8%9Bar%C4%83.txt?n=\u00EEn");
    QTest::newRow("query keeps up to the euro sign")
        << QString::fromUtf8("http://h/\u20AC?p=\u007F\u0080\u20AC\u20AD")
        << QString::fromUtf8("http://h/%E2%82%AC?p=\u007F\u0080\u20AC%E2%82%AD");
    QTest::newRow("control characters in the query") << "http://h/a?x=\t1\x01"
                                                     << "http://h/a?x=%091%01";
    QTest::newRow("character beyond the BMP")
        << QString::fromUtf8("http://h/\U0001F600?e=\U0001F600")
        << "http://h/%F0%9F%98%80?e=%F0%9F%98%80";
    QTest::newRow("default http port dropped") << "http://h:80/a.txt"
                                               << "http://h/a.txt";
    QTest::newRow("default https port dropped") << "https://h:443/a.txt"
                                                << "https://h/a.txt";
    QTest::newRow("other port kept") << "http://h:8017/a.txt"
                                     << "http://h:8017/a.txt";
    QTest::newRow("https port kept on http") << "http://h:443/"
                                             << "http://h:443/";
    QTest::newRow("empty query drops the question mark") << "http://h/a?"
                                                         << "http://h/a";
    QTest::newRow("host only") << "http://h"
                               << "http://h";
    QTest::newRow("slash and colon left alone") << "http://h/a:b/c.php?u=http://x/y"
                                                << "http://h/a:b/c.php?u=http://x/y";
    QTest::newRow("question mark in the query") << "http://h/a?b=1?2"
                                                << "http://h/a?b=1?2";
}

void TestUrl::encodeUrl() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(EncodeUrl(url), expected);
}

void TestUrl::queryParam_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("get after the document") << "http://h/Drept+penal.txt?get=17"
                                            << "get"
                                            << "17";
    QTest::newRow("get among others") << "http://h/sets?get=17&x=1"
                                      << "get"
                                      << "17";
    QTest::newRow("second parameter") << "http://h/sets?get=17&x=1"
                                      << "x"
                                      << "1";
    QTest::newRow("name is case-sensitive") << "http://h/sets?Get=17"
                                            << "get"
                                            << "";
    QTest::newRow("missing") << "http://h/sets?x=1"
                             << "get"
                             << "";
    QTest::newRow("no query") << "http://h/sets/a.txt"
                              << "get"
                              << "";
    QTest::newRow("key without equals sign") << "http://h/sets?x=1&get"
                                             << "get"
                                             << "";
    QTest::newRow("first match wins") << "http://h/s?get=1&get=2"
                                      << "get"
                                      << "1";
    QTest::newRow("value ends at the second equals sign") << "http://h/s?get=1=2"
                                                          << "get"
                                                          << "1";
    QTest::newRow("empty items never match") << "http://h/s?&&get=5&"
                                             << "get"
                                             << "5";
    QTest::newRow("empty value") << "http://h/s?get=&x=1"
                                 << "get"
                                 << "";
    QTest::newRow("plus kept") << "http://h/s?q=a+b"
                               << "q"
                               << "a+b";
    QTest::newRow("name is not a prefix match") << "http://h/s?gets=3"
                                                << "get"
                                                << "";
    QTest::newRow("text without question mark is the query") << "get=9"
                                                             << "get"
                                                             << "9";
}

void TestUrl::queryParam() {
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(QueryParam(url, key), expected);
}

void TestUrl::urlLastSegment_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("document with query") << "http://h/a/Drept+penal.txt?get=17"
                                         << "Drept+penal.txt?get=17";
    QTest::newRow("sets with query") << "http://h/sets?get=17&x=1"
                                     << "sets?get=17&x=1";
    QTest::newRow("ends in slash") << "http://h/a/"
                                   << "";
    QTest::newRow("no slash") << "Drept.txt"
                              << "Drept.txt";
    QTest::newRow("slash in the query counts") << "http://h/a.php?u=x/y"
                                               << "y";
}

void TestUrl::urlLastSegment() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(UrlLastSegment(url), expected);
}

QTEST_GUILESS_MAIN(TestUrl)
#include "test_url.moc"
