// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historystore.h"
#include "questionset.h"

#include <QDialog>
#include <QList>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class Services;

/// The history of one set ("Istoric rezultate"): a chart of the self-test
/// grades and of the exam scores as a percentage of their maximum over time,
/// the table of the runs newest first, deleting them and saving them as CSV.
class TfrmIstoric : public QDialog {
    Q_OBJECT

public:
    /// The runs of `set` in `history`; `services` and `history` outlive the window.
    TfrmIstoric(Services& services, const rec_grila& set, HistoryStore& history,
                QWidget* parent = nullptr);
    ~TfrmIstoric() override;

    /// The runs shown, newest first.
    const QList<RunRecord>& runs() const { return m_runs; }
    QChart* chart() const;

    QLabel* lblSet = nullptr;
    QChartView* chartIstoric = nullptr;
    QTableWidget* grdRezultate = nullptr;
    QPushButton* butSterge = nullptr;
    QPushButton* butSalveazaCsv = nullptr;

private:
    void showRuns();
    void fillTable();
    void drawChart();
    void butStergeClick();
    void butSalveazaCsvClick();

    HistoryStore& m_history;
    Services& m_services;
    QString m_fingerprint;
    QString m_setName;
    QList<RunRecord> m_runs;
};
