// SPDX-License-Identifier: GPL-3.0-or-later
#include "historystore.h"

#include "fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <array>
#include <atomic>

namespace {

constexpr int schemaVersion = 2;
/// PRAGMA application_id of the program's files ("Qzor"); files of the first
/// versions carry 0.
constexpr qint32 applicationId = 0x517a6f72;
/// The waits between tries of a write kept for later: doubling up to the last,
/// each a whole number of the first.
constexpr int firstRetryMs = 1000;
// With a first wait of 1000 ms, the waits run 1000, 2000, 4000 and so on up to 32000 ms, then stay
// at 60000 ms. Each is a whole number of seconds, so retryLater can count it in ticks.
constexpr int lastRetryMs = 60'000;

// `uid` may be NULL. Runs migrated from version 1 have none, and a unique index in SQLite accepts
// any number of NULLs.
const char* const runsTable =
    "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, fingerprint TEXT NOT NULL, "
    "set_name TEXT NOT NULL, kind TEXT NOT NULL, finished_at INTEGER NOT NULL, "
    "asked INTEGER NOT NULL, right_answers INTEGER NOT NULL, wrong_answers INTEGER NOT NULL, "
    "score REAL NOT NULL, maximum REAL NOT NULL, duration_ms INTEGER NOT NULL, uid TEXT)";

/// The question a set's learning window showed last, and each question's
/// state, each with when it was stored.
const char* const progressTables[] = {
    "CREATE TABLE progress_sets (fingerprint TEXT PRIMARY KEY, set_name TEXT NOT NULL, "
    "question_count INTEGER NOT NULL, current INTEGER NOT NULL, saved_at INTEGER NOT NULL)",
    "CREATE TABLE progress_states (fingerprint TEXT NOT NULL, question INTEGER NOT NULL, "
    "state INTEGER NOT NULL, saved_at INTEGER NOT NULL, PRIMARY KEY (fingerprint, question))",
};

// runs_by_set serves the per-set reads ordered by time. The unique runs_by_uid index is what makes
// the INSERT OR IGNORE in apply drop a run whose uid is already stored.
const char* const indexes[] = {
    "CREATE INDEX runs_by_set ON runs (fingerprint, finished_at)",
    "CREATE UNIQUE INDEX runs_by_uid ON runs (uid)",
};

/// From the first version: one row per question instead of one per set, and
/// the runs' own identity, so that a run written twice is kept once.
const char* const fromVersion1[] = {
    "ALTER TABLE runs ADD COLUMN uid TEXT",
    "CREATE UNIQUE INDEX runs_by_uid ON runs (uid)",
    "INSERT INTO progress_sets SELECT fingerprint, set_name, length(states), current, saved_at "
    "FROM progress",
    // A character that is no state becomes -1, which no set accepts.
    "INSERT INTO progress_states WITH RECURSIVE q(fingerprint, i, states, saved_at) AS ("
    "SELECT fingerprint, 0, states, saved_at FROM progress WHERE length(states) > 0 UNION ALL "
    "SELECT fingerprint, i + 1, states, saved_at FROM q WHERE i + 1 < length(states)) "
    "SELECT fingerprint, i, CASE WHEN substr(states, i + 1, 1) IN ('0', '1', '2') "
    "THEN CAST(substr(states, i + 1, 1) AS INTEGER) ELSE -1 END, saved_at FROM q",
    "DROP TABLE progress",
};

// The column order here must match the bind order in apply and the value(0) to value(9) reads in
// runs(); change all three together.
const QString runColumns = QStringLiteral(
    "fingerprint, set_name, kind, finished_at, asked, right_answers, wrong_answers, score, "
    "maximum, duration_ms");

/// The tables this program writes, with every column it reads.
const char* const tableChecks[] = {
    "SELECT fingerprint, set_name, question_count, current, saved_at FROM progress_sets",
    "SELECT fingerprint, question, state, saved_at FROM progress_states",
    "SELECT id, fingerprint, set_name, kind, finished_at, asked, right_answers, wrong_answers, "
    "score, maximum, duration_ms, uid FROM runs",
};

// The SQLite driver reports an extended result code as text. Its low byte is the primary code: for
// example, 266 & 0xff = 10. Text that is not a number gives 0.
int resultCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

// The SQLite result codes of a file that is not a sound database.
bool isDamage(const QSqlError& error) {
    // A damaged file is moved aside by ensureOpen and replaced with a new one.
    const int code = resultCode(error);
    return code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */;
}

// A busy file is not given up on: ensureOpen returns Busy and tries again at the next call.
bool isBusy(const QSqlError& error) {
    const int code = resultCode(error);
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

// Any kind other than Exam is stored as "test"; runs() maps every text other than "exam" back to
// SelfTest.
QString kindName(RunKind kind) {
    return kind == RunKind::Exam ? QStringLiteral("exam") : QStringLiteral("test");
}

// Matches the names that keep() builds, for example "istoric.sqlite.nescris-<ms>-<uuid>.json", in
// the database's own folder.
QString pendingPattern(const QString& databasePath) {
    return QFileInfo(databasePath).fileName() + QStringLiteral(".nescris-*.json");
}

// The uid is created once, when the write is made. A write kept in a file and later applied twice,
// or applied by two stores, therefore gives only one row.
QJsonObject runWrite(const RunRecord& run) {
    return {{"kind", "run"},
            {"uid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"fingerprint", run.fingerprint},
            {"setName", run.setName},
            {"runKind", kindName(run.kind)},
            {"finishedAt", run.finishedAt.toMSecsSinceEpoch()},
            {"asked", run.asked},
            {"right", run.right},
            {"wrong", run.wrong},
            {"score", run.score},
            {"maximum", run.maximum},
            {"durationMs", run.durationMs}};
}

// JSON object keys are strings, so each question number is stored as decimal text; apply turns it
// back with toInt.
QJsonObject progressWrite(const QString& fingerprint, const QString& setName,
                          const ProgressChange& change, qint64 savedAt) {
    QJsonObject states;
    for (auto it = change.states.cbegin(); it != change.states.cend(); ++it)
        states.insert(QString::number(it.key()), it.value());
    return {{"kind", "progress"}, {"fingerprint", fingerprint},
            {"setName", setName}, {"questionCount", change.questionCount},
            {"states", states},   {"current", change.current},
            {"savedAt", savedAt}};
}

// Stops at the first failing statement and leaves its error in `query`. The caller reads that
// error and rolls back the open transaction.
bool execAll(QSqlQuery& query, const auto& statements) {
    for (const char* statement : statements) {
        if (!query.exec(QLatin1String(statement)))
            return false;
    }
    return true;
}

} // namespace

// Maps the primary result code to a message for the user, for instance 13 to a full disk. Codes
// that are not listed show the driver's native code.
QString describeDatabaseError(const QSqlError& error) {
    // The driver's English text is for whoever reads the log.
    qWarning("istoric: %s", qUtf8Printable(error.text()));
    switch (resultCode(error)) {
    case 5:
    case 6:
        return QStringLiteral("fisierul este folosit de alt program");
    case 8:
        return QStringLiteral("fisierul nu poate fi scris (este doar pentru citire)");
    case 11:
        return QStringLiteral("baza de date este deteriorata");
    case 26:
        return QStringLiteral("fisierul nu este o baza de date");
    case 13:
        return QStringLiteral("discul este plin");
    case 10:
        return QStringLiteral("eroare de citire sau de scriere pe disc");
    case 14:
        return QStringLiteral("fisierul nu poate fi deschis");
    default:
        return QStringLiteral("eroare a bazei de date (codul %1)").arg(error.nativeErrorCode());
    }
}

// The record is keyed by the set's fingerprint, so runs of the same questions are grouped
// whichever file they came from.
RunRecord makeRunRecord(const rec_grila& set, RunKind kind, const QDateTime& finishedAt,
                        const RunCounts& counts) {
    return RunRecord{setFingerprint(set), set.name,         kind,         finishedAt,
                     counts.asked,        counts.right,     counts.wrong, counts.score,
                     counts.maximum,      counts.durationMs};
}

HistoryStore::HistoryStore(QString path, Reporter report, bool readOnly, Clock& clock)
    : m_path(std::move(path)), m_report(std::move(report)), m_readOnly(readOnly), m_clock(clock) {
    // Each store has its own connection: stores of tests or of a tool in the
    // same process never share one.
    static std::atomic<int> counter = 0;
    // The static counter gives each store its own connection name, with suffix 0, then 1, and so
    // on.
    m_connection = QStringLiteral("quizora-history-%1").arg(counter++);
    // tryAgain writes what is pending. If that fails and the store has not given up, it schedules
    // the next, longer wait; once m_unusable is set, the retries stop.
    const auto tryAgain = [this] {
        if (!writePending() && !m_unusable)
            retryLater();
    };
    // Each tick lasts firstRetryMs and counts down m_ticksLeft. A wait of 8000 ms is thus eight
    // ticks, after which the ticker stops and the write is tried.
    m_retry = m_clock.ticker(firstRetryMs, [this, tryAgain] {
        if (--m_ticksLeft > 0)
            return;
        m_retry->stop();
        tryAgain();
    });
    m_firstTry = m_clock.ticker(0, tryAgain, true);
    // What an earlier run could not write is written as soon as the program
    // is idle.
    if (!m_readOnly && !pendingFiles().isEmpty())
        m_firstTry->start();
}

// Closing here removes the named connection, so a later store never meets a leftover one.
HistoryStore::~HistoryStore() {
    closeFile();
}

QString HistoryStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("istoric.sqlite"));
}

