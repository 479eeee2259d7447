// SPDX-License-Identifier: GPL-3.0-or-later
#include "setimport.h"

#include "reader.h"
#include "storage.h"
#include "text.h"
#include "wireprotocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype maxNameLength = 200;

} // namespace

Result<SetText> checkSetText(const QByteArray& fileBytes) {
    SetText check;
    QStringList lines = fileLines(fileBytes);
    // The reader drops a byte-order mark with the question number; the served
    // text leaves it out so clients that show the raw text never see it.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (const QString& line : std::as_const(lines))
        check.text += line + QStringLiteral("\r\n");

    // Parse exactly what a client will download, read as a client reads it.
    const LoadOutcome outcome = readDownloadedSet(check.text.toUtf8(), QString());
    if (!outcome.ok)
        return fail(outcome.errorText());
    check.questionCount = outcome.set.question_count;
    check.answerCount = outcome.set.answer_count;
    return check;
}

Result<void> checkSetName(const QString& name) {
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("Numele setului este gol."));
    if (name != name.trimmed())
        return fail(QStringLiteral("Numele setului nu poate incepe sau se termina cu spatii."));
    if (name.size() > maxNameLength)
        return fail(QStringLiteral("Numele setului este prea lung (cel mult %1).")
                        .arg(counted(maxNameLength, u"caracter", u"caractere")));
    if (name.contains(wire::setSuffix))
        return fail(QStringLiteral("Numele setului nu poate contine textul \".txt\"."));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\?#+%").contains(c))
            return fail(QStringLiteral("Numele setului nu poate contine caracterele / \\ ? # + %, "
                                       "nici caractere de control."));
    }
    return {};
}

Result<ImportedSet> importSetFile(Storage& storage, const QString& path, const QString& name) {
    const QString setName = name.isEmpty() ? setNameFromPath(QFileInfo(path).fileName()) : name;
    if (const Result<void> named = checkSetName(setName); !named)
        return named.failure();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Fisierul nu s-a putut deschide: %1").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Fisierul nu s-a putut citi: %1").arg(path));

    const Result<SetText> check = checkSetText(bytes);
    if (!check)
        return fail(QStringLiteral("Setul nu a fost adaugat. %1").arg(check.message()));
    const Result<std::optional<qint64>> existing = storage.setIdByName(setName);
    if (!existing)
        return existing.failure();
    if (*existing)
        return fail(QStringLiteral("Exista deja un set cu numele \"%1\" (numarul %2).")
                        .arg(setName)
                        .arg(**existing));
    const Result<qint64> id =
        storage.addSet(setName, check->text, check->questionCount, check->answerCount);
    if (!id)
        return id.failure();
    return ImportedSet{*id, QStringLiteral("Setul \"%1\" a fost adaugat cu numarul %2 (%3, %4).")
                                .arg(setName)
                                .arg(*id)
                                .arg(counted(check->questionCount, u"intrebare", u"intrebari"))
                                .arg(counted(check->answerCount, u"varianta", u"variante"))};
}

QString importMessage(const Result<ImportedSet>& outcome) {
    return outcome ? outcome->message : outcome.message();
}

int importSetFolder(
    Storage& storage, const QString& folder,
    const std::function<void(const QString& file, const Result<ImportedSet>&)>& report) {
    const QDir dir(folder);
    int imported = 0;
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const Result<ImportedSet> outcome = importSetFile(storage, dir.filePath(file));
        if (outcome)
            ++imported;
        if (report)
            report(file, outcome);
    }
    return imported;
}
