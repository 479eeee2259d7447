// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Blocking HTTP requests with the program's request conventions: every request
// sends the user agent kUserAgent and the header Accept kAccept, and keeps its
// cookies in one cookie jar shared by the whole program. A request blocks its
// caller but runs a local event loop, so windows keep painting meanwhile.
// Use from the user-interface thread only. No windows here: a caller that
// wants the busy cursor shows it around the call.

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>

class QNetworkAccessManager;
class QUrl;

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

/// Breaks off the requests that carry it: a cancel button raises it while a
/// request waits. Once raised it stays raised, so later requests end at once.
class CancelFlag : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void raise();
    bool isRaised() const { return m_raised; }

Q_SIGNALS:
    void raised();

private:
    bool m_raised = false;
};

/// How slow a transfer may be before it is stopped: fewer than `stallMinBytes`
/// in any `stallWindowMs`, or longer than `deadlineBaseMs` plus the announced
/// size (the answer's Content-Length, else the body cap) at
/// `minBytesPerSecond`. A zero turns its rule off.
struct TransferLimits {
    int stallWindowMs = 0;
    qint64 stallMinBytes = 0;
    qint64 deadlineBaseMs = 0;
    qint64 minBytesPerSecond = 0;
};

/// The limits of a program download: 1 KiB in every 30 s, and a deadline of
/// a minute plus 4 KiB per second of the announced size, which any working
/// connection keeps.
inline constexpr TransferLimits kDownloadLimits{30000, 1024, 60000, 4096};

/// The largest read buffer of a reply: a server sending faster than the
/// program takes the data is slowed down instead of filling memory.
inline constexpr qint64 kReadBufferBytes = qint64(1) * 1024 * 1024;

struct RequestOptions {
    ProxySettings proxy;                      ///< ProxyUse 0: straight to the server
    int connectTimeoutMs = kConnectTimeoutMs; ///< no connection by then: failure; 0: none
    int readTimeoutMs = kReadTimeoutMs;       ///< this long without data: failure; 0: none
    qint64 maxBodyBytes = -1; ///< a larger body (or Content-Length) aborts; -1: no cap
    /// Keyboard and mouse wait until the answer is in: the windows still
    /// paint, but nothing can be clicked twice meanwhile.
    bool excludeUserInput = false;
    /// Called with the body's bytes so far each time more of it arrives.
    std::function<void(qint64)> progress;
    /// When raised, the request ends at once as `cancelled`; owned by the caller.
    const CancelFlag* cancel = nullptr;
    /// When set, the body goes here piece by piece as it arrives, never into
    /// HttpResult::body; false stops the request as a failure.
    std::function<bool(QByteArrayView)> sink;
    TransferLimits limits; ///< none unless set
};

/// The outcome of one request. HTTP error statuses (4xx, 5xx) are failures.
struct HttpResult {
    bool ok = false;
    int status = 0;         ///< HTTP status code, 0 when none arrived
    QByteArray body;        ///< the answer's body (only when ok)
    qint64 length = -1;     ///< the length the answer declares, -1 when none
    bool tooLarge = false;  ///< refused: over RequestOptions::maxBodyBytes
    bool cancelled = false; ///< broken off through RequestOptions::cancel
    QString errorKind;      ///< kind of failure, e.g. "ConnectionRefusedError"
    QString errorMessage;   ///< Romanian for our own refusals, else the system's text

    /// "Internet:" + kind + " - " + message.
    QString failureText() const;
};

/// The one place a request of the program is made up: the user agent, the
/// Accept header, the transfer (read) time-out and, for plain HTTP through an
/// authenticating proxy, the proxy's credentials from the first try.
QNetworkRequest programRequest(const QString& url, const RequestOptions& options);

/// Sets `manager` up for the program's requests: the shared cookie jar and
/// the proxy of `proxy` (none unless ProxyUse is 1).
void useProgramConventions(QNetworkAccessManager& manager, const ProxySettings& proxy);

/// Whether `url` is an address the program requests: http or https only.
/// Anything else (file:, ftp:, data: ...) could read a local file or block on one.
bool isWebAddress(const QUrl& url);

/// GET into memory (or into RequestOptions::sink). Only http and https
/// addresses are requested, and only redirects to them followed (never
/// from https to http). `url` is sent as given: encode it first with EncodeUrl
/// where the caller wants that.
[[nodiscard]] HttpResult httpGet(const QString& url, const RequestOptions& options = {});

/// HEAD: only the status and headers matter; `body` stays empty.
[[nodiscard]] HttpResult httpHead(const QString& url, const RequestOptions& options = {});

/// Posts `fields` ("name=value&name2=value2", each item split at its first
/// "=") as a multipart form through the proxy settings, with the 5000 ms
/// connect and 20000 ms read time-outs.
/// Returns the answer's body as text, or on any failure "Internet:" + the
/// kind of failure + " - " + its message: it never fails towards the caller.
[[nodiscard]] QString PostForm(const QString& url, const QString& fields,
                               const ProxySettings& proxy);

/// The same with other time-outs (tests).
[[nodiscard]] QString PostForm(const QString& url, const QString& fields,
                               const ProxySettings& proxy, int connectTimeoutMs, int readTimeoutMs);
