// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

/// The words of one correct answer (without its letter label) that occur in no
/// wrong answer of the set, in the answer's order, repeats kept: every word
/// compared with every wrong answer, the definition itself.
QStringList exclusiveWords(const rec_grila& set, const QString& text);

/// FinishSet done the slow, obvious way: exclusiveWords for each question in
/// turn. The fast FinishSet must give exactly the same set.
void FinishSetLiteral(rec_grila& set);

/// A random set in memory (answers already labelled and folded), for comparing
/// the two: few letters and short words so substrings and case differences
/// happen often, plus blanks, punctuation and repeated words.
rec_grila randomSet(quint32 seed);

/// Answers per question of a file: CountVariantsInLines over its lines; -1
/// for a file that cannot be read.
int CountVariantsInFile(const QString& path);