// m_open is cleared first, so that ensureOpen reopens the file even when no connection exists. The
// handle is fetched without opening and dropped before removeDatabase, which expects that no copy
// is still in use.
void HistoryStore::closeFile() {
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// A read-only store never creates the file: a missing file counts as Missing, not as an error. An
// open failure caused by damage becomes a Damaged finding, so that ensureOpen can move the file
// aside; any other failure is returned as a failure.
Result<HistoryStore::Finding> HistoryStore::openFile() {
    if (m_readOnly && !QFileInfo::exists(m_path))
        return Finding{Found::Missing, {}};
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_readOnly && !QDir().mkpath(folder))
        return fail(
            QStringLiteral("dosarul %1 nu poate fi creat").arg(QDir::toNativeSeparators(folder)));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // The busy timeout lets SQLite wait busyWaitMs for another connection's lock before reporting
    // SQLITE_BUSY.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(HistoryStore::busyWaitMs);
    if (m_readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const QString cause = describeDatabaseError(db.lastError());
        if (isDamage(db.lastError()))
            return Finding{Found::Damaged, cause};
        return fail(cause);
    }
    return prepareSchema(db);
}

// Runs the checks in order: integrity, owner and version, table presence, then creation or
// migration, and finally the columns read. The first check that fails decides the finding.
Result<HistoryStore::Finding> HistoryStore::prepareSchema(QSqlDatabase& db) {
    QSqlQuery query(db);
    // Sorts an error into Busy (try later), Damaged (move aside) or a plain failure; without an
    // argument it takes the query's last error.
    const auto failure = [&query](QSqlError sqlError = {}) -> Result<Finding> {
        if (!sqlError.isValid())
            sqlError = query.lastError();
        QString cause = describeDatabaseError(sqlError);
        if (isBusy(sqlError))
            return Finding{Found::Busy, cause};
        if (isDamage(sqlError))
            return Finding{Found::Damaged, cause};
        return fail(cause);
    };
    const Finding damaged{Found::Damaged, QStringLiteral("baza de date este deteriorata")};
    const Finding tablesAmiss{Found::Damaged,
                              QStringLiteral("tabelele bazei de date nu sunt cele asteptate")};
    // quick_check returns a single row "ok" for a sound file; otherwise its rows describe the
    // problems.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return failure();
    if (!query.next() || query.value(0).toString() != u"ok")
        return damaged;
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return failure();
    const qint32 owner = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure();
    const int version = query.value(0).toInt();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return failure();
    const bool empty = query.value(0).toInt() == 0 && version == 0 && owner == 0;
    // Another program's database, or one of a name it shares with ours but
    // without a table of ours: never written.
    if (!empty && owner != applicationId &&
        (owner != 0 ||
         !query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                    "name IN ('runs', 'progress', 'progress_sets')")) ||
         !query.next()))
        return Finding{Found::Foreign,
                       QStringLiteral("fisierul este baza de date a altui program")};
    // This is a failure rather than Damaged, so a newer program's file is never moved aside.
    if (version > schemaVersion)
        return fail(
            QStringLiteral("baza de date a fost scrisa de o versiune mai noua a programului"));
    // A read-only store of version 0 (empty or unstamped) has nothing to read, so it reports
    // Missing.
    if (m_readOnly) {
        // Only the runs are read, and a file of the first version has them too.
        if (version == 0)
            return Finding{Found::Missing, {}};
        // Preparing with LIMIT 0 checks that the table and its columns exist without reading any
        // row.
        if (!query.prepare(QStringLiteral("SELECT id, %1 FROM runs LIMIT 0").arg(runColumns)))
            return tablesAmiss;
        return Finding{};
    }
    // Creation or migration runs in one transaction, so a file is either fully at schemaVersion or
    // left as it was.
    if (version < schemaVersion) {
        if (!db.transaction())
            return failure();
        // Version 0 gets every table and index. Version 1 gets the progress tables and then
        // fromVersion1, which makes runs_by_uid itself, so the indexes are not run again.
        const bool made = version == 0
                              ? execAll(query, std::array{runsTable}) &&
                                    execAll(query, progressTables) && execAll(query, indexes)
                              : execAll(query, progressTables) && execAll(query, fromVersion1);
        // The two stamps are written in the same transaction, so a half-migrated file never
        // carries version 2.
        const bool stamped =
            made && query.exec(QStringLiteral("PRAGMA application_id = %1").arg(applicationId)) &&
            query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        if (!stamped || !db.commit()) {
            // After the stamps, the failure can only be the commit, so its error is on the
            // database; before them, it is on the query.
            const QSqlError sqlError = stamped ? db.lastError() : query.lastError();
            // SQLITE_ERROR on a non-empty file means its tables differ from the ones expected. For
            // example, a version-1 file without `progress` fails the INSERT ... FROM progress and
            // is treated as Damaged.
            const bool amiss = resultCode(sqlError) == 1 /* SQLITE_ERROR */;
            Result<Finding> result = failure(sqlError);
            // The error was captured above because the rollback could replace it.
            db.rollback();
            // Tables of ours that are not as they were written.
            if (amiss && !empty)
                return Finding{Found::Damaged, result.ok() ? result->cause : result.message()};
            return result;
        }
    }
    // A file of this version whose tables are not the ones written here is
    // damaged as well.
    for (const char* check : tableChecks) {
        // Every table and column read later is checked, so a wrong table shows up here as Damaged
        // and not later as a read error.
        if (!query.prepare(QLatin1String(check) + QStringLiteral(" LIMIT 0")))
            return tablesAmiss;
    }
    return Finding{};
}

