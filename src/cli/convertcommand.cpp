// SPDX-License-Identifier: GPL-3.0-or-later
#include "convertcommand.h"

#include "convert.h"
#include "setcommands.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>

namespace {

QByteArray readInput(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = ok ? file.readAll() : QByteArray();
    ok = ok && file.error() == QFileDevice::NoError;
    return bytes;
}

bool writeOutput(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int runConvert(const QStringList& args) {
    QCommandLineParser parser;
    const QString fromOption = QStringLiteral("from");
    const QString toOption = QStringLiteral("to");
    parser.addOption({fromOption, QString(), QStringLiteral("FORMAT")});
    parser.addOption({toOption, QString(), QStringLiteral("FORMAT")});
    if (!parser.parse(QStringList{QStringLiteral("convert")} + args))
        return usageError(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return usageError(QStringLiteral("se asteapta fisierul IN si fisierul OUT"));
    if (!parser.isSet(toOption))
        return usageError(QStringLiteral("lipseste --to FORMAT"));
    const std::optional<BankFormat> to = formatNamed(parser.value(toOption));
    std::optional<BankFormat> from;
    if (parser.isSet(fromOption))
        from = formatNamed(parser.value(fromOption));
    if (!to || (parser.isSet(fromOption) && !from))
        return usageError(QStringLiteral("formatele cunoscute sunt standard, aiken, gift si "
                                         "moodle-xml"));

    bool read = false;
    const QByteArray input = readInput(files[0], read);
    if (!read) {
        err() << "Fisierul " << files[0] << " nu poate fi citit.\n" << Qt::flush;
        return 1;
    }
    if (!from) {
        from = guessFormat(input);
        if (!from) {
            err() << "Formatul fisierului " << files[0]
                  << " nu a putut fi recunoscut; indicati-l cu --from.\n"
                  << Qt::flush;
            return 1;
        }
        err() << "Formatul recunoscut al fisierului " << files[0] << ": " << formatName(*from)
              << '\n';
    }

    const Conversion conversion = convertBank(input, *from, *to);
    for (const QString& notice : conversion.notices)
        err() << notice << '\n';
    if (!conversion.ok()) {
        err() << conversion.error << "\nFisierul " << files[1] << " nu a fost scris.\n"
              << Qt::flush;
        return 1;
    }
    if (!writeOutput(files[1], conversion.output)) {
        err() << "Fisierul " << files[1] << " nu poate fi scris.\n" << Qt::flush;
        return 1;
    }
    err() << Qt::flush;
    out() << "Intrebari convertite: " << conversion.converted << '\n' << Qt::flush;
    return 0;
}
