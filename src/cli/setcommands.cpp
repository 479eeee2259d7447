// SPDX-License-Identifier: GPL-3.0-or-later
#include "setcommands.h"

#include "exclusivewords.h"
#include "reader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <functional>
#include <optional>

namespace {

bool isSetFile(const QString& path) {
    if (QFileInfo(path).isFile())
        return true;
    err() << "Fisierul pe care doresti sa il incarci nu a fost gasit.\n" << Qt::flush;
    return false;
}

// Prints why a load failed, and that a last question was left out.
bool reportLoad(const LoadOutcome& outcome) {
    if (!outcome.ok)
        err() << outcome.errorText() << '\n' << outcome.lastStep.text() << '\n';
    // The program loads such a file without a word; the author should hear of it.
    if (outcome.lastQuestionDropped) {
        err() << "Atentie: ultima intrebare nu este urmata de o linie goala si nu a fost "
                 "incarcata.\n";
    }
    err() << Qt::flush;
    return outcome.ok;
}

// Reads the one FILE argument as the program loads it, a question at a time
// (readFileQuestions): the set without its questions, or nothing after saying
// why. A large set never has to fit in memory whole.
std::optional<rec_grila> readArgument(const QStringList& args, int& exitCode,
                                      const QuestionFn& visit) {
    exitCode = 1;
    if (args.size() != 1) {
        exitCode = usageError(QStringLiteral("se asteapta exact un fisier"));
        return std::nullopt;
    }
    if (!isSetFile(args.first()))
        return std::nullopt;
    LoadOutcome outcome = readFileQuestions(args.first(), visit);
    if (!reportLoad(outcome))
        return std::nullopt;
    exitCode = 0;
    return std::move(outcome.set);
}

// Reads the file of `set` again, a question at a time; false, after saying
// so, when it no longer gives the same questions.
bool readAgain(const rec_grila& set, const QuestionFn& visit) {
    const LoadOutcome again = readFileQuestions(set.source, visit);
    if (again.ok && again.set.question_count == set.question_count &&
        again.set.answer_count == set.answer_count)
        return true;
    err() << "Fisierul s-a schimbat in timp ce era citit.\n" << Qt::flush;
    return false;
}

QJsonArray toJson(const vector_string& strings) {
    return QJsonArray::fromStringList(strings);
}

QJsonObject toJson(const rec_intrebare& q) {
    return QJsonObject{
        {QStringLiteral("text"), q.text},
        {QStringLiteral("answers"), toJson(q.answers)},
        {QStringLiteral("correct"), q.correct},
        {QStringLiteral("exclusive_words"), toJson(q.exclusive_words)},
    };
}

// One question as QJsonDocument would indent it inside the set's list. A
// JSON text never holds a line break inside a string, so every line can move.
QByteArray indentedQuestion(const rec_intrebare& q) {
    QByteArray text = QJsonDocument(toJson(q)).toJson(QJsonDocument::Indented);
    text.chop(1); // its closing line break
    QByteArray indented;
    indented.reserve(text.size() + text.count('\n') * 8 + 8);
    for (const QByteArray& line : text.split('\n'))
        indented.append("        ").append(line).append('\n');
    indented.chop(1);
    return indented;
}

// The set as QJsonDocument writes it indented, made one question at a time:
// a set's JSON is many times its size. `set` has no questions; `readQuestions`
// hands them out in order, false when that failed.
bool writeSetJson(const rec_grila& set, QTextStream& stream,
                  const std::function<bool(const QuestionFn&)>& readQuestions) {
    // Everything but the questions, with an empty list where they go.
    const QByteArray frame =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("source"), set.source},
                          {QStringLiteral("name"), set.name},
                          {QStringLiteral("online_id"), set.online_id},
                          {QStringLiteral("answer_count"), set.answer_count},
                          {QStringLiteral("question_count"), set.question_count},
                          {QStringLiteral("questions"), QJsonArray()},
                          {QStringLiteral("all_exclusive_words"), toJson(set.all_exclusive_words)},
                      })
            .toJson(QJsonDocument::Indented);
    // Only a key can stand before a line break like this: in strings quotes
    // and line breaks are escaped.
    const QByteArrayView emptyList("\"questions\": [\n    ]");
    const qsizetype at = frame.indexOf(emptyList);
    const qsizetype listOpen = at + emptyList.indexOf('\n') + 1;
    stream << frame.first(listOpen);
    int written = 0;
    const bool read = readQuestions([&](const rec_intrebare& q) {
        stream << indentedQuestion(q);
        stream << (++written < set.question_count ? ",\n" : "\n");
    });
    stream << frame.sliced(listOpen);
    return read;
}

// The rest of `inspect` once the file was read for its frame and correct
// answers: it is read again rather than kept, for its wrong answers, for each
// question's exclusive words to make the set's list, and to write it.
bool writeInspected(rec_grila& set, ExclusiveWordFinder& words) {
    ExclusiveWordUnion all;
    if (!readAgain(set, [&](const rec_intrebare& q) { words.scan(q); }) ||
        !readAgain(set, [&](const rec_intrebare& q) { all.add(words.wordsOf(q)); }))
        return false;
    set.all_exclusive_words = all.sorted();
    return writeSetJson(set, out(), [&](const QuestionFn& write) {
        return readAgain(set, [&](const rec_intrebare& q) {
            rec_intrebare finished = q;
            finished.exclusive_words = words.wordsOf(q);
            finished.exclusive_word_count = std::int32_t(finished.exclusive_words.size());
            write(finished);
        });
    });
}

} // namespace

std::optional<rec_grila> loadSetFile(const QString& path) {
    if (!isSetFile(path))
        return std::nullopt;
    LoadOutcome outcome = LoadFromFile(path);
    if (!reportLoad(outcome))
        return std::nullopt;
    return std::move(outcome.set);
}

int usageError(const QString& message) {
    err() << "quizora-cli: " << message << "\nIncercati 'quizora-cli --help'.\n" << Qt::flush;
    return usageExitCode;
}

int runCheck(const QStringList& args) {
    int exitCode = 0;
    const std::optional<rec_grila> set = readArgument(args, exitCode, [](const rec_intrebare&) {});
    if (set) {
        out() << "Grila: " << set->name << '\n'
              << "Intrebari: " << set->question_count << '\n'
              << "Raspunsuri pe intrebare: " << set->answer_count << '\n'
              << Qt::flush;
    }
    return exitCode;
}

int runInspect(const QStringList& args) {
    int exitCode = 0;
    ExclusiveWordFinder words;
    std::optional<rec_grila> set =
        readArgument(args, exitCode, [&](const rec_intrebare& q) { words.addCorrect(q); });
    if (set && !writeInspected(*set, words))
        exitCode = 1;
    out() << Qt::flush;
    return exitCode;
}