// The damaged file is renamed to the path plus ".deteriorat-" and a yyyyMMdd-HHmmss stamp. If that
// name is taken, "-2", "-3" and so on are appended until it is free.
Result<void> HistoryStore::setAside() {
    const QString stamp = m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".deteriorat-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".deteriorat-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(m_path, aside))
        return fail(QStringLiteral("fisierul nu a putut fi mutat deoparte"));
    // A journal left beside the damaged file belongs to it: the new database
    // must not take it for its own.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // A companion that cannot be renamed is deleted instead. SQLite would otherwise apply a
        // stale journal to the new file.
        const QString companion = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) &&
            !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    // Kept for the message ensureOpen shows once the new database opens.
    m_setAside = aside;
    return {};
}

// The failure is sticky. ensureOpen returns it on every later call, and perform returns it without
// keeping the write in a file.
Failure HistoryStore::giveUp(const QString& cause) {
    m_unusable = fail(QStringLiteral("Progresul invatarii si istoricul rezultatelor nu pot fi "
                                     "pastrate in %1: %2")
                          .arg(QDir::toNativeSeparators(m_path), cause));
    if (m_report)
        m_report(m_unusable->message);
    return *m_unusable;
}

// Unlike giveUp, this reports one failed action and leaves the store usable.
Failure HistoryStore::tell(const QString& what, const QString& cause) {
    const QString text = what + QStringLiteral(": ") + cause;
    if (m_report)
        m_report(text);
    return fail(text);
}

