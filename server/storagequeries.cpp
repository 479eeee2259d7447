// SPDX-License-Identifier: GPL-3.0-or-later
// What the server asks and writes: sets, results, news and releases.
#include "storage.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVersionNumber>
#include <algorithm>

namespace {

// Seconds since the epoch; every added, received and published column is written in these units,
// while quota windows below are derived from it in milliseconds.
qint64 now() {
    return QDateTime::currentSecsSinceEpoch();
}

// A missing id is bound as a null of the integer type, so the column gets SQL NULL rather than
// zero.
QVariant nullableId(std::optional<qint64> id) {
    return id ? QVariant(qlonglong(*id)) : QVariant(QMetaType::fromType<qlonglong>());
}

// The reverse of nullableId: SQL NULL in a nullable id column becomes nullopt instead of id 0.
std::optional<qint64> optionalId(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

// Column positions follow the SELECTs in latestRelease and findRelease, which put file_sha256 last
// at index 6, after file and signature at 3 and 4. Where those columns are selected as NULL, file
// and signature come out as empty byte arrays.
Release releaseFrom(const QSqlQuery& q) {
    return {.id = q.value(0).toLongLong(),
            .version = q.value(1).toString(),
            .fileName = q.value(2).toString(),
            .file = q.value(3).toByteArray(),
            .fileSha256 = q.value(6).toString(),
            .signature = q.value(4).toByteArray(),
            .added = q.value(5).toLongLong()};
}

// "10.0.18" after "10.0.5": numbers compared as numbers; what follows them
// ("-beta") as text.
bool versionLess(const QString& a, const QString& b) {
    // fromString reports where the numeric part stopped, so each suffix starts at that index; for
    // "10.0.18-beta" it is 7 and the suffix is "-beta".
    qsizetype aSuffix = 0;
    qsizetype bSuffix = 0;
    const QVersionNumber aNumber = QVersionNumber::fromString(a, &aSuffix);
    const QVersionNumber bNumber = QVersionNumber::fromString(b, &bSuffix);
    // A nonzero compare settles it by number: 10.0.5 against 10.0.18 differs in the third segment,
    // 5 < 18. Only equal numbers fall through to the text suffixes, so "1.2-a" comes before
    // "1.2-b".
    if (const int order = QVersionNumber::compare(aNumber, bNumber))
        return order < 0;
    return QStringView(a).sliced(aSuffix) < QStringView(b).sliced(bSuffix);
}

// Runs one prepared statement with its values bound in order.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    // Placeholders are bound by position, so values must be listed in the order the question marks
    // appear; a failed prepare leaves its error in lastError for the caller.
    if (!q.prepare(sql))
        return false;
    for (const QVariant& value : values)
        q.addBindValue(value);
    return q.exec();
}

} // namespace

// COUNT(*) always yields exactly one row, so a missing row is treated like a failed query.
Result<qint64> Storage::count(const QString& table, const QString& what) {
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM ") + table, {}) || !q.next())
        return sqlFailure(what, q.lastError());
    return q.value(0).toLongLong();
}

Result<qint64> Storage::setCount() {
    return count(QStringLiteral("sets"), QStringLiteral("Numararea seturilor"));
}

Result<qint64> Storage::addSet(const QString& name, const QString& text, int questionCount,
                               int answerCount) {
    // The row is stamped with the current time in seconds; the new id comes back through
    // RETURNING.
    return insertReturningId(
        QStringLiteral("Setul nu s-a putut adauga"),
        QStringLiteral("INSERT INTO sets (name, text, question_count, answer_count, added) VALUES "
                       "(?, ?, ?, ?, ?) RETURNING id"),
        {name, text, questionCount, answerCount, qlonglong(now())});
}

Result<qint64> Storage::insertReturningId(const QString& what, const QString& sql,
                                          const QVariantList& values) {
    // Set only inside the write lambda; when the write fails the failure is returned instead, so
    // the initial 0 never reaches a caller.
    qint64 id = 0;
    const Result<void> written = write(what, [&](QSqlQuery& q) {
        if (!run(q, sql, values) || !q.next())
            return false;
        id = q.value(0).toLongLong();
        // Releases the returned row before the lambda reports success.
        q.finish();
        return true;
    });
    if (!written)
        return written.failure();
    return id;
}

