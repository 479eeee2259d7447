// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

/// A set as the archive lists it, with the results the server holds for it.
struct SetSummary {
    qint64 id = 0;
    QString name;
    int questionCount = 0;
    int answerCount = 0;
    qint64 added = 0; ///< seconds since the epoch
    qint64 resultCount = 0;
    double averageScore = 0; ///< 0 when there is no result
};

struct StoredSet {
    qint64 id = 0;
    QString name;
    QByteArray text; ///< the set's lines in UTF-8, each ended by CR LF
};

/// One published exam result, already checked.
struct ExamResult {
    QString clientId;
    std::optional<qint64> setId; ///< empty for a set loaded from a local file
    qint32 score = 0;
    qint64 durationSeconds = 0;
};

struct StoredResult {
    qint64 id = 0;
    ExamResult result;
    QString setName; ///< empty when the result names no set
    qint64 received = 0;
};

struct NewsItem {
    qint64 id = 0;
    QString title;
    QString body;
    qint64 published = 0;
};

struct Release {
    qint64 id = 0;
    QString version;
    QString fileName;
    QByteArray file;      ///< only while publishing; stored releases live on disk
    QString fileSha256;   ///< the name of the file in the files folder
    QByteArray signature; ///< the ".sig" file served beside it (signRelease)
    qint64 added = 0;
};

/// The server's database through Qt SQL: SQLite for a file path, PostgreSQL
/// for a postgres:// URL. Both get the same tables and the same queries, and
/// every value travels as a bound parameter of a prepared statement.
/// A failure says what failed, with the database's own words after ": ",
/// for the operator; it never contains a password. A look-up answers
/// nothing when there is no match.
class Storage {
public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    /// Opens the database and creates or migrates its tables. `database` is a
    /// file path (SQLite) or postgres://user[:password]@host[:port]/db.
    Result<void> open(const QString& database);
    /// What open() was given, for another connection to the same database.
    QString databaseName() const { return m_database; }

    Result<qint64> setCount();
    Result<qint64> addSet(const QString& name, const QString& text, int questionCount,
                          int answerCount);
    /// Every set with its result count and average score, sorted by name.
    Result<QList<SetSummary>> sets();
    Result<std::optional<StoredSet>> setById(qint64 id);
    Result<std::optional<qint64>> setIdByName(const QString& name);

    Result<void> addResult(const ExamResult& result);
    /// At most `limit` results per `key` within one window of the clock
    /// (`windowMs` long), counted in the database, so every process on it
    /// shares the one count.
    struct Quota {
        QString key;
        int limit = 0;
    };
    enum class Storing { Stored, OverQuota };
    /// Stores `result` unless one of the quotas is used up; a result not
    /// stored takes nothing of any.
    Result<Storing> addResult(const ExamResult& result, const QList<Quota>& quotas,
                              qint64 windowMs);
    Result<QList<StoredResult>> results(std::optional<qint64> setId = {});

    /// Adds a news item; one with a `seedKey` that is already stored is
    /// skipped (and still counts as success), so seeding can run twice.
    Result<void> addNews(const QString& title, const QString& body, const QString& seedKey = {});
    Result<qint64> newsCount();
    Result<QList<NewsItem>> latestNews(int count);

    /// Writes the release's file into the files folder under its SHA-256
    /// (so equal files are kept once) and adds the release.
    Result<qint64> addRelease(const Release& release);
    /// Where release files are kept: by default "quizora-files" beside a
    /// SQLite file; several servers sharing a PostgreSQL database (and a
    /// web server in front) name one folder.
    void setFilesFolder(const QString& folder) { m_filesFolder = folder; }
    QString filesFolder() const { return m_filesFolder; }
    QString releaseFilePath(const Release& release) const;
    /// Keeps `bytes` in the files folder under their SHA-256 (written once,
    /// atomically) and returns that name.
    Result<QString> storeFile(const QByteArray& bytes);
    /// The path of the file named `sha256` in the files folder.
    QString filePath(const QString& sha256) const;
    /// The release of the highest version (compared by its dotted numbers,
    /// then by the text after them), with its version and file name (not
    /// its file).
    Result<std::optional<Release>> latestRelease();
    /// Takes the release back, so the one before it is offered again; its
    /// file stays, another release may share it. Whether there was one.
    Result<bool> removeRelease(const QString& version);
    Result<std::optional<Release>> releaseByVersion(const QString& version);

    /// A number that grows with every change the archive page shows (sets,
    /// results, releases), in any process sharing the database.
    Result<qint64> generation();
    /// Calls `changed` (on this storage's thread) whenever any process
    /// commits a change, and after the session was opened again, when some
    /// may have been missed. Only PostgreSQL tells; false for SQLite.
    bool watchChanges(std::function<void()> changed);

private:
    /// Opens `db` with the settings every session needs.
    Result<void> connect(QSqlDatabase& db);
    /// The connection, opened again when the database server has closed it.
    QSqlDatabase database();
    Result<void> migrate();
    /// Begins a write transaction; `what` names the failure.
    Result<void> beginWrite(QSqlDatabase& db, const QString& what);
    /// Runs `change` and steps the generation in one transaction; `what`
    /// names the failure.
    Result<void> write(const QString& what, const std::function<bool(QSqlQuery&)>& change);
    /// Runs an INSERT ... RETURNING id through `write`.
    Result<qint64> insertReturningId(const QString& what, const QString& sql,
                                     const QList<QVariant>& values);
    /// The first release of "SELECT ... FROM releases " + `condition`, with
    /// its file and signature only when `withFile`.
    Result<std::optional<Release>> findRelease(bool withFile, const QString& condition,
                                               const QList<QVariant>& values);
    /// `what` failed with the database's `error`.
    Failure sqlFailure(const QString& what, const QSqlError& error) const;
    /// The rows of `table` (one of ours, never outside text); `what` names
    /// the failure.
    Result<qint64> count(const QString& table, const QString& what);
    /// Runs `sql` with `values` through the statement kept prepared in
    /// `query`, prepared anew once after a failure (the connection may have
    /// been opened again).
    Result<QSqlQuery*> runKept(std::unique_ptr<QSqlQuery>& query, const QString& sql,
                               const QList<QVariant>& values, const QString& what);
    /// Listens for the change notices on the session of `db`.
    bool listen(QSqlDatabase& db);
    /// Tells the other processes, with the transaction of `q`, that it
    /// changed something; nothing to do for SQLite.
    [[nodiscard]] bool notifyChange(QSqlQuery& q);

    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> fileIdentity(const QString& path);
    /// The database file and its write-ahead log and index, as they are at
    /// their paths now.
    QList<std::optional<FileIdentity>> fileIdentities() const;
    /// False when a file opened at start (the database, its log or index)
    /// is no longer at its path: what SQLite writes then is lost.
    bool onItsFiles() const;
    /// `what` failed because a file was replaced.
    Failure replaced(const QString& what) const;

    QString m_connection;
    QString m_database;
    QString m_path; ///< the SQLite file
    QString m_filesFolder;
    QList<std::optional<FileIdentity>> m_files;
    // Statements asked on every archive look and every download.
    std::unique_ptr<QSqlQuery> m_generationQuery;
    std::unique_ptr<QSqlQuery> m_setQuery;
    std::function<void()> m_changed;
    bool m_postgres = false;
    quint64 m_quotaWrites = 0;
    QDeadlineTimer m_reopenAfter;  ///< expired: a closed connection may be opened again
    QElapsedTimer m_reopenFailing; ///< since the first failed reopen; invalid after a good one
};
