// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/// Removes, at both ends, every character whose code is 0 to 32 (blank and
/// control characters). A no-break space or U+FEFF is not removed.
QString Trim(QStringView text);
/// Trim without a copy: the part of `text` that Trim keeps.
QStringView trimmedView(QStringView text);

/// True when an answer slot counts as empty: after its label (up to the first
/// ")") it is empty, "-" or a single U+FFFD.
bool isBlankAnswer(QStringView answer);

/// The text after its first space ("3. Text" -> "Text", "B) text" -> "text");
/// a text without a space is returned unchanged.
QString withoutLabel(const QString& text);

/// Replaces the Romanian letters with diacritics (comma-below s and t, a with
/// breve or circumflex, i with circumflex) by plain letters, case kept. The
/// cedilla forms of s and t stay as they are.
QString foldDiacritics(QString text);

/// foldDiacritics for one character.
constexpr QChar foldDiacritic(QChar c) {
    switch (c.unicode()) {
    case 0x0103: // a with breve
    case 0x00E2: // a with circumflex
        return u'a';
    case 0x00EE:
        return u'i';
    case 0x0219: // s with comma below; the cedilla form is left alone
        return u's';
    case 0x021B:
        return u't';
    case 0x0102:
    case 0x00C2:
        return u'A';
    case 0x00CE:
        return u'I';
    case 0x0218:
        return u'S';
    case 0x021A:
        return u'T';
    default:
        return c;
    }
}

/// Splits at every occurrence of the separator; always at least one piece,
/// empty pieces kept ("a  b" on " " gives "a", "", "b").
QStringList splitBy(const QString& separator, const QString& text);

/// A count with its noun as Romanian says it: `one` after 1, `many` after 0,
/// 2 to 19 and every number whose last two digits are 01 to 19, "de" and
/// `many` after the others ("1 intrebare", "19 intrebari", "20 de intrebari",
/// "101 intrebari"). `one` and `many` may carry an adjective ("intrebare
/// asimilata", "intrebari asimilate").
QString counted(qint64 count, QStringView one, QStringView many);
