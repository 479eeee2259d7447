// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

/// FinishSet done the slow, obvious way: exclusiveWords for each question in
/// turn. The fast FinishSet must give exactly the same set.
void FinishSetLiteral(rec_grila& set);

/// A random set in memory (answers already labelled and folded), for comparing
/// the two: few letters and short words so substrings and case differences
/// happen often, plus blanks, punctuation and repeated words.
rec_grila randomSet(quint32 seed);
