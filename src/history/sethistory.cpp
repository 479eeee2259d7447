// SPDX-License-Identifier: GPL-3.0-or-later
#include "sethistory.h"

#include "fingerprint.h"
#include "historytable.h"

SetHistory::SetHistory(HistoryStore& store, const rec_grila& set, QObject* parent)
    : QObject(parent), m_store(store), m_fingerprint(setFingerprint(set)), m_setName(set.name) {
    // The runs are read here so that runs() holds them at once. The runsChanged this emits can
    // reach no receiver yet.
    readRuns();
}

QString SetHistory::csvFileName() const {
    return m_setName + QStringLiteral(" - istoric.csv");
}

void SetHistory::readRuns() {
    // What cannot be read shows as no runs; the store has told why.
    const Result<QList<RunRecord>> read = m_store.runs(m_fingerprint);
    m_runs = read ? *read : QList<RunRecord>();
    Q_EMIT runsChanged();
}

Result<void> SetHistory::removeRuns() {
    Result<void> removed = m_store.removeRuns(m_fingerprint);
    // The runs are read again even when the removal failed, so the window shows whatever the store
    // still holds. The store's own result is passed on.
    readRuns();
    return removed;
}

Result<void> SetHistory::saveCsv(const QString& path) const {
    return saveHistoryCsv(path, m_runs);
}
