// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

/// convert [--from FORMAT] --to FORMAT IN OUT: carries the single-answer
/// multiple-choice questions of a bank from one format to another. Returns 0
/// when at least one question was written, 1 when none, 2 for usage errors.
int runConvert(const QStringList& args);
