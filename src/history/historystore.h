// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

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

/// The database of learning progress and finished runs: one SQLite file,
/// opened on first use. A file that is not a sound database is renamed aside
/// (with a message) and a new one started; when no database can be used at
/// all, every call does nothing and says so once, so the windows work as
/// without a history. Every write is one transaction.
class HistoryStore {
public:
    /// Receives the texts for the user (Romanian, without diacritics).
    using Reporter = std::function<void(const QString& text)>;

    /// The store at `path`. `readOnly` never creates, changes or moves the
    /// file (a missing file is an empty history).
    explicit HistoryStore(QString path, Reporter report = {}, bool readOnly = false);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    /// The program's database in the user's data folder.
    static QString defaultPath();
    const QString& path() const { return m_path; }
    /// Where a damaged file was moved, empty when none was.
    const QString& setAsidePath() const { return m_setAside; }

    /// The progress stored for a set of `questionCount` questions; nothing
    /// when none is stored or what is stored does not fit the set.
    std::optional<StoredProgress> progress(const QString& fingerprint, int questionCount);
    /// Replaces the set's stored progress.
    bool saveProgress(const QString& fingerprint, const QString& setName,
                      const StoredProgress& progress);
    /// Forgets the set's stored progress.
    bool removeProgress(const QString& fingerprint);

    bool addRun(const RunRecord& run);
    /// The runs of one set, or of every set for an empty fingerprint; newest first.
    QList<RunRecord> runs(const QString& fingerprint = {});
    /// Deletes the runs of one set.
    bool removeRuns(const QString& fingerprint);

private:
    enum class OpenResult { Ok, Damaged, Failed, Missing };
    bool ensureOpen();
    OpenResult openFile(QString& error);
    void closeFile();
    bool setAside();
    bool fail(const QString& error);
    bool reportFailure(const QString& what, const QString& error);

    QString m_path;
    Reporter m_report;
    bool m_readOnly = false;
    QString m_connection;
    bool m_open = false;
    bool m_unusable = false;
    QString m_setAside;
};
