// SPDX-License-Identifier: GPL-3.0-or-later
#include "historystore.h"

#include "fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <atomic>

namespace {

constexpr int schemaVersion = 1;

const char* const schema[] = {
    "CREATE TABLE progress (fingerprint TEXT PRIMARY KEY, set_name TEXT NOT NULL, "
    "states TEXT NOT NULL, current INTEGER NOT NULL, saved_at INTEGER NOT NULL)",
    "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, fingerprint TEXT NOT NULL, "
    "set_name TEXT NOT NULL, kind TEXT NOT NULL, finished_at INTEGER NOT NULL, "
    "asked INTEGER NOT NULL, right_answers INTEGER NOT NULL, wrong_answers INTEGER NOT NULL, "
    "score REAL NOT NULL, maximum REAL NOT NULL, duration_ms INTEGER NOT NULL)",
    "CREATE INDEX runs_by_set ON runs (fingerprint, finished_at)",
};

const QString runColumns = QStringLiteral(
    "fingerprint, set_name, kind, finished_at, asked, right_answers, wrong_answers, score, "
    "maximum, duration_ms");

// The SQLite result codes of a file that is not a sound database.
bool isDamage(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */;
}

QString kindName(RunKind kind) {
    return kind == RunKind::Exam ? QStringLiteral("exam") : QStringLiteral("test");
}

QString statesText(const QList<int>& states) {
    QString text(states.size(), u'2');
    for (qsizetype i = 0; i < states.size(); ++i)
        text[i] = QChar(u'0' + states.at(i));
    return text;
}

std::optional<QList<int>> statesFrom(const QString& text, int questionCount) {
    if (text.size() != questionCount)
        return std::nullopt;
    QList<int> states;
    states.reserve(questionCount);
    for (const QChar c : text) {
        if (c < u'0' || c > u'2')
            return std::nullopt;
        states << c.unicode() - u'0';
    }
    return states;
}

} // namespace

RunRecord makeRunRecord(const rec_grila& set, RunKind kind, const QDateTime& finishedAt,
                        const RunCounts& counts) {
    return RunRecord{setFingerprint(set), set.name,         kind,         finishedAt,
                     counts.asked,        counts.right,     counts.wrong, counts.score,
                     counts.maximum,      counts.durationMs};
}

HistoryStore::HistoryStore(QString path, Reporter report, bool readOnly)
    : m_path(std::move(path)), m_report(std::move(report)), m_readOnly(readOnly) {
    // Each store has its own connection: stores of tests or of a tool in the
    // same process never share one.
    static std::atomic<int> counter = 0;
    m_connection = QStringLiteral("quizora-history-%1").arg(counter++);
}

HistoryStore::~HistoryStore() {
    closeFile();
}

QString HistoryStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("istoric.sqlite"));
}

void HistoryStore::closeFile() {
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

HistoryStore::OpenResult HistoryStore::openFile(QString& error) {
    if (m_readOnly && !QFileInfo::exists(m_path))
        return OpenResult::Missing;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_readOnly && !QDir().mkpath(folder)) {
        error =
            QStringLiteral("dosarul %1 nu poate fi creat").arg(QDir::toNativeSeparators(folder));
        return OpenResult::Failed;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (m_readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    const auto failure = [&error](const QSqlError& sqlError) {
        error = sqlError.text();
        return isDamage(sqlError) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (!db.open())
        return failure(db.lastError());

    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return failure(query.lastError());
    if (!query.next() || query.value(0).toString() != u"ok") {
        error = QStringLiteral("baza de date este deteriorata");
        return OpenResult::Damaged;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failure(query.lastError());
    const int version = query.value(0).toInt();
    if (version > schemaVersion) {
        error = QStringLiteral("baza de date a fost scrisa de o versiune mai noua a programului");
        return OpenResult::Failed;
    }
    if (version == 0) {
        if (m_readOnly)
            return OpenResult::Missing;
        if (!db.transaction())
            return failure(db.lastError());
        for (const char* statement : schema) {
            if (!query.exec(QLatin1String(statement))) {
                db.rollback();
                return failure(query.lastError());
            }
        }
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion)) ||
            !db.commit()) {
            db.rollback();
            return failure(query.lastError());
        }
    }
    // A file of this version whose tables are not the ones written here is
    // damaged as well.
    for (const QString& check :
         {QStringLiteral("SELECT fingerprint, set_name, states, current, saved_at FROM progress"),
          QStringLiteral("SELECT id, %1 FROM runs").arg(runColumns)}) {
        if (!query.prepare(check + QStringLiteral(" LIMIT 0"))) {
            error = query.lastError().text();
            return OpenResult::Damaged;
        }
    }
    return OpenResult::Ok;
}

bool HistoryStore::setAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".deteriorat-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".deteriorat-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(m_path, aside))
        return false;
    // A journal left beside the damaged file belongs to it: the new database
    // must not take it for its own.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) &&
            !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    m_setAside = aside;
    return true;
}

