// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the history window on N made-up runs, for looking at the chart with
// few and many runs: history_chart_demo N. Not a test; CTest does not run it.
#include "historystore.h"
#include "historywindow.h"
#include "numberedset.h"
#include "services.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("istoric.sqlite")));
    const rec_grila set = numberedSet(40);
    QRandomGenerator random(7);
    // A student who gets better over some months, three self-tests to an exam.
    QDateTime at = QDateTime::currentDateTime().addSecs(-qint64(count) * 11 * 3600);
    for (int i = 0; i < count; ++i) {
        const bool exam = i % 4 == 3;
        const double skill = std::min(0.95, 0.45 + 0.5 * i / std::max(count, 1));
        RunCounts counts;
        counts.asked = exam ? 20 : 40;
        counts.right =
            int(counts.asked * std::clamp(skill + (random.bounded(21) - 10) / 100.0, 0.0, 1.0));
        counts.wrong = counts.asked - counts.right;
        counts.maximum = exam ? 100 : 10;
        counts.score = counts.maximum * counts.right / counts.asked;
        counts.durationMs = qint64{60'000} * (5 + random.bounded(20));
        if (!store.addRun(makeRunRecord(set, exam ? RunKind::Exam : RunKind::SelfTest, at, counts)))
            return 1;
        at = at.addSecs(qint64{3600} * (2 + random.bounded(20)));
    }
    Services services;
    TfrmIstoric window(services, std::make_unique<SetHistory>(store, set));
    return window.exec();
}
