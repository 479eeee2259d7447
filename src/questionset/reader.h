// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

/// One step of a load, as the loading window shows it. The status text is
/// built only when asked for: a large set passes through millions of steps
/// and the window shows only a few of them.
struct LoadStep {
    enum class Kind {
        Initial,       ///< nothing done yet
        Name,          ///< 2  "Se incarca numele grilei..."
        Variants,      ///< 4  "Se calculeaza numarul de variante..."
        ReadFile,      ///< 6  "Se incarca fisierul..."
        Download,      ///< 6  "Se descarca fisierul de pe internet..."
        QuestionCount, ///< 8  "Se calculeaza numarul de intrebari..."
        Question,      ///< P  "Se proceseaza intrebarea numarul N..."
        Answer,        ///< P  "Se proceseaza intrebarea numarul N, raspunsul numarul M..."
        Key,           ///< P  "Se proceseaza raspunsul intrebarii numarul N..."
        Finish,        ///< 100 "Se proceseaza raspunsurile corecte..."
    };
    int position = 0; ///< 0 to 100
    Kind kind = Kind::Initial;
    int question = 0; ///< N, 1-based, for the question steps
    int answer = 0;   ///< M, 1-based, for the answer step

    QString text() const;
};

/// Called at every step, in order; `step.text()` is the status text.
using ProgressFn = std::function<void(const LoadStep& step)>;

/// The result of a load. On failure `set` is incomplete and must be dropped.
struct LoadOutcome {
    bool ok = false;
    rec_grila set;
    int failedQuestion = 0;   ///< 1-based question where the load stopped
    bool noQuestions = false; ///< refused: the text holds no question block
    /// The text ends right after a key line: its last question lacks the empty
    /// line that closes a block and was left out, as the format wants. Set
    /// whether or not the load succeeded.
    bool lastQuestionDropped = false;
    LoadStep lastStep; ///< the step shown when the load ended

    /// The one line of the error box: "S-a gasit o eroare la intrebarea
    /// numarul N." or the refusal of a text without questions.
    QString errorText() const;
};

/// Splits a file's bytes into lines: Ctrl+Z ends the content, LF ends a line
/// (with a CR right before it), any other CR is dropped, each line is decoded
/// as UTF-8 with U+FFFD for every invalid byte; a byte-order mark stays as
/// U+FEFF at the start of the first line.
QStringList fileLines(QByteArrayView bytes);

/// Splits a downloaded body into lines at CR LF, LF or CR, each decoded as
/// UTF-8 (a break at the very end adds no line). A leading byte-order mark is
/// kept, like in a file, and dropped by the question step.
QStringList bodyLines(QByteArrayView bytes);

/// Answers per question: lines before the first blank line, minus one (-1 for
/// no lines or a blank first line).
int CountVariantsInLines(const QStringList& lines);

/// The set name of a local file: its file name with every ".txt" removed.
QString setNameFromPath(const QString& path);

/// The set name of a download URL: the last segment of its path (the query
/// left out), every ".txt" removed, every "+" a blank.
/// ".../Drept+penal.txt?get=17" -> "Drept penal".
QString setNameFromUrl(const QString& url);

/// Reads and parses a local file into a finished set (the steps 2 to 100).
[[nodiscard]] LoadOutcome LoadFromFile(const QString& path, const ProgressFn& ShowProgress = {});

/// Called with each question as soon as it is read.
using QuestionFn = std::function<void(const rec_intrebare& question)>;

/// Reads a file exactly as LoadFromFile does, but hands each question to
/// `visit` (text, answers, correct; no exclusive words) and keeps none: the
/// outcome's set has no questions. For going once through a set too large
/// to keep (ExclusiveWordFinder adds its exclusive words in more rounds).
[[nodiscard]] LoadOutcome readFileQuestions(const QString& path, const QuestionFn& visit);

/// Parses a file's bytes exactly as LoadFromFile parses the file at `path`
/// (which is not read; it only names the set).
[[nodiscard]] LoadOutcome readSetText(QByteArrayView bytes, const QString& path = {});

/// Reads a downloaded set: `source` is the URL, `name` comes from it
/// (setNameFromUrl) and `online_id` from its parameter "get"; the body is split
/// into lines (bodyLines) and parsed (the steps 4, 8, every question and 100).
/// The one reader of downloaded text, whoever downloaded it.
[[nodiscard]] LoadOutcome readDownloadedSet(QByteArrayView body, const QString& url,
                                            const ProgressFn& ShowProgress = {});