// Returns Ok, Busy (retry at the next call) or Missing (read-only, no file), or a failure.
// m_unusable and m_missing make the last two outcomes stick.
Result<HistoryStore::Access> HistoryStore::ensureOpen() {
    // A file removed while open would take every later write with it.
    if (m_open && !m_readOnly && !QFileInfo::exists(m_path))
        closeFile();
    if (m_open)
        return Access::Ok;
    if (m_unusable)
        return *m_unusable;
    if (m_missing)
        return Access::Missing;
    Result<Finding> opened = openFile();
    // Renaming a symbolic link would move only the link, so a foreign database reached through one
    // is left untouched.
    const bool link = QFileInfo(m_path).isSymLink();
    if (opened && opened->found == Found::Foreign && (m_readOnly || link)) {
        closeFile();
        if (!link)
            return giveUp(opened->cause);
        return giveUp(opened->cause + QStringLiteral(" (legatura catre ") +
                      QDir::toNativeSeparators(QFileInfo(m_path).symLinkTarget()) +
                      QStringLiteral("); nu se scrie in el"));
    }
    // A writable store moves a damaged or foreign file aside and opens a fresh one at the same
    // path. It reports this only when the new file opens soundly.
    if (opened && (opened->found == Found::Damaged || opened->found == Found::Foreign) &&
        !m_readOnly) {
        const bool foreign = opened->found == Found::Foreign;
        closeFile();
        if (!setAside())
            return giveUp(opened->cause);
        opened = openFile();
        if (opened && opened->found == Found::Sound && m_report) {
            m_report(QStringLiteral("Baza de date cu progresul invatarii si istoricul rezultatelor "
                                    "%1 si a fost pusa deoparte ca:\r\n%2\r\nSe incepe una noua.")
                         .arg(foreign ? QStringLiteral("era a altui program")
                                      : QStringLiteral("era deteriorata"),
                              QDir::toNativeSeparators(m_setAside)));
        }
    }
    // A failed Result carries a message, not a finding.
    if (!opened) {
        closeFile();
        return giveUp(opened.message());
    }
    switch (opened->found) {
    case Found::Sound:
        m_open = true;
        return Access::Ok;
    // m_unusable is not set, so the next call reopens; m_cause keeps the reason for the callers'
    // messages.
    case Found::Busy:
        // Tried again at the next call.
        closeFile();
        m_cause = opened->cause;
        return Access::Busy;
    // Reached only by a read-only store. m_missing stays set, so the file is not looked for again
    // by this store.
    case Found::Missing:
        closeFile();
        m_missing = true;
        return Access::Missing;
    // A Damaged or Foreign finding still here cannot be set aside (read-only store, or the new
    // file is also bad), so the store gives up.
    default:
        closeFile();
        return giveUp(opened->cause);
    }
}

