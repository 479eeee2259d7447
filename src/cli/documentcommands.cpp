// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentcommands.h"

#include "ansitext.h"
#include "arguments.h"
#include "exportdocuments.h"
#include "reader.h"
#include "setcommands.h"
#include "settings.h"
#include "statistics.h"

#include <QTextStream>
#include <limits>
#include <optional>

namespace {

const QString questionsOption = QStringLiteral("exam-questions");
const QString pointsOption = QStringLiteral("answer-points");

struct ExamSettings {
    int questions = 0;
    int answerPoints = 0;
};

// The command only reads two numbers: it never asks the keychain for the
// proxy password (which could make it wait for a keychain that is locked).
class NoSecrets final : public SecretStore {
public:
    Status read(QString&) override { return Status::Unavailable; }
    bool write(const QString&) override { return false; }
    void remove() override {}
};

// The exam settings as the program uses them at start: the stored ones, or the
// reset values when they cannot be read. Unlike the program, the command does
// not save the reset values over the stored ones.
ExamSettings storedExamSettings() {
    NoSecrets noSecrets;
    setSecretStore(&noSecrets);
    rec_setari s;
    if (!LoadSettings(s))
        ResetSettings(s);
    setSecretStore(nullptr);
    return {s.ExamenNumarIntrebari, s.ExamenValoareRaspuns};
}

// The count an option gives, or `unset` when it is not given.
Result<int> readCount(const std::optional<QString>& text, int unset, const QString& badText) {
    if (!text)
        return unset;
    const std::optional<int> number = numberIn(*text, 0, std::numeric_limits<int>::max());
    if (!number)
        return fail(badText);
    return *number;
}

} // namespace

int runStats(const QStringList& args) {
    CommandLine line(QStringLiteral("stats"),
                     {{questionsOption, QStringLiteral("Q")}, {pointsOption, QStringLiteral("V")}});
    if (const Result<void> read = line.read(args, 1, QStringLiteral("se asteapta exact un fisier"));
        !read)
        return usageError(read.message());

    ExamSettings exam;
    const std::optional<QString> questions = line.value(questionsOption);
    const std::optional<QString> points = line.value(pointsOption);
    if (!questions || !points)
        exam = storedExamSettings();
    const Result<int> questionCount =
        readCount(questions, exam.questions,
                  QStringLiteral("--exam-questions cere un numar intreg nenegativ"));
    if (!questionCount)
        return usageError(questionCount.message());
    const Result<int> answerPoints =
        readCount(points, exam.answerPoints,
                  QStringLiteral("--answer-points cere un numar intreg nenegativ"));
    if (!answerPoints)
        return usageError(answerPoints.message());
    exam = {*questionCount, *answerPoints};

    const Result<rec_grila> set = loadSetFile(line.positional().first());
    if (!set)
        return reportFailure(set.failure());
    out() << statisticsPage(*set, true, exam.questions, exam.answerPoints) << '\n' << Qt::flush;
    return 0;
}

int runExport(const QStringList& args) {
    if (args.size() != 3)
        return usageError(QStringLiteral("se asteapta learn sau test, fisierul grilei si "
                                         "fisierul de iesire"));
    ExportKind kind;
    if (args.at(0) == u"learn")
        kind = ExportKind::Learning;
    else if (args.at(0) == u"test")
        kind = ExportKind::Testing;
    else
        return usageError(QStringLiteral("se asteapta learn sau test, nu %1").arg(args.at(0)));

    const Result<rec_grila> set = loadSetFile(args.at(1));
    if (!set)
        return reportFailure(set.failure());
    if (set->questions.isEmpty()) {
        err() << "Nu s-a incarcat nicio grila.\n" << Qt::flush;
        return 1;
    }
    const Result<void> written =
        writeAnsiLines(args.at(2), exportDocument(*set, kind, ExportForm::File));
    if (!written)
        return reportFailure(written.failure());
    out() << "A fost salvat fisierul: " << args.at(2) << '\n' << Qt::flush;
    return 0;
}
