// SPDX-License-Identifier: GPL-3.0-or-later
#include "url.h"

#include "text.h"

#include <QStringList>

namespace {

// Selects the escaping rule set: path and document escape "+" and everything outside
// U+0020..U+007F, while the query keeps "+" and passes U+0021..U+20AC.
enum class UrlPart { PathOrDocument, Query };

// Decides per code point; for example "ă" (U+0103) passes in the query but is escaped in the path,
// since 0x103 > 0x7F.
bool needsEscape(char32_t c, UrlPart part) {
    switch (c) {
    case U'*':
    case U'#':
    case U'%':
    case U'<':
    case U'>':
    case U' ':
    case U'[':
    case U']':
        return true;
    case U'+':
        // A "+" in the query means a blank to the server and must stay.
        return part == UrlPart::PathOrDocument;
    default:
        // The query lets letters with diacritics through as they are (the
        // request line still carries them as UTF-8 bytes).
        if (part == UrlPart::Query)
            return c < 0x21 || c > 0x20AC;
        return c < 0x20 || c > 0x7F;
    }
}

// Works on code points, so a surrogate pair counts as one character; an escaped character becomes
// one "%XX" per UTF-8 byte, e.g. "ă" -> "%C4%83".
QString escape(const QString& text, UrlPart part) {
    QString out;
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (!needsEscape(c, part)) {
            out += one;
            continue;
        }
        for (const char byte : one.toUtf8())
            out += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

// Examples: "h:80" with "http" gives "h", "h:" gives "h", and "h:8080" stays; only the scheme is
// compared case-insensitively.
QString withoutDefaultPort(const QString& protocol, const QString& host) {
    const qsizetype colon = host.lastIndexOf(u':');
    // An IPv6 host "[::1]" holds colons that are no port separator.
    if (colon < 0 || host.indexOf(u']', colon) >= 0)
        return host;
    const QString port = host.sliced(colon + 1);
    const QString scheme = protocol.toLower();
    const bool isDefault = port.isEmpty() || (scheme == u"http" && port == u"80") ||
                           (scheme == u"https" && port == u"443");
    return isDefault ? host.first(colon) : host;
}

} // namespace

QString EncodeUrl(const QString& url) {
    const qsizetype questionMark = url.indexOf(u'?');
    const QString query = questionMark < 0 ? QString() : url.sliced(questionMark + 1);
    QString rest = questionMark < 0 ? url : url.first(questionMark);

    QString protocol;
    QString host;
    const qsizetype schemeEnd = rest.indexOf(u"://");
    if (schemeEnd >= 0) {
        protocol = rest.first(schemeEnd);
        rest = rest.sliced(schemeEnd + 3);
        const qsizetype slash = rest.indexOf(u'/');
        host = slash < 0 ? rest : rest.first(slash);
        rest = slash < 0 ? QString() : rest.sliced(slash);
    }
    const qsizetype lastSlash = rest.lastIndexOf(u'/');
    // With no "/", lastSlash is -1, so the path is empty and the whole rest is the document.
    const QString path = rest.first(lastSlash + 1);
    QString document = rest.sliced(lastSlash + 1);
    const qsizetype hash = document.indexOf(u'#');
    if (hash >= 0)
        document.truncate(hash);

    QString out;
    if (!protocol.isEmpty())
        out += protocol + QStringLiteral("://") + withoutDefaultPort(protocol, host);
    out += escape(path, UrlPart::PathOrDocument) + escape(document, UrlPart::PathOrDocument);
    if (!query.isEmpty())
        out += u'?' + escape(query, UrlPart::Query);
    return out;
}

QString QueryParam(const QString& url, const QString& key) {
    const qsizetype questionMark = url.indexOf(u'?');
    // Without "?", indexOf gives -1, so the whole address is searched as the query.
    const QString query = url.sliced(questionMark + 1);
    for (const QString& item : splitBy(QStringLiteral("&"), query)) {
        const QStringList pieces = splitBy(QStringLiteral("="), item);
        if (pieces.first() == key)
            return pieces.value(1);
    }
    return {};
}

QString UrlLastSegment(const QString& url) {
    // With no "/", lastIndexOf gives -1 and sliced(0) returns the whole text.
    return url.sliced(url.lastIndexOf(u'/') + 1);
}
