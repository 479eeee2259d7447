// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The web server on a loopback port, spoken to over real HTTP, for the
// server tests of each topic. The same tests run on SQLite and, with
// QUIZORA_SERVER_BACKEND=postgres, on the PostgreSQL server named by
// QUIZORA_TEST_PG.

#include "commands.h"
#include "setimport.h"
#include "storage.h"
#include "webserver.h"
#include "wireprotocol.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

inline const QString clientId = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
inline const QString evilName = QStringLiteral("Set <i onmouseover=\"alert(1)\">'&amp; \"x\"");

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    qint64 contentLength = -1;
};

// A set in the standard format, with LF line ends and a byte-order mark as
// an editor may save it; the server must serve it with CR LF and no mark.
inline QByteArray standardSet(int questions, int answers) {
    QByteArray text = "\xEF\xBB\xBF";
    for (int q = 1; q <= questions; ++q) {
        text += QByteArray::number(q) + ". Intrebarea " + QByteArray::number(q) + "?\n";
        for (int a = 0; a < answers; ++a)
            text += char('a' + a) + QByteArray(". raspuns ") + QByteArray::number(a) + "\n";
        text += "\nANS: " + QByteArray(1, char('A' + (q % answers))) + "\n\n";
    }
    return text;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString htmlUnescape(QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The resident memory of this process, from /proc.
inline qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

inline QString jsonString(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.sliced(1, json.size() - 2));
}

// Another process holding every reader slot of a SQLite database in WAL
// mode (byte locks in its "-shm" file, as SQLite takes them), so no read
// can begin until it lets go. A lock of this process would not do: POSIX
// locks never stop their own process.
class ReaderSlotsHeld {
public:
    ~ReaderSlotsHeld() { release(); }

    bool hold(const QString& database) {
        const QByteArray shm = QFile::encodeName(database + QStringLiteral("-shm"));
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return false;
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe in a child of a threaded process. It
            // lets go once this process closes its end of `m_release`.
            ::close(m_release[1]);
            struct flock slots {};
            slots.l_type = F_WRLCK;
            slots.l_whence = SEEK_SET;
            slots.l_start = 123; // the five reader marks after the write,
            slots.l_len = 5;     // checkpoint and recovery locks at 120
            const int fd = ::open(shm.constData(), O_RDWR);
            char held = fd >= 0 && ::fcntl(fd, F_SETLK, &slots) == 0 ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            (void)!::read(m_release[0], &held, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char held = '0';
        const bool ok = m_child > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
        return ok;
    }

    void release() {
        if (m_child <= 0)
            return;
        ::close(m_release[1]);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
};

/// The base of each topic's test class: its initTestCase calls
/// startServer(), and its tests speak to m_server through send() and get().
class ServerFixture : public QObject {
protected:
    QTemporaryDir m_dir;
    QString m_database;
    bool m_postgres = false;
    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<WebServer> m_server;
    QString m_base;
    quint16 m_port = 0;
    QStringList m_startLog;
    QNetworkAccessManager m_net;
    qint64 m_penalId = 0;
    qint64 m_evilId = 0;

    Answer send(const QByteArray& verb, const QString& path, const QByteArray& body = {},
                const QByteArray& contentType = {}) {
        QNetworkRequest request(QUrl(m_base + path));
        // The program's own request header; the server must not depend on it.
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // A custom "HEAD" would make the client wait for the declared body.
        QNetworkReply* reply =
            verb == "HEAD" ? m_net.head(request) : m_net.sendCustomRequest(request, verb, body);
        return wait(reply);
    }

    Answer wait(QNetworkReply* reply) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.error = reply->error();
        answer.contentType = reply->rawHeader("Content-Type");
        answer.contentLength =
            reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                : -1;
        reply->deleteLater();
        return answer;
    }

    Answer get(const QString& path) { return send("GET", path); }

    QString archivePath(const QString& extra = {}) const {
        return wire::archiveUrl({}, clientId) + extra;
    }

    /// A result's fields as the program adds them to the archive address.
    static QString resultFields(const QString& setId, const QString& score,
                                const QString& duration) {
        return QStringLiteral("&%1=%2&%3=%4&%5=%6&%7=%8")
            .arg(wire::publishField, wire::publishFlag, wire::setIdField, setId, wire::scoreField,
                 score, wire::durationField, duration);
    }

    qint64 resultCount() {
        const auto results = m_storage->results();
        return results ? results->size() : -1;
    }

    // Runs SQL beside the server, as an operator's mistake or a broken disk
    // would change the database under it.
    // A connection of its own to the server's database, as another process
    // would have.
    QSqlDatabase sideDatabase(const QString& name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_postgres ? "QPSQL" : "QSQLITE", name);
        if (m_postgres) {
            const QUrl url(m_database);
            db.setHostName(url.host());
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
        const QString html = QString::fromUtf8(get(archivePath()).body);
        const qsizetype row = html.indexOf(QStringLiteral("get=%1").arg(id));
        return html.mid(row, html.indexOf(QStringLiteral("</tr>"), row) - row);
    }

    // Another process makes the database unreadable until releaseDatabase():
    // it holds SQLite's reader slots, or every table PostgreSQL has.
    bool holdDatabase(QSqlDatabase& db, ReaderSlotsHeld& slots) {
        if (!m_postgres)
            return slots.hold(m_database);
        QSqlQuery hold(db);
        return db.open() && hold.exec(QStringLiteral("BEGIN")) &&
               hold.exec(QStringLiteral(
                   "LOCK TABLE generation, sets, news, releases IN ACCESS EXCLUSIVE MODE"));
    }

    void releaseDatabase(QSqlDatabase& db, ReaderSlotsHeld& slots) {
        if (m_postgres)
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("ROLLBACK")));
        slots.release();
    }

    bool sideSql(const QString& sql) {
        const QString name = QStringLiteral("side");
        bool ok = false;
        {
            QSqlDatabase db = sideDatabase(name);
            ok = db.open() && QSqlQuery(db).exec(sql);
            if (!ok)
                qWarning() << db.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // A server on a loopback port over a database of its own: the sample
    // sets "Drept penal" (3 questions of 3 answers) and a broken one that
    // is skipped, and a set whose name and text need escaping.
    void startServer() {
        QVERIFY(m_dir.isValid());
        m_postgres = qgetenv("QUIZORA_SERVER_BACKEND") == "postgres";
        if (m_postgres) {
            m_database = qEnvironmentVariable("QUIZORA_TEST_PG");
            if (m_database.isEmpty())
                QSKIP("PostgreSQL part skipped: QUIZORA_TEST_PG is not set (start a server with "
                      "tests/server/start-postgres.sh)");
            // Each run starts from an empty database.
            QVERIFY(sideSql(QStringLiteral("DROP TABLE IF EXISTS results, set_stats, generation, "
                                           "publish_windows, releases, news, sets, "
                                           "schema_version CASCADE")));
        } else {
            m_database = m_dir.filePath(QStringLiteral("server.sqlite"));
        }

        const QString sets = m_dir.filePath(QStringLiteral("sets"));
        QVERIFY(QDir().mkpath(sets));
        QVERIFY(writeBytes(sets + QStringLiteral("/Drept penal.txt"), standardSet(3, 3)));
        QByteArray broken = standardSet(2, 3);
        broken.replace("2. Intrebarea 2?\na. raspuns 0\n", "2. Intrebarea 2?\n\t\n");
        QVERIFY(writeBytes(sets + QStringLiteral("/Stricat.txt"), broken));

        m_storage = std::make_unique<Storage>();
        m_storage->setFilesFolder(m_dir.filePath(QStringLiteral("files")));
        const Result<void> prepared = prepareStorage(*m_storage, m_database, sets, m_startLog);
        QVERIFY2(prepared, qPrintable(m_startLog.join(u'\n') + u'\n' + prepared.message()));
        const Result<qint64> setCount = m_storage->setCount();
        QVERIFY(setCount);
        QCOMPARE(*setCount, qint64(1));
        const Result<std::optional<qint64>> penal =
            m_storage->setIdByName(QStringLiteral("Drept penal"));
        QVERIFY(penal && *penal);
        m_penalId = **penal;

        const QString evilFile = m_dir.filePath(QStringLiteral("evil.txt"));
        // Letters beyond ASCII must reach the reader as the UTF-8 they are.
        QVERIFY(writeBytes(evilFile, standardSet(2, 4).replace("Intrebarea 1?",
                                                               "\xC8\x98tiin\xC8\x9B\xC4\x83 1?")));
        const Result<ImportedSet> evil = importSetFile(*m_storage, evilFile, evilName);
        QVERIFY2(evil, qPrintable(evil.message()));
        m_evilId = evil->id;

        m_server = std::make_unique<WebServer>(*m_storage);
        // Every test publishes from this one address; the limit has tests
        // of its own.
        m_server->setPublishLimit(100000, 60000);
        m_server->setClientLimit(100000);
        const Result<quint16> listening = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        m_port = port;
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    Answer postUpdateCheck() {
        QNetworkRequest request(QUrl(m_base + wire::updateCheckPath));
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart field;
        field.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"%1\"").arg(wire::clientIdField));
        field.setBody(clientId.toUtf8());
        form->append(field);
        QNetworkReply* reply = m_net.post(request, form);
        form->setParent(reply);
        return wait(reply);
    }
};
