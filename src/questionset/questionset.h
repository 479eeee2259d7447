// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

/// A growable list of strings with value semantics: copies never share edits.
using vector_string = QStringList;

/// One question of a set.
struct rec_intrebare {
    QString text;                   ///< "N. " + question text, N its 1-based position
    QString reserved_text;          ///< never filled by loading
    vector_string answers;          ///< "A) ...", "B) ...": answer_count entries, folded
    vector_string reserved_answers; ///< answer_count empty entries
    std::int32_t correct = 0;       ///< 0-based index into answers
    std::int32_t exclusive_word_count = 0;
    vector_string exclusive_words; ///< words of the correct answer found in no wrong answer
};

/// A whole question set. The default value is the empty set held before any load.
struct rec_grila {
    QList<rec_intrebare> questions;
    std::int32_t question_count = 0;
    std::int32_t answer_count = 0;
    QString source;    ///< local path, or the download URL as handed to the loader
    QString name;      ///< display name, also the export title and file name
    QString online_id; ///< "get" parameter of the download URL; empty for local files
    vector_string all_exclusive_words; ///< union of every question's list, sorted, once each
};

/// A deep copy of a set, field by field.
rec_grila CopySet(const rec_grila& set);

/// Completes a parsed set: every question's exclusive words and the set-wide
/// sorted list. Every `correct` must lie within its question's answers.
/// Runs in time linear in the set's text.
void FinishSet(rec_grila& set);

/// Union of the questions' exclusive words: sorted without regard to case, each
/// word once (ignoring case, the first spelling met stays).
QStringList collectExclusiveWords(const rec_grila& set);
