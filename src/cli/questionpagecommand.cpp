// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionpagecommand.h"

#include "arguments.h"
#include "questionpage.h"
#include "setcommands.h"

#include <QTextStream>
#include <array>
#include <optional>
#include <utility>

namespace {

// Each name is both registered with CommandLine and used again to look up its value, so one
// constant keeps the two in step.
const QString chosenOption = QStringLiteral("chosen");
const QString wordsOption = QStringLiteral("words");

// Maps each name accepted on the command line to its page kind. The array size must equal the
// number of entries, and kindList prints the names in this order.
constexpr std::array<std::pair<const char*, QuestionPageKind>, 7> kindNames{{
    {"qpChoice", QuestionPageKind::qpChoice},
    {"qpReview", QuestionPageKind::qpReview},
    {"qpListed", QuestionPageKind::qpListed},
    {"qpSummary", QuestionPageKind::qpSummary},
    {"qpTestChoice", QuestionPageKind::qpTestChoice},
    {"qpTestReview", QuestionPageKind::qpTestReview},
    {"qpExamChoice", QuestionPageKind::qpExamChoice},
}};

// An exact, case-sensitive match. Any other text gives nullopt, which runPage reports together
// with the valid names.
std::optional<QuestionPageKind> kindNamed(const QString& name) {
    for (const auto& [kindName, kind] : kindNames) {
        if (name == QLatin1StringView(kindName))
            return kind;
    }
    return std::nullopt;
}

// Yields the error's list of choices, "qpChoice, qpReview, ..., qpExamChoice", in table order.
QString kindList() {
    QStringList names;
    for (const auto& entry : kindNames)
        names << QLatin1StringView(entry.first);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Checks run in order: arguments, page kind, set file, question number, chosen index. Each failure
// returns before anything is rendered. Only a set that fails to load gives exit 1 through
// reportFailure; every other failure is a usage error, exit 2.
int runPage(const QStringList& args) {
    CommandLine line(QStringLiteral("page"), {{chosenOption, QStringLiteral("I")},
                                              {wordsOption, QStringLiteral("W1,W2,...")}});
    // The code below reads positional entries 0 to 2, so it relies on a successful read having
    // left three positional arguments.
    if (const Result<void> read = line.read(args, 3,
                                            QStringLiteral("se asteapta tipul paginii, fisierul "
                                                           "grilei si numarul intrebarii"));
        !read)
        return usageError(read.message());
    const QStringList positional = line.positional();
    const std::optional<QuestionPageKind> kind = kindNamed(positional.at(0));
    if (!kind) {
        return usageError(QStringLiteral("tip de pagina necunoscut: %1 (se asteapta unul dintre "
                                         "%2)")
                              .arg(positional.at(0), kindList()));
    }
    const Result<rec_grila> set = loadSetFile(positional.at(1));
    if (!set)
        return reportFailure(set.failure());
    // The upper bound comes from the loaded set, e.g. a set of 40 questions accepts N from 1 to
    // 40.
    const int count = int(set->questions.size());
    const std::optional<int> number = numberIn(positional.at(2), 1, count);
    if (!number) {
        return usageError(QStringLiteral("numarul intrebarii trebuie sa fie intre 1 si %1, nu %2")
                              .arg(count)
                              .arg(positional.at(2)));
    }
    int chosen = -1;
    if (const std::optional<QString> chosenText = line.value(chosenOption)) {
        // With 4 answers the accepted range is -1 to 3, where -1 means no answer was chosen. When
        // the option is absent, chosen keeps its default of -1.
        const std::optional<int> index = numberIn(*chosenText, -1, set->answer_count - 1);
        if (!index) {
            return usageError(QStringLiteral("--chosen trebuie sa fie intre -1 si %1")
                                  .arg(set->answer_count - 1));
        }
        chosen = *index;
    }
    // The end page names the chosen letter: it needs a real answer.
    if (*kind == QuestionPageKind::qpSummary && chosen < 0)
        return usageError(QStringLiteral("qpSummary cere --chosen cu un raspuns intre 0 si %1")
                              .arg(set->answer_count - 1));
    // The list is split at commas with no trimming, so "a, b" keeps the space before b. An absent
    // option gives an empty list.
    const std::optional<QString> wordList = line.value(wordsOption);
    const QStringList words = wordList ? wordList->split(u',') : QStringList();
    // N is turned into a 0-based index here: N = 1 renders index 0.
    out() << renderQuestionPage(*set, *kind, *number - 1, chosen, words) << '\n' << Qt::flush;
    return 0;
}
