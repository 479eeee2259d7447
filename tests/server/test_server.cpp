// SPDX-License-Identifier: GPL-3.0-or-later
// The web server on a loopback port, spoken to over real HTTP. The same
// tests run on SQLite and, with QUIZORA_SERVER_BACKEND=postgres, on the
// PostgreSQL server named by QUIZORA_TEST_PG.
#include "boundedtcpserver.h"
#include "commands.h"
#include "pages.h"
#include "ratelimit.h"
#include "rawhttp.h"
#include "reader.h"
#include "setimport.h"
#include "signing.h"
#include "storage.h"
#include "text.h"
#include "url.h"
#include "webserver.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The client id every publishing test sends as app_clnt; archivePath builds on it, and several
// tests swap its first eight characters (the part before the first dash) to invent other clients
// while keeping the rest of its shape.
const QString clientId = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
// A set name holding markup, quotes and an already escaped ampersand, so the archive tests can
// check that the name shows only as escaped text and that the handler's JSON arguments carry it
// back exactly.
const QString evilName = QStringLiteral("Set <i onmouseover=\"alert(1)\">'&amp; \"x\"");

// What one reply brought back, gathered by wait(). The status stays 0 when no HTTP status arrived,
// for example when an upload was cut off or the 20 s wait ran out.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The raw header bytes, compared byte for byte with the exact value including the charset
    // part.
    QByteArray contentType;
    // -1 means the reply carried no Content-Length header, so a comparison with a real size fails
    // rather than matching 0.
    qint64 contentLength = -1;
};

// A set in the standard format, with LF line ends and a byte-order mark as
// an editor may save it; the server must serve it with CR LF and no mark.
QByteArray standardSet(int questions, int answers) {
    // The UTF-8 byte-order mark opens every set built here, so each download test can check that
    // the served text no longer starts with these three bytes.
    QByteArray text = "\xEF\xBB\xBF";
    // Questions are numbered from 1 and answers are lettered from 'a', one line each, with LF line
    // ends only.
    for (int q = 1; q <= questions; ++q) {
        text += QByteArray::number(q) + ". Intrebarea " + QByteArray::number(q) + "?\n";
        for (int a = 0; a < answers; ++a)
            text += char('a' + a) + QByteArray(". raspuns ") + QByteArray::number(a) + "\n";
        // The key cycles with the question: the letter is 'A' + q % answers, so with 3 answers
        // question 1 gets B, question 2 gets C and question 3 gets A. With 4 answers question 1
        // also gets B. The blank lines around the ANS line separate the question blocks.
        text += "\nANS: " + QByteArray(1, char('A' + (q % answers))) + "\n\n";
    }
    return text;
}

// True only when the file opened and every byte was written; a short write counts as a failure,
// which the QVERIFY around each call relies on.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Undoes the five entities that htmlEscape output may contain, so the handler text can be compared
// with the JavaScript a browser would run.
QString htmlUnescape(QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // &amp; is undone last so that an escaped entity is not undone twice: "&amp;lt;" becomes
    // "&lt;" here, whereas undoing &amp; first would leave "&lt;" to be turned into "<" by a later
    // replacement.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The resident memory of this process, from /proc.
qint64 residentBytes() {
    // On a system without this file both readings are 0, and the growth measured by
    // releaseDownloadsAreStreamed is then 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Encodes one string as a JSON string literal, quotes and escapes included, by serialising a
// one-element compact array and cutting off its brackets. For example, ["a\"b"] becomes "a\"b".
QString jsonString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.sliced(1, json.size() - 2));
}

// Another process holding every reader slot of a SQLite database in WAL
// mode (byte locks in its "-shm" file, as SQLite takes them), so no read
// can begin until it lets go. A lock of this process would not do: POSIX
// locks never stop their own process.
class ReaderSlotsHeld {
public:
    // Releasing in the destructor ends and reaps the child even when a QVERIFY returns early
    // between hold() and release().
    ~ReaderSlotsHeld() { release(); }

    // Returns true only once the child has reported that it took the lock. Because the parent
    // blocks on the ready pipe until that report arrives, the lock is already in place when hold()
    // returns true.
    bool hold(const QString& database) {
        // Built before the fork so the child only needs the ready-made bytes and plain system
        // calls.
        const QByteArray shm = QFile::encodeName(database + QStringLiteral("-shm"));
        // The ready pipe carries one byte from the child to the parent: '1' when the lock was
        // taken, '0' otherwise.
        int ready[2];
        // When a pipe cannot be made, no child is started and m_child stays -1, so release() does
        // nothing.
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return false;
        // In the child fork() returns 0; in the parent it returns the child's pid, or -1 on
        // failure, which the check at the read below turns into false.
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe in a child of a threaded process. It
            // lets go once this process closes its end of `m_release`.
            ::close(m_release[1]);
            // Zero-initialised, so every field that is not set below is 0.
            struct flock slots {};
            slots.l_type = F_WRLCK;
            slots.l_whence = SEEK_SET;
            slots.l_start = 123; // the five reader marks after the write,
            slots.l_len = 5;     // checkpoint and recovery locks at 120
            // Opened for writing because an F_WRLCK lock needs a descriptor that is open for
            // writing. The open fails when the "-shm" file does not exist yet, and the child then
            // reports '0'.
            const int fd = ::open(shm.constData(), O_RDWR);
            // F_SETLK does not wait: if the bytes are already locked elsewhere the call fails at
            // once, and the parent gets '0' instead of blocking.
            char held = fd >= 0 && ::fcntl(fd, F_SETLK, &slots) == 0 ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            (void)!::read(m_release[0], &held, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        // Starts as '0' so that a child which exits without writing, making the read return 0
        // bytes, counts as a failure.
        char held = '0';
        // The m_child > 0 check keeps a failed fork from reading a pipe that has no writer.
        const bool ok = m_child > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
        return ok;
    }

    // Closing the parent's write end gives the child end-of-file on its blocked read, so it exits
    // and its POSIX locks go with it. The waitpid() makes sure the locks are gone before release()
    // returns, so the answers the tests expect next can already come.
    void release() {
        // Does nothing when nothing is held or it already ran, so an explicit release() followed
        // by the destructor acts only once.
        if (m_child <= 0)
            return;
        ::close(m_release[1]);
        ::waitpid(m_child, nullptr, 0);
        // Marks the child as gone so a second call returns at once.
        m_child = -1;
    }

private:
    // -1 while no child holds the lock; set only by hold().
    pid_t m_child = -1;
    // The parent keeps index 1 and closes index 0 after the fork; the child does the opposite.
    int m_release[2] = {-1, -1};
};

} // namespace

// The suite runs one Storage and one WebServer, both built in initTestCase, and talks to them over
// loopback HTTP. QtTest runs the slots in declaration order, and several depend on earlier ones.
// Results pile up across tests. The signing key written in updateCheckOffersTheNewestSignedRelease
// is reused by releaseDownloadsAreStreamed. Its 9.0.0 release is downloaded by
// newcomersAtTheCapNeverCutADownload. The last slot breaks the database on purpose.
class ServerTest : public QObject {
    Q_OBJECT

private:
    // Holds the SQLite file, the sample sets folder, the files folder, the keys and the sample
    // executables; it is removed when the suite ends.
    QTemporaryDir m_dir;
    // A SQLite file path, or for PostgreSQL the connection URL that sideDatabase() takes apart.
    QString m_database;
    bool m_postgres = false;
    // Declared before m_server, so it is destroyed after the server, which keeps a reference to
    // it.
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<WebServer> m_server;
    QString m_base;
    // Used by the tests that write raw bytes on a QTcpSocket instead of going through m_net.
    quint16 m_port = 0;
    // The messages prepareStorage() wrote at first start; firstStartSkipsABrokenSampleSet searches
    // them.
    QStringList m_startLog;
    QNetworkAccessManager m_net;
    // Ids of the two sets loaded in initTestCase, used to build set links and publish queries.
    qint64 m_penalId = 0;
    qint64 m_evilId = 0;

    // Sends one request to the main server and waits for its answer. The body is sent as it is
    // (empty by default), and a Content-Type is set only when one is given.
    Answer send(const QByteArray& verb, const QString& path, const QByteArray& body = {},
                const QByteArray& contentType = {}) {
        // The path must already be percent-encoded, because it is glued to m_base before QUrl
        // parses it.
        QNetworkRequest request(QUrl(m_base + path));
        // The program's own request header; the server must not depend on it.
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // A custom "HEAD" would make the client wait for the declared body.
        QNetworkReply* reply =
            verb == "HEAD" ? m_net.head(request) : m_net.sendCustomRequest(request, verb, body);
        // wait() reads the reply and schedules its deletion, so the caller never has to free it.
        return wait(reply);
    }

