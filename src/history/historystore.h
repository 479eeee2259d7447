// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "questionset.h"
#include "result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlError;

/// What kind of run a history row records.
enum class RunKind { SelfTest, Exam };

/// One finished self-test or exam run.
struct RunRecord {
    QString fingerprint; ///< setFingerprint of the set
    QString setName;
    RunKind kind = RunKind::SelfTest;
    QDateTime finishedAt;
    int asked = 0; ///< questions the run asked
    int right = 0;
    int wrong = 0;
    double score = 0;   ///< the self-test's grade (0 to 10) or the exam's points
    double maximum = 0; ///< 10, or the exam's maximum points
    qint64 durationMs = 0;
    bool operator==(const RunRecord&) const = default;
};

/// What a run counted: questions asked, right and wrong answers, the grade
/// or points and their maximum, and how long it took.
struct RunCounts {
    int asked = 0;
    int right = 0;
    int wrong = 0;
    double score = 0;
    double maximum = 0;
    qint64 durationMs = 0;
};

/// The cause of a database error for the user (Romanian); the driver's own
/// text goes to the log.
QString describeDatabaseError(const QSqlError& error);

/// The record of a run of `set` of `kind` that finished at `finishedAt`.
RunRecord makeRunRecord(const rec_grila& set, RunKind kind, const QDateTime& finishedAt,
                        const RunCounts& counts);

/// The learning window's progress on a set: the state of every question and
/// the question shown last.
struct StoredProgress {
    QList<int> states;
    int current = 0;
    bool operator==(const StoredProgress&) const = default;
};

/// What one learning window changed on a set: the new state of each question
/// it changed (by index) and the question it showed last.
struct ProgressChange {
    int questionCount = 0;
    QMap<int, int> states;
    int current = 0;
    bool operator==(const ProgressChange&) const = default;
};

/// The database of learning progress and finished runs: one SQLite file,
/// opened on first use. A file that is not a sound database, or one of
/// another program, is renamed aside (with a message) and a new one started;
/// a link to another program's database is refused. When no database can be
/// used at all, every call does nothing and says so once, so the windows
/// work as without a history. Every write is one transaction and waits only
/// a moment for a file another program holds: what cannot be written then is
/// kept in a file of its own beside the database and written at the next
/// chance, at the latest when a store on the same file next opens it.
/// A call that fails tells the reporter and answers with the same text.
class HistoryStore {
public:
    /// Receives the texts for the user (Romanian, without diacritics).
    using Reporter = std::function<void(const QString& text)>;
    /// How long one call waits for a file another program holds: short
    /// enough that a window never seems to hang.
    static constexpr int busyWaitMs = 250;

    /// The store at `path`. `readOnly` never creates, changes or moves the
    /// file (a missing file is an empty history). Writes are stamped and
    /// tried again on `clock`, which outlives the store.
    explicit HistoryStore(QString path, Reporter report = {}, bool readOnly = false,
                          Clock& clock = SystemClock::instance());
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    /// The program's database in the user's data folder.
    static QString defaultPath();
    const QString& path() const { return m_path; }
    /// Where a damaged or foreign file was moved, empty when none was.
    const QString& setAsidePath() const { return m_setAside; }
    /// The writes waiting for the file, as files beside it, oldest first.
    QStringList pendingFiles() const;

    /// The progress stored for a set of `questionCount` questions; nothing
    /// when none is stored or what is stored does not fit the set.
    Result<std::optional<StoredProgress>> progress(const QString& fingerprint, int questionCount);
    /// Stores the states the change names and its last question; the states
    /// of the other questions stay as they are. A state stored by a later
    /// change is not replaced. Fails only when the change is lost.
    Result<void> saveProgress(const QString& fingerprint, const QString& setName,
                              const ProgressChange& change);

    /// Records a run; fails only when it is lost.
    Result<void> addRun(const RunRecord& run);
    /// The runs of one set, or of every set for an empty fingerprint; newest first.
    Result<QList<RunRecord>> runs(const QString& fingerprint = {});
    /// Deletes the runs of one set.
    Result<void> removeRuns(const QString& fingerprint);

    /// Writes what waits for the file; fails while something still waits.
    Result<void> writePending();

private:
    /// What opening the file found: one to use, none (only when reading),
    /// one to set aside or one another program holds, and why.
    enum class Found { Sound, Missing, Damaged, Foreign, Busy };
    struct Finding {
        Found found = Found::Sound;
        QString cause;
    };
    enum class Access { Ok, Busy, Missing };
    Result<Access> ensureOpen();
    Result<Finding> openFile();
    Result<Finding> prepareSchema(QSqlDatabase& db);
    void closeFile();
    Result<void> setAside();
    Failure giveUp(const QString& cause);
    Failure tell(const QString& what, const QString& cause);
    /// Opens the file for a read, what waits written first: true when there
    /// is something to read, false when there is no file (only when reading).
    Result<bool> openToRead(const QString& what);
    Result<void> perform(const QJsonObject& write, const QString& what);
    Result<void> apply(const QJsonObject& write);
    Result<void> keep(const QJsonObject& write);
    void retryLater();

    QString m_path;
    Reporter m_report;
    bool m_readOnly = false;
    QString m_connection;
    bool m_open = false;
    bool m_missing = false;
    std::optional<Failure> m_unusable; ///< why no database can be used, once told
    QString m_setAside;
    QString m_cause; ///< why the last write could not be made, for the user
    Clock& m_clock;
    std::unique_ptr<Ticker> m_firstTry; ///< what an earlier run left, once idle
    std::unique_ptr<Ticker> m_retry;    ///< ticks of the shortest wait
    int m_retryDelayMs = 0;
    int m_ticksLeft = 0; ///< of m_retry until the next try
};
