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

namespace {

const QString droppedLastQuestion =
    QStringLiteral("Atentie: ultima intrebare nu este urmata de o linie goala si nu a fost "
                   "incarcata.");

// The set a load gave, or why it failed. The program loads a file whose last
// question is left out without a word; the author should hear of it.
Result<rec_grila> loadedSet(LoadOutcome outcome) {
    const QString dropped = outcome.lastQuestionDropped ? droppedLastQuestion : QString();
    if (!outcome.ok) {
        QString why = outcome.errorText() + u'\n' + outcome.lastStep.text();
        if (!dropped.isEmpty())
            why += u'\n' + dropped;
        return fail(why);
    }
    if (!dropped.isEmpty())
        err() << dropped << '\n' << Qt::flush;
    return std::move(outcome.set);
}

Result<void> isSetFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Fisierul pe care doresti sa il incarci nu a fost gasit."));
    return {};
}

// Reads the one FILE argument as the program loads it, a question at a time
// (readFileQuestions), and runs `use` on the set without its questions; the
// command's exit code. A large set never has to fit in memory whole.
int withSetArgument(const QStringList& args, const QuestionFn& visit,
                    const std::function<int(rec_grila&)>& use) {
    if (args.size() != 1)
        return usageError(QStringLiteral("se asteapta exact un fisier"));
    if (const Result<void> found = isSetFile(args.first()); !found)
        return reportFailure(found.failure());
    Result<rec_grila> set = loadedSet(readFileQuestions(args.first(), visit));
    if (!set)
        return reportFailure(set.failure());
    return use(*set);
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

Result<rec_grila> loadSetFile(const QString& path) {
    if (const Result<void> found = isSetFile(path); !found)
        return found.failure();
    return loadedSet(LoadFromFile(path));
}

int reportFailure(const Failure& failure) {
    err() << failure.message << '\n' << Qt::flush;
    return 1;
}

int usageError(const QString& message) {
    err() << "quizora-cli: " << message << "\nIncercati 'quizora-cli --help'.\n" << Qt::flush;
    return usageExitCode;
}

int runCheck(const QStringList& args) {
    return withSetArgument(
        args, [](const rec_intrebare&) {},
        [](const rec_grila& set) {
            out() << "Grila: " << set.name << '\n'
                  << "Intrebari: " << set.question_count << '\n'
                  << "Raspunsuri pe intrebare: " << set.answer_count << '\n'
                  << Qt::flush;
            return 0;
        });
}

int runInspect(const QStringList& args) {
    ExclusiveWordFinder words;
    const int exitCode = withSetArgument(
        args, [&](const rec_intrebare& q) { words.addCorrect(q); },
        [&](rec_grila& set) { return writeInspected(set, words) ? 0 : 1; });
    out() << Qt::flush;
    return exitCode;
}
