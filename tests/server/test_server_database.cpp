// SPDX-License-Identifier: GPL-3.0-or-later
// The database under the server: older schemas, lost files, locks held by
// other processes, lost sessions and restarts, broken tables.
#include "rawhttp.h"
#include "serverfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

// QtTest runs these private slots in declaration order, so the ones that take locks or end
// sessions all run before the one that drops tables. Each slot reaches the server through the
// fixture, and most of them skip on one of the two backends according to m_postgres.
class DatabaseTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test, so every later slot finds the server that
    // startServer brought up.
    void initTestCase() { startServer(); }

    // A database of the first schema keeps its results and gets the per-set
    // totals the archive reads.
    void olderDatabaseIsMigratedWithItsTotals() {
        if (m_postgres)
            QSKIP("The schema steps are shared; SQLite suffices to check them");
        const QString path = m_dir.filePath(QStringLiteral("v1.sqlite"));
        {
            // A named connection, so it cannot clash with the connections the fixture or Storage
            // open.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Builds the first schema by hand, with no per-set totals. Set 1 gets scores 10 and
            // 25, set 2 gets none, and a third result with a NULL set_id belongs to no set.
            for (const char* sql :
                 {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
                  "INSERT INTO schema_version VALUES (1)",
                  "CREATE TABLE sets (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL "
                  "UNIQUE, text TEXT NOT NULL, question_count INTEGER NOT NULL, answer_count "
                  "INTEGER NOT NULL, added BIGINT NOT NULL)",
                  "CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT NOT "
                  "NULL, set_id BIGINT REFERENCES sets(id), score INTEGER NOT NULL, "
                  "duration_seconds BIGINT NOT NULL, received BIGINT NOT NULL)",
                  "CREATE TABLE news (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
                  "body TEXT NOT NULL, published BIGINT NOT NULL)",
                  "CREATE TABLE releases (id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT "
                  "NULL UNIQUE, file_name TEXT NOT NULL, file BLOB NOT NULL, signature BLOB NOT "
                  "NULL, added BIGINT NOT NULL)",
                  "INSERT INTO sets VALUES (1, 'Vechi', 'x', 2, 3, 0), (2, 'Gol', 'x', 2, 3, 0)",
                  "INSERT INTO results (client_id, set_id, score, duration_seconds, received) "
                  "VALUES ('a', 1, 10, 1, 0), ('a', 1, 25, 1, 0), ('a', NULL, 99, 1, 0)"})
                QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
            // The inner block ends before removeDatabase, so no QSqlDatabase copy is still alive
            // when its connection is removed.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));
        Storage storage;
        // Opening the old file is what has to bring it up to the current schema; the message is
        // printed if that fails.
        const Result<void> opened = storage.open(path);
        QVERIFY2(opened, qPrintable(opened.message()));
        const auto sets = storage.sets();
        QVERIFY(sets);
        QCOMPARE(sets->size(), 2);
        // 'Gol' comes first and has no results, so its count must be 0 rather than missing.
        QCOMPARE(sets->at(0).name, QStringLiteral("Gol"));
        QCOMPARE(sets->at(0).resultCount, 0);
        QCOMPARE(sets->at(1).resultCount, 2);
        // Only set 1's rows count: (10 + 25) / 2 = 17.5. The score of 99 has no set and stays out.
        QCOMPARE(sets->at(1).averageScore, 17.5);
        // The totals must also follow new results: with a score of 40 the average becomes (10 + 25
        // + 40) / 3 = 25.
        QVERIFY(storage.addResult(ExamResult{clientId, 1, 40, 60}));
        QCOMPARE(storage.sets()->at(1).averageScore, 25.0);
        // 3 migrated rows plus 1 new one: the row without a set is kept, not dropped by the
        // migration.
        QCOMPARE(storage.results()->size(), 4);
    }

    void resultIntoALostDatabaseFileIsNotAcknowledged_data() {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("replaced");
        // An empty suffix stands for the whole temporary folder, removed with everything in it.
        QTest::newRow("database folder") << QStringList{QString()} << false;
        QTest::newRow("-wal") << QStringList{QStringLiteral("-wal")} << false;
        QTest::newRow("-wal and -shm")
            << QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")} << false;
        // No file is removed; the database path is swapped for a copy while the server keeps the
        // old file open.
        QTest::newRow("database replaced by a copy") << QStringList{} << true;
    }

    // Files deleted or replaced under the server: SQLite goes on writing
    // into what it has open, and what it acknowledged is gone after a
    // restart, so nothing may be acknowledged.
    void resultIntoALostDatabaseFileIsNotAcknowledged() {
        QFETCH(QStringList, removed);
        QFETCH(bool, replaced);
        if (m_postgres)
            QSKIP("Only a SQLite file can be deleted under the server");
        // A folder of its own, so deleting it cannot touch the fixture's database.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("doomed.sqlite"));
        {
            QStringList log;
            Storage storage;
            QVERIFY(prepareStorage(storage, path, {}, log));
            WebServer server(storage);
            // Port 0 lets the system pick a free port, and listen returns the one chosen.
            const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
            QVERIFY2(listening, qPrintable(listening.message()));
            const quint16 port = *listening;
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
            const QString publish =
                base + archivePath(resultFields({}, QStringLiteral("5"), QStringLiteral("01m00s")));
            // This result is acknowledged while the files are still in place; it is the one
            // expected back after the restart.
            QCOMPARE(wait(m_net.get(QNetworkRequest(QUrl(publish)))).body, QByteArray("1"));

            for (const QString& suffix : std::as_const(removed))
                QVERIFY(suffix.isEmpty() ? folder.remove() : QFile::remove(path + suffix));
            if (replaced) {
                QVERIFY(QFile::copy(path, path + QStringLiteral(".new")));
                // POSIX rename replaces an existing target in one step, whereas QFile::rename
                // refuses to overwrite one.
                QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                                 QFile::encodeName(path).constData()) == 0);
            }
            // Several publishes in a row, so a server that gives up only once and then
            // acknowledges into the lost file would still be caught.
            for (int i = 0; i < 3; ++i) {
                const Answer lost = wait(m_net.get(QNetworkRequest(QUrl(publish))));
                QCOMPARE(lost.status, 500);
                QCOMPARE(lost.body, QByteArray("0"));
            }
            // The other routes still answer.
            QCOMPARE(wait(m_net.get(QNetworkRequest(QUrl(base + wire::newsPath)))).status, 200);
            QCOMPARE(wait(m_net.get(QNetworkRequest(QUrl(base + archivePath())))).status, 200);
        }
        // When the folder itself was removed there is nothing left to reopen.
        if (!QFileInfo::exists(path))
            return;
        // After a restart the result acknowledged before is still there.
        Storage restarted;
        const Result<void> opened = restarted.open(path);
        QVERIFY2(opened, qPrintable(opened.message()));
        // Exactly the one result acknowledged before; none of the three refused ones may have
        // reached the file.
        QCOMPARE(restarted.results()->size(), 1);
    }

    // Another process holds SQLite's write lock beyond the wait: the failure
    // says so, not an empty cause.
    void lockTimeOutNamesItsCause() {
        if (m_postgres)
            QSKIP("PostgreSQL waits in the statement, not at the start");
        Storage storage;
        // A second Storage on the fixture's file, separate from the one behind the running server.
        const Result<void> opened = storage.open(m_database);
        QVERIFY2(opened, qPrintable(opened.message()));
        const QString name = QStringLiteral("locker");
        {
            QSqlDatabase db = sideDatabase(name);
            QVERIFY(db.open());
            QSqlQuery lock(db);
            // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK,
            // so the add below waits out its timeout and fails.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // No set id: the add fails on the lock, not on the row's contents.
            const Result<void> added = storage.addResult(ExamResult{clientId, {}, 1, 60});
            QVERIFY(!added);
            QVERIFY2(added.message().contains(QStringLiteral("locked")),
                     qPrintable(added.message()));
            // Rolling back frees the lock before the later tests use the same file.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Another process holds the database's write lock: the publish waits
    // for it, but every other route is answered meanwhile, and the result
    // is stored once the lock is gone.
    void lockedDatabaseStallsOnlyThePublish() {
        const QString name = QStringLiteral("locker");
        {
            QSqlDatabase db = sideDatabase(name);
            QVERIFY(db.open());
            QSqlQuery lock(db);
            // PostgreSQL's EXCLUSIVE mode blocks writes to generation but still lets plain SELECTs
            // through; on SQLite, BEGIN IMMEDIATE leaves readers working too.
            QVERIFY(m_postgres
                        ? lock.exec(QStringLiteral("BEGIN")) &&
                              lock.exec(QStringLiteral("LOCK TABLE generation IN EXCLUSIVE MODE"))
                        : lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

            // Counted before any publish, so the later check covers both results started below.
            const qint64 before = resultCount();
            // Each call uses its own client id, built from the given prefix and a shared tail, so
            // the two results are stored as separate rows.
            const auto startPublish = [this](const char* client) {
                const QString path =
                    wire::archiveUrl({}, QLatin1String(client) +
                                             QStringLiteral("-4f89-11d3-9a0c-0305e82c3301")) +
                    resultFields({}, QStringLiteral("9"), QStringLiteral("02m00s"));
                return m_net.get(QNetworkRequest(QUrl(m_base + path)));
            };
            QNetworkReply* publish = startPublish("10c4ed00");
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            QCOMPARE(get(archivePath()).status, 200);
            QCOMPARE(get(wire::newsPath).status, 200);
            // The three other routes have already been answered while the publish still has no
            // reply.
            QVERIFY(!publish->isFinished());
            // A client that gives up while its result waits.
            QNetworkReply* abandoned = startPublish("10c4ed01");
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            abandoned->abort();
            abandoned->deleteLater();

            // Freeing the lock lets the waiting publish go on.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            const Answer stored = wait(publish);
            QCOMPARE(stored.body, QByteArray("1"));
            // QTRY polls, because the abandoned publish has no reply to wait on: both results must
            // show up, hence before + 2.
            QTRY_COMPARE(resultCount(), before + 2);
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The database cannot be read at all (another process holds SQLite's
    // reader slots, or every table PostgreSQL has): the routes that read
    // wait for it, every other one is answered meanwhile (a set downloaded
    // before too: a stored set never changes), and the waiting ones are
    // answered once it lets go.
    void stuckDatabaseStallsOnlyItsReaders() {
        // Downloaded before the database is held, so its body can be compared with the one served
        // while it is stuck.
        const QString set = QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId);
        const Answer setBefore = get(set);
        QCOMPARE(setBefore.status, 200);
        // One request per reading route. Release 1.0.0 does not exist here, so its answer is a 404
        // from the database rather than a failure.
        const QStringList reads = {
            QStringLiteral("GET ") + archivePath(),
            QStringLiteral("GET ") + wire::newsUrl({}, clientId),
            QStringLiteral("GET ") + wire::releasePrefix + QStringLiteral("1.0.0/Quizora.exe"),
            QStringLiteral("POST ") + wire::updateCheckPath,
        };
        const QString name = QStringLiteral("holder");
        {
            ReaderSlotsHeld slots;
            QSqlDatabase db = sideDatabase(name);
            QVERIFY(holdDatabase(db, slots));
            // Raw sockets let the test see that not a single byte of an answer has come back, and
            // keep each request on its own connection.
            std::vector<std::unique_ptr<QTcpSocket>> waiting;
            for (const QString& request : reads) {
                waiting.push_back(std::make_unique<QTcpSocket>());
                waiting.back()->connectToHost(QHostAddress::LocalHost, m_port);
                QVERIFY(waiting.back()->waitForConnected(5000));
                // Content-Length: 0 gives the POST a complete, empty body, so the server is not
                // left waiting for more input.
                waiting.back()->write(request.toLatin1() +
                                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
                QVERIFY(waiting.back()->waitForBytesWritten(5000));
            }
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            QCOMPARE(send("POST", wire::newsPath).status, 405);
            // The set is served while the database is held, and byte for byte as before.
            QCOMPARE(get(set).body, setBefore.body);
            // Checked only after three full round trips on other routes, which gives the server
            // time to answer these if it were going to.
            for (const auto& socket : waiting)
                QCOMPARE(socket->bytesAvailable(), 0);

            releaseDatabase(db, slots);
            // Each socket is read in the order of reads, so waiting[i] is matched with the status
            // expected for reads[i].
            for (qsizetype i = 0; i < reads.size(); ++i) {
                QByteArray buffer;
                const QByteArray answer = readAnswer(*waiting[i], buffer);
                const QByteArray status = reads[i].contains(wire::releasePrefix) ? "404" : "200";
                QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.left(200).constData());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void waitsBeyondTheLimitAreRefusedAtOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answered");
        QTest::newRow("archive page") << archivePath() << QByteArray("<!DOCTYPE html>");
        // The %1 is filled in per client further down, so each request carries its own client id.
        const QString client = QStringLiteral("%1-4f89-11d3-9a0c-0305e82c3301");
        QTest::newRow("news page") << wire::newsUrl({}, client) << QByteArray("<!DOCTYPE html>");
        QTest::newRow("result publishing")
            << wire::archiveUrl({}, client) +
                   resultFields({}, QStringLiteral("4"), QStringLiteral("01m00s"))
            << QByteArray("1");
    }

    // While the database is stuck, requests wait up to a limit; the next
    // one is told at once that the server is busy, and the waiting ones are
    // answered once the database lets go.
    void waitsBeyondTheLimitAreRefusedAtOnce() {
        QFETCH(QString, path);
        QFETCH(QByteArray, answered);
        // With limit + 1 = 3 clients, two may wait and the third must be refused.
        constexpr int limit = 2;
        // A server of its own on the fixture's storage, so the lowered wait limit leaves the
        // fixture's server alone.
        WebServer server(*m_storage);
        server.setWaitLimit(limit);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase db = sideDatabase(name);
            ReaderSlotsHeld slots;
            QVERIFY(holdDatabase(db, slots));
            std::vector<std::unique_ptr<QTcpSocket>> clients;
            for (int i = 0; i <= limit; ++i) {
                clients.push_back(std::make_unique<QTcpSocket>());
                clients.back()->connectToHost(QHostAddress::LocalHost, port);
                QVERIFY(clients.back()->waitForConnected(5000));
                const QString target = QString(path).replace(
                    QStringLiteral("%1"), QStringLiteral("5e5e%1").arg(i, 4, 10, QLatin1Char('0')));
                clients.back()->write("GET " + target.toLatin1() +
                                      " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                QVERIFY(clients.back()->waitForBytesWritten(5000));
            }
            // Whichever came last is refused; the others wait.
            const auto answeredSoFar = [&clients] {
                return std::count_if(clients.begin(), clients.end(),
                                     [](const auto& client) { return client->bytesAvailable(); });
            };
            QTRY_COMPARE(answeredSoFar(), 1);
            const auto refusedClient = std::find_if(
                clients.begin(), clients.end(), [](const auto& c) { return c->bytesAvailable(); });
            QByteArray buffer;
            const QByteArray refused = readAnswer(**refusedClient, buffer);
            QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.left(200).constData());
            // The refusal also tells the client when to come back.
            QVERIFY(refused.contains("\r\nRetry-After: 5\r\n"));
            // Removed, so that only the clients that waited are checked once the database is
            // released.
            clients.erase(refusedClient);
            releaseDatabase(db, slots);
            for (const auto& client : clients) {
                buffer.clear();
                const QByteArray answer = readAnswer(*client, buffer);
                QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
                // The body starts right after the blank line that ends the headers, four bytes
                // past its index.
                QVERIFY(answer.sliced(answer.indexOf("\r\n\r\n") + 4).startsWith(answered));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A restart of the PostgreSQL server ends the server's session; serving
    // must come back by itself, not only after quizora-server restarts.
    void lostDatabaseSessionIsOpenedAgain() {
        if (!m_postgres)
            QSKIP("A SQLite file has no session to lose");
        // Ends every other session on the current database, the server's connections included.
        QVERIFY(sideSql(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()")));
        // The request that meets an ended session may fail; the next ones
        // not. Pages and publishing have a connection each.
        const int first = get(archivePath()).status;
        QVERIFY2(first == 200 || first == 500, qPrintable(QString::number(first)));
        QCOMPARE(get(archivePath()).status, 200);
        const QString publish =
            archivePath(resultFields({}, QStringLiteral("3"), QStringLiteral("01m00s")));
        // Publishing has its own connection, so its first attempt may also meet an ended session.
        const int firstPublish = get(publish).status;
        QVERIFY2(firstPublish == 200 || firstPublish == 500,
                 qPrintable(QString::number(firstPublish)));
        QCOMPARE(get(publish).body, QByteArray("1"));
    }

    // A fast restart of the PostgreSQL server under load: pages and
    // publishing fail while it is away, and for no longer than that.
    void databaseRestartCostsNoMoreThanTheRestart() {
        if (!m_postgres)
            QSKIP("A SQLite file has no server to restart");
        QProcess restart;
        // The script's output goes straight to the test's own output.
        restart.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        qint64 restarted = -1;
        // Stays at -1 while the restart runs, then holds its duration in ms.
        connect(&restart, &QProcess::finished, this, [&] { restarted = clock.elapsed(); });
        clock.start();
        // QUIZORA_SOURCE_DIR is joined to the literal at compile time.
        restart.start(QStringLiteral(QUIZORA_SOURCE_DIR "/tests/server/start-postgres.sh"),
                      {QStringLiteral("--restart")});
        const QString publish =
            archivePath(resultFields({}, QStringLiteral("4"), QStringLiteral("01m00s")));
        qint64 failingSince = -1;
        qint64 longestFailing = 0;
        // Requests keep going while the restart runs and for another 2000 ms after it, so failures
        // that outlast it are seen.
        for (int i = 0; restarted < 0 || clock.elapsed() < restarted + 2000; ++i) {
            // Odd rounds publish and even rounds read news, so both kinds of connection are
            // exercised.
            const int status = get(i % 2 ? publish : QString(wire::newsPath)).status;
            // Anything but a 500 has to be a 200, and it ends the current run of failures.
            if (status != 500) {
                QCOMPARE(status, 200);
                failingSince = -1;
                continue;
            }
            // Marks the start of a run of 500s; later failures in the same run measure from here.
            if (failingSince < 0)
                failingSince = clock.elapsed();
            longestFailing = qMax(longestFailing, clock.elapsed() - failingSince);
            // A cap, so a database that never comes back ends the test instead of looping forever.
            QVERIFY2(clock.elapsed() < 60000, "the database did not come back");
        }
        // Checked only after the loop, since the exit code is known only once the script has
        // finished.
        if (restart.exitCode() != 0)
            QSKIP("this PostgreSQL server is not the one start-postgres.sh runs");
        // 100 ms of slack: a restart of 1500 ms allows at most 1600 ms of 500s.
        QVERIFY2(longestFailing <= restarted + 100,
                 qPrintable(QStringLiteral("500 for %1 ms, the restart took %2 ms")
                                .arg(longestFailing)
                                .arg(restarted)));
    }

    // Last: it breaks the database under the running server.
    void databaseFailureGives500AndServingGoesOn() {
        // Dropped over a side connection, so the server's own queries on these tables fail from
        // now on.
        QVERIFY(sideSql(QStringLiteral("DROP TABLE results")));
        QVERIFY(sideSql(QStringLiteral("DROP TABLE generation")));
        // Every failed publish is answered, but a failing database (a full
        // disk) must not write a log line for each.
        int failureLines = 0;
        // QtMessageHandler is a plain function pointer, so the handler lambda cannot capture; it
        // reaches the counter through this static instead.
        static int* lines = nullptr;
        lines = &failureLines;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains(QStringLiteral("Eroare de baza de date")))
                    ++*lines;
            });
        // Twenty failing publishes, each with its own client id: i = 7 replaces 3f2504e0 with
        // 00000007.
        for (int i = 0; i < 20; ++i) {
            const Answer publish =
                get(archivePath(resultFields({}, QStringLiteral("1"), QStringLiteral("01m00s")))
                        .replace(QStringLiteral("app_clnt=3f2504e0"),
                                 QStringLiteral("app_clnt=%1").arg(i, 8, 10, QLatin1Char('0'))));
            QCOMPARE(publish.status, 500);
            QCOMPARE(publish.body, QByteArray("0"));
        }
        // The earlier handler comes back before anything is checked, so later messages are logged
        // as usual.
        qInstallMessageHandler(previous);
        // One line, or none when an earlier test's failure of the same kind
        // was logged within the minute.
        QVERIFY2(failureLines <= 1, qPrintable(QString::number(failureLines)));
        // The archive reads results, so it fails; news and the set below are still served.
        QCOMPARE(get(archivePath()).status, 500);
        QCOMPARE(get(wire::newsUrl({}, clientId)).status, 200);
        QCOMPARE(get(QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId)).status, 200);
    }
};

QTEST_GUILESS_MAIN(DatabaseTest)
#include "test_server_database.moc"
