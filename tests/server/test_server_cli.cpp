// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-server as an operator runs it: import, results, keygen, release
// and serve, each in its own process on a temporary database.
#include "programrun.h"
#include "wireprotocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Two questions with CRLF line ends, two options each, and answer letters in both cases. Importing
// it reports 2 questions and 2 options.
const QByteArray goodSet = "1. Prima?\r\na. da\r\nb. nu\r\n\r\nANS: A\r\n\r\n"
                           "2. A doua?\r\na. da\r\nb. nu\r\n\r\nANS: b\r\n\r\n";

} // namespace

// Each slot runs the built server binary in its own process. Slots depend on earlier ones through
// files in m_dir. The keys from keygenAndReleaseSignTheUpdate feed the download row. "Drept
// civil.txt" and set number 1 in cli.sqlite are reused by readOnlyDatabaseIsRefused and
// servePublishesResultsThatResultsLists.
class ServerCliTest : public QObject {
    Q_OBJECT

private:
    // Holds every file and database of the run and is removed with the test object.
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Every run() uses cli.sqlite, so imports, releases and results listings through it share one
    // database. Slots needing their own database call runProgram directly with their own --db.
    Run run(QStringList arguments) {
        arguments << QStringLiteral("--db") << path(QStringLiteral("cli.sqlite"));
        return runProgram(QStringLiteral(QUIZORA_SERVER_BINARY), arguments);
    }

