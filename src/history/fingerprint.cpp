// SPDX-License-Identifier: GPL-3.0-or-later
#include "fingerprint.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

// Every piece goes in with its length first, so that moving text from one
// answer to the next can never give the same bytes.
void addNumber(QCryptographicHash& hash, qint64 value) {
    const quint64 bigEndian = qToBigEndian(quint64(value));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian));
}

void addText(QCryptographicHash& hash, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    addNumber(hash, utf8.size());
    hash.addData(utf8);
}

} // namespace

QString setFingerprint(const rec_grila& set) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addNumber(hash, set.questions.size());
    addNumber(hash, set.answer_count);
    for (const rec_intrebare& question : set.questions) {
        addText(hash, question.text);
        addNumber(hash, question.answers.size());
        for (const QString& answer : question.answers)
            addText(hash, answer);
        addNumber(hash, question.correct);
    }
    return QString::fromLatin1(hash.result().toHex());
}
