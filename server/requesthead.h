// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

/// The largest request body and head a connection may send.
constexpr qint64 maxRequestBodyBytes = qint64{1024} * 1024;
constexpr qint64 maxRequestHeadBytes = qint64{64} * 1024;

/// Why a request is not served: its status, reason phrase and the text of
/// the answer's body.
struct Refusal {
    int status = 0;
    const char* reason = nullptr;
    const char* text = nullptr;
};

/// What a request's head says about how the request is framed.
struct Head {
    bool keepAlive = true;
    bool expectContinue = false;
    qint64 bodyLength = 0;
};

/// A request's first bytes so far: refused as soon as they show a fault,
/// or whole up to `end` (-1 while the head is not complete).
struct HeadScan {
    std::optional<Refusal> refusal;
    qsizetype end = -1;
};

/// Looks at the bytes received of a request from its first byte on. The
/// request line is judged as soon as it is complete (an HTTP/0.9 request
/// ends with it and would otherwise wait for a head that never comes); a
/// head over `maxRequestHeadBytes` is refused. The search for the head's end
/// starts at `searchFrom`, so bytes looked at before are not looked at again.
[[nodiscard]] HeadScan scanHead(const QByteArray& buffered, qsizetype searchFrom = 0);

/// Reads a whole head (as `scanHead` delimits it): the request line and the
/// headers that frame the request. A refusal for a head a proxy and this
/// server could read differently, or one this server does not serve.
[[nodiscard]] std::optional<Refusal> readHead(const QByteArray& head, Head& result);
