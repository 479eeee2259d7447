// SPDX-License-Identifier: GPL-3.0-or-later
#include "requesthead.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace {

const Refusal badRequest{400, "Bad Request", "Cererea nu este valida."};

bool isKnownMethod(const QByteArray& method) {
    static const QList<QByteArray> methods{"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                           "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return methods.contains(method);
}

// A Host value: a name or an address, and a port a TCP port can be.
bool isHostValue(const QByteArray& value) {
    static const QRegularExpression authority(QStringLiteral(
        "\\A(?:[A-Za-z0-9._~-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(?::([0-9]{0,5}))?\\z"));
    const QRegularExpressionMatch match = authority.match(QString::fromLatin1(value));
    return match.hasMatch() && match.capturedView(1).toUInt() <= 65535;
}

// The request line "METHOD target HTTP/1.x": a method in upper case, a
// target of visible characters (no raw blank), and a version we speak.
std::optional<Refusal> checkRequestLine(const QByteArray& line, bool& http10) {
    static const QRegularExpression pattern(QStringLiteral(
        "\\A([!#$%&'*+.^_`|~0-9A-Za-z-]+) ([\\x21-\\x7E]+) HTTP/([0-9])\\.([0-9])\\z"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return badRequest;
    const QByteArray method = match.captured(1).toLatin1();
    if (method != method.toUpper())
        return badRequest;
    if (!isKnownMethod(method))
        return Refusal{501, "Not Implemented", "Metoda nu este cunoscuta."};
    const QString target = match.captured(2);
    if (!target.startsWith(u'/') && target != u"*" && !target.startsWith(u"http://") &&
        !target.startsWith(u"https://"))
        return badRequest;
    if (match.captured(3) != u"1")
        return Refusal{505, "HTTP Version Not Supported", "Versiunea HTTP nu este suportata."};
    http10 = match.captured(4) == u"0";
    return std::nullopt;
}

// A header name is a token; a value holds no control byte but the tab. A
// NUL or a lone CR could end the line for one reader and not for another.
bool isHeaderName(const QByteArray& name) {
    static const QRegularExpression token(QStringLiteral("\\A[!#$%&'*+.^_`|~0-9A-Za-z-]+\\z"));
    return token.match(QString::fromLatin1(name)).hasMatch();
}

bool isHeaderValue(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = uchar(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// Where a head ends: after its first empty line, the lines ended by CR LF
// or a bare LF, as the HTTP layer reads them too; -1 while it is not whole.
qsizetype headEnd(const QByteArray& head, qsizetype from) {
    const qsizetype lf = head.indexOf("\n\n", from);
    const qsizetype crlf = head.indexOf("\n\r\n", from);
    if (lf < 0)
        return crlf < 0 ? -1 : crlf + 3;
    return crlf < 0 || lf < crlf ? lf + 2 : crlf + 3;
}

std::optional<Refusal> checkFirstLine(const QByteArray& buffered) {
    const qsizetype lineEnd = buffered.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    QByteArray line = buffered.first(lineEnd);
    if (line.endsWith('\r'))
        line.chop(1);
    bool http10 = false;
    return checkRequestLine(line, http10);
}

} // namespace

HeadScan scanHead(const QByteArray& buffered, qsizetype searchFrom) {
    HeadScan scan;
    if ((scan.refusal = checkFirstLine(buffered)))
        return scan;
    const qsizetype end = headEnd(buffered, searchFrom);
    if (end < 0 || end > maxRequestHeadBytes) {
        if (buffered.size() > maxRequestHeadBytes)
            scan.refusal =
                Refusal{431, "Request Header Fields Too Large", "Antetul cererii este prea mare."};
        return scan;
    }
    scan.end = end;
    return scan;
}

std::optional<Refusal> readHead(const QByteArray& head, Head& result) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return badRequest;
    bool http10 = false;
    if (const auto refusal = checkRequestLine(lines.first(), http10))
        return refusal;
    bool lengthSeen = false;
    int hosts = 0;
    QByteArray connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // No name, a blank before the colon or a folded line: a proxy and
        // we could read such a head differently.
        if (colon <= 0 || !isHeaderName(line.first(colon)) ||
            !isHeaderValue(line.sliced(colon + 1)))
            return badRequest;
        const QByteArray name = line.first(colon).toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return Refusal{411, "Length Required", "Cererea trebuie sa isi declare lungimea."};
        if (name == "content-length") {
            bool ok = false;
            const qint64 declared = value.toLongLong(&ok);
            if (!ok || declared < 0 || (lengthSeen && declared != result.bodyLength))
                return Refusal{400, "Bad Request", "Lungimea cererii nu este valida."};
            result.bodyLength = declared;
            lengthSeen = true;
        } else if (name == "host") {
            ++hosts;
            if (!isHostValue(value))
                return badRequest;
        } else if (name == "connection") {
            connection += value.toLower() + ',';
        } else if (name == "expect") {
            if (value.toLower() != "100-continue")
                return Refusal{417, "Expectation Failed", "Asteptarea nu poate fi indeplinita."};
            result.expectContinue = true;
        }
    }
    if (hosts > 1 || (!http10 && hosts == 0))
        return badRequest;
    if (result.bodyLength > maxRequestBodyBytes)
        return Refusal{413, "Payload Too Large", "Cererea depaseste 1 MiB."};
    // The answers never say "keep-alive", which an HTTP/1.0 client would
    // need to hear, so such a connection ends after its answer.
    result.keepAlive = !http10 && !connection.contains("close");
    return std::nullopt;
}