Result<QList<SetSummary>> Storage::sets() {
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT s.id, s.name, s.question_count, s.answer_count, s.added, "
                            "st.result_count, st.score_sum FROM sets s LEFT JOIN set_stats st ON "
                            "st.set_id = s.id"),
             {}))
        return sqlFailure(QStringLiteral("Seturile nu s-au putut citi"), q.lastError());
    QList<SetSummary> list;
    while (q.next()) {
        // Sets with no results get NULLs from the LEFT JOIN, which read as 0 here; the check below
        // then gives an average of 0 instead of dividing by zero.
        const qint64 resultCount = q.value(5).toLongLong();
        // The average is score_sum over result_count, e.g. a sum of 30 over 4 results gives 7.5.
        list.append(
            {.id = q.value(0).toLongLong(),
             .name = q.value(1).toString(),
             .questionCount = q.value(2).toInt(),
             .answerCount = q.value(3).toInt(),
             .added = q.value(4).toLongLong(),
             .resultCount = resultCount,
             .averageScore = resultCount > 0 ? q.value(6).toDouble() / double(resultCount) : 0});
    }
    // Sorted here, not in SQL: the two databases collate names differently.
    std::sort(list.begin(), list.end(), [](const SetSummary& a, const SetSummary& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

Result<std::optional<StoredSet>> Storage::setById(qint64 id) {
    // SQLite hands over the UTF-8 it stores as it is, not turned into a
    // QString and back for every download.
    const Result<QSqlQuery*> kept =
        runKept(m_setQuery,
                m_postgres ? QStringLiteral("SELECT id, name, text FROM sets WHERE id = ?")
                           : QStringLiteral("SELECT id, name, CAST(text AS BLOB) FROM "
                                            "sets WHERE id = ?"),
                {qlonglong(id)}, QStringLiteral("Setul nu s-a putut citi"));
    if (!kept)
        return kept.failure();
    // The kept query belongs to the Storage object; it is finished before returning so it can run
    // again on the next call.
    QSqlQuery* q = *kept;
    std::optional<StoredSet> found;
    if (q->next()) {
        const QVariant text = q->value(2);
        // On PostgreSQL the text arrives as a string and is encoded to UTF-8 here; on SQLite the
        // BLOB cast already yields the stored bytes.
        found = StoredSet{q->value(0).toLongLong(), q->value(1).toString(),
                          m_postgres ? text.toString().toUtf8() : text.toByteArray()};
    }
    q->finish();
    return found;
}

// Only the first matching row is read; no row yields an empty optional rather than a failure.
Result<std::optional<qint64>> Storage::setIdByName(const QString& name) {
    QSqlQuery q(database());
    if (!run(q, QStringLiteral("SELECT id FROM sets WHERE name = ?"), {name}))
        return sqlFailure(QStringLiteral("Setul nu s-a putut cauta"), q.lastError());
    if (!q.next())
        return std::optional<qint64>();
    return std::optional<qint64>(q.value(0).toLongLong());
}

Result<void> Storage::addResult(const ExamResult& result) {
    // Without quotas nothing is refused: only a failure keeps it out.
    const Result<Storing> stored = addResult(result, {}, 0);
    if (!stored)
        return stored.failure();
    return {};
}

Result<Storage::Storing> Storage::addResult(const ExamResult& result, const QList<Quota>& quotas,
                                            qint64 windowMs) {
    bool overQuota = false;
    // Time is cut into numbered windows: with windowMs 60000 and now() at 3600 s, window is
    // 3600000 / 60000 = 60. A windowMs of zero or less puts every call in window 0.
    const qint64 window = windowMs > 0 ? now() * 1000 / windowMs : 0;
    const Result<void> stored =
        write(QStringLiteral("Rezultatul nu s-a putut salva"), [&](QSqlQuery& q) {
            // The count and the result commit together; a refusal rolls back
            // its own count.
            for (const Quota& quota : quotas) {
                // The upsert keeps one row per key: in the same window used grows by one, and in a
                // new window it restarts at 1. RETURNING hands back the count including this
                // result.
                if (!run(q,
                         QStringLiteral("INSERT INTO publish_windows (key, window_start, used) "
                                        "VALUES (?, ?, 1) "
                                        "ON CONFLICT (key) DO UPDATE SET used = CASE WHEN "
                                        "publish_windows.window_start = excluded.window_start THEN "
                                        "publish_windows.used + 1 ELSE 1 END, window_start = "
                                        "excluded.window_start RETURNING used"),
                         {quota.key, qlonglong(window)}) ||
                    !q.next())
                    return false;
                // With limit 5, the sixth result in one window reads used 6. overQuota marks that
                // the false returned here is a refusal, not a database error.
                if (q.value(0).toInt() > quota.limit) {
                    overQuota = true;
                    return false;
                }
                // Closes the RETURNING row so q can run the next statement.
                q.finish();
            }
            // Windows long gone, now and then, so the table holds about the
            // keys of the last window.
            if (!quotas.isEmpty() && ++m_quotaWrites % 1000 == 0 &&
                !run(q, QStringLiteral("DELETE FROM publish_windows WHERE window_start < ?"),
                     {qlonglong(window - 1)}))
                return false;
            // The result row is written with the current time in seconds as received.
            if (!run(q,
                     QStringLiteral(
                         "INSERT INTO results (client_id, set_id, score, duration_seconds, "
                         "received) VALUES (?, ?, ?, ?, ?)"),
                     {result.clientId, nullableId(result.setId), result.score,
                      qlonglong(result.durationSeconds), qlonglong(now())}))
                return false;
            // Results without a set have no statistics to update.
            if (!result.setId)
                return true;
            // The first result for a set inserts count 1 with its score; later ones add one to the
            // count and their score to score_sum, which sets() divides to get the average.
            return run(
                q,
                QStringLiteral("INSERT INTO set_stats (set_id, result_count, score_sum) VALUES "
                               "(?, 1, ?) ON CONFLICT (set_id) DO UPDATE SET result_count = "
                               "set_stats.result_count + 1, score_sum = set_stats.score_sum + "
                               "excluded.score_sum"),
                {qlonglong(*result.setId), qlonglong(result.score)});
        });
    if (stored)
        return Storing::Stored;
    // A refused write is reported as OverQuota rather than as a failure, so callers can answer
    // differently.
    if (overQuota)
        return Storing::OverQuota;
    return stored.failure();
}

Result<QList<StoredResult>> Storage::results(std::optional<qint64> setId) {
    QSqlQuery q(database());
    const QString select = QStringLiteral(
        "SELECT r.id, r.client_id, r.set_id, r.score, r.duration_seconds, r.received, s.name "
        "FROM results r LEFT JOIN sets s ON s.id = r.set_id");
    // Both forms order by id, so results come back in insertion order.
    const bool ok = setId ? run(q, select + QStringLiteral(" WHERE r.set_id = ? ORDER BY r.id"),
                                {qlonglong(*setId)})
                          : run(q, select + QStringLiteral(" ORDER BY r.id"), {});
    if (!ok)
        return sqlFailure(QStringLiteral("Rezultatele nu s-au putut citi"), q.lastError());
    QList<StoredResult> list;
    while (q.next()) {
        // setName is empty when the result has no set or its set row is gone, since the LEFT JOIN
        // then gives NULL.
        list.append({.id = q.value(0).toLongLong(),
                     .result = {.clientId = q.value(1).toString(),
                                .setId = optionalId(q.value(2)),
                                .score = q.value(3).toInt(),
                                .durationSeconds = q.value(4).toLongLong()},
                     .setName = q.value(6).toString(),
                     .received = q.value(5).toLongLong()});
    }
    return list;
}

Result<void> Storage::addNews(const QString& title, const QString& body, const QString& seedKey) {
    QSqlQuery q(database());
    // An empty seedKey is bound as NULL. Under SQL's unique rules NULLs never conflict, so unkeyed
    // news always inserts, while a repeated non-empty seed_key is silently skipped.
    if (!run(q,
             QStringLiteral("INSERT INTO news (title, body, published, seed_key) VALUES (?, ?, ?, "
                            "?) ON CONFLICT (seed_key) DO NOTHING"),
             {title, body, qlonglong(now()),
              seedKey.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(seedKey)}))
        return sqlFailure(QStringLiteral("Stirea nu s-a putut salva"), q.lastError());
    return {};
}

Result<qint64> Storage::newsCount() {
    return count(QStringLiteral("news"), QStringLiteral("Numararea stirilor"));
}

// Newest first; equal published seconds fall back to the higher id, the later insert.
Result<QList<NewsItem>> Storage::latestNews(int count) {
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT id, title, body, published FROM news ORDER BY published DESC, "
                            "id DESC LIMIT ?"),
             {count}))
        return sqlFailure(QStringLiteral("Stirile nu s-au putut citi"), q.lastError());
    QList<NewsItem> list;
    while (q.next())
        list.append(NewsItem{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toLongLong()});
    return list;
}

