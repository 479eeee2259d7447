// SPDX-License-Identifier: GPL-3.0-or-later
// The archive page: the sets it offers to the program, its search, its
// result counts, and how it follows changes made elsewhere.
#include "pages.h"
#include "serverfixture.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <limits>

// The slots share one server, started once, and its database, and Qt Test runs them in declaration
// order. Results stored by one slot stay for the next. Later slots therefore read counts relative
// to an earlier page, while archivePageCountsResults, which expects exact numbers, runs before any
// slot that adds to the same set.
class ArchivePageTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    // Every later slot talks to this single server, so a slot that changes its archive freshness
    // or public URL must put it back before returning.
    void initTestCase() { startServer(); }

    void archivePageOffersEverySetThroughXdownload() {
        const Answer page = get(archivePath());
        QCOMPARE(page.status, 200);
        QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
        const QString html = QString::fromUtf8(page.body);
        // The page drives the host program through these window.external hooks: load, the standard
        // set, and printing the loaded set from a link.
        QVERIFY(html.contains(QStringLiteral("window.external.xload()")));
        QVERIFY(html.contains(QStringLiteral("window.external.xstandard()")));
        QVERIFY(html.contains(QStringLiteral("window.external.xexport();return false;\">"
                                             "Tipareste setul incarcat</a>")));

        // The set name shows as text only; the handler's arguments decode to
        // the exact JSON strings whatever the name holds.
        QVERIFY(!html.contains(evilName));
        // The raw name must be absent and its escaped form present, so the name reaches the HTML
        // only as text.
        QVERIFY(html.contains(htmlEscape(evilName)));
        // Captures each onclick attribute that mentions xdownload, up to the next double quote. A
        // raw quote in a set name would end the capture early, so a whole, unescaped call only
        // comes out when the page escaped the name.
        static const QRegularExpression onclick(
            QStringLiteral("onclick=\"([^\"]*xdownload[^\"]*)\""));
        QStringList calls;
        for (auto it = onclick.globalMatch(html); it.hasNext();)
            calls.append(htmlUnescape(it.next().captured(1)));
        // One download link per set: at this point the archive holds just these two sets, before
        // averageOfTheHighestScoresIsExact adds a third.
        QCOMPARE(calls.size(), 2);
        const QString archiveUrl = m_base + archivePath();
        for (const auto& [name, id] :
             {std::pair{evilName, m_evilId}, std::pair{QStringLiteral("Drept penal"), m_penalId}}) {
            const QString setUrl = m_base + wire::setDownloadPath(name, id);
            // The expected call is built from JSON string literals of the set's download URL and
            // the archive URL. Comparing whole strings means each argument must decode to exactly
            // that literal, with nothing added around it.
            const QString expected =
                QStringLiteral("window.external.xdownload(%1,%2);return false;")
                    .arg(jsonString(setUrl), jsonString(archiveUrl));
            QVERIFY2(calls.contains(expected), qPrintable(calls.join(u'\n')));
        }
    }

    // Each search string goes into the query as given. A "+" reaches the server as a blank, while
    // "%2B" is a literal plus that matches no name. The diacritic row must still find "Drept
    // penal", and the last row is quote, angle-bracket and script-tag text.
    void archiveSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("penalListed");
        QTest::addColumn<bool>("evilListed");
        QTest::newRow("all") << "" << true << true;
        QTest::newRow("case ignored") << "PENAL" << true << false;
        QTest::newRow("blank sent by the form") << "drept+penal" << true << false;
        QTest::newRow("typed plus") << "drept%2Bpenal" << false << false;
        QTest::newRow("folded diacritics") << "pen%C4%83l" << true << false;
        QTest::newRow("injection text") << "%27%22%3E%3Cscript%3E" << false << false;
    }

    void archiveSearch() {
        QFETCH(QString, search);
        QFETCH(bool, penalListed);
        QFETCH(bool, evilListed);
        // The search is appended as an extra "cauta" query field to the archive path.
        const Answer page = get(archivePath(QStringLiteral("&cauta=") + search));
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        // A set counts as listed when its download parameter "get=<id>" appears anywhere on the
        // page.
        QCOMPARE(html.contains(QStringLiteral("get=%1").arg(m_penalId)), penalListed);
        QCOMPARE(html.contains(QStringLiteral("get=%1").arg(m_evilId)), evilListed);
        // Whatever was searched, the decoded text must never come back as live markup.
        QVERIFY(!html.contains(QStringLiteral("\"><script>")));
    }

    void archivePageCountsResults() {
        // Two results of 80 and 91 for the same set. Each store is acknowledged with the body "1".
        for (const char* score : {"80", "91"}) {
            const Answer answer = get(archivePath(resultFields(
                QString::number(m_evilId), QLatin1String(score), QStringLiteral("05m00s"))));
            QCOMPARE(answer.body, QByteArray("1"));
        }
        const QString html = QString::fromUtf8(get(archivePath()).body);
        const qsizetype row = html.indexOf(QStringLiteral("get=%1").arg(m_evilId));
        QVERIFY(row > 0);
        const QString rest = html.mid(row, html.indexOf(QStringLiteral("</tr>"), row) - row);
        // The row for the set must show count 2 and average (80 + 91) / 2 = 85.5, printed with one
        // decimal. This holds only while the set has no earlier results.
        QVERIFY2(rest.contains(QStringLiteral("<td>2</td><td>85.5</td>")), qPrintable(rest));

        const auto results = m_storage->results(m_evilId);
        QVERIFY(results);
        QCOMPARE(results->size(), 2);
        // Storage kept the client id and the set's name, and turned "05m00s" into 300 seconds.
        QCOMPARE(results->first().result.clientId, clientId);
        QCOMPARE(results->first().result.durationSeconds, 300);
        QCOMPARE(results->first().setName, evilName);
    }

    // The highest scores add up beyond 32 bits; the average must not wrap.
    void averageOfTheHighestScoresIsExact() {
        const Result<qint64> set = m_storage->addSet(QStringLiteral("Punctaje mari"),
                                                     QString::fromLatin1(standardSet(2, 3)), 2, 3);
        QVERIFY2(set, qPrintable(set.message()));
        // Three scores of 2147483647 sum to 6442450941, past the 32-bit range. An exact average
        // must come back as 2147483647 itself.
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_storage->addResult(
                ExamResult{clientId, *set, std::numeric_limits<qint32>::max(), 60}));
        const auto sets = m_storage->sets();
        QVERIFY(sets);
        const auto found = std::find_if(sets->begin(), sets->end(),
                                        [&set](const SetSummary& s) { return s.id == *set; });
        QVERIFY(found != sets->end());
        QCOMPARE(found->resultCount, 3);
        // An exact double comparison: any wrap or rounding in the sum would show here.
        QCOMPARE(found->averageScore, double(std::numeric_limits<qint32>::max()));
    }

    void archivePageFollowsAnotherProcess_data() {
        QTest::addColumn<int>("freshnessMs");
        QTest::addColumn<bool>("notified");
        // At 300 ms the cached page goes stale quickly and is rebuilt from the database.
        QTest::newRow("asked again after the freshness time") << 300 << false;
        // At an hour only a change notice from the database can refresh the page within the 10 s
        // the test waits.
        QTest::newRow("told by the database at once") << 3600 * 1000 << true;
    }

    // Several server processes share one database: a result stored by
    // another one must show on this one's (cached) archive page.
    void archivePageFollowsAnotherProcess() {
        QFETCH(int, freshnessMs);
        QFETCH(bool, notified);
        if (notified && !m_postgres)
            QSKIP("Only PostgreSQL tells of other processes' changes");
        m_server->setArchiveFreshness(freshnessMs);
        // The guard restores the default freshness even when a failed check returns early from the
        // slot.
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        const QString before = archiveRow(m_penalId);
        QVERIFY(before.contains(QStringLiteral("<td>")));
        // A second Storage on the same database stands for another server process writing to it.
        Storage other;
        const Result<void> opened = other.open(m_database);
        QVERIFY2(opened, qPrintable(opened.message()));
        // The results are read before adding, so the expected row is the old ones plus the new 7.
        // For example, old scores 80 and 90 give a count of 3 and an average of 177 / 3 = 59.0.
        const auto stored = other.results(m_penalId);
        QVERIFY(stored);
        QVERIFY(other.addResult(ExamResult{clientId, m_penalId, 7, 60}));
        qint64 sum = 7;
        for (const StoredResult& r : *stored)
            sum += r.result.score;
        const QString expected =
            QStringLiteral("<td>%1</td><td>%2</td>")
                .arg(stored->size() + 1)
                .arg(QString::number(double(sum) / double(stored->size() + 1), 'f', 1));
        // The page is polled for up to 10 s, since the change arrives either after the freshness
        // time or by notification.
        QTRY_VERIFY2_WITH_TIMEOUT(archiveRow(m_penalId).contains(expected),
                                  qPrintable(archiveRow(m_penalId) + u' ' + expected), 10000);
    }

    // However long the page counts as fresh, a result stored through this
    // server shows on its very next page.
    void archivePageShowsOwnChangeAtOnce() {
        m_server->setArchiveFreshness(3600 * 1000);
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        const QString client = QStringLiteral("0c0c0c0c-4f89-11d3-9a0c-0305e82c3301");
        // The result count, before the average ("-" without results).
        const QRegularExpression count(QStringLiteral("<td>(\\d+)</td><td>(?:\\d+\\.\\d|-)</td>$"));
        const QRegularExpressionMatch before = count.match(archiveRow(m_evilId));
        QVERIFY(before.hasMatch());
        // The result is stored through this server's own archive URL with another client id. The
        // server must then drop its hour-long cached page itself.
        const Answer stored = get(wire::archiveUrl({}, client) +
                                  resultFields(QString::number(m_evilId), QStringLiteral("50"),
                                               QStringLiteral("10m00s")));
        QCOMPARE(stored.body, QByteArray("1"));
        QCOMPARE(count.match(archiveRow(m_evilId)).captured(1).toLongLong(),
                 before.captured(1).toLongLong() + 1);
    }

    // While the cached page is fresh it is answered without the database,
    // so a stuck database does not hold it up.
    void freshArchivePageNeedsNoDatabase() {
        m_server->setArchiveFreshness(3600 * 1000);
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        // This first request fills the cache that the held database must not be needed for.
        const Answer cached = get(archivePath());
        QCOMPARE(cached.status, 200);
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase db = sideDatabase(name);
            ReaderSlotsHeld slots;
            // While the side connection holds the database as holdDatabase sets it up, the next
            // page must come back whole and unchanged. Byte-equal bodies show that it was served
            // from the cache.
            QVERIFY(holdDatabase(db, slots));
            const Answer again = get(archivePath());
            QCOMPARE(again.status, 200);
            QCOMPARE(again.body, cached.body);
            // The database is released before the connection closes, so later slots find it free.
            releaseDatabase(db, slots);
            db.close();
        }
        // removeDatabase is called only after the block has destroyed the last QSqlDatabase copy.
        // Qt otherwise reports the connection as still in use.
        QSqlDatabase::removeDatabase(name);
    }

    // Links and the update answer name the configured address, whatever
    // Host the request carries: a cached page must not carry another's host.
    void linksNameThePublicAddressNotTheHostHeader() {
        m_server->setPublicUrl(QStringLiteral("https://grile.example.org"));
        QNetworkRequest request(QUrl(m_base + archivePath()));
        // A Host header that differs from the configured public address.
        request.setRawHeader("Host", "evil.example:80");
        const Answer page = wait(m_net.get(request));
        // The public URL is reset before the checks, so a failing check cannot leave it set for
        // later slots.
        m_server->setPublicUrl({});
        QCOMPARE(page.status, 200);
        QVERIFY(!page.body.contains("evil.example"));
        // Links use the configured address, with the blank in the set name written as "+".
        QVERIFY(page.body.contains("https://grile.example.org/grile/Drept+penal.txt?get="));
        // The address the test actually connected to must not leak into the page either.
        QVERIFY(!page.body.contains(m_base.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(ArchivePageTest)
#include "test_server_archive.moc"
