// SPDX-License-Identifier: GPL-3.0-or-later
#include "oracle.h"

#include "exclusivewords.h"
#include "reader.h"
#include "text.h"

#include <QFile>
#include <QRandomGenerator>

// Goes word by word through answerWords(text) and, for each word, through every wrong answer of
// every question with its label stripped; a wrong answer that contains the word as a
// case-sensitive substring drops it, so "lege" is dropped by "legea" while "Roma" survives "roma".
// Answers at a question's correct index are never searched.
QStringList exclusiveWords(const rec_grila& set, const QString& text) {
    QStringList result;
    for (QStringView word : answerWords(text)) {
        bool inWrongAnswer = false;
        for (const rec_intrebare& q : set.questions) {
            // The loop condition and the break below stop at the first hit, since no later
            // question can bring a dropped word back.
            for (qsizetype j = 0; j < q.answers.size() && !inWrongAnswer; ++j) {
                if (j != q.correct && withoutLabel(q.answers[j]).contains(word))
                    inWrongAnswer = true;
            }
            if (inWrongAnswer)
                break;
        }
        if (!inWrongAnswer)
            result.append(word.toString());
    }
    return result;
}

// Each question's list and count are overwritten, not extended, and collectExclusiveWords runs
// after the loop so it sees every new list; answers.at(correct) needs each correct index in range.
void FinishSetLiteral(rec_grila& set) {
    for (rec_intrebare& q : set.questions) {
        q.exclusive_words = exclusiveWords(set, withoutLabel(q.answers.at(q.correct)));
        q.exclusive_word_count = std::int32_t(q.exclusive_words.size());
    }
    set.all_exclusive_words = collectExclusiveWords(set);
}

namespace {

// Joins zero to five pieces (bounded's upper end is exclusive), each followed by a space two times
// in three, so pieces often glue into words such as "abba" that contain shorter ones.
QString randomText(QRandomGenerator& random) {
    static const QString pieces[] = {
        QStringLiteral("a"),       QStringLiteral("b"),      QStringLiteral("A"),
        QStringLiteral("ab"),      QStringLiteral("Ab"),     QStringLiteral("ba"),
        QStringLiteral("abc"),     QStringLiteral("(c)"),    QStringLiteral("1+2"),
        QStringLiteral("x*"),      QStringLiteral("aB"),     QStringLiteral("\u0219t"),
        QStringLiteral("\u00a0"),  QStringLiteral("\ufeff"), QStringLiteral(", "),
        QStringLiteral("  "),      QStringLiteral("-"),      QStringLiteral("."),
        QStringLiteral("\u00e2b"), QStringLiteral("bab"),
    };
    const int count = random.bounded(0, 6);
    QString text;
    for (int i = 0; i < count; ++i) {
        text += pieces[random.bounded(int(std::size(pieces)))];
        if (random.bounded(3) != 0)
            text += u' ';
    }
    return text;
}

} // namespace

// The same seed always gives the same set, so a failing seed can be replayed; sets have 1 to 4
// answers and 1 to 11 questions.
rec_grila randomSet(quint32 seed) {
    QRandomGenerator random(seed);
    rec_grila set;
    set.answer_count = random.bounded(1, 5);
    set.question_count = random.bounded(1, 12);
    for (int i = 0; i < set.question_count; ++i) {
        rec_intrebare q;
        q.text = QStringLiteral("%1. Intrebare").arg(i + 1);
        for (int j = 0; j < set.answer_count; ++j)
            q.answers.append(
                foldDiacritics(QChar(u'A' + j) + QStringLiteral(") ") + randomText(random)));
        q.reserved_answers.resize(set.answer_count);
        q.correct = random.bounded(set.answer_count);
        set.questions.append(q);
    }
    return set;
}

// -1 only when the file cannot be opened; otherwise the result is whatever CountVariantsInLines
// returns.
int CountVariantsInFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return CountVariantsInLines(fileLines(file.readAll()));
}