// The file bytes go to disk first, under their SHA-256; the row gets the hash in file_sha256 and
// an empty array in file. If writing the file fails, no row is inserted.
Result<qint64> Storage::addRelease(const Release& release) {
    const Result<QString> sha = storeFile(release.file);
    if (!sha)
        return sha.failure();
    return insertReturningId(
        QStringLiteral("Versiunea nu s-a putut publica"),
        QStringLiteral("INSERT INTO releases (version, file_name, file, signature, added, "
                       "file_sha256) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {release.version, release.fileName, QByteArray(""), release.signature, qlonglong(now()),
         *sha});
}

// The generation table is read through a kept query; a missing row is reported as a failure,
// carrying whatever error the query has.
Result<qint64> Storage::generation() {
    const QString what = QStringLiteral("Generatia bazei de date nu s-a putut citi");
    const Result<QSqlQuery*> kept =
        runKept(m_generationQuery, QStringLiteral("SELECT value FROM generation"), {}, what);
    if (!kept)
        return kept.failure();
    QSqlQuery* q = *kept;
    if (!q->next()) {
        const Failure failure = sqlFailure(what, q->lastError());
        q->finish();
        return failure;
    }
    const qint64 value = q->value(0).toLongLong();
    q->finish();
    return value;
}

Result<std::optional<Release>> Storage::latestRelease() {
    // Every program start asks for it, so the file itself stays in the table.
    // Publishing order says nothing: an older version may be published last.
    QSqlQuery q(database());
    if (!run(q,
             QStringLiteral("SELECT id, version, file_name, NULL, NULL, added, file_sha256 FROM "
                            "releases"),
             {}))
        return sqlFailure(QStringLiteral("Versiunea nu s-a putut citi"), q.lastError());
    // Each row is compared with the best so far; among equal versions the first row read stays.
    std::optional<Release> highest;
    while (q.next()) {
        Release release = releaseFrom(q);
        if (!highest || versionLess(highest->version, release.version))
            highest = std::move(release);
    }
    return highest;
}

