// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listedpage.h"
#include "questionset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

/// The text with only the letters A to Z lower-cased (letters with
/// diacritics stay as they are).
QString lowerAscii(QString text);

/// Splits a search text into terms: blanks (codes 1 to 32) and commas
/// separate them; a term in double quotes may hold both ("" stands for one
/// quote; an unclosed quote runs to the end). Two commas in a row, or a comma
/// at the very end, give an empty term. Terms keep their order. The text ends
/// at a NUL character, if it holds one.
QStringList splitSearchTerms(QStringView text);

/// The terms a search text stands for: the text trimmed and lower-cased
/// (A to Z), as one term when `exactText`, else split by splitSearchTerms.
QStringList searchTerms(const QString& text, bool exactText);

/// The check boxes of the search tab (all checked at first).
struct SearchOptions {
    std::array<bool, 3> states{true, true, true}; ///< learning states searched, by value
    bool questionTexts = true;
    bool correctAnswers = true;
    bool wrongAnswers = true;
    bool exactText = true; ///< the whole text as one term
    bool markFound = true; ///< mark the terms in the entries shown
};

/// Questions listed one after the other as list entries (correct answer green).
struct QuestionList {
    QList<int> questions; ///< their indices, in set order
    ListedPage html;      ///< their entries, nothing around them
};

/// The questions whose searched texts (as stored, numbers and letters
/// included) contain any term, compared after lower-casing A to Z, among the
/// questions whose state (`states`, one per question) is searched. An empty
/// term matches nothing.
QuestionList searchQuestions(const rec_grila& set, const QList<int>& states, const QString& text,
                             const SearchOptions& options);

/// "Nu s-a gasit nicio intrebare." or "Au fost gasite N intrebari.".
QString searchCountText(qsizetype count);

/// Every question in learning state `state`, in set order, unmarked.
QuestionList reportQuestions(const rec_grila& set, const QList<int>& states, int state);

/// The title of a report: "Lista intrebarilor asimilate:" and so on.
QString reportTitle(int state);

/// "Total: N intrebari asimilate." and so on, or "Nicio intrebare.".
QString reportCountText(int state, qsizetype count);
