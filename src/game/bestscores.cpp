// SPDX-License-Identifier: GPL-3.0-or-later
#include "bestscores.h"

#include "ansitext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>

using namespace bestscores;

namespace {

// Also the name a newly entered score receives until the player types one.
const QString defaultName = QStringLiteral("Anonim");
constexpr quint16 defaultScore = 500;

QString fromAnsi(const QByteArray& bytes) {
    // The file's bytes are read as Windows-1250, whatever the system's code page.
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// A decimal integer after any blanks, ending at a blank or the line's end;
// its low 16 bits, as a 16-bit variable takes it.
std::optional<quint16> readScore(QStringView text) {
    // Leading blanks are skipped and the number is the run up to the next blank; the rest of the
    // line is ignored, so "  742 x" reads 742.
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    qsizetype end = i;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    bool ok = false;
    // An empty run fails toInt, so a line with nothing after its name field keeps the default
    // entry.
    const int value = text.mid(i, end - i).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Only the low 16 bits are kept: 70000 becomes 4464, and -1 becomes 65535.
    return quint16(value);
}

std::optional<BestScore> parseLine(QStringView line) {
    // A line shorter than 15 characters becomes the whole name field; the score is then read from
    // an empty remainder and fails.
    QStringView name = line.left(NameWidth);
    const std::optional<quint16> score = readScore(line.mid(name.size()));
    if (!score)
        return std::nullopt;
    // Only leading spaces are removed, undoing the right alignment used when writing; trailing
    // spaces stay in the name.
    while (!name.isEmpty() && name.front() == u' ')
        name = name.mid(1);
    return BestScore{name.toString(), *score};
}

} // namespace

BestScores defaultBestScores() {
    BestScores table;
    table.fill(BestScore{defaultName, defaultScore});
    return table;
}

BestScores parseBestScores(const QByteArray& bytes) {
    // Starting from the defaults means a missing or bad line costs only its own place; lines past
    // the third are ignored.
    BestScores table = defaultBestScores();
    const QStringList lines = fromAnsi(bytes).split(u'\n');
    for (qsizetype place = 0; place < qsizetype(table.size()) && place < lines.size(); ++place) {
        QStringView line = lines[place];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const std::optional<BestScore> entry = parseLine(line))
            table[place] = *entry;
    }
    return table;
}

QString storableName(const QString& name) {
    // The name is converted to the code page and cut to 15 bytes before coming back, so it matches
    // what the file can hold and later return.
    return fromAnsi(toAnsi(name).left(NameWidth));
}

QStringList bestScoresLines(const BestScores& table) {
    QStringList lines;
    for (const BestScore& entry : table)
        // One pass per piece: a "%1" inside a name is text, not a place holder.
        lines << storableName(entry.Name).rightJustified(NameWidth) +
                     QString::number(entry.Score).rightJustified(ScoreWidth);
    return lines;
}

QByteArray bestScoresBytes(const BestScores& table) {
    return ansiLines(bestScoresLines(table));
}

BestScores readBestScores(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives the default table.
    if (!file.open(QIODevice::ReadOnly))
        return defaultBestScores();
    // Three short lines; anything past a few kilobytes is not this file's.
    return parseBestScores(file.read(4096));
}

Result<void> writeBestScores(const QString& path, const BestScores& table) {
    // mkpath's result is not checked; writeAnsiLines reports any failure to write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeAnsiLines(path, bestScoresLines(table));
}

int enterScore(BestScores& table, quint16 score) {
    for (int place = 0; place < int(table.size()); ++place) {
        // Only a strictly higher score stays above, so a tie takes the higher place: with 800,
        // 500, 500 a new 500 takes place 1, the old 500 moves to place 2, the third entry is
        // dropped, and 1 is returned.
        if (table[place].Score > score)
            continue;
        // Copying from the bottom up reads each entry before it is overwritten.
        for (int below = int(table.size()) - 1; below > place; --below)
            table[below] = table[below - 1];
        table[place] = BestScore{defaultName, score};
        return place;
    }
    return -1;
}

QString bestScoresPath() {
    // AppDataLocation depends on the application's and organization's names as set in
    // QCoreApplication.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Scoruri.txt");
}