// Not finding the version is still success, with false; this method deletes only the row and
// leaves the file in the files folder alone.
Result<bool> Storage::removeRelease(const QString& version) {
    bool removed = false;
    const Result<void> written =
        write(QStringLiteral("Versiunea nu s-a putut retrage"), [&](QSqlQuery& q) {
            if (!run(q, QStringLiteral("DELETE FROM releases WHERE version = ?"), {version}))
                return false;
            removed = q.numRowsAffected() > 0;
            return true;
        });
    if (!written)
        return written.failure();
    return removed;
}

// Asks for the file and signature columns too, since this is used to serve downloads.
Result<std::optional<Release>> Storage::releaseByVersion(const QString& version) {
    return findRelease(true, QStringLiteral("WHERE version = ?"), {version});
}

// The condition text is appended after the table name and must carry its own placeholders for
// values; only the first matching row is returned.
Result<std::optional<Release>> Storage::findRelease(bool withFile, const QString& condition,
                                                    const QVariantList& values) {
    QSqlQuery q(database());
    const QString files =
        withFile ? QStringLiteral("file, signature") : QStringLiteral("NULL, NULL");
    if (!run(q,
             QStringLiteral("SELECT id, version, file_name, %1, added, file_sha256 FROM releases ")
                     .arg(files) +
                 condition,
             values))
        return sqlFailure(QStringLiteral("Versiunea nu s-a putut citi"), q.lastError());
    if (!q.next())
        return std::optional<Release>();
    return std::optional<Release>(releaseFrom(q));
}
