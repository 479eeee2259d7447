// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Blocking HTTP requests with the program's request conventions: every request
// sends the user agent kUserAgent and the header Accept kAccept, and keeps its
// cookies in one cookie jar shared by the whole program. A request blocks its
// caller but runs a local event loop, so windows keep painting meanwhile.
// Use from the user-interface thread only. No windows here: a caller that
// wants the busy cursor shows it around the call.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

inline constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kAccept[] = "text/html, */*";

inline constexpr int kConnectTimeoutMs = 5000;
inline constexpr int kReadTimeoutMs = 20000;

/// The largest question set a download accepts (64 MiB).
inline constexpr qint64 kMaxSetBytes = qint64(64) * 1024 * 1024;

/// The proxy fields of the settings record, copied by the caller so that the
/// network code does not depend on the settings store.
struct ProxySettings {
    int ProxyUse = 0; ///< 1: requests go through ProxyHost:ProxyPort
    QString ProxyHost;
    int ProxyPort = 8080;
    int ProxyAuth = 0; ///< 1: basic proxy authentication with user and password
    QString ProxyUser;
    QString ProxyPass;
};

struct RequestOptions {
    ProxySettings proxy;                      ///< ProxyUse 0: straight to the server
    int connectTimeoutMs = kConnectTimeoutMs; ///< no connection by then: failure; 0: none
    int readTimeoutMs = kReadTimeoutMs;       ///< this long without data: failure; 0: none
    qint64 maxBodyBytes = -1; ///< a larger body (or Content-Length) aborts; -1: no cap
    /// Keyboard and mouse wait until the answer is in: the windows still
    /// paint, but nothing can be clicked twice meanwhile.
    bool excludeUserInput = false;
};

/// The outcome of one request. HTTP error statuses (4xx, 5xx) are failures.
struct HttpResult {
    bool ok = false;
    int status = 0;        ///< HTTP status code, 0 when none arrived
    QByteArray body;       ///< the answer's body (only when ok)
    bool tooLarge = false; ///< refused: over RequestOptions::maxBodyBytes
    QString errorKind;     ///< kind of failure, e.g. "ConnectionRefusedError"
    QString errorMessage;  ///< Romanian for our own refusals, else the system's text

    /// "Internet:" + kind + " - " + message.
    QString failureText() const;
};

/// GET into memory. `url` is sent as given: encode it first with EncodeUrl
/// where the caller wants that.
HttpResult HttpGet(const QString& url, const RequestOptions& options = {});

/// HEAD: only the status and headers matter; `body` stays empty.
HttpResult HttpHead(const QString& url, const RequestOptions& options = {});

/// Posts `fields` ("name=value&name2=value2", each item split at its first
/// "=") as a multipart form through the proxy settings, with the 5000 ms
/// connect and 20000 ms read time-outs.
/// Returns the answer's body as text, or on any failure "Internet:" + the
/// kind of failure + " - " + its message: it never fails towards the caller.
QString PostForm(const QString& url, const QString& fields, const ProxySettings& proxy);

/// The same with other time-outs (tests).
QString PostForm(const QString& url, const QString& fields, const ProxySettings& proxy,
                 int connectTimeoutMs, int readTimeoutMs);
