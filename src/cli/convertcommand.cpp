// SPDX-License-Identifier: GPL-3.0-or-later
#include "convertcommand.h"

#include "arguments.h"
#include "convert.h"
#include "setcommands.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Shared by the option registration and the value lookups, so the two cannot disagree.
const QString fromOption = QStringLiteral("from");
const QString toOption = QStringLiteral("to");

// `ok` is true only when the file opened and no error followed `readAll`, so a read that fails
// partway counts as a failure.
QByteArray readInput(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    QByteArray bytes = ok ? file.readAll() : QByteArray();
    ok = ok && file.error() == QFileDevice::NoError;
    return bytes;
}

// `QSaveFile` replaces `path` only on `commit`, so an open, short write or commit failure leaves
// an existing output file as it was.
bool writeOutput(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int runConvert(const QStringList& args) {
    CommandLine line(QStringLiteral("convert"), {{fromOption, QStringLiteral("FORMAT")},
                                                 {toOption, QStringLiteral("FORMAT")}});
    if (!line.read(args, 2, QStringLiteral("se asteapta fisierul IN si fisierul OUT")))
        return usageExitCode;
    const QStringList files = line.positional();
    const std::optional<QString> toName = line.value(toOption);
    const std::optional<QString> fromName = line.value(fromOption);
    // `--to` is required, while `--from` is optional and guessed when absent.
    if (!toName)
        return usageError(QStringLiteral("lipseste --to FORMAT"));
    const std::optional<BankFormat> to = formatNamed(*toName);
    std::optional<BankFormat> from;
    if (fromName)
        from = formatNamed(*fromName);
    // An unknown `--to`, or a `--from` that is given but unknown, is a usage error. For example,
    // `--from xml` sets `fromName` but leaves `from` empty.
    if (!to || (fromName && !from))
        return usageError(QStringLiteral("formatele cunoscute sunt standard, aiken, gift si "
                                         "moodle-xml"));

    bool read = false;
    const QByteArray input = readInput(files[0], read);
    if (!read) {
        err() << "Fisierul " << files[0] << " nu poate fi citit.\n" << Qt::flush;
        return 1;
    }
    // The format is guessed from the bytes only when `--from` was not given, and the guess is
    // printed to stderr so the user can check it.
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
    // Notices are printed before the success check, so they show even when the conversion fails.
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
    // stderr is flushed before the count goes to stdout, so on a shared terminal the notices come
    // before the summary.
    err() << Qt::flush;
    out() << "Intrebari convertite: " << conversion.converted << '\n' << Qt::flush;
    return 0;
}
