// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank.h"

#include <QByteArray>
#include <QByteArrayView>

/// Reads Moodle XML: the <question type="multichoice"> elements with
/// <single>true</single> and one answer of fraction 100 are kept, with their
/// text as it stands (markup too) except for one paragraph enclosing a whole
/// text, which goes, and images and links to the export's files
/// ("@@PLUGINFILE@@"), which give way to their description or text (listed in
/// replacedFiles); categories are ignored, every other question is skipped
/// with the line of its element. Malformed XML fails.
Result<ParsedBank> readMoodleXml(QByteArrayView bytes);

/// Writes a <quiz> that Moodle's importer takes: one multichoice question per
/// question of the set, single answer, answers in their order (shuffleanswers
/// 0), fractions 100 and 0, texts as HTML.
/// Every question must have at least two choices (see enoughChoices).
QByteArray writeMoodleXml(const rec_grila& set);
