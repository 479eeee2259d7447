// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historystore.h"
#include "questionset.h"
#include "result.h"

#include <QList>
#include <QObject>
#include <QString>

/// The finished runs of one set as the history window shows them, newest
/// first, with deleting them and saving them as CSV.
class SetHistory : public QObject {
    Q_OBJECT

public:
    /// Reads the runs of `set` from `store`, which outlives this.
    SetHistory(HistoryStore& store, const rec_grila& set, QObject* parent = nullptr);

    const QString& setName() const { return m_setName; }
    /// The runs, newest first; none when they could not be read (the store
    /// tells why).
    const QList<RunRecord>& runs() const { return m_runs; }
    /// The name the CSV file is offered under.
    QString csvFileName() const;

    /// Deletes the set's runs from the store and reads what is left.
    Result<void> removeRuns();
    /// Writes the runs shown to `path` as CSV, whole or not at all.
    Result<void> saveCsv(const QString& path) const;

Q_SIGNALS:
    void runsChanged();

private:
    void readRuns();

    HistoryStore& m_store;
    QString m_fingerprint;
    QString m_setName;
    QList<RunRecord> m_runs;
};
