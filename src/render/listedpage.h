// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class QObject;

/// Chosen questions of a set as entries of the listed kind, one after the
/// other, the words marked: what renderQuestionPage gives for each. The page
/// is made while it is read, a piece at a time, so that a list of a hundred
/// thousand questions never sits in memory whole. It keeps its own copy of
/// the set (shared until either side changes), so it can be read on any thread.
class ListedPage {
public:
    ListedPage() = default;
    ListedPage(const rec_grila& set, QList<int> questions, const QStringList& words);

    const QList<int>& questions() const { return m_questions; }
    qsizetype size() const { return m_questions.size(); }

    /// Entries `first` to `first + count - 1` (as many as there are), one
    /// after the other: a piece of the page, for a view that shows it growing.
    QString entries(qsizetype first, qsizetype count) const;

    /// A sequential reader of `head` and then the page's entries, in UTF-8
    /// (exactly what QString::toUtf8 gives). Every reader starts afresh.
    QIODevice* open(const QByteArray& head, QObject* parent = nullptr) const;

    /// The whole page at once.
    QByteArray toUtf8() const;
    QString toString() const { return QString::fromUtf8(toUtf8()); }

private:
    rec_grila m_set;
    QList<int> m_questions;
    QStringList m_words;
};
