// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-cli: checks and inspects question sets the way the program reads them,
// prints their statistics, question pages and printable documents, converts
// question banks from and to the learning platforms' formats, and prints the
// recorded history of self-tests and exams.
#include "convertcommand.h"
#include "documentcommands.h"
#include "historycommand.h"
#include "qttranslation.h"
#include "questionpagecommand.h"
#include "setcommands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <functional>

namespace {

// One row of the dispatch table: the word matched against the first argument, the help text
// printed by printHelp, and the function that receives the remaining arguments and whose return
// value becomes the process exit code.
struct Command {
    const char* name;
    const char* usage;
    std::function<int(const QStringList&)> run;
};

// A function-local static built on first call, so printHelp and main walk the same table in the
// same order. The order here is the order of the help text. Usage strings pad the name to a column
// and continue on indented lines.
const QList<Command>& commands() {
    static const QList<Command> table{
        {"check",
         "check FILE          incarca grila si afiseaza numele, intrebarile si raspunsurile",
         runCheck},
        {"inspect", "inspect FILE        afiseaza grila incarcata ca obiect JSON", runInspect},
        {"stats",
         "stats [--exam-questions Q] [--answer-points V] FILE\n"
         "                      afiseaza pagina de date statistice (implicit Q si V din setari)",
         runStats},
        {"export",
         "export learn|test FILE OUT\n"
         "                      scrie documentul pentru invatare sau testare in fisierul OUT",
         runExport},
        {"convert",
         "convert [--from FORMAT] --to FORMAT IN OUT\n"
         "                      converteste grilele cu un singur raspuns corect intre formatele\n"
         "                      standard, aiken, gift si moodle-xml (--from ghicit din continut)",
         runConvert},
        {"page",
         "page KIND FILE N [--chosen I] [--words W1,W2,...]\n"
         "                      afiseaza intrebarea N ca pagina de tipul KIND: qpChoice,\n"
         "                      qpReview, qpListed, qpSummary, qpTestChoice, qpTestReview\n"
         "                      sau qpExamChoice",
         runPage},
        {"history",
         "history [FILE]      afiseaza ca CSV istoricul testarilor si examenelor: al grilei\n"
         "                      din FILE sau al tuturor grilelor",
         runHistory},
    };
    return table;
}

// Help goes to standard output rather than standard error because the user asked for it, and main
// then exits with 0.
void printHelp() {
    QTextStream out(stdout);
    out << "Folosire: quizora-cli COMANDA [ARGUMENTE]\n\n"
           "Verifica seturile de grile in formatul standard, asa cum le citeste Quizora.\n\n"
           "Comenzi:\n";
    for (const Command& command : commands())
        out << "  " << command.usage << '\n';
    out << "\nCoduri de iesire: 0 reusita, 1 grila are erori, 2 folosire gresita.\n";
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    installQtTranslation();
    // mid(1) drops the program path, leaving the command name and its arguments.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("lipseste comanda"));
    // takeFirst removes the name so each command sees only its own arguments, e.g. "quizora-cli
    // check a.txt" gives runCheck the list ["a.txt"].
    const QString name = args.takeFirst();
    // The help words are checked before the table, so none of them is ever looked up as a command.
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printHelp();
        return 0;
    }
    // An exact, case-sensitive comparison. The names in the table all differ, so at most one row
    // matches.
    for (const Command& command : commands()) {
        if (name == QLatin1StringView(command.name))
            return command.run(args);
    }
    // An unknown name is a usage error, so the exit code is 2.
    return usageError(QStringLiteral("comanda necunoscuta: %1").arg(name));
}