    // Runs a local event loop until the reply finishes or 20 s pass. After a timeout the reply is
    // still unfinished and its status reads as 0, so the test fails on its comparison instead of
    // hanging.
    Answer wait(QNetworkReply* reply) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so once the loop is destroyed on return the
        // pending call is dropped and cannot quit a later loop.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        // An absent status attribute converts to 0.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.error = reply->error();
        answer.contentType = reply->rawHeader("Content-Type");
        answer.contentLength =
            reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                : -1;
        // deleteLater rather than delete, because the reply may still be in the middle of
        // delivering its own signals.
        reply->deleteLater();
        return answer;
    }

    Answer get(const QString& path) { return send("GET", path); }

    // The archive page address for clientId. The text in extra is appended as it is, so it must
    // start with '&' and already be percent-encoded.
    QString archivePath(const QString& extra = {}) const {
        return QStringLiteral("/app_tests.php?versiune=3&app_clnt=") + clientId + extra;
    }

    // -1 when the storage cannot read, so a comparison with before plus N then fails visibly.
    qint64 resultCount() {
        const auto results = m_storage->results();
        return results ? results->size() : -1;
    }

    // Runs SQL beside the server, as an operator's mistake or a broken disk
    // would change the database under it.
    // A connection of its own to the server's database, as another process
    // would have.
    QSqlDatabase sideDatabase(const QString& name) {
        // Each call registers a connection under name. Every copy of the handle must be gone
        // before QSqlDatabase::removeDatabase(name), which is why callers keep the handle inside a
        // block of its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(m_postgres ? "QPSQL" : "QSQLITE", name);
        if (m_postgres) {
            const QUrl url(m_database);
            db.setHostName(url.host());
            // Falls back to PostgreSQL's standard port when the URL names none.
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path().mid(1));
        } else {
            db.setDatabaseName(m_database);
        }
        return db;
    }

    // The row of the set `id` on the archive page.
    QString archiveRow(qint64 id) {
        // Fetches a fresh page on every call, so QTRY loops that call this see each rebuild of the
        // page.
        const QString html = QString::fromUtf8(get(archivePath()).body);
        const qsizetype row = html.indexOf(QStringLiteral("get=%1").arg(id));
        // Takes the text from the set's first link up to the end of its row; tests search this
        // stretch for the count and average cells.
        return html.mid(row, html.indexOf(QStringLiteral("</tr>"), row) - row);
    }

    // Another process makes the database unreadable until releaseDatabase():
    // it holds SQLite's reader slots, or every table PostgreSQL has.
    bool holdDatabase(QSqlDatabase& db, ReaderSlotsHeld& slots) {
        // For SQLite the lock comes from the child process of ReaderSlotsHeld; the side connection
        // is not used.
        if (!m_postgres)
            return slots.hold(m_database);
        // For PostgreSQL the lock lasts as long as the open transaction on the side connection,
        // until releaseDatabase() rolls it back. ACCESS EXCLUSIVE mode blocks even plain reads of
        // the named tables.
        QSqlQuery hold(db);
        return db.open() && hold.exec(QStringLiteral("BEGIN")) &&
               hold.exec(QStringLiteral(
                   "LOCK TABLE generation, sets, news, releases IN ACCESS EXCLUSIVE MODE"));
    }

    // Undoes whichever of the two holds holdDatabase() took; slots.release() does nothing when no
    // child was started.
    void releaseDatabase(QSqlDatabase& db, ReaderSlotsHeld& slots) {
        if (m_postgres)
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("ROLLBACK")));
        slots.release();
    }

    // Opens a short-lived side connection, runs one statement, logs the driver's error text on
    // failure and removes the connection again.
    bool sideSql(const QString& sql) {
        const QString name = QStringLiteral("side");
        bool ok = false;
        {
            QSqlDatabase db = sideDatabase(name);
            ok = db.open() && QSqlQuery(db).exec(sql);
            if (!ok)
                qWarning() << db.lastError().text();
            // The inner block ends the handle before removeDatabase(), so Qt does not warn that
            // the connection is still in use.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

private Q_SLOTS:
    // Chooses the backend, writes the sample sets, prepares the storage, imports one more set and
    // starts the shared server on a free loopback port.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The default is SQLite; only the exact value "postgres" selects PostgreSQL.
        m_postgres = qgetenv("QUIZORA_SERVER_BACKEND") == "postgres";
        if (m_postgres) {
            m_database = qEnvironmentVariable("QUIZORA_TEST_PG");
            // A QSKIP in initTestCase skips the whole suite.
            if (m_database.isEmpty())
                QSKIP("PostgreSQL part skipped: QUIZORA_TEST_PG is not set (start a server with "
                      "tests/server/start-postgres.sh)");
            // Each run starts from an empty database.
            QVERIFY(sideSql(QStringLiteral("DROP TABLE IF EXISTS results, set_stats, generation, "
                                           "publish_windows, releases, news, sets, "
                                           "schema_version CASCADE")));
        } else {
            // A fresh file in the temporary folder, so every SQLite run starts from an empty
            // database.
            m_database = m_dir.filePath(QStringLiteral("server.sqlite"));
        }

        // The folder prepareStorage() loads sample sets from on first start.
        const QString sets = m_dir.filePath(QStringLiteral("sets"));
        QVERIFY(QDir().mkpath(sets));
        // A valid set of 3 questions with 3 answers each.
        QVERIFY(writeBytes(sets + QStringLiteral("/Drept penal.txt"), standardSet(3, 3)));
        // The same layout, except that question 2's first answer becomes a line holding only a
        // tab. The start log must then name question 2, and the set must stay out of the database.
        QByteArray broken = standardSet(2, 3);
        broken.replace("2. Intrebarea 2?\na. raspuns 0\n", "2. Intrebarea 2?\n\t\n");
        QVERIFY(writeBytes(sets + QStringLiteral("/Stricat.txt"), broken));

        m_storage = std::make_unique<Storage>();
        // Where release files and the set texts handed to nginx are stored under their SHA-256.
        m_storage->setFilesFolder(m_dir.filePath(QStringLiteral("files")));
        // On failure the start log is printed as the reason.
        QVERIFY2(prepareStorage(*m_storage, m_database, sets, m_startLog),
                 qPrintable(m_startLog.join(u'\n')));
        // Only one set is counted: Stricat was refused and the set with markup in its name is
        // imported only below.
        QCOMPARE(m_storage->setCount(), std::optional<qint64>(1));
        const auto penal = m_storage->setIdByName(QStringLiteral("Drept penal"));
        QVERIFY(penal.row);
        m_penalId = *penal.row;

        const QString evilFile = m_dir.filePath(QStringLiteral("evil.txt"));
        // Letters beyond ASCII must reach the reader as the UTF-8 they are.
        QVERIFY(writeBytes(evilFile, standardSet(2, 4).replace("Intrebarea 1?",
                                                               "\xC8\x98tiin\xC8\x9B\xC4\x83 1?")));
        // Imported under evilName rather than the file name, so the stored name carries the
        // markup.
        const ImportOutcome evil = importSetFile(*m_storage, evilFile, evilName);
        QVERIFY2(evil.ok, qPrintable(evil.message));
        m_evilId = evil.id;

        // The server keeps a reference to m_storage, so both tests and server see the same data.
        m_server = std::make_unique<WebServer>(*m_storage);
        // Every test publishes from this one address; the limit has tests
        // of its own.
        m_server->setPublishLimit(100000, 60000);
        m_server->setClientLimit(100000);
        // Port 0 lets the system pick a free port; listen() returns 0 on failure, and
        // errorString() then gives the reason.
        const quint16 port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY2(port != 0, qPrintable(m_server->errorString()));
        m_port = port;
        // The literal address matches the IPv4 loopback the server listens on.
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void firstStartSkipsABrokenSampleSet() {
        const QString log = m_startLog.join(u'\n');
        // The message is matched in full: file name, refusal and the question number.
        QVERIFY2(log.contains(QStringLiteral(
                     "Stricat.txt: Setul nu a fost adaugat. S-a gasit o eroare la intrebarea "
                     "numarul 2.")),
                 qPrintable(log));
        // An empty row means no set goes by that name.
        QVERIFY(!m_storage->setIdByName(QStringLiteral("Stricat")).row);
    }

    void archivePageOffersEverySetThroughXdownload() {
        // Goes through the shared server, whose archive page may be cached from earlier tests.
        const Answer page = get(archivePath());
        QCOMPARE(page.status, 200);
        QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
        const QString html = QString::fromUtf8(page.body);
        // The page must call the program's external handlers for loading, the standard format and
        // printing.
        QVERIFY(html.contains(QStringLiteral("window.external.xload()")));
        QVERIFY(html.contains(QStringLiteral("window.external.xstandard()")));
        QVERIFY(html.contains(QStringLiteral("window.external.xexport();return false;\">"
                                             "Tipareste setul incarcat</a>")));

        // The set name shows as text only; the handler's arguments decode to
        // the exact JSON strings whatever the name holds.
        QVERIFY(!html.contains(evilName));
        // htmlEscape() comes from text.h; the escaped name must be on the page while the raw one
        // is not.
        QVERIFY(html.contains(htmlEscape(evilName)));
        // Captures the value of every onclick attribute that calls xdownload; static so the
        // pattern is compiled once.
        static const QRegularExpression onclick(
            QStringLiteral("onclick=\"([^\"]*xdownload[^\"]*)\""));
        QStringList calls;
        for (auto it = onclick.globalMatch(html); it.hasNext();)
            calls.append(htmlUnescape(it.next().captured(1)));
        // Exactly two links: the sample set and the one with markup in its name. Stricat was
        // refused, and "Punctaje mari" is added only later, by averageOfTheHighestScoresIsExact.
        QCOMPARE(calls.size(), 2);
        const QString archiveUrl = m_base + archivePath();
        for (const auto& [name, id] :
             {std::pair{evilName, m_evilId}, std::pair{QStringLiteral("Drept penal"), m_penalId}}) {
            QString segment = name;
            // Blanks in the name go out as '+' in the link path, as the page writes them.
            segment.replace(u' ', u'+');
            const QString setUrl =
                m_base + QStringLiteral("/grile/%1.txt?get=%2").arg(segment).arg(id);
            // Both arguments are JSON string literals, the set's address first and the archive
            // address second, so whatever the name holds it cannot end the string early.
            const QString expected =
                QStringLiteral("window.external.xdownload(%1,%2);return false;")
                    .arg(jsonString(setUrl), jsonString(archiveUrl));
            QVERIFY2(calls.contains(expected), qPrintable(calls.join(u'\n')));
        }
    }

    void archiveSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("penalListed");
        QTest::addColumn<bool>("evilListed");
        // An empty search lists every set.
        QTest::newRow("all") << "" << true << true;
        // Upper case still finds the set, and the other set does not match.
        QTest::newRow("case ignored") << "PENAL" << true << false;
        // In a query a '+' stands for a blank, so this searches for "drept penal".
        QTest::newRow("blank sent by the form") << "drept+penal" << true << false;
        // %2B decodes to a literal '+', which no stored name contains, so nothing is listed.
        QTest::newRow("typed plus") << "drept%2Bpenal" << false << false;
        // A letter with a diacritic, percent-encoded in UTF-8, must match its plain form in
        // "penal".
        QTest::newRow("folded diacritics") << "pen%C4%83l" << true << false;
        // Markup characters match no set, and archiveSearch checks that they do not come back
        // unescaped.
        QTest::newRow("injection text") << "%27%22%3E%3Cscript%3E" << false << false;
    }

    void archiveSearch() {
        QFETCH(QString, search);
        QFETCH(bool, penalListed);
        QFETCH(bool, evilListed);
        const Answer page = get(archivePath(QStringLiteral("&cauta=") + search));
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        // A link with "get=<id>" on the page counts as the set being listed.
        QCOMPARE(html.contains(QStringLiteral("get=%1").arg(m_penalId)), penalListed);
        QCOMPARE(html.contains(QStringLiteral("get=%1").arg(m_evilId)), evilListed);
        // The search text must never come back as raw markup.
        QVERIFY(!html.contains(QStringLiteral("\"><script>")));
    }

    void setDownloadServesTheTextTheReaderLoads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("firstQuestion");
        // The first question is written with the reader's numbering in front of it.
        QTest::newRow("blank in the name") << "Drept penal" << 3 << 3 << "1. Intrebarea 1?";
        QTest::newRow("markup in the name, letters beyond ASCII")
            << evilName << 2 << 4 << QString::fromUtf8("1. \xC8\x98tiin\xC8\x9B\xC4\x83 1?");
    }

    void setDownloadServesTheTextTheReaderLoads() {
        QFETCH(QString, name);
        QFETCH(int, questions);
        QFETCH(int, answers);
        QFETCH(QString, firstQuestion);
        // Dereferenced without a check because both rows name sets that initTestCase stored.
        const qint64 id = *m_storage->setIdByName(name).row;
        // The address as the archive page hands it to xdownload, encoded the
        // way the program encodes it before the GET ("+" goes out as %2B).
        QString segment = name;
        // Builds the address the way the archive page hands it to xdownload.
        segment.replace(u' ', u'+');
        const QString setUrl = m_base + QStringLiteral("/grile/%1.txt?get=%2").arg(segment).arg(id);
        // The reader gets the set id from the get parameter of this very address.
        QCOMPARE(QueryParam(setUrl, QStringLiteral("get")), QString::number(id));
        // EncodeUrl() comes from url.h; cutting off m_base leaves the path and query to request.
        const QString path = EncodeUrl(setUrl).mid(m_base.size());
        // No '+' may survive, or the server would read it as a blank.
        QVERIFY2(!path.contains(u'+'), qPrintable(path));

        const Answer body = get(path);
        QCOMPARE(body.status, 200);
        QCOMPARE(body.contentType, QByteArray("text/plain; charset=utf-8"));
        // The byte-order mark of the source text is gone.
        QVERIFY(!body.body.startsWith("\xEF\xBB\xBF"));
        // The counts match only when every '\n' belongs to a "\r\n", so the LF line ends of the
        // source were all converted.
        QCOMPARE(body.body.count('\n'), body.body.count("\r\n"));
        // The source's closing blank line comes out as two CR LF pairs.
        QVERIFY(body.body.endsWith("\r\n\r\n"));

        // readDownloadedSet() parses the body as the program would, taking the name and the online
        // id from setUrl.
        const LoadOutcome outcome = readDownloadedSet(body.body, setUrl);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.name, name);
        QCOMPARE(outcome.set.online_id, QString::number(id));
        QCOMPARE(outcome.set.question_count, questions);
        QCOMPARE(outcome.set.answer_count, answers);
        // Every set built by standardSet gives question 1 the key B, and the reader reports it as
        // 1.
        QCOMPARE(outcome.set.questions[0].correct, 1);
        QCOMPARE(outcome.set.questions[0].text, firstQuestion);

        // HEAD must announce the same length as the GET body while sending no body.
        const Answer head = send("HEAD", path);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.contentLength, body.body.size());
        QVERIFY(head.body.isEmpty());
    }

    // Behind nginx a set is sent by nginx from the files folder: the server
    // leaves the text there under its SHA-256 and names it.
    void setDownloadIsHandedToNginx() {
        // A server of its own, so the nginx setting never reaches m_server.
        WebServer server(*m_storage);
        server.setAccelRedirect(QStringLiteral("/quizora-files"));
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The set's path, with its blank encoded as %2B as EncodeUrl would send it.
        const QString path = QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId);
        // Fetched through m_server without nginx, to get the text and its expected SHA-256.
        const QByteArray text = get(path).body;
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());

        // Waited for by hand instead of through wait(), because Answer keeps no X-Accel-Redirect
        // header.
        QNetworkReply* reply = m_net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + path)));
        const QByteArray header = [&] {
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            return reply->rawHeader("X-Accel-Redirect");
        }();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        // The body is empty: nginx is expected to send the file named in the header.
        QVERIFY(reply->readAll().isEmpty());
        reply->deleteLater();
        // The header joins the configured prefix and the SHA-256 in hex.
        QCOMPARE(header, ("/quizora-files/" + sha).toUtf8());
        // The named file must hold exactly the text the plain download served.
        QFile stored(QDir(m_storage->filesFolder()).filePath(sha));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), text);
        // The release tests count the folder's files.
        QVERIFY(stored.remove());
    }

    void setDownloadRefusesWhatNamesNoSet_data() {
        QTest::addColumn<QString>("path");
        // The name of another set with the id of Drept penal: name and id must agree.
        QTest::newRow("name of another set") << "/grile/Stricat.txt?get=%1";
        QTest::newRow("unknown id") << "/grile/Drept%2Bpenal.txt?get=999999";
        QTest::newRow("no id") << "/grile/Drept%2Bpenal.txt";
        QTest::newRow("id not a number") << "/grile/Drept%2Bpenal.txt?get=1%20OR%201=1";
        // The id followed by a quote; the whole parameter must be a number.
        QTest::newRow("id repeated text") << "/grile/Drept%2Bpenal.txt?get=%1'";
        // QString::arg replaces only the lowest-numbered marker, %1, so the %2F escapes in this
        // row stay as they are.
        QTest::newRow("traversal") << "/grile/..%2F..%2F..%2Fetc%2Fpasswd.txt?get=%1";
        // A second segment after the .txt name.
        QTest::newRow("deeper path") << "/grile/Drept%2Bpenal.txt/x.txt?get=%1";
        QTest::newRow("no .txt") << "/grile/Drept%2Bpenal?get=%1";
    }

    void setDownloadRefusesWhatNamesNoSet() {
        QFETCH(QString, path);
        // Rows without %1 are requested as they are.
        const Answer answer = get(path.contains(QStringLiteral("%1")) ? path.arg(m_penalId) : path);
        QCOMPARE(answer.status, 404);
    }

    void publishResult_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        // The set id is left as %1 and filled in by publishResult; durata "17m03s" is 17 minutes 3
        // seconds.
        const QString ok = QStringLiteral("&set_rezultat_simulator_examen=1&id_test=%1&punctaj=85"
                                          "&durata=17m03s");
        // The multi-argument arg() fills all three markers at once, so '%' signs inside the values
        // are not read as markers again.
        const auto tail = [](const QString& id, const QString& score, const QString& duration) {
            return QStringLiteral(
                       "&set_rezultat_simulator_examen=1&id_test=%1&punctaj=%2&durata=%3")
                .arg(id, score, duration);
        };
        // An online set's result: the body "1", and one more stored row.
        QTest::newRow("online set") << QByteArray("GET") << archivePath(ok) << 200 << true;
        // An empty id_test stands for a local set; a score of 0 and 105 minutes are accepted.
        QTest::newRow("local set, score 0, long exam")
            << QByteArray("GET") << archivePath(tail("", "0", "105m59s")) << 200 << true;
        // HEAD is refused with 405 and stores nothing.
        QTest::newRow("HEAD stores nothing")
            << QByteArray("HEAD") << archivePath(ok) << 405 << false;
        // An id that names no set is refused.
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
        // 2147483648 is one above the largest 32-bit signed value.
        QTest::newRow("score beyond 32 bits")
            << QByteArray("GET") << archivePath(tail("%1", "2147483648", "17m03s")) << 400 << false;
        // -2147483649 is one below the smallest 32-bit signed value.
        QTest::newRow("score below 32 bits")
            << QByteArray("GET") << archivePath(tail("%1", "-2147483649", "17m03s")) << 400
            << false;
        // A score of 150000 and 2000 minutes, longer than a day, are both accepted.
        QTest::newRow("N x V over 100000, a run over a day")
            << QByteArray("GET") << archivePath(tail("%1", "150000", "2000m00s")) << 200 << true;
        QTest::newRow("negative score")
            << QByteArray("GET") << archivePath(tail("%1", "-5", "17m03s")) << 200 << true;
        QTest::newRow("32-bit extremes")
            << QByteArray("GET") << archivePath(tail("%1", "-2147483648", "00m00s")) << 200 << true;
        // 71582m47s is 71582 * 60 + 47 = 4294967 s; one second more, in the next row, is refused.
        QTest::newRow("longest run the program can time")
            << QByteArray("GET") << archivePath(tail("%1", "2147483647", "71582m47s")) << 200
            << true;
        QTest::newRow("longer than the program can time")
            << QByteArray("GET") << archivePath(tail("%1", "85", "71582m48s")) << 400 << false;
        // Nine digits of minutes fit the format but not the range.
        QTest::newRow("longest duration of the format")
            << QByteArray("GET") << archivePath(tail("%1", "85", "999999999m59s")) << 400 << false;
        // Minutes need at least two digits.
        QTest::newRow("one digit of minutes")
            << QByteArray("GET") << archivePath(tail("%1", "85", "7m03s")) << 400 << false;
        // Seconds need exactly two digits.
        QTest::newRow("one digit of seconds")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m3s")) << 400 << false;
        // Seconds must stay below 60.
        QTest::newRow("60 seconds")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m60s")) << 400 << false;
        // Anything after the seconds is refused.
        QTest::newRow("duration with script")
            << QByteArray("GET") << archivePath(tail("%1", "85", "17m03s%3Cscript%3E")) << 400
            << false;
        // The publish flag must be exactly 1.
        QTest::newRow("flag not 1")
            << QByteArray("GET") << archivePath(QString(ok).replace("examen=1", "examen=2")) << 400
            << false;
        // A query without durata is refused.
        QTest::newRow("no duration")
            << QByteArray("GET")
            << archivePath(QStringLiteral("&set_rezultat_simulator_examen=1&id_test=&punctaj=85"))
            << 400 << false;
        // A second punctaj parameter is refused rather than one of the two being picked.
        QTest::newRow("score twice")
            << QByteArray("GET") << archivePath(ok + QStringLiteral("&punctaj=90")) << 400 << false;
        // A client id shorter than the expected form is refused.
        QTest::newRow("short client id")
            << QByteArray("GET") << QStringLiteral("/app_tests.php?versiune=3&app_clnt=abc") + ok
            << 400 << false;
        // SQL text padded to the length of a real id is refused as well.
        QTest::newRow("client id with SQL")
            << QByteArray("GET")
            << QStringLiteral("/app_tests.php?versiune=3&app_clnt=%27%3BDROP%20TABLE%20results%3B--"
                              "aaaaaaaaaaaaaaaaaaaaaa") +
                   ok
            << 400 << false;
    }

    void publishResult() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(bool, stored);
        // Counted before the request, to check that exactly one row or none was added.
        const qint64 before = resultCount();
        // A plain replace instead of arg(), because the queries carry percent escapes such as %20
        // that arg() could take as markers.
        query.replace(QStringLiteral("%1"), QString::number(m_penalId));
        const Answer answer = send(verb, query);
        QCOMPARE(answer.status, status);
        // A HEAD answer has no body; GET answers "1" when stored and "0" otherwise.
        if (verb == "GET")
            QCOMPARE(answer.body, QByteArray(status == 200 ? "1" : "0"));
        // An accepted request adds exactly one row; a refused one adds none.
        QCOMPARE(resultCount(), before + (stored ? 1 : 0));
        // Whatever came in, the server still serves its pages.
        QCOMPARE(get(archivePath()).status, 200);
    }

    void archivePageCountsResults() {
        // No earlier test publishes for this set, so these two are its only results.
        for (const char* score : {"80", "91"}) {
            const Answer answer = get(archivePath(
                QStringLiteral(
                    "&set_rezultat_simulator_examen=1&id_test=%1&punctaj=%2&durata=05m00s")
                    .arg(m_evilId)
                    .arg(QLatin1String(score))));
            // Each publish is acknowledged with "1".
            QCOMPARE(answer.body, QByteArray("1"));
        }
        const QString html = QString::fromUtf8(get(archivePath()).body);
        const qsizetype row = html.indexOf(QStringLiteral("get=%1").arg(m_evilId));
        QVERIFY(row > 0);
        const QString rest = html.mid(row, html.indexOf(QStringLiteral("</tr>"), row) - row);
        // Two results, and (80 + 91) / 2 = 85.5 shown with one decimal.
        QVERIFY2(rest.contains(QStringLiteral("<td>2</td><td>85.5</td>")), qPrintable(rest));

        // Read directly from the storage for this set only.
        const auto results = m_storage->results(m_evilId);
        QVERIFY(results);
        QCOMPARE(results->size(), 2);
        QCOMPARE(results->first().result.clientId, clientId);
        // "05m00s" is stored as 5 * 60 = 300 seconds.
        QCOMPARE(results->first().result.durationSeconds, 300);
        // The stored name comes back unchanged, markup included.
        QCOMPARE(results->first().setName, evilName);
    }

    // The highest scores add up beyond 32 bits; the average must not wrap.
    void averageOfTheHighestScoresIsExact() {
        // Added through the storage directly, with 2 questions of 3 answers.
        const std::optional<qint64> set = m_storage->addSet(
            QStringLiteral("Punctaje mari"), QString::fromLatin1(standardSet(2, 3)), 2, 3);
        QVERIFY2(set, qPrintable(m_storage->lastError()));
        // Three scores of 2147483647 add up to 6442450941, beyond 32 bits; their average is
        // exactly 2147483647.
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_storage->addResult(
                ExamResult{clientId, *set, std::numeric_limits<qint32>::max(), 60}));
        const auto sets = m_storage->sets();
        QVERIFY(sets);
        // Found by id, because other tests have added sets.
        const auto found = std::find_if(sets->begin(), sets->end(),
                                        [&set](const SetSummary& s) { return s.id == *set; });
        QVERIFY(found != sets->end());
        QCOMPARE(found->resultCount, 3);
        // A double holds 2147483647 exactly, so an exact comparison is valid.
        QCOMPARE(found->averageScore, double(std::numeric_limits<qint32>::max()));
    }

    void pages_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        QTest::newRow("news") << QByteArray("GET") << "/noutati?app_clnt=" + clientId << 200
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
        // A trailing slash is a different path, and it is not found.
        QTest::newRow("trailing slash") << QByteArray("GET") << "/forum/" << 404 << "";
        // Encoded slashes do not reach files on the disk.
        QTest::newRow("file path") << QByteArray("GET") << "/..%2F..%2Fetc%2Fpasswd" << 404 << "";
        // Pages are GET only; other verbs get 405, not 404.
        QTest::newRow("POST to a page") << QByteArray("POST") << "/" << 405 << "";
        QTest::newRow("DELETE the archive") << QByteArray("DELETE") << archivePath() << 405 << "";
        // The update check answers only POST, so GET gets 405.
        QTest::newRow("GET the update check")
            << QByteArray("GET") << "/orbitdesk/online/update_check.php" << 405 << "";
    }

    void pages() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, contains);
        const Answer answer = send(verb, path);
        QCOMPARE(answer.status, status);
        // An empty string is contained in any body, so rows with "" check only the status.
        QVERIFY(QString::fromUtf8(answer.body).contains(contains));
        // The content type is checked only for pages that exist.
        if (status == 200)
            QCOMPARE(answer.contentType, QByteArray("text/html; charset=utf-8"));
    }

    void updateCheckOffersTheNewestSignedRelease() {
        // Before any release the answer names the server's own version, so
        // the program reports itself up to date.
        const Answer none = postUpdateCheck();
        QCOMPARE(none.status, 200);
        // The shape is OK, the version and an address, separated by "|-|"; with no release the
        // address part is empty.
        QCOMPARE(none.body, QByteArray("OK|-|10.0.16|-|"));

        // writeKeyPair() writes quizora-update.key and quizora-update.pub into this folder.
        const QString keys = m_dir.filePath(QStringLiteral("keys"));
        QVERIFY(writeKeyPair(keys).ok);
        QVERIFY(!writeKeyPair(keys).ok); // an existing key is never replaced
        // In QFile::Permissions, 0x0077 covers the group and other bits, so only the owner may
        // read the private key.
        QCOMPARE(QFile::permissions(keys + QStringLiteral("/quizora-update.key")) & 0x0077, 0);
        QFile publicKey(keys + QStringLiteral("/quizora-update.pub"));
        QVERIFY(publicKey.open(QIODevice::ReadOnly));
        const QByteArray publicPem = publicKey.readAll();

        // 300000 bytes filled from their index, so the content is not uniform and a swapped or cut
        // file would show.
        QByteArray program(300000, Qt::Uninitialized);
        for (qsizetype i = 0; i < program.size(); ++i)
            program[i] = char((i * 7919) >> 3);
        const QString file = m_dir.filePath(QStringLiteral("Quizora.exe"));
        QVERIFY(writeBytes(file, program));
        const QString key = keys + QStringLiteral("/quizora-update.key");
        // The first release of 10.0.17 is accepted.
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.17"), file, key).ok);
        // Publishing a version that already exists is refused.
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("10.0.17"), file, key).ok);
        // The public key cannot sign, so publishing with it fails.
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("10.0.19"), file,
                                keys + QStringLiteral("/quizora-update.pub"))
                     .ok);
        // A version that is a path is refused.
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("../x"), file, key).ok);
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.18"), file, key).ok);

        const Answer check = postUpdateCheck();
        QCOMPARE(check.status, 200);
        // splitBy() from text.h splits on the whole separator, giving exactly OK, the version and
        // the address.
        const QStringList parts = splitBy(QStringLiteral("|-|"), QString::fromUtf8(check.body));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], QStringLiteral("OK"));
        // The highest version published so far.
        QCOMPARE(parts[1], QStringLiteral("10.0.18"));
        // With no public address configured, the link names the server's own base address.
        QVERIFY(parts[2].startsWith(m_base + u'/'));

        const QString path = parts[2].mid(m_base.size());
        const Answer head = send("HEAD", path);
        QCOMPARE(head.status, 200);
        // HEAD must announce the file's full size and send no body.
        QCOMPARE(head.contentLength, program.size());
        QVERIFY(head.body.isEmpty());
        const Answer download = get(path);
        QCOMPARE(download.body, program);
        // The signature is served beside the file, at the file's path plus ".sig".
        const Answer signature = get(path + QStringLiteral(".sig"));
        QCOMPARE(signature.status, 200);
        // The signature vouches for the version and the file together.
        const std::optional<ReleaseSignature> read = readReleaseSignatureFile(signature.body);
        QVERIFY(read);
        QCOMPARE(read->version, QStringLiteral("10.0.18"));
        QVERIFY(
            verify(publicPem, releaseSignedText(read->version, download.body), read->signature));
        QVERIFY(!verify(publicPem, releaseSignedText(QStringLiteral("10.0.19"), download.body),
                        read->signature));
        // Other suffixes on the file's path are not served.
        QCOMPARE(get(path + QStringLiteral(".old")).status, 404);

        // The file is kept once on disk, named by its SHA-256.
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
        // 10.0.17 and 10.0.18 come from the same bytes, so a single file is stored. The check
        // counts on setDownloadIsHandedToNginx having removed the file it left behind.
        QCOMPARE(QDir(m_storage->filesFolder()).entryList(QDir::Files), QStringList{sha});

        // The highest version is offered, not the one published last; taking
        // it back offers the one below.
        const auto offered = [this] {
            return splitBy(QStringLiteral("|-|"), QString::fromUtf8(postUpdateCheck().body))
                .value(1);
        };
        // As plain text "10.0.5" sorts after "10.0.18", so the next check shows that versions are
        // compared by their numbers.
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.5"), file, key).ok);
        QCOMPARE(offered(), QStringLiteral("10.0.18"));
        // removeRelease() gives true when it removed the version and false when there was none; an
        // empty optional would mean a failure.
        QCOMPARE(m_storage->removeRelease(QStringLiteral("10.0.18")), std::optional<bool>(true));
        QCOMPARE(offered(), QStringLiteral("10.0.17"));
        QCOMPARE(m_storage->removeRelease(QStringLiteral("10.0.18")), std::optional<bool>(false));
        // The removed version's download is gone, even though 10.0.17 and 10.0.5 still use the
        // same stored file.
        QCOMPARE(get(path).status, 404);
    }

    // Slow readers of a large release: each download must cost a bounded
    // amount of the server's memory, not the whole file.
    void releaseDownloadsAreStreamed() {
        // 16 MiB, so eight whole copies would add 128 MiB to the server's memory.
        QByteArray program(qsizetype{16} * 1024 * 1024, Qt::Uninitialized);
        // Filled from the index so the bytes vary along the file.
        for (qsizetype i = 0; i < program.size(); ++i)
            program[i] = char((i * 31) >> 5);
        const QString file = m_dir.filePath(QStringLiteral("Mare.exe"));
        QVERIFY(writeBytes(file, program));
        // Signed with the key written by updateCheckOffersTheNewestSignedRelease.
        QVERIFY(publishRelease(*m_storage, QStringLiteral("9.0.0"), file,
                               m_dir.filePath(QStringLiteral("keys/quizora-update.key")))
                    .ok);
        // The test's own copy is freed before the baseline is taken.
        program.clear();
        const qint64 before = residentBytes();
        std::vector<std::unique_ptr<QTcpSocket>> readers;
        // Eight readers that never read past their 64 KiB buffers, so their downloads stall and
        // the unsent rest stays with the server.
        for (int i = 0; i < 8; ++i) {
            readers.push_back(std::make_unique<QTcpSocket>());
            readers.back()->setReadBufferSize(qint64{64} * 1024);
            readers.back()->connectToHost(QHostAddress::LocalHost, m_port);
            readers.back()->write("GET /orbitdesk/online/descarcare/9.0.0/Mare.exe HTTP/1.1\r\n"
                                  "Host: 127.0.0.1\r\n\r\n");
        }
        // peek() leaves the bytes in place; each reader must at least have received its status
        // line.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(readers.begin(), readers.end(),
                        [](const auto& reader) { return reader->peek(12) == "HTTP/1.1 200"; }),
            10000);
        const qint64 grown = residentBytes() - before;
        // The growth must stay under 48 MiB while the eight stalled downloads together would need
        // 128 MiB if each were kept whole.
        QVERIFY2(grown < qint64{48} * 1024 * 1024, qPrintable(QString::number(grown)));
        // Others are still served meanwhile.
        QCOMPARE(get(QStringLiteral("/forum")).status, 200);

        // A client that asks to close after the answer gets all of it first.
        QTcpSocket closing;
        closing.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(closing.waitForConnected(5000));
        // HTTP/1.0 without keep-alive: the server must close the connection once it has sent the
        // answer.
        closing.write("GET /orbitdesk/online/descarcare/9.0.0/Mare.exe HTTP/1.0\r\n\r\n");
        QByteArray buffer;
        // readAnswer() from rawhttp.h reads one complete answer; the bytes after it stay in
        // buffer.
        const QByteArray answer = readAnswer(closing, buffer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(300).constData());
        // The body, everything after the blank line that ends the head, must be all 16 MiB.
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, 16 * 1024 * 1024);
        QVERIFY(closedByPeer(closing));

        // A request pipelined behind the download must not land inside the
        // file: the file comes whole, then the connection ends.
        QTcpSocket pipelined;
        pipelined.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(pipelined.waitForConnected(5000));
        // Two requests in one write: the download and then a page.
        pipelined.write("GET /orbitdesk/online/descarcare/9.0.0/Mare.exe HTTP/1.1\r\n"
                        "Host: 127.0.0.1\r\n\r\nGET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        buffer.clear();
        const QByteArray first = readAnswer(pipelined, buffer);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The body must equal the file on disk byte for byte, so no answer to the second request
        // is mixed into it.
        QVERIFY(first.sliced(first.indexOf("\r\n\r\n") + 4) == original.readAll());
        QVERIFY(closedByPeer(pipelined));
        // After the close, whatever is left must be a whole answer to the page, or nothing.
        buffer += pipelined.readAll();
        QVERIFY2(buffer.isEmpty() || buffer.startsWith("HTTP/1.1 200"),
                 buffer.left(100).constData());
    }

    void oversizedBodyIsRefusedAndServingGoesOn() {
        // A 2 MiB body posted to the update check.
        const Answer big =
            send("POST", QStringLiteral("/orbitdesk/online/update_check.php"),
                 QByteArray(qsizetype{2} * 1024 * 1024, 'x'), "application/octet-stream");
        // The refusal may race the upload; either way nothing is accepted.
        QVERIFY2(big.status == 413 || (big.status == 0 && big.error != QNetworkReply::NoError),
                 qPrintable(QString::number(big.status)));
        // Both the pages and the update check keep working afterwards.
        QCOMPARE(get(QStringLiteral("/")).status, 200);
        QCOMPARE(postUpdateCheck().status, 200);
    }

    void importRefusesABrokenSet_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The same broken question 2 as Stricat.txt, in a 3-question set.
        QByteArray emptyAnswer = standardSet(3, 3);
        emptyAnswer.replace("2. Intrebarea 2?\na. raspuns 0\n", "2. Intrebarea 2?\n\t\n");
        // Question 1's key is the only B in a 2-question, 3-answer set; D lies beyond answers a to
        // c.
        QByteArray keyOutside = standardSet(2, 3);
        keyOutside.replace("ANS: B", "ANS: D");
        QTest::newRow("empty answer") << emptyAnswer << "Gresit"
                                      << "S-a gasit o eroare la intrebarea numarul 2.";
        QTest::newRow("key beyond the answers") << keyOutside << "Gresit"
                                                << "S-a gasit o eroare la intrebarea numarul 1.";
        // A single line without any question.
        QTest::newRow("no question") << QByteArray("doar un rand\n") << "Gresit"
                                     << "Setul nu a fost adaugat.";
        // Refused because the name is already taken.
        QTest::newRow("name taken") << standardSet(2, 3) << "Drept penal"
                                    << "Exista deja un set";
        QTest::newRow("slash in name") << standardSet(2, 3) << "Drept/penal"
                                       << "nu poate contine";
        // A '+' in a name would read as a blank in the set's link.
        QTest::newRow("plus in name") << standardSet(2, 3) << "C++"
                                      << "nu poate contine";
    }

    void importRefusesABrokenSet() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString file = m_dir.filePath(QStringLiteral("import.txt"));
        // Every row reuses the same file name, and each write replaces the previous content.
        QVERIFY(writeBytes(file, content));
        const std::optional<qint64> before = m_storage->setCount();
        const ImportOutcome outcome = importSetFile(*m_storage, file, name);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
        // A refused import leaves the set count unchanged.
        QCOMPARE(m_storage->setCount(), before);
    }

    // A student finishing one-question exams as fast as he can click, on one
    // set: every result is kept.
    void quickResultsOfOneClientAreKept() {
        // A server of its own, with the default publish limits rather than the raised ones of
        // m_server.
        WebServer server(*m_storage);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // The other tests' results of this client are forgotten first.
        QVERIFY(sideSql(QStringLiteral("DELETE FROM publish_windows")));
        const qint64 before = resultCount();
        // Twelve quick publishes of one client on one set, each acknowledged with "1".
        for (int i = 0; i < 12; ++i) {
            const Answer answer = wait(m_net.get(QNetworkRequest(QUrl(
                QStringLiteral("http://127.0.0.1:%1").arg(port) +
                archivePath(QStringLiteral("&set_rezultat_simulator_examen=1&id_test=%1&punctaj=5"
                                           "&durata=00m02s")
                                .arg(m_penalId))))));
            QCOMPARE(answer.body, QByteArray("1"));
        }
        // Every one of them stored.
        QCOMPARE(resultCount(), before + 12);
    }

    // The limit holds per address, whatever client ids a flood invents;
    // behind a trusted proxy the address it forwards counts.
    void publishingIsLimitedPerAddress() {
        WebServer server(*m_storage);
        // Three accepted publishes per address within 60000 ms.
        server.setPublishLimit(3, 60000);
        server.setTrustedProxies({QHostAddress(QStringLiteral("127.0.0.1"))});
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        int invented = 0;
        const auto publish = [&](const QByteArray& forwardedFor, const QString& set) {
            // Every call invents a new client id by writing a counter as eight hex digits before
            // the fixed rest, so the limit cannot be a per-client one.
            QNetworkRequest request(QUrl(
                QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt=%2-4f89-"
                               "11d3-9a0c-0305e82c3301&set_rezultat_simulator_examen=1&id_test=%3"
                               "&punctaj=50&durata=10m00s")
                    .arg(port)
                    .arg(++invented, 8, 16, QLatin1Char('0'))
                    .arg(set)));
            // An empty value sends no header at all.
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
        // The fourth is refused with 429 and the body "0".
        const Answer refused = publish("10.0.0.1", penal);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.body, QByteArray("0"));
        // What a client writes itself before the proxy's entry is not believed.
        QCOMPARE(publish("10.0.0.2, 10.0.0.1", penal).status, 429);
        // A different forwarded address has a window of its own.
        QCOMPARE(publish("10.0.0.2", penal).body, QByteArray("1"));
        // A peer that is no trusted proxy cannot name another address. The
        // other tests' results from this very address are forgotten first.
        QVERIFY(sideSql(QStringLiteral("DELETE FROM publish_windows")));
        // With no trusted proxy, the header is ignored and every request counts against the peer's
        // own address.
        server.setTrustedProxies({});
        // Three publishes with different forwarded addresses all share the loopback address's
        // window.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(publish("10.0.0." + QByteArray::number(10 + i), penal).body, QByteArray("1"));
        // So a fourth is refused, whatever address it names.
        QCOMPARE(publish("10.0.0.20", penal).status, 429);
    }

    // A full table of addresses makes room for a newcomer by forgetting the
    // windows that began first.
    void fullLimiterForgetsTheOldestAddresses() {
        // As used here: one take per key per 60000 ms window, and room for three keys.
        RateLimiter limiter(1, 60000, 3);
        for (const char* key : {"a", "b", "c"})
            QVERIFY(limiter.take(QLatin1String(key)));
        // The window of c is used up.
        QVERIFY(!limiter.take(QStringLiteral("c")));
        // A fourth key while the table is full: the window that began first, a's, is forgotten to
        // make room.
        QVERIFY(limiter.take(QStringLiteral("d")));
        // The table never grows beyond its three keys.
        QCOMPARE(limiter.keyCount(), 3);
        QVERIFY(limiter.take(QStringLiteral("a"))); // forgotten, so a new window
        // d is still within its window.
        QVERIFY(!limiter.take(QStringLiteral("d")));
        // giveBack() returns d's take, so its next take succeeds.
        limiter.giveBack(QStringLiteral("d"));
        QVERIFY(limiter.take(QStringLiteral("d")));
    }

    void archivePageFollowsAnotherProcess_data() {
        QTest::addColumn<int>("freshnessMs");
        QTest::addColumn<bool>("notified");
        // With a 300 ms freshness the cached page is rebuilt soon, so polling alone shows the
        // change.
        QTest::newRow("asked again after the freshness time") << 300 << false;
        // With an hour of freshness only a notice from the database can refresh the page within
        // the 10 s wait.
        QTest::newRow("told by the database at once") << 3600 * 1000 << true;
    }

    // Several server processes share one database: a result stored by
    // another one must show on this one's (cached) archive page.
    void archivePageFollowsAnotherProcess() {
        QFETCH(int, freshnessMs);
        QFETCH(bool, notified);
        // A SQLite database sends no such notice, so the notified row is skipped there.
        if (notified && !m_postgres)
            QSKIP("Only PostgreSQL tells of other processes' changes");
        m_server->setArchiveFreshness(freshnessMs);
        // The scope guard restores the default freshness even when a QVERIFY returns early.
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        // Also fills the cache before the change.
        const QString before = archiveRow(m_penalId);
        QVERIFY(before.contains(QStringLiteral("<td>")));
        // A second Storage on the same database, standing in for another server process.
        Storage other;
        QVERIFY2(other.open(m_database), qPrintable(other.lastError()));
        // The stored results are read before the new one is added, to compute the expected totals.
        const auto stored = other.results(m_penalId);
        QVERIFY(stored);
        QVERIFY(other.addResult(ExamResult{clientId, m_penalId, 7, 60}));
        qint64 sum = 7;
        for (const StoredResult& r : *stored)
            sum += r.result.score;
        // The expected count and average, with one decimal: for example 3 earlier results summing
        // 20, plus the 7, give "<td>4</td><td>6.8</td>".
        const QString expected =
            QStringLiteral("<td>%1</td><td>%2</td>")
                .arg(stored->size() + 1)
                .arg(QString::number(double(sum) / double(stored->size() + 1), 'f', 1));
        // QTRY retries the fetch for up to 10 s until the row shows the new totals.
        QTRY_VERIFY2_WITH_TIMEOUT(archiveRow(m_penalId).contains(expected),
                                  qPrintable(archiveRow(m_penalId) + u' ' + expected), 10000);
    }

    // However long the page counts as fresh, a result stored through this
    // server shows on its very next page.
    void archivePageShowsOwnChangeAtOnce() {
        // An hour of freshness, so only the server's own handling of the publish can change the
        // page.
        m_server->setArchiveFreshness(3600 * 1000);
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        // A client id of its own for this publish.
        const QString client = QStringLiteral("0c0c0c0c-4f89-11d3-9a0c-0305e82c3301");
        // The result count, before the average ("-" without results).
        const QRegularExpression count(QStringLiteral("<td>(\\d+)</td><td>(?:\\d+\\.\\d|-)</td>$"));
        const QRegularExpressionMatch before = count.match(archiveRow(m_evilId));
        QVERIFY(before.hasMatch());
        const Answer stored = get(QStringLiteral("/app_tests.php?versiune=3&app_clnt=%1"
                                                 "&set_rezultat_simulator_examen=1&id_test=%2"
                                                 "&punctaj=50&durata=10m00s")
                                      .arg(client)
                                      .arg(m_evilId));
        // The publish is acknowledged first.
        QCOMPARE(stored.body, QByteArray("1"));
        // The very next page already counts one more result.
        QCOMPARE(count.match(archiveRow(m_evilId)).captured(1).toLongLong(),
                 before.captured(1).toLongLong() + 1);
    }

    // While the cached page is fresh it is answered without the database,
    // so a stuck database does not hold it up.
    void freshArchivePageNeedsNoDatabase() {
        m_server->setArchiveFreshness(3600 * 1000);
        const auto restore = qScopeGuard(
            [this] { m_server->setArchiveFreshness(WebServer::defaultArchiveFreshnessMs); });
        // Fills the cache, or finds it still fresh.
        const Answer cached = get(archivePath());
        QCOMPARE(cached.status, 200);
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase db = sideDatabase(name);
            ReaderSlotsHeld slots;
            // From here on no read of the database can begin.
            QVERIFY(holdDatabase(db, slots));
            const Answer again = get(archivePath());
            QCOMPARE(again.status, 200);
            // Same status and bytes, answered from the cache.
            QCOMPARE(again.body, cached.body);
            // Released inside the block, so the handle is gone before removeDatabase().
            releaseDatabase(db, slots);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Links and the update answer name the configured address, whatever
    // Host the request carries: a cached page must not carry another's host.
    void linksNameThePublicAddressNotTheHostHeader() {
        // A configured public address; links and update answers must name it.
        m_server->setPublicUrl(QStringLiteral("https://grile.example.org"));
        QNetworkRequest request(QUrl(m_base + archivePath()));
        // A foreign Host header that must not show up anywhere in the page.
        request.setRawHeader("Host", "evil.example:80");
        const Answer page = wait(m_net.get(request));
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
        // address set for later tests.
        m_server->setPublicUrl({});
        QCOMPARE(page.status, 200);
        QVERIFY(!page.body.contains("evil.example"));
        // The set link uses the configured address, with the blank as '+'.
        QVERIFY(page.body.contains("https://grile.example.org/grile/Drept+penal.txt?get="));
        // The server's own base address is not used either.
        QVERIFY(!page.body.contains(m_base.toUtf8()));
    }

    // A database of the first schema keeps its results and gets the per-set
    // totals the archive reads.
    void olderDatabaseIsMigratedWithItsTotals() {
        // Building a first-version database by hand is written for SQLite only.
        if (m_postgres)
            QSKIP("The schema steps are shared; SQLite suffices to check them");
        const QString path = m_dir.filePath(QStringLiteral("v1.sqlite"));
        {
            // A connection of its own, named "v1", used only to write the old schema.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The first schema as version 1, without per-set totals.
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
            db.close();
        }
        // The old connection is removed before Storage opens the file.
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));
        Storage storage;
        // Opening the file is what migrates it.
        QVERIFY2(storage.open(path), qPrintable(storage.lastError()));
        const auto sets = storage.sets();
        QVERIFY(sets);
        QCOMPARE(sets->size(), 2);
        // The test expects "Gol", the set without results, first.
        QCOMPARE(sets->at(0).name, QStringLiteral("Gol"));
        QCOMPARE(sets->at(0).resultCount, 0);
        QCOMPARE(sets->at(1).resultCount, 2);
        // The migrated total gives (10 + 25) / 2 = 17.5.
        QCOMPARE(sets->at(1).averageScore, 17.5);
        QVERIFY(storage.addResult(ExamResult{clientId, 1, 40, 60}));
        // A new result updates the total: (10 + 25 + 40) / 3 = 25.
        QCOMPARE(storage.sets()->at(1).averageScore, 25.0);
        // Three old results, the one without a set included, plus the new one.
        QCOMPARE(storage.results()->size(), 4);
    }

    void resultIntoALostDatabaseFileIsNotAcknowledged_data() {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("replaced");
        // An empty suffix means the whole folder is deleted.
        QTest::newRow("database folder") << QStringList{QString()} << false;
        QTest::newRow("-wal") << QStringList{QStringLiteral("-wal")} << false;
        QTest::newRow("-wal and -shm")
            << QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")} << false;
        // A copy renamed over the file: the server still has the old, now unlinked file open.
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
        // A folder of its own, because one row deletes the folder.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("doomed.sqlite"));
        {
            QStringList log;
            Storage storage;
            // No sample sets; the published result names no set.
            QVERIFY(prepareStorage(storage, path, {}, log));
            WebServer server(storage);
            const quint16 port = server.listen(QHostAddress::LocalHost, 0);
            QVERIFY(port != 0);
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
            const QString publish = base + archivePath(QStringLiteral(
                                               "&set_rezultat_simulator_examen=1&id_test=&punctaj=5"
                                               "&durata=01m00s"));
            // The one result acknowledged before the files are lost.
            QCOMPARE(wait(m_net.get(QNetworkRequest(QUrl(publish)))).body, QByteArray("1"));

            for (const QString& suffix : std::as_const(removed))
                QVERIFY(suffix.isEmpty() ? folder.remove() : QFile::remove(path + suffix));
            if (replaced) {
                QVERIFY(QFile::copy(path, path + QStringLiteral(".new")));
                // rename() replaces the file in one step, so the path now names the copy.
                QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                                 QFile::encodeName(path).constData()) == 0);
            }
            // Three attempts, so that not only the first one after the loss must be refused.
            for (int i = 0; i < 3; ++i) {
                const Answer lost = wait(m_net.get(QNetworkRequest(QUrl(publish))));
                // 500 with the body "0": the result is not acknowledged.
                QCOMPARE(lost.status, 500);
                QCOMPARE(lost.body, QByteArray("0"));
            }
            // The other routes still answer.
            QCOMPARE(
                wait(m_net.get(QNetworkRequest(QUrl(base + QStringLiteral("/noutati"))))).status,
                200);
            // The archive page is still answered too.
            QCOMPARE(wait(m_net.get(QNetworkRequest(QUrl(base + archivePath())))).status, 200);
        }
        // With the folder gone there is nothing to reopen.
        if (!QFileInfo::exists(path))
            return;
        // After a restart the result acknowledged before is still there.
        Storage restarted;
        QVERIFY2(restarted.open(path), qPrintable(restarted.lastError()));
        // Only the result acknowledged before the loss is in the file.
        QCOMPARE(restarted.results()->size(), 1);
    }

    // Another process holds SQLite's write lock beyond the wait: the failure
    // says so, not an empty cause.
    void lockTimeOutNamesItsCause() {
        if (m_postgres)
            QSKIP("PostgreSQL waits in the statement, not at the start");
        Storage storage;
        // A Storage of its own on the shared SQLite file.
        QVERIFY2(storage.open(m_database), qPrintable(storage.lastError()));
        const QString name = QStringLiteral("locker");
        {
            QSqlDatabase db = sideDatabase(name);
            QVERIFY(db.open());
            QSqlQuery lock(db);
            // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK
            // below.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // The write cannot get the lock, and it fails once its wait for the lock runs out.
            QVERIFY(!storage.addResult(ExamResult{clientId, {}, 1, 60}));
            QVERIFY2(storage.lastError().contains(QStringLiteral("locked")),
                     qPrintable(storage.lastError()));
            // Rolled back before the block ends, so later tests find the database free.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void rawRequests_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("closes");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        // One header line of 70 KiB.
        const QByteArray bigHeader = "X-Pad: " + QByteArray(qsizetype{70} * 1024, 'a') + "\r\n";
        // The request line, Host and 80 header lines of about 1000 bytes each: over 64 KiB in all,
        // without the blank line that would end the head.
        QList<QByteArray> trickled{"GET /forum HTTP/1.1\r\n" + host};
        for (int i = 0; i < 80; ++i)
            trickled.append("X-Pad-" + QByteArray::number(i) + ": " + QByteArray(1000, 'b') +
                            "\r\n");
        // A plain request, after which the connection stays open.
        QTest::newRow("plain") << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "\r\n"}
                               << QByteArray("HTTP/1.1 200") << false;
        // HTTP/1.0 is closed even when it asks to keep the connection.
        QTest::newRow("HTTP/1.0 asking to keep the connection")
            << QList<QByteArray>{"GET /forum HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"}
            << QByteArray("HTTP/1.1 200") << true;
        // The explicit length of 12 keeps the NUL byte, which a C string would end at.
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
        // LF alone is accepted as a line end.
        QTest::newRow("bare LF line ends")
            << QList<QByteArray>{"GET /forum HTTP/1.1\nHost: 127.0.0.1\n\n"}
            << QByteArray("HTTP/1.1 200") << false;
        QTest::newRow("HTTP/1.0 ends the connection")
            << QList<QByteArray>{"GET /forum HTTP/1.0\r\n\r\n"} << QByteArray("HTTP/1.1 200")
            << true;
        QTest::newRow("Connection: close")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"}
            << QByteArray("HTTP/1.1 200") << true;
        // A request line without a version.
        QTest::newRow("HTTP/0.9") << QList<QByteArray>{"GET /forum\r\n"}
                                  << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("raw blank in the target")
            << QList<QByteArray>{"GET /fo rum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // A line of bytes that is not HTTP.
        QTest::newRow("garbage line") << QList<QByteArray>{"\x16\x03\x01 hello\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 400") << true;
        QTest::newRow("lower-case method")
            << QList<QByteArray>{"get /forum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // An unknown method gets 501, not 400.
        QTest::newRow("unknown method")
            << QList<QByteArray>{"BREW /forum HTTP/1.1\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 501") << true;
        // A version the server does not speak gets 505.
        QTest::newRow("HTTP/2.0 text")
            << QList<QByteArray>{"GET /forum HTTP/2.0\r\n" + host + "\r\n"}
            << QByteArray("HTTP/1.1 505") << true;
        QTest::newRow("no Host in HTTP/1.1") << QList<QByteArray>{"GET /forum HTTP/1.1\r\n\r\n"}
                                             << QByteArray("HTTP/1.1 400") << true;
        // A Host port that does not fit 16 bits is refused.
        QTest::newRow("port above 65535")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\nHost: 127.0.0.1:70000\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // A continuation line beginning with blanks is refused.
        QTest::newRow("folded header")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + "X-A: 1\r\n  2\r\n\r\n"}
            << QByteArray("HTTP/1.1 400") << true;
        // A head over 64 KiB in one write gets 431.
        QTest::newRow("head over 64 KiB at once")
            << QList<QByteArray>{"GET /forum HTTP/1.1\r\n" + host + bigHeader + "\r\n"}
            << QByteArray("HTTP/1.1 431") << true;
        // The same limit holds when the head arrives in pieces.
        QTest::newRow("head over 64 KiB in pieces")
            << trickled << QByteArray("HTTP/1.1 431") << true;
        // The head is sent first and the 5-byte body only after it; the interim 100 Continue must
        // come between, and the connection stays open.
        QTest::newRow("Expect: 100-continue")
            << QList<QByteArray>{"POST /orbitdesk/online/update_check.php HTTP/1.1\r\n" + host +
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 5\r\nExpect: 100-continue\r\n\r\n",
                                 "a=b&c"}
            << QByteArray("HTTP/1.1 100 Continue") << false;
    }

    // Requests as bytes on a socket: each malformed one gets its status
    // instead of a silently dropped connection.
    void rawRequests() {
        // Each part is written and flushed on its own.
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
            // Waits between pieces only, not after the last one, so each piece reaches the server
            // separately.
            if (parts.size() > 1 && part != parts.last()) {
                // Let the server see each piece on its own.
                QTest::qWait(1);
            }
            // For Expect rows the interim answer is read after the head and before the body is
            // sent.
            if (part == parts.first() && statusLine.contains("100"))
                answer = readAnswer(socket, buffer);
        }
        // Every other row reads its one answer after all parts are out.
        if (answer.isEmpty())
            answer = readAnswer(socket, buffer);
        // At most 200 bytes of the answer are shown on failure.
        QVERIFY2(answer.startsWith(statusLine), answer.first(qMin<qsizetype>(answer.size(), 200)));
        // After the interim answer, the final answer to the POST must be 200.
        if (statusLine.contains("100")) {
            const QByteArray final = readAnswer(socket, buffer);
            QVERIFY2(final.startsWith("HTTP/1.1 200"), final.constData());
        }
        if (closes) {
            // A refusal says so and drains a moment; an answer closes at once.
            QVERIFY(answer.contains("\r\nConnection: close\r\n") || closedByPeer(socket));
        } else {
            // A kept connection must answer a second request on the same socket.
            socket.write("GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY(readAnswer(socket, buffer).startsWith("HTTP/1.1 200"));
        }
        // Whatever came before, the server still serves.
        QCOMPARE(get(QStringLiteral("/forum")).status, 200);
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
            // PostgreSQL's EXCLUSIVE mode lets plain reads of generation go on but blocks writes
            // to it; SQLite's BEGIN IMMEDIATE blocks every other writer.
            QVERIFY(m_postgres
                        ? lock.exec(QStringLiteral("BEGIN")) &&
                              lock.exec(QStringLiteral("LOCK TABLE generation IN EXCLUSIVE MODE"))
                        : lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

            const qint64 before = resultCount();
            // Each call starts a publish under its own client id and returns without waiting for
            // it.
            const auto startPublish = [this](const char* client) {
                const QString path = QStringLiteral("/app_tests.php?versiune=3&app_clnt=%1-4f89-"
                                                    "11d3-9a0c-0305e82c3301&set_rezultat_simulator_"
                                                    "examen=1&id_test=&punctaj=9&durata=02m00s")
                                         .arg(QLatin1String(client));
                return m_net.get(QNetworkRequest(QUrl(m_base + path)));
            };
            // This publish has to wait for the lock.
            QNetworkReply* publish = startPublish("10c4ed00");
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            QCOMPARE(get(archivePath()).status, 200);
            QCOMPARE(get(QStringLiteral("/noutati")).status, 200);
            // The pages above were answered while the publish is still waiting.
            QVERIFY(!publish->isFinished());
            // A client that gives up while its result waits.
            QNetworkReply* abandoned = startPublish("10c4ed01");
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            // The client gives up while its result waits; the server must still answer the others.
            abandoned->abort();
            abandoned->deleteLater();

            // Releases the lock, so the waiting publishes can go on.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            const Answer stored = wait(publish);
            QCOMPARE(stored.body, QByteArray("1"));
            // Both results are stored, the abandoned one too; QTRY gives its write time to finish.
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
        // The set is downloaded before the database is held.
        const QString set = QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId);
        const Answer setBefore = get(set);
        QCOMPARE(setBefore.status, 200);
        // Four routes that have to read the database: the archive page, the news page, a release
        // download and the update check.
        const QStringList reads = {
            QStringLiteral("GET ") + archivePath(),
            QStringLiteral("GET /noutati?app_clnt=") + clientId,
            QStringLiteral("GET /orbitdesk/online/descarcare/1.0.0/Quizora.exe"),
            QStringLiteral("POST /orbitdesk/online/update_check.php"),
        };
        const QString name = QStringLiteral("holder");
        {
            ReaderSlotsHeld slots;
            QSqlDatabase db = sideDatabase(name);
            QVERIFY(holdDatabase(db, slots));
            std::vector<std::unique_ptr<QTcpSocket>> waiting;
            for (const QString& request : reads) {
                waiting.push_back(std::make_unique<QTcpSocket>());
                waiting.back()->connectToHost(QHostAddress::LocalHost, m_port);
                QVERIFY(waiting.back()->waitForConnected(5000));
                // Content-Length: 0 so the POST needs no body to be complete.
                waiting.back()->write(request.toLatin1() +
                                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
                // Makes sure every request reached the server before the checks below.
                QVERIFY(waiting.back()->waitForBytesWritten(5000));
            }
            QCOMPARE(get(QStringLiteral("/forum")).status, 200);
            // A POST to the news page is refused without the database.
            QCOMPARE(send("POST", QStringLiteral("/noutati")).status, 405);
            // The set downloaded before is served again, unchanged.
            QCOMPARE(get(set).body, setBefore.body);
            // No read has been answered yet.
            for (const auto& socket : waiting)
                QCOMPARE(socket->bytesAvailable(), 0);

            releaseDatabase(db, slots);
            for (qsizetype i = 0; i < reads.size(); ++i) {
                QByteArray buffer;
                const QByteArray answer = readAnswer(*waiting[i], buffer);
                // No release 1.0.0 was ever published, so that download ends in 404; the others
                // get 200.
                const QByteArray status = reads[i].contains(u"descarcare") ? "404" : "200";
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
        // %1 is replaced by a different eight-character prefix for each client.
        QTest::newRow("news page") << QStringLiteral("/noutati?app_clnt=%1-4f89-11d3-9a0c-"
                                                     "0305e82c3301")
                                   << QByteArray("<!DOCTYPE html>");
        // A local set's result, with an empty id_test.
        QTest::newRow("result publishing")
            << QStringLiteral("/app_tests.php?versiune=3&app_clnt=%1-4f89-11d3-9a0c-0305e82c3301"
                              "&set_rezultat_simulator_examen=1&id_test=&punctaj=4&durata=01m00s")
            << QByteArray("1");
    }

    // While the database is stuck, requests wait up to a limit; the next
    // one is told at once that the server is busy, and the waiting ones are
    // answered once the database lets go.
    void waitsBeyondTheLimitAreRefusedAtOnce() {
        QFETCH(QString, path);
        QFETCH(QByteArray, answered);
        // At most two requests may wait for the database.
        constexpr int limit = 2;
        WebServer server(*m_storage);
        server.setWaitLimit(limit);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase db = sideDatabase(name);
            ReaderSlotsHeld slots;
            QVERIFY(holdDatabase(db, slots));
            std::vector<std::unique_ptr<QTcpSocket>> clients;
            // limit + 1 = 3 clients, one more than may wait.
            for (int i = 0; i <= limit; ++i) {
                clients.push_back(std::make_unique<QTcpSocket>());
                clients.back()->connectToHost(QHostAddress::LocalHost, port);
                QVERIFY(clients.back()->waitForConnected(5000));
                // Each %1 becomes "5e5e" and a four-digit number, e.g. "5e5e0002" for i = 2; the
                // archive path has no %1 and stays the same for all.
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
            // Exactly one client is answered while the database is held.
            QTRY_COMPARE(answeredSoFar(), 1);
            const auto refusedClient = std::find_if(
                clients.begin(), clients.end(), [](const auto& c) { return c->bytesAvailable(); });
            QByteArray buffer;
            const QByteArray refused = readAnswer(**refusedClient, buffer);
            QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.left(200).constData());
            // The refusal also tells the client to try again after 5 seconds.
            QVERIFY(refused.contains("\r\nRetry-After: 5\r\n"));
            // Only the waiting clients remain for the checks below.
            clients.erase(refusedClient);
            releaseDatabase(db, slots);
            for (const auto& client : clients) {
                buffer.clear();
                const QByteArray answer = readAnswer(*client, buffer);
                QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
                // The body starts with what the route answers: the page's doctype or the publish's
                // "1".
                QVERIFY(answer.sliced(answer.indexOf("\r\n\r\n") + 4).startsWith(answered));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void answersComeInTheOrderAsked_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("halfClose");
        QTest::addColumn<QList<int>>("statuses");
        const QByteArray forum = "GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Two valid requests and then one with a raw blank in its target, answered 200, 200 and
        // 400.
        QTest::newRow("valid ones before a malformed one")
            << forum + "GET /contact HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                   "GET /x y HTTP/1.1\r\n\r\n"
            << false << QList<int>{200, 200, 400};
        // A valid request, then a head with a control byte in a header name.
        QTest::newRow("a valid one before a malformed head")
            << forum + "GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\nX\x01: 1\r\n\r\n"
            << false << QList<int>{200, 400};
        // A malformed request line, after which the client stops sending.
        QTest::newRow("malformed request line, then the end of sending")
            << QByteArray("GET /x y HTTP/1.1\r\n") << true << QList<int>{400};
        // LF line ends are accepted, and no extra answer may follow.
        QTest::newRow("bare LF line ends, nothing unasked after")
            << QByteArray("GET /forum HTTP/1.1\nHost: 127.0.0.1\n\n") << false << QList<int>{200};
    }

    // Pipelined requests get their answers in order, a refusal last; no
    // answer comes that was not asked for, even after the head deadline.
    void answersComeInTheOrderAsked() {
        QFETCH(QByteArray, request);
        QFETCH(bool, halfClose);
        QFETCH(QList<int>, statuses);
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        // A short head deadline, so the idle time after the last answer crosses it within the
        // test.
        limits.headDeadlineMs = 300;
        server.setConnectionLimits(limits);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        QVERIFY(socket.waitForBytesWritten(5000));
        // Closes only the sending side; the socket can still read what the server answers.
        if (halfClose)
            QCOMPARE(::shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
        QByteArray buffer;
        for (const int status : std::as_const(statuses)) {
            const QByteArray answer = readAnswer(socket, buffer);
            QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)),
                     answer.left(200).constData());
        }
        // Waits twice the deadline, so an answer the client never asked for would have arrived by
        // now.
        QTest::qWait(limits.headDeadlineMs * 2);
        buffer += socket.readAll();
        // Nothing may arrive beyond the answers that were asked for.
        QVERIFY2(buffer.isEmpty(), buffer.left(200).constData());
    }

    // Connections that never complete a head fill the server at its cap: the
    // download under way goes on whole, and they make room for each other.
    void newcomersAtTheCapNeverCutADownload() {
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        // At most 8 descriptors for this server.
        limits.maxDescriptors = 8;
        server.setConnectionLimits(limits);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        QTcpSocket download;
        // A 64 KiB read buffer keeps the download unfinished while the newcomers arrive.
        download.setReadBufferSize(qint64{64} * 1024);
        download.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(download.waitForConnected(5000));
        download.write("GET /orbitdesk/online/descarcare/9.0.0/Mare.exe HTTP/1.1\r\n"
                       "Host: 127.0.0.1\r\n\r\n");
        // The download has started before any newcomer connects.
        QTRY_VERIFY(download.bytesAvailable() > 0);
        std::vector<std::unique_ptr<QTcpSocket>> halfOpen;
        // Thirty connections that never send anything, far beyond the cap.
        for (int i = 0; i < 30; ++i) {
            halfOpen.push_back(std::make_unique<QTcpSocket>());
            halfOpen.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(halfOpen.back()->waitForConnected(5000));
            // A short pause lets the server handle each connection in turn.
            QTest::qWait(5);
        }
        // 0 removes the buffer's limit, so readAnswer() can take the rest of the file.
        download.setReadBufferSize(0);
        QByteArray buffer;
        const QByteArray answer = readAnswer(download, buffer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
        // The whole 16 MiB arrived in spite of the newcomers.
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, 16 * 1024 * 1024);
    }

    // Clients that send one header line now and then hold their connection
    // until the head deadline; at the connection cap a new client still
    // gets its answer.
    void slowClientsAreCutAndOthersServed() {
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        // Connections without a complete head are given 400 ms.
        limits.headDeadlineMs = 400;
        // Six descriptors, which the slow clients below fill.
        limits.maxDescriptors = 6;
        server.setConnectionLimits(limits);
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        QTimer trickle;
        // Each sends a request line and Host, but never the blank line.
        for (int i = 0; i < limits.maxDescriptors; ++i) {
            slow.push_back(std::make_unique<QTcpSocket>());
            slow.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(slow.back()->waitForConnected(5000));
            slow.back()->write("GET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        // Every 50 ms each still-connected slow client sends one more header line, never finishing
        // its head.
        connect(&trickle, &QTimer::timeout, this, [&slow] {
            for (auto& socket : slow) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("X-Slow: 1\r\n");
            }
        });
        trickle.start(50);

        // A client arriving at the cap must still get its page.
        const Answer answer = wait(m_net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/forum").arg(port)))));
        QCOMPARE(answer.status, 200);
        // Each slow client has either been disconnected or received a 408.
        const auto allClosed = [&slow] {
            return std::all_of(slow.begin(), slow.end(), [](const auto& socket) {
                return socket->state() != QAbstractSocket::ConnectedState ||
                       socket->peek(64).startsWith("HTTP/1.1 408");
            });
        };
        // Allows up to 5 s for every slow client to be cut.
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 5000);
    }

    // A restart of the PostgreSQL server ends the server's session; serving
    // must come back by itself, not only after quizora-server restarts.
    void lostDatabaseSessionIsOpenedAgain() {
        if (!m_postgres)
            QSKIP("A SQLite file has no session to lose");
        // Ends every session on this database except the side connection's own, the server's
        // sessions included.
        QVERIFY(sideSql(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()")));
        // The request that meets an ended session may fail; the next ones
        // not. Pages and publishing have a connection each.
        const int first = get(archivePath()).status;
        // The first request may meet the ended session and fail with 500.
        QVERIFY2(first == 200 || first == 500, qPrintable(QString::number(first)));
        // The next one must succeed.
        QCOMPARE(get(archivePath()).status, 200);
        const QString publish = archivePath(
            QStringLiteral("&set_rezultat_simulator_examen=1&id_test=&punctaj=3&durata=01m00s"));
        // Publishing uses a connection of its own, so its first request may fail once as well.
        const int firstPublish = get(publish).status;
        QVERIFY2(firstPublish == 200 || firstPublish == 500,
                 qPrintable(QString::number(firstPublish)));
        // The next publish must be stored and acknowledged.
        QCOMPARE(get(publish).body, QByteArray("1"));
    }

    // A fast restart of the PostgreSQL server under load: pages and
    // publishing fail while it is away, and for no longer than that.
    void databaseRestartCostsNoMoreThanTheRestart() {
        if (!m_postgres)
            QSKIP("A SQLite file has no server to restart");
        QProcess restart;
        // The script's output goes to the test's own output.
        restart.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        qint64 restarted = -1;
        // Records how long the restart took once the script has finished.
        connect(&restart, &QProcess::finished, this, [&] { restarted = clock.elapsed(); });
        clock.start();
        // QUIZORA_SOURCE_DIR names the source folder for the build.
        restart.start(QStringLiteral(QUIZORA_SOURCE_DIR "/tests/server/start-postgres.sh"),
                      {QStringLiteral("--restart")});
        const QString publish = archivePath(
            QStringLiteral("&set_rezultat_simulator_examen=1&id_test=&punctaj=4&durata=01m00s"));
        qint64 failingSince = -1;
        qint64 longestFailing = 0;
        // Keeps asking until 2 s after the restart finished, alternating the news page and a
        // publish.
        for (int i = 0; restarted < 0 || clock.elapsed() < restarted + 2000; ++i) {
            const int status = get(i % 2 ? publish : QStringLiteral("/noutati")).status;
            // Anything other than 500 must be 200, and it ends the current failure streak.
            if (status != 500) {
                QCOMPARE(status, 200);
                failingSince = -1;
                continue;
            }
            // A new failure streak starts at this request.
            if (failingSince < 0)
                failingSince = clock.elapsed();
            // Keeps the longest streak of 500 answers seen.
            longestFailing = qMax(longestFailing, clock.elapsed() - failingSince);
            // Gives up after 60 s.
            QVERIFY2(clock.elapsed() < 60000, "the database did not come back");
        }
        // A failed script means the database was not restarted by it, so the timings say nothing.
        if (restart.exitCode() != 0)
            QSKIP("this PostgreSQL server is not the one start-postgres.sh runs");
        // The server may fail for no longer than the restart took, plus 100 ms.
        QVERIFY2(longestFailing <= restarted + 100,
                 qPrintable(QStringLiteral("500 for %1 ms, the restart took %2 ms")
                                .arg(longestFailing)
                                .arg(restarted)));
    }

    // Last: it breaks the database under the running server.
    void databaseFailureGives500AndServingGoesOn() {
        // Dropping both tables makes every publish fail in the database.
        QVERIFY(sideSql(QStringLiteral("DROP TABLE results")));
        QVERIFY(sideSql(QStringLiteral("DROP TABLE generation")));
        // Every failed publish is answered, but a failing database (a full
        // disk) must not write a log line for each.
        int failureLines = 0;
        // Static because the message handler is a lambda without captures, which converts to the
        // function pointer QtMessageHandler; it reaches the counter through this pointer.
        static int* lines = nullptr;
        lines = &failureLines;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains(QStringLiteral("Eroare de baza de date")))
                    ++*lines;
            });
        // Twenty publishes, each under a client id whose first eight characters are i in decimal,
        // e.g. "00000007".
        for (int i = 0; i < 20; ++i) {
            const Answer publish =
                get(archivePath(
                        QStringLiteral(
                            "&set_rezultat_simulator_examen=1&id_test=&punctaj=1&durata=01m00s"))
                        .replace(QStringLiteral("app_clnt=3f2504e0"),
                                 QStringLiteral("app_clnt=%1").arg(i, 8, 10, QLatin1Char('0'))));
            // Every failed publish is still answered: 500 with the body "0".
            QCOMPARE(publish.status, 500);
            QCOMPARE(publish.body, QByteArray("0"));
        }
        // Restores the previous handler before the checks below.
        qInstallMessageHandler(previous);
        // One line, or none when an earlier test's failure of the same kind
        // was logged within the minute.
        QVERIFY2(failureLines <= 1, qPrintable(QString::number(failureLines)));
        // The archive page fails too.
        QCOMPARE(get(archivePath()).status, 500);
        // The news page is still served.
        QCOMPARE(get(QStringLiteral("/noutati?app_clnt=") + clientId).status, 200);
        // The set download is still served.
        QCOMPARE(get(QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId)).status, 200);
    }

private:
    // Posts the update check as a multipart form with a single app_clnt field.
    Answer postUpdateCheck() {
        QNetworkRequest request(
            QUrl(m_base + QStringLiteral("/orbitdesk/online/update_check.php")));
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"app_clnt\""));
        field.setBody(clientId.toUtf8());
        form->append(field);
        QNetworkReply* reply = m_net.post(request, form);
        // The form belongs to the reply from here on and is deleted with it, after wait()
        // schedules the reply's deletion.
        form->setParent(reply);
        return wait(reply);
    }
};

// Starts the suite with a QCoreApplication, enough for sockets, timers and event loops without a
// GUI.
QTEST_GUILESS_MAIN(ServerTest)
#include "test_server.moc"
