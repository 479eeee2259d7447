// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextStream>

/// Standard output and standard error as text streams, one each per process,
/// for the command-line programs.
QTextStream& out();
QTextStream& err();
