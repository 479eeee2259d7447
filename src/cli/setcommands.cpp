// SPDX-License-Identifier: GPL-3.0-or-later
#include "setcommands.h"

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

// Runs `use` on the set of the one FILE argument; the command's exit code.
int withSetArgument(const QStringList& args, const std::function<void(const rec_grila&)>& use) {
    if (args.size() != 1)
        return usageError(QStringLiteral("se asteapta exact un fisier"));
    const Result<rec_grila> set = loadSetFile(args.first());
    if (!set)
        return reportFailure(set.failure());
    use(*set);
    return 0;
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
// a set's JSON is many times its size, and the set is in memory already.
void writeSetJson(const rec_grila& set, QTextStream& stream) {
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
    for (qsizetype i = 0; i < set.questions.size(); ++i) {
        stream << indentedQuestion(set.questions.at(i));
        stream << (i + 1 < set.questions.size() ? ",\n" : "\n");
    }
    stream << frame.sliced(listOpen);
}

} // namespace

Result<rec_grila> loadSetFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Fisierul pe care doresti sa il incarci nu a fost gasit."));
    LoadOutcome outcome = LoadFromFile(path);
    // The program loads such a file without a word; the author should hear of it.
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

int reportFailure(const Failure& failure) {
    err() << failure.message << '\n' << Qt::flush;
    return 1;
}

int usageError(const QString& message) {
    err() << "quizora-cli: " << message << "\nIncercati 'quizora-cli --help'.\n" << Qt::flush;
    return usageExitCode;
}

int runCheck(const QStringList& args) {
    return withSetArgument(args, [](const rec_grila& set) {
        out() << "Grila: " << set.name << '\n'
              << "Intrebari: " << set.question_count << '\n'
              << "Raspunsuri pe intrebare: " << set.answer_count << '\n'
              << Qt::flush;
    });
}

int runInspect(const QStringList& args) {
    const int exitCode =
        withSetArgument(args, [](const rec_grila& set) { writeSetJson(set, out()); });
    out() << Qt::flush;
    return exitCode;
}