// The list is sorted by name. Because names carry the millisecond time, files whose numbers have
// the same count of digits come oldest first. Hidden files are included.
QStringList HistoryStore::pendingFiles() const {
    const QDir folder = QFileInfo(m_path).absoluteDir();
    QStringList files;
    for (const QFileInfo& file :
         folder.entryInfoList({pendingPattern(m_path)}, QDir::Files | QDir::Hidden, QDir::Name))
        files << file.absoluteFilePath();
    return files;
}

// Each write gets one transaction, so a progress change with its states is stored whole or not at
// all.
Result<void> HistoryStore::apply(const QJsonObject& write) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return fail(describeDatabaseError(db.lastError()));
    QSqlQuery query(db);
    const auto run = [&query](const QString& sql, const QVariantList& values) {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    };
    const QString fingerprint = write.value("fingerprint").toString();
    const QString setName = write.value("setName").toString();
    bool done = true;
    // A run whose uid is already stored is ignored, and that still counts as success.
    if (write.value("kind").toString() == u"run") {
        done = run(QStringLiteral("INSERT OR IGNORE INTO runs (%1, uid) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(runColumns),
                   {fingerprint, setName, write.value("runKind").toString(),
                    write.value("finishedAt").toInteger(), write.value("asked").toInt(),
                    write.value("right").toInt(), write.value("wrong").toInt(),
                    write.value("score").toDouble(), write.value("maximum").toDouble(),
                    write.value("durationMs").toInteger(), write.value("uid").toString()});
    } else {
        // What a later change stored stays.
        const qint64 savedAt = write.value("savedAt").toInteger();
        // The WHERE clause keeps the newer row. For example, a kept write saved at 1000 and
        // applied after a direct write saved at 2000 leaves the row at 2000.
        done = run(
            QStringLiteral("INSERT INTO progress_sets VALUES (?, ?, ?, ?, ?) "
                           "ON CONFLICT (fingerprint) DO UPDATE SET set_name = excluded.set_name, "
                           "question_count = excluded.question_count, current = excluded.current, "
                           "saved_at = excluded.saved_at WHERE excluded.saved_at >= saved_at"),
            {fingerprint, setName, write.value("questionCount").toInt(),
             write.value("current").toInt(), savedAt});
        const QJsonObject states = write.value("states").toObject();
        // The loop stops at the first failed state, leaving `done` false for the rollback below.
        for (auto it = states.constBegin(); done && it != states.constEnd(); ++it) {
            done = run(QStringLiteral("INSERT INTO progress_states VALUES (?, ?, ?, ?) "
                                      "ON CONFLICT (fingerprint, question) DO UPDATE SET "
                                      "state = excluded.state, saved_at = excluded.saved_at "
                                      "WHERE excluded.saved_at >= saved_at"),
                       {fingerprint, it.key().toInt(), it.value().toInt(), savedAt});
        }
    }
    // Rolling back leaves none of this write's rows; the caller keeps or retains its file for a
    // retry.
    if (!done || !db.commit()) {
        const QSqlError error = done ? db.lastError() : query.lastError();
        db.rollback();
        return fail(describeDatabaseError(error));
    }
    return {};
}

