// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QString>

/// The complete HTML document describing how the correct answers of `set` are
/// distributed (by letter and by length), the score a purely statistical guess
/// would reach in an exam of `examQuestions` questions worth `answerPoints`
/// each, and, when `withWords`, the set's exclusive words. Percentages use the
/// decimal separator of the user's locale. A set without questions gives a
/// page with every percentage zero and 0 points.
QString statisticsPage(const rec_grila& set, bool withWords, int examQuestions, int answerPoints);

/// The text after "Rezultatul statistic:": "<b>P</b>/T puncte obtinute", where
/// P are the points of the statistical guess, rounded half to even, and T is
/// examQuestions x answerPoints.
QString statisticalResult(const rec_grila& set, int examQuestions, int answerPoints);

/// 0 when `answer` is the question's shortest slot, 2 when it is the longest,
/// else 1. Blank slots count; on ties the last slot wins. `question` must lie
/// within the set.
int lengthCategory(const rec_grila& set, int question, int answer);
