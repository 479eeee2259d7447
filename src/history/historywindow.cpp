// SPDX-License-Identifier: GPL-3.0-or-later
#include "historywindow.h"

#include "historytable.h"
#include "services.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>

namespace {

constexpr int clientWidth = 820;
constexpr int clientHeight = 640;
/// Up to this many runs of a kind each run is marked with a dot; more would
/// only blot the line.
constexpr int markedRuns = 60;
constexpr qint64 hourMs = qint64{3600} * 1000;
constexpr qint64 dayMs = 24 * hourMs;

QLineSeries* series(const QString& name, int count) {
    auto* line = new QLineSeries;
    line->setName(name);
    line->setPointsVisible(count <= markedRuns);
    line->setMarkerSize(7);
    return line;
}

QValueAxis* valueAxis(const QString& title, double maximum, const QString& format) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(0, maximum);
    // Labels at every fifth of the range (2 for the grade, 20 % for the exam,
    // so the grid lines of both fall together); closer ones would not fit.
    axis->setTickCount(6);
    axis->setMinorTickCount(1);
    axis->setLabelFormat(format);
    return axis;
}

/// The time axis over the runs, with some room on both sides so that the
/// first and last dots are whole; a single run sits in the middle of an hour.
QDateTimeAxis* timeAxis(const QList<RunRecord>& runs) {
    const auto [first, last] =
        std::minmax_element(runs.cbegin(), runs.cend(), [](const RunRecord& a, const RunRecord& b) {
            return a.finishedAt < b.finishedAt;
        });
    const qint64 from = first->finishedAt.toMSecsSinceEpoch();
    const qint64 to = last->finishedAt.toMSecsSinceEpoch();
    const qint64 span = to - from;
    const qint64 room = std::max<qint64>(span / 30, hourMs / 2);
    auto* axis = new QDateTimeAxis;
    axis->setRange(QDateTime::fromMSecsSinceEpoch(from - room),
                   QDateTime::fromMSecsSinceEpoch(to + room));
    axis->setFormat(span > 2 * dayMs ? QStringLiteral("dd.MM.yyyy")
                                     : QStringLiteral("dd.MM HH:mm"));
    axis->setTickCount(6);
    axis->setTitleText(QStringLiteral("Data"));
    return axis;
}

} // namespace

TfrmIstoric::TfrmIstoric(Services& services, std::unique_ptr<SetHistory> history, QWidget* parent)
    : QDialog(parent), m_services(services), m_history(std::move(history)) {
    setWindowTitle(QStringLiteral("Istoric rezultate"));
    resize(clientWidth, clientHeight);

    lblSet = new QLabel(QStringLiteral("Set: ") + m_history->setName(), this);
    lblSet->setGeometry(12, 8, clientWidth - 24, 18);
    lblSet->setTextFormat(Qt::PlainText);

    // Handed its chart at once: a chart given later would leave the view's
    // own first chart with no owner.
    chartIstoric = new QChartView(new QChart, this);
    chartIstoric->setGeometry(8, 28, clientWidth - 16, 360);
    chartIstoric->setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);

    grdRezultate = new QTableWidget(this);
    grdRezultate->setGeometry(12, 394, clientWidth - 24, 198);
    grdRezultate->setColumnCount(int(historyColumns().size()));
    grdRezultate->setHorizontalHeaderLabels(historyColumns());
    grdRezultate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRezultate->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRezultate->verticalHeader()->hide();
    grdRezultate->verticalHeader()->setDefaultSectionSize(grdRezultate->fontMetrics().height() + 6);
    grdRezultate->horizontalHeader()->setStretchLastSection(true);

    butSterge = new QPushButton(QStringLiteral("Sterge istoricul"), this);
    butSterge->setGeometry(12, 602, 130, 28);
    butSalveazaCsv = new QPushButton(QStringLiteral("Salveaza CSV"), this);
    butSalveazaCsv->setGeometry(clientWidth - 12 - 130, 602, 130, 28);
    connect(butSterge, &QPushButton::clicked, this, &TfrmIstoric::butStergeClick);
    connect(butSalveazaCsv, &QPushButton::clicked, this, &TfrmIstoric::butSalveazaCsvClick);
    connect(m_history.get(), &SetHistory::runsChanged, this, &TfrmIstoric::showRuns);

    showRuns();
}