// QSaveFile writes to a temporary file and renames it on commit, so the pending file appears whole
// or not at all. The millisecond time plus a UUID makes each name unique and gives the sort order
// used by pendingFiles.
Result<void> HistoryStore::keep(const QJsonObject& write) {
    const QString name =
        QFileInfo(m_path).fileName() + QStringLiteral(".nescris-%1-%2.json")
                                           .arg(m_clock.now().toMSecsSinceEpoch())
                                           .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QSaveFile file(QFileInfo(m_path).absoluteDir().filePath(name));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(write).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        return fail(file.errorString());
    return {};
}

// The wait doubles from 0 to 1000, 2000 and so on, up to 60000 ms. m_ticksLeft is the wait in
// whole ticks; for 4000 ms it is 4.
void HistoryStore::retryLater() {
    m_retryDelayMs = m_retryDelayMs == 0 ? firstRetryMs : std::min(m_retryDelayMs * 2, lastRetryMs);
    m_ticksLeft = m_retryDelayMs / firstRetryMs;
    m_retry->start();
}

// Succeeds when nothing waits. It fails when the store cannot be opened or a file cannot be
// applied; files applied before that failure are already removed.
Result<void> HistoryStore::writePending() {
    if (m_readOnly)
        return {};
    const QStringList files = pendingFiles();
    if (files.isEmpty())
        return {};
    const Result<Access> access = ensureOpen();
    if (!access)
        return access.failure();
    if (*access != Access::Ok)
        return fail(m_cause);
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // written and removed by another store meanwhile
        // At most 1 MiB is read. A larger file is cut short, fails to parse and is set aside
        // below.
        const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
        file.close();
        // The new suffix no longer matches the "*.json" pattern, so the file is not read again.
        if (!document.isObject()) {
            const QString aside = path + QStringLiteral(".deteriorat");
            QFile::rename(path, aside);
            static_cast<void>(tell(QStringLiteral("Un rezultat pastrat pentru mai tarziu nu a "
                                                  "putut fi citit si a fost pus deoparte ca"),
                                   QDir::toNativeSeparators(aside)));
            continue;
        }
        // Stopping at the first failure keeps the remaining files, and their order, for the next
        // try.
        if (Result<void> applied = apply(document.object()); !applied) {
            m_cause = applied.message();
            return applied;
        }
        // A file is removed only after its transaction has committed.
        QFile::remove(path);
    }
    // After a full success, the next retryLater starts again from the first wait.
    m_retryDelayMs = 0;
    return {};
}

