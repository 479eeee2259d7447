// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlDatabase;
class QSqlError;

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
    QString text; ///< the set's lines, each ended by CR LF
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
    QByteArray file;
    QByteArray signature; ///< Ed25519 over `file`, 64 bytes
    qint64 added = 0;
};

/// The answer of a look-up: `failed` when the database could not answer,
/// otherwise `row` holds the match, if any.
template <typename T> struct Lookup {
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
    bool open(const QString& database);
    /// The last failure, for the operator; never contains a password.
    QString lastError() const { return m_lastError; }

    std::optional<qint64> setCount();
    std::optional<qint64> addSet(const QString& name, const QString& text, int questionCount,
                                 int answerCount);
    /// Every set with its result count and average score, sorted by name.
    std::optional<QList<SetSummary>> sets();
    Lookup<StoredSet> setById(qint64 id);
    Lookup<qint64> setIdByName(const QString& name);

    bool addResult(const ExamResult& result);
    std::optional<QList<StoredResult>> results(std::optional<qint64> setId = {});

    bool addNews(const QString& title, const QString& body);
    std::optional<qint64> newsCount();
    std::optional<QList<NewsItem>> latestNews(int count);

    std::optional<qint64> addRelease(const Release& release);
    /// The newest release's version and file name (not its file).
    Lookup<Release> latestRelease();
    Lookup<Release> releaseByVersion(const QString& version);

private:
    /// Opens `db` with the settings every session needs.
    bool connect(QSqlDatabase& db);
    /// The connection, opened again when the database server has closed it.
    QSqlDatabase database();
    bool migrate();
    /// The first release of "SELECT ... FROM releases " + `condition`, with
    /// its file and signature only when `withFile`.
    Lookup<Release> findRelease(bool withFile, const QString& condition,
                                const QList<QVariant>& values);
    bool fail(const QString& what, const QSqlError& error);

    QString m_connection;
    bool m_postgres = false;
    QString m_lastError;
    QDeadlineTimer m_reopenAfter; ///< expired: a closed connection may be opened again
};
