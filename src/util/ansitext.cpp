// SPDX-License-Identifier: GPL-3.0-or-later
#include "ansitext.h"

#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Windows-1250 from Unicode, built by decoding its 256 bytes: only characters
// that come back unchanged are written, nothing is approximated.
const QHash<char16_t, char>& codePage() {
    // Built once, on first use. Every byte from 0 to 255 is decoded in one call. Bytes that decode
    // to U+FFFD are undefined in the code page and are left out, so their characters become "?".
    static const QHash<char16_t, char> table = [] {
        QByteArray bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        QStringDecoder decoder("windows-1250");
        const QString chars = decoder.decode(bytes);
        QHash<char16_t, char> map;
        // The index stands for the byte as long as each byte decodes to one UTF-16 unit; the bound
        // of 256 keeps char(i) in range.
        for (int i = 0; i < chars.size() && i < 256; ++i) {
            if (chars.at(i) != QChar::ReplacementCharacter)
                map.insert(chars.at(i).unicode(), char(i));
        }
        return map;
    }();
    return table;
}

// Maps comma-below Ș ș Ț ț (U+0218–U+021B) to cedilla Ş ş Ţ ţ, which the code page has; any other
// character passes unchanged.
char16_t withCedilla(char16_t c) {
    switch (c) {
    case u'\u0218':
        return u'\u015E';
    case u'\u0219':
        return u'\u015F';
    case u'\u021A':
        return u'\u0162';
    case u'\u021B':
        return u'\u0163';
    default:
        return c;
    }
}

} // namespace

QByteArray toAnsi(QStringView text) {
    const QHash<char16_t, char>& table = codePage();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character outside the code page: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const auto found = table.constFind(withCedilla(c.unicode()));
        out.append(found != table.constEnd() && !c.isSurrogate() ? *found : '?');
    }
    return out;
}

QByteArray ansiLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += toAnsi(line);
        out += "\r\n";
    }
    return out;
}

// QSaveFile writes to a temporary file and renames it only on commit. A failure at open, write or
// commit falls through to the message built from errorString.
Result<void> writeAnsiLines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(ansiLines(lines)) >= 0 && file.commit())
        return {};
    return fail(saveFailedMessage(path, file.errorString()));
}

QString saveFailedMessage(const QString& path, const QString& reason) {
    return "Fisierul nu a putut fi salvat: " + path + "\r\n" + reason;
}