// Tries the pending writes first, then this one. If either fails, the write is kept in a file and
// a retry is scheduled, and the caller gets success because the write will be stored later.
Result<void> HistoryStore::perform(const QJsonObject& write, const QString& what) {
    if (m_readOnly)
        return fail(what);
    // What waits is older and goes first; while it cannot, this waits too.
    if (writePending()) {
        // Reached only when nothing is pending any more.
        const Result<Access> access = ensureOpen();
        if (access && *access == Access::Ok) {
            const Result<void> applied = apply(write);
            if (applied)
                return {};
            m_cause = applied.message();
        }
    }
    // A store that has given up keeps nothing; its failure was reported when it gave up.
    if (m_unusable)
        return *m_unusable; // already told
    // Only a write that cannot even be kept in a file is reported, with the last database cause.
    if (!keep(write))
        return tell(what, m_cause);
    // The write now waits in its file; the retry ticker applies it later.
    retryLater();
    return {};
}

// Pending writes go first, so reads see them. The result is false only for Missing (read-only, no
// file), true for Ok, and a reported failure for Busy.
Result<bool> HistoryStore::openToRead(const QString& what) {
    static_cast<void>(writePending()); // what is left waits for the next chance
    const Result<Access> access = ensureOpen();
    if (!access)
        return access.failure();
    if (*access == Access::Busy)
        return tell(what, m_cause);
    return *access == Access::Ok;
}

