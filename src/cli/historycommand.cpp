// SPDX-License-Identifier: GPL-3.0-or-later
#include "historycommand.h"

#include "fingerprint.h"
#include "historystore.h"
#include "historytable.h"
#include "setcommands.h"

#include <QCoreApplication>

int runHistory(const QStringList& args) {
    if (args.size() > 1)
        return usageError(QStringLiteral("se asteapta cel mult un fisier"));
    QString fingerprint;
    if (!args.isEmpty()) {
        const Result<rec_grila> set = loadSetFile(args.first());
        if (!set)
            return reportFailure(set.failure());
        fingerprint = setFingerprint(*set);
    }
    // The program's own data folder, whatever this tool's file is called.
    QCoreApplication::setApplicationName(QStringLiteral("Quizora"));
    // Only reads: a damaged file stays where the program will find it.
    HistoryStore history(HistoryStore::defaultPath(), {}, true);
    const Result<QList<RunRecord>> runs = history.runs(fingerprint);
    if (!runs) {
        err() << runs.message() << '\n' << Qt::flush;
        return 1;
    }
    out() << QString::fromUtf8(historyCsv(*runs)) << Qt::flush;
    return 0;
}
