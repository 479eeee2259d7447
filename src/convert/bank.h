// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"
#include "result.h"
#include "text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// A question the conversion could not carry: its place in the input file
/// and its kind, as the user is told.
struct SkippedQuestion {
    int line = 0;
    QString kind;
};

/// A file a text refers to that the conversion does not carry, and the text
/// that stands in its place.
struct ReplacedFile {
    int line = 0;
    QString name;
    QString shownAs;
};

/// What a parser made of a file: the single-answer multiple-choice questions
/// as a set, what it skipped and what it left out of the questions it kept.
/// A parser fills it as it reads, then hands out `result()`: the bank, or
/// why the file is bad and nothing may be written.
class ParsedBank {
public:
    rec_grila set;
    QList<SkippedQuestion> skipped;
    QStringList dropped; ///< each thing left out once, e.g. the feedback
    QList<ReplacedFile> replacedFiles;

    /// Appends a question from its bare texts (no number or letter labels).
    /// Line breaks and other control characters become spaces, since the
    /// standard format holds one text per line.
    void addQuestion(const QString& text, const QStringList& answers, int correct);
    void skip(int line, const QString& kind) { skipped.append({line, kind}); }
    void replaceFile(int line, const QString& name, const QString& shownAs) {
        replacedFiles.append({line, name, shownAs});
    }
    void drop(const QString& what);
    /// Fails the parse with a message about line `line`; the first failure
    /// stands, and the parser stops reading once `failed()`.
    void fail(int line, const QString& message);
    bool failed() const { return m_failure.has_value(); }
    /// The bank read, or the failure that names the line.
    Result<ParsedBank> result() &&;

    /// Gives every question the answer count of the longest one, filling the
    /// others with blank slots. Returns how many questions got slots.
    int padAnswers();

private:
    std::optional<Failure> m_failure;
};

/// One question as the foreign formats write it: bare texts, and without the
/// blank slots the standard format needs for padding (unless the key names one).
struct Choices {
    QString text;
    QStringList answers;
    int correct = 0;
};
Choices choicesOf(const rec_intrebare& question);

/// Fails, saying why, when a learning platform's format cannot hold the set:
/// its multiple-choice questions need two choices at least; one with a single
/// choice would be read as a short answer or refused.
Result<void> enoughChoices(const rec_grila& set, QStringView format);

/// The text that stands for a blank answer slot in the standard format.
inline constexpr QLatin1StringView kBlankAnswer{"-"};

/// Splits decoded text into lines at LF, CR LF or CR; a UTF-8 byte-order mark
/// at the start is dropped.
QStringList textLines(QByteArrayView bytes);

/// Removes every HTML tag and collapses white space: a plain short form of a
/// text shown as markup.
QString plainText(const QString& html);
