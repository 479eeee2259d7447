// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

namespace {
// Code 32 is the space. Everything at or below it counts, so tabs, line breaks and NUL are trimmed
// as well.
bool isTrimmed(QChar c) {
    return c.unicode() <= 32;
}
} // namespace

QStringView trimmedView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString Trim(QStringView text) {
    return trimmedView(text).toString();
}

// Only the first ")" ends the label. For example, "B) - " trims to "B) -", keeps "-" after the
// parenthesis and is blank. A text without ")" is judged whole.
bool isBlankAnswer(QStringView answer) {
    // Views only: this runs for every answer of every page and statistic.
    QStringView rest = trimmedView(answer);
    const qsizetype paren = rest.indexOf(u')');
    if (paren >= 0)
        rest = trimmedView(rest.sliced(paren + 1));
    return rest.isEmpty() || rest == u"-" || rest == QStringView(u"\uFFFD");
}

QString withoutLabel(const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.sliced(space + 1);
}

// 0x00C2 is the lowest code foldDiacritic changes, so this test skips the switch for most
// characters.
QString foldDiacritics(QString text) {
    for (QChar& c : text) {
        if (c.unicode() >= 0x00C2) // below every letter folded here: most of any text
            c = foldDiacritic(c);
    }
    return text;
}

QStringList splitBy(const QString& separator, const QString& text) {
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Traces: 101 has lastTwo 1, which gives "101 " plus `many`. 120 has lastTwo 20, which adds "de ".
// 0 takes `many` without "de". For -1, the absolute value gives lastTwo 1, so it takes `many`.
QString counted(qint64 count, QStringView one, QStringView many) {
    QString text = QString::number(count) + u' ';
    if (count == 1)
        return text.append(one);
    const qint64 lastTwo = (count < 0 ? -count : count) % 100;
    if (count != 0 && (lastTwo == 0 || lastTwo >= 20))
        text += QStringLiteral("de ");
    return text.append(many);
}
