// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

/// The most header fields and the longest line a head may have. The HTTP
/// layer behind this server reads no more than 100 fields (it then sees the
/// request without any, Content-Length included) so a head it would read
/// otherwise than this server is never handed on.
constexpr int maxRequestHeaderFields = 100;
constexpr qsizetype maxRequestLineBytes = qsizetype{16} * 1024;

/// Collects a request's head as its bytes arrive, looking at each byte once.
/// The request line is judged as soon as it is complete (an HTTP/0.9 request
/// ends with it and would otherwise wait for a head that never comes); a
/// head over `maxRequestHeadBytes`, with more than `maxRequestHeaderFields`
/// fields or a line over `maxRequestLineBytes` is refused with 431.
class HeadReader {
public:
    /// Takes the head's bytes from the front of `bytes`: all of them while
    /// the head goes on, up to and with its empty line once it ends, none
    /// once it is refused.
    qsizetype take(QByteArrayView bytes);
    bool isComplete() const { return m_complete; }
    const std::optional<Refusal>& refusal() const { return m_refusal; }
    /// The head taken so far, its lines ended by CR LF or a bare LF.
    const QByteArray& head() const { return m_head; }
    void reset();

private:
    /// Judges the line that ends at the end of `m_head`.
    void lineEnded();

    QByteArray m_head;
    qsizetype m_lineStart = 0;
    int m_fields = 0;
    bool m_complete = false;
    std::optional<Refusal> m_refusal;
};

/// Reads a whole head (as `HeadReader` delimits it): the request line and the
/// headers that frame the request. A refusal for a head a proxy and this
/// server could read differently, or one this server does not serve.
[[nodiscard]] std::optional<Refusal> readHead(const QByteArray& head, Head& result);
