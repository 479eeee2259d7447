// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

/// The answer of a look-up: `failed` when the database could not answer,
/// otherwise `row` holds the match, if any.
template <typename T> struct [[nodiscard]] Lookup {
    bool failed = false;
    std::optional<T> row;
};

/// The server's database through Qt SQL: SQLite for a file path, PostgreSQL
/// for a postgres:// URL. Both get the same tables and the same queries, and
/// every value travels as a bound parameter of a prepared statement.
class Storage {
public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    /// Opens the database and creates or migrates its tables. `database` is a
    /// file path (SQLite) or postgres://user[:password]@host[:port]/db.
    [[nodiscard]] bool open(const QString& database);
    /// What open() was given, for another connection to the same database.
    QString databaseName() const { return m_database; }
    /// The last failure, for the operator; never contains a password.
    QString lastError() const { return m_lastError; }
    /// What the last failure was about, without the database's own words,
    /// which vary between attempts of the same kind.
    QString lastFailureKind() const { return m_lastFailureKind; }

    std::optional<qint64> setCount();
    [[nodiscard]] std::optional<qint64> addSet(const QString& name, const QString& text,
                                               int questionCount, int answerCount);
    /// Every set with its result count and average score, sorted by name.
    std::optional<QList<SetSummary>> sets();
    Lookup<StoredSet> setById(qint64 id);
    Lookup<qint64> setIdByName(const QString& name);

    [[nodiscard]] bool addResult(const ExamResult& result);
    /// At most `limit` results per `key` within one window of the clock
    /// (`windowMs` long), counted in the database, so every process on it
    /// shares the one count.
    struct Quota {
        QString key;
        int limit = 0;
    };
    enum class Storing { Stored, OverQuota, Failed };
    /// Stores `result` unless one of the quotas is used up; a result not
    /// stored takes nothing of any.
    [[nodiscard]] Storing addResult(const ExamResult& result, const QList<Quota>& quotas,
                                    qint64 windowMs);
    std::optional<QList<StoredResult>> results(std::optional<qint64> setId = {});

    /// Adds a news item; one with a `seedKey` that is already stored is
    /// skipped (and still counts as success), so seeding can run twice.
    [[nodiscard]] bool addNews(const QString& title, const QString& body,
                               const QString& seedKey = {});
    std::optional<qint64> newsCount();
    std::optional<QList<NewsItem>> latestNews(int count);

    /// Writes the release's file into the files folder under its SHA-256
    /// (so equal files are kept once) and adds the release.
    [[nodiscard]] std::optional<qint64> addRelease(const Release& release);
    /// Where release files are kept: by default "quizora-files" beside a
    /// SQLite file; several servers sharing a PostgreSQL database (and a
    /// web server in front) name one folder.
    void setFilesFolder(const QString& folder) { m_filesFolder = folder; }
    QString filesFolder() const { return m_filesFolder; }
    QString releaseFilePath(const Release& release) const;
    /// Keeps `bytes` in the files folder under their SHA-256 (written once,
    /// atomically) and returns that name; nothing when it cannot be written.
    [[nodiscard]] std::optional<QString> storeFile(const QByteArray& bytes);
    /// The path of the file named `sha256` in the files folder.
    QString filePath(const QString& sha256) const;
    /// The release of the highest version (compared by its dotted numbers,
    /// then by the text after them), with its version and file name (not
    /// its file).
    Lookup<Release> latestRelease();
    /// Takes the release back, so the one before it is offered again; its
    /// file stays, another release may share it. Nothing, with the failure
    /// noted, when the database failed; otherwise whether there was one.
    [[nodiscard]] std::optional<bool> removeRelease(const QString& version);
    Lookup<Release> releaseByVersion(const QString& version);

    /// A number that grows with every change the archive page shows (sets,
    /// results, releases), in any process sharing the database.
    std::optional<qint64> generation();
    /// Calls `changed` (on this storage's thread) whenever any process
    /// commits a change, and after the session was opened again, when some
    /// may have been missed. Only PostgreSQL tells; false for SQLite.
    bool watchChanges(std::function<void()> changed);

private:
    /// Opens `db` with the settings every session needs.
    [[nodiscard]] bool connect(QSqlDatabase& db);
    /// The connection, opened again when the database server has closed it.
    QSqlDatabase database();
    [[nodiscard]] bool migrate();
    /// Begins a write transaction; its failure in `error`.
    [[nodiscard]] bool beginWrite(QSqlDatabase& db, QSqlError& error);
    /// Runs `change` and steps the generation in one transaction; `what`
    /// names the failure.
    [[nodiscard]] bool write(const QString& what, const std::function<bool(QSqlQuery&)>& change);
    /// Runs an INSERT ... RETURNING id through `write`.
    [[nodiscard]] std::optional<qint64> insertReturningId(const QString& what, const QString& sql,
                                                          const QList<QVariant>& values);
    /// The first release of "SELECT ... FROM releases " + `condition`, with
    /// its file and signature only when `withFile`.
    Lookup<Release> findRelease(bool withFile, const QString& condition,
                                const QList<QVariant>& values);
    bool fail(const QString& what, const QSqlError& error);
    /// The rows of `table` (one of ours, never outside text); `what` names
    /// the failure.
    std::optional<qint64> count(const QString& table, const QString& what);
    /// Runs `sql` with `values` through the statement kept prepared in
    /// `query`, prepared anew once after a failure (the connection may have
    /// been opened again); nothing, with the failure noted, when it fails.
    [[nodiscard]] QSqlQuery* runKept(std::unique_ptr<QSqlQuery>& query, const QString& sql,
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
    /// Notes that `what` failed because a file was replaced; false.
    bool replaced(const QString& what);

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
    QString m_lastError;
    QString m_lastFailureKind;
    quint64 m_quotaWrites = 0;
    QDeadlineTimer m_reopenAfter;  ///< expired: a closed connection may be opened again
    QElapsedTimer m_reopenFailing; ///< since the first failed reopen; invalid after a good one
};