TfrmIstoric::~TfrmIstoric() = default;

QChart* TfrmIstoric::chart() const {
    return chartIstoric->chart();
}

void TfrmIstoric::showRuns() {
    fillTable();
    drawChart();
    butSterge->setEnabled(!runs().isEmpty());
    butSalveazaCsv->setEnabled(!runs().isEmpty());
}

void TfrmIstoric::fillTable() {
    grdRezultate->setRowCount(int(runs().size()));
    for (int row = 0; row < runs().size(); ++row) {
        const QStringList cells = historyRow(runs().at(row));
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            // Numbers line up on the right, texts on the left.
            if (column >= 2 && column <= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdRezultate->setItem(row, column, item);
        }
    }
    grdRezultate->resizeColumnsToContents();
}

void TfrmIstoric::drawChart() {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    // A removed axis is no longer the chart's: without the delete every
    // redraw would leave three behind.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const QList<RunRecord>& shown = runs();
    if (shown.isEmpty()) {
        chart->setTitle(QStringLiteral("Nu exista inca rezultate pentru acest set."));
        return;
    }
    chart->setTitle(QString());

    const auto count = [&shown](RunKind kind) {
        return int(std::count_if(shown.cbegin(), shown.cend(),
                                 [kind](const RunRecord& run) { return run.kind == kind; }));
    };
    QLineSeries* tests = series(QStringLiteral("Testare: nota (0-10)"), count(RunKind::SelfTest));
    QLineSeries* exams =
        series(QStringLiteral("Examen: procent din punctajul maxim"), count(RunKind::Exam));
    // The table is newest first; the lines run forward in time.
    for (auto run = shown.crbegin(); run != shown.crend(); ++run) {
        QLineSeries* line = run->kind == RunKind::SelfTest ? tests : exams;
        line->append(qreal(run->finishedAt.toMSecsSinceEpoch()), chartValue(*run));
    }
    chart->addSeries(tests);
    chart->addSeries(exams);

    QDateTimeAxis* time = timeAxis(shown);
    QValueAxis* grade = valueAxis(QStringLiteral("Nota"), 10, QStringLiteral("%.0f"));
    QValueAxis* percent = valueAxis(QStringLiteral("Examen (%)"), 100, QStringLiteral("%.0f%%"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(grade, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    for (QLineSeries* line : {tests, exams})
        line->attachAxis(time);
    tests->attachAxis(grade);
    exams->attachAxis(percent);
}

void TfrmIstoric::butStergeClick() {
    if (!m_services.askWith(this,
                            QStringLiteral("Stergeti istoricul rezultatelor pentru acest set? "
                                           "Rezultatele sterse nu mai pot fi recuperate."),
                            QStringLiteral("Da"), QStringLiteral("Nu"), DefaultAnswer::No))
        return;
    // A failure is told by the store; the table shows what is left either way.
    static_cast<void>(m_history->removeRuns());
}

void TfrmIstoric::butSalveazaCsvClick() {
    FileDialogRequest request;
    request.fileName = m_history->csvFileName();
    request.filter = kCsvFilesFilter;
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = m_services.saveFile(this, request);
    if (path.isEmpty())
        return;
    // The save dialog leaves this question to the program, in Romanian.
    const QFileInfo existing(path);
    if ((existing.exists() || existing.isSymLink()) &&
        !m_services.askWith(this,
                            QStringLiteral("Fisierul %1 exista deja. Il inlocuiti?")
                                .arg(QDir::toNativeSeparators(path)),
                            QStringLiteral("Da"), QStringLiteral("Nu"), DefaultAnswer::No))
        return;
    if (const Result<void> saved = m_history->saveCsv(path); !saved) {
        m_services.message(this, saved.message());
        return;
    }
    m_services.message(this, QStringLiteral("A fost salvat fisierul: \r\n\r\n") + path);
}
