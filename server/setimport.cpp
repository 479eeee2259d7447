// SPDX-License-Identifier: GPL-3.0-or-later
#include "setimport.h"

#include "reader.h"
#include "storage.h"
#include "text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype maxNameLength = 200;

} // namespace

SetCheck checkSetText(const QByteArray& fileBytes) {
    SetCheck check;
    QStringList lines = fileLines(fileBytes);
    // The reader drops a byte-order mark with the question number; the served
    // text leaves it out so clients that show the raw text never see it.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (const QString& line : std::as_const(lines))
        check.text += line + QStringLiteral("\r\n");

    // Parse exactly what a client will download, read as a client reads it.
    const LoadOutcome outcome = readDownloadedSet(check.text.toUtf8(), QString());
    if (!outcome.ok) {
        check.error = outcome.errorText();
        return check;
    }
    check.ok = true;
    check.questionCount = outcome.set.question_count;
    check.answerCount = outcome.set.answer_count;
    return check;
}

QString setNameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("Numele setului este gol.");
    if (name != name.trimmed())
        return QStringLiteral("Numele setului nu poate incepe sau se termina cu spatii.");
    if (name.size() > maxNameLength)
        return QStringLiteral("Numele setului este prea lung (cel mult %1).")
            .arg(counted(maxNameLength, u"caracter", u"caractere"));
    if (name.contains(QStringLiteral(".txt")))
        return QStringLiteral("Numele setului nu poate contine textul \".txt\".");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\?#+%").contains(c))
            return QStringLiteral("Numele setului nu poate contine caracterele / \\ ? # + %, "
                                  "nici caractere de control.");
    }
    return {};
}

QString setDownloadPath(const QString& name, qint64 id) {
    QString segment = name;
    segment.replace(u' ', u'+');
    return QStringLiteral("/grile/%1.txt?get=%2").arg(segment).arg(id);
}

ImportOutcome importSetFile(Storage& storage, const QString& path, const QString& name) {
    const QString setName = name.isEmpty() ? setNameFromPath(QFileInfo(path).fileName()) : name;
    if (const QString problem = setNameProblem(setName); !problem.isEmpty())
        return {false, 0, problem};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, 0, QStringLiteral("Fisierul nu s-a putut deschide: %1").arg(path)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, 0, QStringLiteral("Fisierul nu s-a putut citi: %1").arg(path)};

    const SetCheck check = checkSetText(bytes);
    if (!check.ok)
        return {false, 0, QStringLiteral("Setul nu a fost adaugat. %1").arg(check.error)};
    const Lookup<qint64> existing = storage.setIdByName(setName);
    if (existing.failed)
        return {false, 0, storage.lastError()};
    if (existing.row)
        return {false, 0,
                QStringLiteral("Exista deja un set cu numele \"%1\" (numarul %2).")
                    .arg(setName)
                    .arg(*existing.row)};
    const std::optional<qint64> id =
        storage.addSet(setName, check.text, check.questionCount, check.answerCount);
    if (!id)
        return {false, 0, storage.lastError()};
    return {true, *id,
            QStringLiteral("Setul \"%1\" a fost adaugat cu numarul %2 (%3, %4).")
                .arg(setName)
                .arg(*id)
                .arg(counted(check.questionCount, u"intrebare", u"intrebari"))
                .arg(counted(check.answerCount, u"varianta", u"variante"))};
}

int importSetFolder(Storage& storage, const QString& folder,
                    const std::function<void(const QString& file, const ImportOutcome&)>& report) {
    const QDir dir(folder);
    int imported = 0;
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const ImportOutcome outcome = importSetFile(storage, dir.filePath(file));
        if (outcome.ok)
            ++imported;
        if (report)
            report(file, outcome);
    }
    return imported;
}