// Returns an empty optional when nothing is stored, when the stored question count differs from
// `questionCount`, or when any stored value is out of range.
Result<std::optional<StoredProgress>> HistoryStore::progress(const QString& fingerprint,
                                                             int questionCount) {
    const QString what = QStringLiteral("Progresul invatarii nu a putut fi citit");
    const Result<bool> open = openToRead(what);
    if (!open)
        return open.failure();
    if (!*open)
        return std::optional<StoredProgress>();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(
        QStringLiteral("SELECT question_count, current FROM progress_sets WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    if (!query.exec())
        return tell(what, describeDatabaseError(query.lastError()));
    if (!query.next() || query.value(0).toInt() != questionCount)
        return std::optional<StoredProgress>();
    // Questions without a row get state 2. For example, with 5 questions and rows for 0 and 3,
    // questions 1, 2 and 4 are 2.
    StoredProgress stored{QList<int>(questionCount, 2), query.value(1).toInt()};
    if (stored.current < 0 || stored.current >= questionCount)
        return std::optional<StoredProgress>();
    query.prepare(
        QStringLiteral("SELECT question, state FROM progress_states WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    if (!query.exec())
        return tell(what, describeDatabaseError(query.lastError()));
    while (query.next()) {
        const int question = query.value(0).toInt();
        const int state = query.value(1).toInt();
        // A single bad row, such as the -1 that migration gives an unknown character, drops the
        // set's whole progress.
        if (question < 0 || question >= questionCount || state < 0 || state > 2)
            return std::optional<StoredProgress>();
        stored.states[question] = state;
    }
    return std::optional(stored);
}

// The save time comes from the clock, so a kept write still carries the time it was made.
Result<void> HistoryStore::saveProgress(const QString& fingerprint, const QString& setName,
                                        const ProgressChange& change) {
    return perform(progressWrite(fingerprint, setName, change, m_clock.now().toMSecsSinceEpoch()),
                   QStringLiteral("Progresul invatarii nu a putut fi salvat"));
}

Result<void> HistoryStore::addRun(const RunRecord& run) {
    return perform(runWrite(run), QStringLiteral("Rezultatul nu a putut fi pastrat"));
}

// An empty fingerprint lists the runs of every set. They come newest first, and runs with the same
// time come by descending id.
Result<QList<RunRecord>> HistoryStore::runs(const QString& fingerprint) {
    const QString what = QStringLiteral("Istoricul rezultatelor nu a putut fi citit");
    const Result<bool> open = openToRead(what);
    if (!open)
        return open.failure();
    QList<RunRecord> found;
    if (!*open)
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once in order, so forward-only lets the driver avoid caching them.
    query.setForwardOnly(true);
    const QString filter =
        fingerprint.isEmpty() ? QString() : QStringLiteral(" WHERE fingerprint = ?");
    query.prepare(QStringLiteral("SELECT %1 FROM runs%2 ORDER BY finished_at DESC, id DESC")
                      .arg(runColumns, filter));
    if (!fingerprint.isEmpty())
        query.addBindValue(fingerprint);
    if (!query.exec())
        return tell(what, describeDatabaseError(query.lastError()));
    while (query.next()) {
        RunRecord run;
        run.fingerprint = query.value(0).toString();
        run.setName = query.value(1).toString();
        run.kind = query.value(2).toString() == u"exam" ? RunKind::Exam : RunKind::SelfTest;
        run.finishedAt = QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong());
        run.asked = query.value(4).toInt();
        run.right = query.value(5).toInt();
        run.wrong = query.value(6).toInt();
        run.score = query.value(7).toDouble();
        run.maximum = query.value(8).toDouble();
        run.durationMs = query.value(9).toLongLong();
        found << run;
    }
    return found;
}

// Unlike additions, a removal is never kept for later: a busy file is reported at once as a
// failure.
Result<void> HistoryStore::removeRuns(const QString& fingerprint) {
    const QString what = QStringLiteral("Istoricul nu a putut fi sters");
    if (m_readOnly)
        return fail(what);
    const Result<Access> access = ensureOpen();
    if (!access)
        return access.failure();
    if (*access != Access::Ok)
        return tell(what, m_cause);
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM runs WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    if (!query.exec())
        return tell(what, describeDatabaseError(query.lastError()));
    return {};
}
