// SPDX-License-Identifier: GPL-3.0-or-later
// The connection: opening it, opening it again after the database server
// closed it, transactions and the failures the operator reads.
#include "storage.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <sys/stat.h>

namespace {

// A failed reconnect is tried again every 50 ms for 10 s, then every
// second: a restart of the database costs no more than the restart, a
// server that stays away no busy loop.
constexpr int shortReopenPauseMs = 50;
constexpr int longReopenPauseMs = 1000;
constexpr qint64 shortReopensMs = 10000;

QString newConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("quizora-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

Storage::Storage() : m_connection(newConnectionName()) {}

Storage::~Storage() {
    m_generationQuery.reset();
    m_setQuery.reset();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

Failure Storage::sqlFailure(const QString& what, const QSqlError& error) const {
    QString message = what + QStringLiteral(": ") + error.text();
    // SQLite's SQLITE_READONLY (any extended code) and PostgreSQL's
    // read-only transaction.
    const QString code = error.nativeErrorCode();
    if (m_postgres ? code == u"25006" : (code.toInt() & 0xFF) == 8)
        message.prepend(QStringLiteral("Baza de date poate fi doar citita (drepturile "
                                       "fisierului, dosarului sau ale serverului de baze de "
                                       "date); serverul are nevoie sa scrie in ea. "));
    return fail(message);
}

Result<void> Storage::open(const QString& database) {
    m_database = database;
    const QUrl url(database);
    m_postgres =
        url.scheme() == QLatin1String("postgres") || url.scheme() == QLatin1String("postgresql");
    QSqlDatabase db = QSqlDatabase::addDatabase(m_postgres ? "QPSQL" : "QSQLITE", m_connection);
    if (m_postgres) {
        // A socket folder may be given as ?host=/path, as libpq itself allows.
        const QUrlQuery query(url);
        db.setHostName(query.hasQueryItem("host") ? query.queryItemValue("host", QUrl::FullyDecoded)
                                                  : url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName(QUrl::FullyDecoded));
        if (!url.password().isEmpty())
            db.setPassword(url.password(QUrl::FullyDecoded));
        db.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
        // Without notices: "relation already exists" for what a command
        // creates only when missing is no news to an operator.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=10;options='-c client_min_messages=warning'"));
        if (m_filesFolder.isEmpty())
            m_filesFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                .filePath(QStringLiteral("quizora-files"));
    } else {
        m_path = database;
        if (m_filesFolder.isEmpty())
            m_filesFolder =
                QFileInfo(database).absoluteDir().filePath(QStringLiteral("quizora-files"));
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (Result<void> opened = connect(db); !opened)
        return opened;
    if (Result<void> migrated = migrate(); !migrated)
        return migrated;
    // After the first write, so the log and its index exist.
    if (!m_postgres)
        m_files = fileIdentities();
    return {};
}

std::optional<Storage::FileIdentity> Storage::fileIdentity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

QList<std::optional<Storage::FileIdentity>> Storage::fileIdentities() const {
    return {fileIdentity(m_path), fileIdentity(m_path + QStringLiteral("-wal")),
            fileIdentity(m_path + QStringLiteral("-shm"))};
}

bool Storage::onItsFiles() const {
    if (m_postgres)
        return true;
    const QList<std::optional<FileIdentity>> now = fileIdentities();
    return std::all_of(now.begin(), now.end(), [](const auto& file) { return file.has_value(); }) &&
           now == m_files;
}

Result<void> Storage::connect(QSqlDatabase& db) {
    if (!db.open())
        return sqlFailure(QStringLiteral("Baza de date nu s-a putut deschide"), db.lastError());
    if (!m_postgres) {
        // WAL lets the command-line tools read while the server writes; with
        // FULL sync a commit is on the disk before the client hears "1",
        // even if the machine loses power right after.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }
    if (m_changed && listen(db))
        m_changed();
    return {};
}

QSqlDatabase Storage::database() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A restarted PostgreSQL server ends our session and leaves the
    // connection closed; without a new one every later request would fail
    // until quizora-server itself restarts. An unreachable server costs each
    // try the connect time-out while every request waits, so a failed try
    // is not repeated at once.
    if (db.isValid() && !db.isOpen() && m_reopenAfter.hasExpired()) {
        if (connect(db).ok()) {
            m_reopenFailing.invalidate();
        } else {
            if (!m_reopenFailing.isValid())
                m_reopenFailing.start();
            m_reopenAfter.setRemainingTime(m_reopenFailing.elapsed() < shortReopensMs
                                               ? shortReopenPauseMs
                                               : longReopenPauseMs);
        }
    }
    return db;
}

Result<void> Storage::beginWrite(QSqlDatabase& db, const QString& what) {
    // SQLite takes the write lock at once, so two processes never both read
    // a state and then both act on it.
    if (m_postgres) {
        if (db.transaction())
            return {};
        return sqlFailure(what, db.lastError());
    }
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return {};
    return sqlFailure(what, q.lastError());
}

Result<QSqlQuery*> Storage::runKept(std::unique_ptr<QSqlQuery>& query, const QString& sql,
                                    const QVariantList& values, const QString& what) {
    Failure failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!query) {
            query = std::make_unique<QSqlQuery>(database());
            if (!query->prepare(sql)) {
                failure = sqlFailure(what, query->lastError());
                query.reset();
                continue;
            }
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            query->bindValue(int(i), values[i]);
        if (query->exec())
            return query.get();
        failure = sqlFailure(what, query->lastError());
        query.reset();
    }
    return failure;
}

Result<void> Storage::write(const QString& what, const std::function<bool(QSqlQuery&)>& change) {
    // A file replaced under the server: what it would store now lands in
    // the old one, or in a log that the new one takes over at the next
    // start; neither is what "stored" means.
    if (!onItsFiles())
        return replaced(what);
    QSqlDatabase db = database();
    if (Result<void> begun = beginWrite(db, what); !begun)
        return begun;
    QSqlQuery q(db);
    // The change and the generation step commit together: a process that
    // sees the new generation also sees the change.
    // The notice goes out with the commit, never without it.
    if (!change(q) || !q.exec(QStringLiteral("UPDATE generation SET value = value + 1")) ||
        !notifyChange(q)) {
        const QSqlError error = q.lastError();
        q.finish();
        db.rollback();
        return sqlFailure(what, error);
    }
    q.finish();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        return sqlFailure(what, error);
    }
    // SQLite goes on writing into a file that was deleted or replaced under
    // it, and all of it is gone at the next start: such a write is no write.
    if (!onItsFiles())
        return replaced(what);
    // Into the database file at once, so a log deleted later takes nothing
    // acknowledged with it. A reader in the way leaves it in the log, which
    // is on the disk all the same.
    if (!m_postgres)
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    return {};
}

Failure Storage::replaced(const QString& what) const {
    return fail(what + QStringLiteral(": fisierul bazei de date %1 (sau jurnalul ei -wal, "
                                      "-shm) a fost sters sau inlocuit; reporniti serverul.")
                           .arg(m_path));
}