bool HistoryStore::fail(const QString& error) {
    m_unusable = true;
    if (m_report) {
        m_report(QStringLiteral("Progresul invatarii si istoricul rezultatelor nu pot fi pastrate "
                                "in %1: %2")
                     .arg(QDir::toNativeSeparators(m_path), error));
    }
    return false;
}

bool HistoryStore::reportFailure(const QString& what, const QString& error) {
    if (m_report)
        m_report(what + QStringLiteral(": ") + error);
    return false;
}

bool HistoryStore::ensureOpen() {
    if (m_open)
        return true;
    if (m_unusable)
        return false;
    QString error;
    OpenResult result = openFile(error);
    if (result == OpenResult::Damaged && !m_readOnly) {
        closeFile();
        if (!setAside())
            return fail(error);
        result = openFile(error);
        if (result == OpenResult::Ok && m_report) {
            m_report(QStringLiteral("Baza de date cu progresul invatarii si istoricul rezultatelor "
                                    "era deteriorata si a fost pusa deoparte ca:\r\n%1\r\n"
                                    "Se incepe una noua.")
                         .arg(QDir::toNativeSeparators(m_setAside)));
        }
    }
    if (result == OpenResult::Missing) {
        closeFile();
        m_unusable = true;
        return false;
    }
    if (result != OpenResult::Ok) {
        closeFile();
        return fail(error);
    }
    m_open = true;
    return true;
}

std::optional<StoredProgress> HistoryStore::progress(const QString& fingerprint,
                                                     int questionCount) {
    if (!ensureOpen())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT states, current FROM progress WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    if (!query.exec()) {
        reportFailure(QStringLiteral("Progresul invatarii nu a putut fi citit"),
                      query.lastError().text());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    const std::optional<QList<int>> states = statesFrom(query.value(0).toString(), questionCount);
    const int current = query.value(1).toInt();
    if (!states || current < 0 || current >= questionCount)
        return std::nullopt;
    return StoredProgress{*states, current};
}

bool HistoryStore::saveProgress(const QString& fingerprint, const QString& setName,
                                const StoredProgress& progress) {
    if (m_readOnly || !ensureOpen())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString what = QStringLiteral("Progresul invatarii nu a putut fi salvat");
    if (!db.transaction())
        return reportFailure(what, db.lastError().text());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO progress "
                                 "(fingerprint, set_name, states, current, saved_at) "
                                 "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(fingerprint);
    query.addBindValue(setName);
    query.addBindValue(statesText(progress.states));
    query.addBindValue(progress.current);
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!query.exec() || !db.commit()) {
        const QString error =
            query.lastError().isValid() ? query.lastError().text() : db.lastError().text();
        db.rollback();
        return reportFailure(what, error);
    }
    return true;
}

bool HistoryStore::removeProgress(const QString& fingerprint) {
    if (m_readOnly || !ensureOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM progress WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    return query.exec() || reportFailure(QStringLiteral("Progresul invatarii nu a putut fi sters"),
                                         query.lastError().text());
}

bool HistoryStore::addRun(const RunRecord& run) {
    if (m_readOnly || !ensureOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO runs (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(runColumns));
    for (const QVariant& value :
         {QVariant(run.fingerprint), QVariant(run.setName), QVariant(kindName(run.kind)),
          QVariant(run.finishedAt.toMSecsSinceEpoch()), QVariant(run.asked), QVariant(run.right),
          QVariant(run.wrong), QVariant(run.score), QVariant(run.maximum),
          QVariant(run.durationMs)})
        query.addBindValue(value);
    return query.exec() || reportFailure(QStringLiteral("Rezultatul nu a putut fi pastrat"),
                                         query.lastError().text());
}

QList<RunRecord> HistoryStore::runs(const QString& fingerprint) {
    QList<RunRecord> found;
    if (!ensureOpen())
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    const QString filter =
        fingerprint.isEmpty() ? QString() : QStringLiteral(" WHERE fingerprint = ?");
    query.prepare(QStringLiteral("SELECT %1 FROM runs%2 ORDER BY finished_at DESC, id DESC")
                      .arg(runColumns, filter));
    if (!fingerprint.isEmpty())
        query.addBindValue(fingerprint);
    if (!query.exec()) {
        reportFailure(QStringLiteral("Istoricul rezultatelor nu a putut fi citit"),
                      query.lastError().text());
        return found;
    }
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

bool HistoryStore::removeRuns(const QString& fingerprint) {
    if (m_readOnly || !ensureOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM runs WHERE fingerprint = ?"));
    query.addBindValue(fingerprint);
    return query.exec() ||
           reportFailure(QStringLiteral("Istoricul nu a putut fi sters"), query.lastError().text());
}
