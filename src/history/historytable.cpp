// SPDX-License-Identifier: GPL-3.0-or-later
#include "historytable.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Rounds to the nearest whole second and treats a negative duration as zero. Hours do not wrap at
// a day. For example, 3 725 400 ms becomes 3 725 s, which prints as 1:02:05.
QString durationText(qint64 ms) {
    const qint64 seconds = (std::max<qint64>(ms, 0) + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString numberText(double value, RunKind kind) {
    return QString::number(value, 'f', kind == RunKind::SelfTest ? 2 : 0);
}

QByteArray csvCell(const QString& text) {
    QString cell = text;
    // "=", "+", "-" or "@" first would make a spreadsheet run the set's name
    // as a formula.
    if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front()))
        cell.prepend(u'\'');
    // Quoting is checked after the apostrophe is added, and each inner quote is doubled, so a"b
    // becomes "a""b".
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') ||
        cell.contains(u'\r')) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = u'"' + cell + u'"';
    }
    return cell.toUtf8();
}

// Cells are joined by commas, and every line ends in CR LF, the last one included.
void appendLine(QByteArray& csv, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            csv += ',';
        csv += csvCell(cells.at(i));
    }
    csv += "\r\n";
}

} // namespace

QStringList historyColumns() {
    return {QStringLiteral("Data"),    QStringLiteral("Tip"),     QStringLiteral("Intrebari"),
            QStringLiteral("Corecte"), QStringLiteral("Gresite"), QStringLiteral("Rezultat"),
            QStringLiteral("Maxim"),   QStringLiteral("Durata"),  QStringLiteral("Set")};
}

QStringList historyRow(const RunRecord& run) {
    return {run.finishedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            run.kind == RunKind::Exam ? QStringLiteral("Examen") : QStringLiteral("Testare"),
            QString::number(run.asked),
            QString::number(run.right),
            QString::number(run.wrong),
            numberText(run.score, run.kind),
            numberText(run.maximum, run.kind),
            durationText(run.durationMs),
            run.setName};
}

// An exam is scaled to 0..100, so 30 points of 40 give 75. A maximum of zero or less gives 0
// rather than dividing by it.
double chartValue(const RunRecord& run) {
    if (run.kind == RunKind::SelfTest)
        return run.score;
    return run.maximum > 0 ? 100.0 * run.score / run.maximum : 0.0;
}

QByteArray historyCsv(const QList<RunRecord>& runs) {
    QByteArray csv;
    appendLine(csv, historyColumns());
    for (const RunRecord& run : runs)
        appendLine(csv, historyRow(run));
    return csv;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit. A failed open, write or
// commit leaves any earlier file as it was, and the message names the path with the file's error
// text.
Result<void> saveHistoryCsv(const QString& path, const QList<RunRecord>& runs) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(historyCsv(runs)) < 0 || !file.commit()) {
        return fail(QStringLiteral("Fisierul %1 nu a putut fi salvat: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return {};
}
