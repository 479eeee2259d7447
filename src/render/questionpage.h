// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"
#include "wordmarker.h"

#include <QString>
#include <QStringList>
#include <optional>

/// The seven ways a question is shown. The "Test" and "Exam" kinds hide the
/// question's number; the "Choice" kinds make the answers clickable.
enum class QuestionPageKind {
    qpChoice,     ///< learning, answer hidden: clickable, exclusive words marked
    qpReview,     ///< learning, answer shown: coloured, exclusive words marked
    qpListed,     ///< reports and search results: correct answer green, found words marked
    qpSummary,    ///< end page of a self-test or exam: the chosen and the correct letter
    qpTestChoice, ///< self-test, waiting for an answer
    qpTestReview, ///< self-test, just answered: coloured
    qpExamChoice, ///< exam, waiting for an answer
};

/// One question of `set` as an HTML fragment (no html/head/body; it starts
/// with the font span). Texts of the set go in unescaped: their markup acts as
/// markup. Blank slots are left out and the others keep their own index.
/// `chosen` is the user's answer (or -1 where the kind allows none); `words`
/// are marked by the kinds that mark (empty: nothing marked). A question index
/// outside the set gives an empty string.
///
/// With an `answerToken` (letters and digits only) the clickable answers are
/// the view's kind: no handlers, and the attribute answerElementAttribute()
/// holding the token followed by the answer's click marker.
QString renderQuestionPage(const rec_grila& set, QuestionPageKind kind, int question, int chosen,
                           const QStringList& words = {}, const QString& answerToken = {});

/// Entries of the listed kind for many questions of one set, all marking the
/// same words: the marking is prepared once and the entry's storage reused.
class ListedEntries {
public:
    ListedEntries(const rec_grila& set, const QStringList& words);

    /// What renderQuestionPage gives for the question, listed with the words
    /// marked; valid until the next call.
    QStringView entry(int question);

private:
    const rec_grila& m_set;
    WordMarker m_marker;
    QString m_entry;
};

/// Wraps every occurrence of each word (case-insensitive, in list order) in
/// the yellow/red found-word marking, spelled as in the list. A later word is
/// also found in the spelling an earlier one put in, never in the marking's own
/// markup; markup of the text itself is searched as it stands. Empty words mark
/// nothing.
QString markFound(const QString& text, const QStringList& words);

/// Same as markFound with the pink/blue exclusive-word marking.
QString markExclusive(const QString& text, const QStringList& words);

/// The attribute that names a clickable answer on a page the view shows: the
/// page's token, then the answer's click marker.
QString answerElementAttribute();

/// The click marker of answer `index`: the title its link's handler writes.
QString clickMarker(int index);

/// The answer index that a page title reports through the click marker:
/// "qvx" (case-sensitive) followed by a decimal integer 0 to 255 (only the
/// first 255 characters after the prefix count). Any other title gives nothing.
std::optional<int> clickedAnswer(const QString& title);
