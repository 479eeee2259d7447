// SPDX-License-Identifier: GPL-3.0-or-later
#include "convertcommand.h"

#include "arguments.h"
#include "convert.h"
#include "setcommands.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString fromOption = QStringLiteral("from");
const QString toOption = QStringLiteral("to");

Result<QByteArray> readInput(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return fail(QStringLiteral("Fisierul %1 nu poate fi citit.").arg(path));
}

Result<void> writeOutput(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return fail(QStringLiteral("Fisierul %1 nu poate fi scris.").arg(path));
}

} // namespace

int runConvert(const QStringList& args) {
    CommandLine line(QStringLiteral("convert"), {{fromOption, QStringLiteral("FORMAT")},
                                                 {toOption, QStringLiteral("FORMAT")}});
    if (const Result<void> read = line.read(args, 2,
                                            QStringLiteral("se asteapta fisierul IN si "
                                                           "fisierul OUT"));
        !read)
        return usageError(read.message());
    const QStringList files = line.positional();
    const std::optional<QString> toName = line.value(toOption);
    const std::optional<QString> fromName = line.value(fromOption);
    if (!toName)
        return usageError(QStringLiteral("lipseste --to FORMAT"));
    const std::optional<BankFormat> to = formatNamed(*toName);
    std::optional<BankFormat> from;
    if (fromName)
        from = formatNamed(*fromName);
    if (!to || (fromName && !from))
        return usageError(QStringLiteral("formatele cunoscute sunt standard, aiken, gift si "
                                         "moodle-xml"));

    const Result<QByteArray> read = readInput(files[0]);
    if (!read)
        return reportFailure(read.failure());
    const QByteArray& input = *read;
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
    if (!conversion.written) {
        err() << conversion.written.message() << "\nFisierul " << files[1] << " nu a fost scris.\n"
              << Qt::flush;
        return 1;
    }
    if (const Result<void> saved = writeOutput(files[1], conversion.written->output); !saved)
        return reportFailure(saved.failure());
    err() << Qt::flush;
    out() << "Intrebari convertite: " << conversion.written->converted << '\n' << Qt::flush;
    return 0;
}
