// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

namespace {
bool isTrimmed(QChar c) {
    return c.unicode() <= 32;
}
} // namespace

QString Trim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isBlankAnswer(QStringView answer) {
    QString rest = Trim(answer);
    const qsizetype paren = rest.indexOf(u')');
    if (paren >= 0)
        rest = Trim(QStringView(rest).sliced(paren + 1));
    return rest.isEmpty() || rest == u"-" || rest == QStringView(u"\uFFFD");
}

QString withoutLabel(const QString& text) {
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.sliced(space + 1);
}

QString foldDiacritics(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x00C2) // below every letter folded here: most of any text
            continue;
        switch (c.unicode()) {
        case 0x0103: // a with breve
        case 0x00E2: // a with circumflex
            c = u'a';
            break;
        case 0x00EE:
            c = u'i';
            break;
        case 0x0219: // s with comma below; the cedilla form is left alone
            c = u's';
            break;
        case 0x021B:
            c = u't';
            break;
        case 0x0102:
        case 0x00C2:
            c = u'A';
            break;
        case 0x00CE:
            c = u'I';
            break;
        case 0x0218:
            c = u'S';
            break;
        case 0x021A:
            c = u'T';
            break;
        default:
            break;
        }
    }
    return text;
}

QStringList splitBy(const QString& separator, const QString& text) {
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}