    // Starts "serve" on a free port with `database` (with at most
    // `descriptorLimit` open files when it is given); returns what it
    // printed up to its address, which holds the port.
    QString startServer(QProcess& server, const QString& database, int descriptorLimit = 0) {
        const QStringList serve{QStringLiteral(QUIZORA_SERVER_BINARY),
                                QStringLiteral("serve"),
                                QStringLiteral("--listen"),
                                QStringLiteral("127.0.0.1:0"),
                                QStringLiteral("--db"),
                                database};
        // With a limit, the shell lowers its descriptor limit and then execs the server in its
        // place. "sh" becomes $0, and the serve list fills "$@". Thanks to exec, processId() is
        // the server's own id, which cpuTicks and residentBytes read from /proc.
        if (descriptorLimit > 0)
            server.start(
                QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("ulimit -n %1 && exec \"$@\"").arg(descriptorLimit),
                            QStringLiteral("sh")} +
                    serve);
        else
            server.start(serve.first(), serve.mid(1));
        server.waitForStarted();
        QString banner;
        // Reads standard output until the listening line appears or 30 s pass without output. A
        // partial banner is returned as is, and callers check it.
        while (!banner.contains(QStringLiteral("asculta pe")) && server.waitForReadyRead(30000))
            banner += QString::fromUtf8(server.readAllStandardOutput());
        return banner;
    }

    // The resident memory of process `pid`.
    static qint64 residentBytes(qint64 pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return -1;
    }

    // The processor time process `pid` has used, in clock ticks.
    static qint64 cpuTicks(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold blanks, so splitting starts two characters
        // after the last ')', skipping ") ". Index 0 is then the state field, and indices 11 and
        // 12 are user and system time.
        const QList<QByteArray> fields = text.sliced(text.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }

    bool write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        // The write fails when the file cannot be opened, for example when its folder does not
        // exist yet.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void importChecksTheSetWithTheReader() {
        QVERIFY(write(QStringLiteral("Drept civil.txt"), goodSet));
        QByteArray broken = goodSet;
        // Replaces the second question's first option with a line holding only a blank. The reader
        // rejects this at question 2, and the import exits with 1.
        broken.replace("2. A doua?\r\na. da\r\n", "2. A doua?\r\n \r\n");
        QVERIFY(write(QStringLiteral("broken.txt"), broken));

        const Run good = run({QStringLiteral("import"), path(QStringLiteral("Drept civil.txt"))});
        QCOMPARE(good.exitCode, 0);
        // The first import into the new cli.sqlite gets number 1, which the last slot publishes
        // results for.
        QVERIFY2(good.out.contains(QStringLiteral("\"Drept civil\" a fost adaugat cu numarul 1 "
                                                  "(2 intrebari, 2 variante)")),
                 qPrintable(good.out));

        const Run bad = run({QStringLiteral("import"), path(QStringLiteral("broken.txt"))});
        QCOMPARE(bad.exitCode, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("S-a gasit o eroare la intrebarea numarul 2.")),
                 qPrintable(bad.err));
    }

    void keygenAndReleaseSignTheUpdate() {
        const Run keygen = run({QStringLiteral("keygen"), path(QStringLiteral("keys"))});
        QCOMPARE(keygen.exitCode, 0);
        QVERIFY(write(QStringLiteral("Quizora.exe"), QByteArray(4096, 'q')));
        const Run release = run({QStringLiteral("release"), QStringLiteral("10.0.17"),
                                 path(QStringLiteral("Quizora.exe")), QStringLiteral("--key"),
                                 path(QStringLiteral("keys/quizora-update.key"))});
        QCOMPARE(release.exitCode, 0);
        QVERIFY2(release.out.contains(wire::releasePrefix + QStringLiteral("10.0.17/Quizora.exe")),
                 qPrintable(release.out));
        // Without --key, release exits with 2, a code distinct from the 1 of a failed removal.
        const Run withoutKey = run({QStringLiteral("release"), QStringLiteral("10.0.18"),
                                    path(QStringLiteral("Quizora.exe"))});
        QCOMPARE(withoutKey.exitCode, 2);

        const Run removed =
            run({QStringLiteral("release"), QStringLiteral("--remove"), QStringLiteral("10.0.17")});
        QCOMPARE(removed.exitCode, 0);
        QVERIFY2(removed.out.contains(QStringLiteral("Versiunea 10.0.17 a fost retrasa.")),
                 qPrintable(removed.out));
        // Removing the same version twice: the second time it is no longer published, and the exit
        // code is 1.
        const Run again =
            run({QStringLiteral("release"), QStringLiteral("--remove"), QStringLiteral("10.0.17")});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("Versiunea 10.0.17 nu este publicata.")),
                 qPrintable(again.err));
    }

    // Servers started together on a new database: each starts, and the
    // first-start seeding (tables, sample sets, welcome news) happens once.
    void serversStartedTogetherSeedOnce() {
        // The first write fails while "seed" does not exist, so the folder is made and the write
        // tried again.
        QVERIFY(write(QStringLiteral("seed/Drept civil.txt"), goodSet) ||
                (QDir().mkpath(path(QStringLiteral("seed"))) &&
                 write(QStringLiteral("seed/Drept civil.txt"), goodSet)));
        const QString database = path(QStringLiteral("together.sqlite"));
        std::vector<std::unique_ptr<QProcess>> servers;
        // All four start before any is waited on, so they race on the first start of the same new
        // database.
        for (int i = 0; i < 4; ++i) {
            servers.push_back(std::make_unique<QProcess>());
            servers.back()->start(QStringLiteral(QUIZORA_SERVER_BINARY),
                                  {QStringLiteral("serve"), QStringLiteral("--listen"),
                                   QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), database,
                                   QStringLiteral("--sets"), path(QStringLiteral("seed"))});
        }
        QStringList outputs;
        for (auto& server : servers) {
            server->waitForStarted();
            QString output;
            while (!output.contains(QStringLiteral("asculta pe")) &&
                   server->waitForReadyRead(30000))
                output += QString::fromUtf8(server->readAllStandardOutput());
            // Standard error is kept too, so a failure message shows why a server did not start.
            outputs.append(output + QString::fromUtf8(server->readAllStandardError()));
        }
        // The servers are killed only after all have started, so all four ran at the same time.
        for (auto& server : servers) {
            server->kill();
            server->waitForFinished();
        }
        for (const QString& output : std::as_const(outputs))
            QVERIFY2(output.contains(QStringLiteral("asculta pe")), qPrintable(output));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "together");
        db.setDatabaseName(database);
        QVERIFY(db.open());
        // Exactly one news row and one set, despite four servers seeding together.
        for (const char* table : {"news", "sets"}) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)) &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        db.close();
    }

    // Without --sets the server looks only beside its own binary: a build
    // tree has no share/quizora/sets, so it starts with an empty archive.
    void serveUsesNoSourceTree() {
        QProcess server;
        const QString banner = startServer(server, path(QStringLiteral("nosets.sqlite")));
        server.kill();
        server.waitForFinished();
        QVERIFY2(banner.contains(QStringLiteral("asculta pe")), qPrintable(banner));
        // Neither an import line nor a source-tree sets path may appear in the banner.
        QVERIFY2(!banner.contains(QStringLiteral("seturi importate")), qPrintable(banner));
        QVERIFY(!banner.contains(QStringLiteral("data/sets")));
    }

    void serveAnswersAtTheDescriptorLimit_data() {
        QTest::addColumn<int>("descriptorLimit");
        QTest::addColumn<int>("clients");
        QTest::addColumn<bool>("downloading");
        // 80 idle connections against a limit of 48 descriptors.
        QTest::newRow("idle connections beyond the limit") << 48 << 80 << false;
        QTest::newRow("too few descriptors for the cap") << 24 << 40 << false;
        // 64 download requests for an 8 MiB release against 128 descriptors.
        QTest::newRow("readers that never read a release") << 128 << 64 << true;
    }

    // Started with few descriptors, the server is filled with connections
    // (idle ones, or downloads whose readers take nothing): a new client is
    // still answered within a second, and the server does not spin.
    void serveAnswersAtTheDescriptorLimit() {
        QFETCH(int, descriptorLimit);
        QFETCH(int, clients);
        QFETCH(bool, downloading);
#ifdef __SANITIZE_ADDRESS__
        // UBSan reads an object's type through a pipe of its own: in a process
        // with no descriptor left it reports every virtual call as invalid.
        if (descriptorLimit < 32)
            QSKIP("the sanitizers need descriptors this row takes away");
#endif
        // Each row gets its own database, so the release of one row does not appear in another.
        const QString database = path(QStringLiteral("few%1.sqlite").arg(descriptorLimit));
        if (downloading) {
            // The signing key comes from keygenAndReleaseSignTheUpdate, which must have run first.
            QVERIFY(QFileInfo::exists(path(QStringLiteral("keys/quizora-update.key"))));
            // 8 MiB filled with varying bytes, large enough that no reader can take it all.
            QByteArray program(qsizetype{8} * 1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < program.size(); ++i)
                program[i] = char(i * 131);
            QVERIFY(write(QStringLiteral("Mare.exe"), program));
            // Published straight into this row's database, since run() would use cli.sqlite
            // instead.
            const Run release =
                runProgram(QStringLiteral(QUIZORA_SERVER_BINARY),
                           {QStringLiteral("release"), QStringLiteral("10.0.30"),
                            path(QStringLiteral("Mare.exe")), QStringLiteral("--key"),
                            path(QStringLiteral("keys/quizora-update.key")), QStringLiteral("--db"),
                            database});
            QCOMPARE(release.exitCode, 0);
        }
        QProcess server;
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        const QString banner = startServer(server, database, descriptorLimit);
        // A missing match gives port 0, which the check below reports with the banner.
        const quint16 port = quint16(listening.match(banner).captured(1).toUInt());
        QVERIFY2(port != 0, qPrintable(banner));

        // The sockets live until the slot returns, so every connection stays open while the new
        // client is tried.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < clients; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            // With a 4096-byte read buffer, a downloading socket stops taking data. The server's
            // send on it then stalls.
            held.back()->setReadBufferSize(4096);
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            if (downloading)
                held.back()->write("GET /orbitdesk/online/descarcare/10.0.30/Mare.exe HTTP/1.1\r\n"
                                   "Host: 127.0.0.1\r\n\r\n");
        }
        // One second for the connections to settle, then processor time is measured over the next
        // two.
        QTest::qWait(1000);
        const qint64 busyBefore = cpuTicks(server.processId());
        QTest::qWait(2000);
        const qint64 busy = cpuTicks(server.processId()) - busyBefore;

        QNetworkAccessManager net;
        QElapsedTimer elapsed;
        elapsed.start();
        QNetworkReply* reply =
            net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/forum").arg(port))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Capped at 20 s so a stuck server cannot hang the test. A reply that never finished reads
        // status 0.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 waited = elapsed.elapsed();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The reply is deleted before the server is killed, after its status has been read.
        delete reply;
        server.kill();
        server.waitForFinished();
        QCOMPARE(status, 200);
        QVERIFY2(waited < 1000, qPrintable(QString::number(waited)));
        // Two seconds of waiting clients cost next to no processor time.
        QVERIFY2(busy < 50, qPrintable(QString::number(busy)));
    }

    // Readers of a long set that take nothing fill the server's connections
    // at a low descriptor limit: the set's text counts against the memory
    // for answers (the ones beyond get 503), every route still answers, and
    // the memory goes back once they leave.
    void stalledReadersHoldNeitherTheServerNorItsMemory() {
        QByteArray set;
        // Appends numbered two-option questions until the text reaches 4 MiB.
        for (int q = 1; set.size() < qsizetype{4} * 1024 * 1024; ++q)
            set += QByteArray::number(q) + ". Intrebarea " + QByteArray::number(q) +
                   "?\r\na. da\r\nb. nu\r\n\r\nANS: A\r\n\r\n";
        QVERIFY(write(QStringLiteral("Mare.txt"), set));
        const QString database = path(QStringLiteral("readers.sqlite"));
        QCOMPARE(runProgram(QStringLiteral(QUIZORA_SERVER_BINARY),
                            {QStringLiteral("import"), path(QStringLiteral("Mare.txt")),
                             QStringLiteral("--db"), database})
                     .exitCode,
                 0);
        QProcess server;
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        // At 128 descriptors, the 64 stalled readers below fill a large share of the server's
        // connections.
        const quint16 port =
            quint16(listening.match(startServer(server, database, 128)).captured(1).toUInt());
        QVERIFY(port != 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QNetworkAccessManager net;
        // Sends a GET, or a POST when a body is given, and waits at most 10 s. It returns the
        // status, which is 0 if the reply never finished, together with the body.
        const auto get = [&net](const QString& url, const QByteArray& post = {}) {
            QNetworkRequest request{QUrl(url)};
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QStringLiteral("application/x-www-form-urlencoded"));
            QNetworkReply* reply = post.isEmpty() ? net.get(request) : net.post(request, post);
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            delete reply;
            return std::pair{status, body};
        };
        const QString client = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
        const QString archive = wire::archiveUrl(base, client);
        static const QRegularExpression setId(QStringLiteral("get=(\\d+)"));
        // The first "get=" id on the archive page belongs to the only set imported into this
        // database.
        const QString id = setId.match(QString::fromUtf8(get(archive).second)).captured(1);
        QVERIFY(!id.isEmpty());
        const QString download =
            base + wire::setDownloadPath(QStringLiteral("Mare"), id.toLongLong());
        // One full download returns the whole set, and the memory measured after it becomes the
        // baseline.
        QCOMPARE(get(download).second.size(), set.size());
        const qint64 idle = residentBytes(server.processId());

        // Readers with a tiny receive window that never read.
        std::vector<int> readers;
        // The guard closes the raw sockets even when a failed check returns early. Clearing the
        // list below keeps it from closing them twice.
        const auto closeReaders = qScopeGuard([&readers] {
            for (const int reader : readers)
                ::close(reader);
        });
        // The request path is the download URL with the base address cut off.
        const QByteArray request = "GET " + download.sliced(base.size()).toLatin1() +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (int i = 0; i < 64; ++i) {
            const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
            QVERIFY(reader >= 0);
            readers.push_back(reader);
            // The small receive buffer is set before connecting, so the window the server sees
            // stays small. Each reader sends its request and never reads.
            const int window = 4096;
            ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::write(reader, request.constData(), size_t(request.size())),
                     ssize_t(request.size()));
        }
        QTest::qWait(1000);
        // Memory after the readers have had a second to fill up.
        const qint64 held = residentBytes(server.processId());

        QCOMPARE(get(archive).first, 200);
        QCOMPARE(get(base + QStringLiteral("/forum")).first, 200);
        QCOMPARE(get(base + wire::newsPath).first, 200);
        QCOMPARE(get(base + wire::updateCheckPath, wire::updateCheckForm(client).toUtf8()).first,
                 200);
        // One more download is either served or refused with 503 once the memory for answers is
        // taken.
        const int another = get(download).first;
        QVERIFY2(another == 200 || another == 503, qPrintable(QString::number(another)));
        // 64 readers of a 4 MiB set would hold about 256 MiB if each kept its own copy. The growth
        // must stay under 128 MiB.
        QVERIFY2(held - idle < qint64{128} * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MB held").arg((held - idle) >> 20)));

        // The readers leave here, and the memory check below waits for the return.
        for (const int reader : readers)
            ::close(reader);
        readers.clear();
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer's allocator keeps freed blocks in its quarantine instead
        // of giving them back, so only the plain build can show the return.
        QTRY_VERIFY2_WITH_TIMEOUT(residentBytes(server.processId()) - idle <
                                      qint64{16} * 1024 * 1024,
                                  qPrintable(QStringLiteral("%1 MB idle, %2 MB after")
                                                 .arg(idle >> 20)
                                                 .arg(residentBytes(server.processId()) >> 20)),
                                  10000);
#endif
        server.kill();
        server.waitForFinished();
    }

    // A database the server may not write: it must refuse to start and say
    // why, not serve and fail every publish until a restart.
    void readOnlyDatabaseIsRefused() {
        // Made under the system temporary folder rather than m_dir, since its permissions are
        // changed below.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quizora-ro-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString database = folder.filePath(QStringLiteral("ro.sqlite"));
        const QString binary = folder.filePath(QStringLiteral("quizora-server"));
        // The binary is copied into the folder whose bits are opened to everyone below.
        // QTemporaryDir creates m_dir for its owner only, so user 65534 could not reach the binary
        // there.
        QVERIFY(QFile::copy(QStringLiteral(QUIZORA_SERVER_BINARY), binary));
        QProcess import;
        import.start(binary, {QStringLiteral("import"), path(QStringLiteral("Drept civil.txt")),
                              QStringLiteral("--db"), database});
        QVERIFY(import.waitForFinished(30000) && import.exitCode() == 0);
        // Nothing left to seed or migrate: the start itself writes nothing.
        QProcess news;
        news.start(binary, {QStringLiteral("news"), QStringLiteral("Titlu"), QStringLiteral("Text"),
                            QStringLiteral("--db"), database});
        QVERIFY(news.waitForFinished(30000) && news.exitCode() == 0);
        // Root may write any file, so the server runs as nobody when the
        // test runs as root; otherwise the file loses its write bits. The
        // folder stays writable: SQLite then opens the file read-only
        // without a word.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(database, readOnly));
        QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFileDevice::WriteOwner |
                                                         QFileDevice::WriteGroup |
                                                         QFileDevice::WriteOther));
        QStringList command{binary,
                            QStringLiteral("serve"),
                            QStringLiteral("--listen"),
                            QStringLiteral("127.0.0.1:0"),
                            QStringLiteral("--db"),
                            database,
                            QStringLiteral("--sets"),
                            QString()};
        // As root, setpriv runs the server as user and group 65534 with no extra groups, since
        // root could write the file anyway.
        if (geteuid() == 0)
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} +
                      command;
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder.path());
        server.setProcessEnvironment(environment);
        server.start(geteuid() == 0 ? QStringLiteral("setpriv") : command.takeFirst(), command);
        // A server that refused to start exits on its own. If it has not exited within 30 s, it is
        // killed and the check fails.
        const bool ended = server.waitForFinished(30000);
        if (!ended)
            server.kill();
        const QString errors = QString::fromUtf8(server.readAllStandardError());
        // Write permission is given back to the owner only, so QTemporaryDir can remove the
        // folder.
        QFile::setPermissions(folder.path(), readOnly | QFileDevice::WriteOwner);
        QVERIFY2(ended, "the server started on a read-only database");
        QCOMPARE(server.exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("Baza de date poate fi doar citita")),
                 qPrintable(errors));
    }

    // The write-ahead log deleted under a running server, which is then
    // killed: what it acknowledged before is kept, and after the deletion
    // it acknowledges nothing.
    void deletedLogLosesNoAcknowledgedResult() {
        const QString database = path(QStringLiteral("log.sqlite"));
        QProcess server;
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        const QString port = listening.match(startServer(server, database)).captured(1);
        QVERIFY(!port.isEmpty());
        QNetworkAccessManager net;
        // Publishes a result with an empty set id and score 7, and returns the body of the answer.
        const auto publish = [&] {
            QNetworkReply* reply = net.get(QNetworkRequest(QUrl(
                QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt=3f2504e0-"
                               "4f89-11d3-9a0c-0305e82c3301&set_rezultat_simulator_examen=1"
                               "&id_test=&punctaj=7&durata=01m00s")
                    .arg(port))));
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            QByteArray body = reply->readAll();
            delete reply;
            return body;
        };
        // "1" means the result was acknowledged.
        QCOMPARE(publish(), QByteArray("1"));
        // The database's write-ahead log is deleted while the server still runs.
        QVERIFY(QFile::remove(database + QStringLiteral("-wal")));
        // After the deletion, the server must answer "0" instead of claiming to have stored the
        // result.
        QCOMPARE(publish(), QByteArray("0"));
        server.kill();
        server.waitForFinished();
        // After the kill, the listing must show exactly one result: the one acknowledged before
        // the log was deleted.
        const Run results =
            runProgram(QStringLiteral(QUIZORA_SERVER_BINARY),
                       {QStringLiteral("results"), QStringLiteral("--db"), database});
        QVERIFY2(results.out.contains(QStringLiteral("\n1 rezultat\n")), qPrintable(results.out));
    }

    void servePublishesResultsThatResultsLists() {
        QProcess server;
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        // Serves cli.sqlite, where importChecksTheSetWithTheReader stored set number 1.
        const QString banner = startServer(server, path(QStringLiteral("cli.sqlite")));
        const QString port = listening.match(banner).captured(1);
        QVERIFY2(!port.isEmpty(), qPrintable(banner));

        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(
            QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt="
                           "3f2504e0-4f89-11d3-9a0c-0305e82c3301&set_rezultat_simulator_examen=1"
                           "&id_test=1&punctaj=42&durata=100m07s")
                .arg(port))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->readAll(), QByteArray("1"));
        delete reply;

        // The listing runs while the server is still up, so both processes use the database at the
        // same time.
        const Run results =
            run({QStringLiteral("results"), QStringLiteral("--set"), QStringLiteral("1")});
        server.kill();
        server.waitForFinished();
        QCOMPARE(results.exitCode, 0);
        // The set number and name, the score and the duration exactly as posted, separated by
        // tabs.
        QVERIFY2(results.out.contains(QStringLiteral("1 Drept civil\t42\t100m07s")),
                 qPrintable(results.out));
    }
};

QTEST_GUILESS_MAIN(ServerCliTest)
#include "test_server_cli.moc"
