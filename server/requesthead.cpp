// SPDX-License-Identifier: GPL-3.0-or-later
#include "requesthead.h"

#include <QList>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const Refusal badRequest{400, "Bad Request", "Cererea nu este valida."};

bool isKnownMethod(QByteArrayView method) {
    static const QList<QByteArray> methods{"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                           "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return std::any_of(methods.begin(), methods.end(),
                       [method](const QByteArray& known) { return known == method; });
}

// Byte checks by hand rather than by pattern: every request's head goes
// through them.
bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `c` is one of `others` (never the NUL that ends them).
bool isOneOf(char c, const char* others) {
    return c != '\0' && std::strchr(others, c) != nullptr;
}

bool isTokenChar(char c) {
    return isAlphanumeric(c) || isOneOf(c, "!#$%&'*+.^_`|~-");
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isDigits(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A Host value: a name or an address, and a port a TCP port can be.
bool isHostValue(QByteArrayView value) {
    qsizetype portAt = -1;
    if (value.startsWith('[')) {
        const qsizetype close = value.indexOf(']');
        const QByteArrayView address = close < 0 ? QByteArrayView() : value.sliced(1, close - 1);
        const bool hex = std::all_of(address.begin(), address.end(), [](char c) {
            return std::isxdigit(uchar(c)) || c == ':' || c == '.';
        });
        if (close < 0 || address.size() < 2 || address.size() > 45 || !hex)
            return false;
        if (close + 1 < value.size() && value[close + 1] != ':')
            return false;
        portAt = close + 1 < value.size() ? close + 2 : -1;
    } else {
        const qsizetype colon = value.indexOf(':');
        const QByteArrayView name = colon < 0 ? value : value.first(colon);
        const bool nameChars = std::all_of(name.begin(), name.end(), [](char c) {
            return isAlphanumeric(c) || isOneOf(c, "._~-");
        });
        if (name.isEmpty() || name.size() > 253 || !nameChars)
            return false;
        portAt = colon < 0 ? -1 : colon + 1;
    }
    if (portAt < 0)
        return true;
    const QByteArrayView port = value.sliced(portAt);
    return port.size() <= 5 && isDigits(port) && (port.isEmpty() || port.toUInt() <= 65535);
}

// The request line "METHOD target HTTP/1.x": a method in upper case, a
// target of visible characters (no raw blank), and a version we speak.
std::optional<Refusal> checkRequestLine(QByteArrayView line, bool& http10) {
    const qsizetype firstBlank = line.indexOf(' ');
    const qsizetype secondBlank = firstBlank < 0 ? -1 : line.indexOf(' ', firstBlank + 1);
    if (secondBlank < 0)
        return badRequest;
    const QByteArrayView method = line.first(firstBlank);
    const QByteArrayView target = line.sliced(firstBlank + 1, secondBlank - firstBlank - 1);
    const QByteArrayView version = line.sliced(secondBlank + 1);
    const bool visible =
        std::all_of(target.begin(), target.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
    if (!isToken(method) || target.isEmpty() || !visible || version.size() != 8 ||
        !version.startsWith("HTTP/") || version[6] != '.' || !isDigits(version.sliced(5, 1)) ||
        !isDigits(version.sliced(7)))
        return badRequest;
    if (std::any_of(method.begin(), method.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return badRequest;
    if (!isKnownMethod(method))
        return Refusal{501, "Not Implemented", "Metoda nu este cunoscuta."};
    if (!target.startsWith('/') && target != "*" && !target.startsWith("http://") &&
        !target.startsWith("https://"))
        return badRequest;
    if (version[5] != '1')
        return Refusal{505, "HTTP Version Not Supported", "Versiunea HTTP nu este suportata."};
    http10 = version[7] == '0';
    return std::nullopt;
}

// A header name is a token; a value holds no control byte but the tab. A
// NUL or a lone CR could end the line for one reader and not for another.
bool isHeaderName(QByteArrayView name) {
    return isToken(name);
}

bool isHeaderValue(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = uchar(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

const Refusal headTooLarge{431, "Request Header Fields Too Large",
                           "Antetul cererii este prea mare."};

} // namespace

qsizetype HeadReader::take(QByteArrayView bytes) {
    if (m_complete || m_refusal)
        return 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto* start = bytes.data() + at;
        const auto* lf =
            static_cast<const char*>(std::memchr(start, '\n', std::size_t(bytes.size() - at)));
        const qsizetype count = lf ? lf - start + 1 : bytes.size() - at;
        m_head.append(start, count);
        at += count;
        if (m_head.size() - m_lineStart > maxRequestLineBytes + 2 ||
            m_head.size() > maxRequestHeadBytes) {
            m_refusal = headTooLarge;
            return at;
        }
        if (!lf)
            break;
        lineEnded();
        if (m_complete || m_refusal)
            break;
    }
    return at;
}

void HeadReader::lineEnded() {
    QByteArrayView line = QByteArrayView(m_head).sliced(m_lineStart).chopped(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const bool first = m_lineStart == 0;
    m_lineStart = m_head.size();
    if (!first && !line.isEmpty())
        ++m_fields;
    if (line.size() > maxRequestLineBytes || m_fields > maxRequestHeaderFields) {
        m_refusal = headTooLarge;
    } else if (first) {
        bool http10 = false;
        m_refusal = checkRequestLine(line, http10);
    } else if (line.isEmpty()) {
        m_complete = true;
    }
}

void HeadReader::reset() {
    m_head.clear();
    m_lineStart = 0;
    m_fields = 0;
    m_complete = false;
    m_refusal.reset();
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
    if (lines.size() - 1 > maxRequestHeaderFields)
        return headTooLarge;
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
