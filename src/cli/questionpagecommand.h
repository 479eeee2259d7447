// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

/// page KIND FILE N [--chosen I] [--words W1,W2,...]: prints the page
/// fragment of question N (1-based) of the set in the page kind named as in
/// the program (qpChoice, qpReview, ...), so that set authors can see how a
/// question will look. I is the 0-based chosen answer (-1 for none), the
/// words are marked by the kinds that mark. Exit code as the other commands.
int runPage(const QStringList& args);
