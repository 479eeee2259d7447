// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>
#include <vector>

/// Wraps words in a marking in one pass over the text. The result is what
/// replacing the words one after the other (case-insensitively, in list order,
/// each in the previous result) gives, except that no word is ever found inside
/// the marking's own opening or closing piece: a later word may only match
/// plain text or the spelling an earlier word put in.
class WordMarker {
public:
    WordMarker(const QStringList& words, QLatin1StringView open);

    QString mark(const QString& text);
    /// Appends the marked text to `out`.
    void markInto(QString& out, QStringView text);

private:
    struct Occurrence {
        qsizetype start;
        qsizetype end;
        qsizetype word;
    };
    // Room for the occurrences in a usual question or answer without allocating.
    using Occurrences = QVarLengthArray<Occurrence, 32>;

    void markInto(QString& out, QStringView text, QStringView folded, qsizetype firstWord);
    Occurrences occurrences(QStringView folded, qsizetype firstWord) const;
    const QString& markedWord(qsizetype word);

    QStringList m_words;
    QStringList m_foldedWords;
    QLatin1StringView m_open;
    bool m_anyWord = false;
    QString m_folded; // the text being marked, case-folded; kept to reuse its storage
    // Each word's marking with the later words marked inside it, built once.
    std::vector<std::optional<QString>> m_marked;
};
