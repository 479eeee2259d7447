// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

/// One place of the best-scores table.
struct BestScore {
    QString Name;
    quint16 Score = 0;

    bool operator==(const BestScore&) const = default;
};

/// Places 1 to 3, the highest first; the order comes from insertion only.
using BestScores = std::array<BestScore, 3>;

namespace bestscores {
constexpr int NameWidth = 15;
constexpr int ScoreWidth = 3;
} // namespace bestscores

/// "Anonim" with 500 on every place.
BestScores defaultBestScores();

/// The table from the bytes of "Scoruri.txt" (Windows-1250, CR LF or LF).
/// Each line is a 15-character name field followed by the score; a missing
/// line or one whose score is not a number keeps the default entry for its
/// place and costs none of the others.
BestScores parseBestScores(const QByteArray& bytes);
/// The file's lines (without their ends): each name right-aligned in 15
/// characters, the score at least 3 wide.
QStringList bestScoresLines(const BestScores& table);
/// The file's bytes: those lines in Windows-1250, each ended by CR LF.
QByteArray bestScoresBytes(const BestScores& table);

/// The table in `path`; the defaults when it cannot be read.
BestScores readBestScores(const QString& path);
/// Writes the table to `path` atomically (the folder is made when missing);
/// on failure the old file stays and the failure says why.
Result<void> writeBestScores(const QString& path, const BestScores& table);

/// Enters a final score: the first place whose score is less than or equal to
/// it (ties go above) takes "Anonim" with `score`, the places below move down
/// and the third is dropped. The place's index (0-2), or -1 when none qualifies.
int enterScore(BestScores& table, quint16 score);

/// What the file can hold of a name: the code page's rendering, 15 characters.
QString storableName(const QString& name);

/// "Scoruri.txt" in the user's data folder.
QString bestScoresPath();
