// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sethistory.h"

#include <QDialog>
#include <QList>
#include <memory>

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
    /// The runs `history` holds; `services` outlives the window.
    TfrmIstoric(Services& services, std::unique_ptr<SetHistory> history, QWidget* parent = nullptr);
    ~TfrmIstoric() override;

    /// The runs shown, newest first.
    const QList<RunRecord>& runs() const { return m_history->runs(); }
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

    Services& m_services;
    std::unique_ptr<SetHistory> m_history;
};
