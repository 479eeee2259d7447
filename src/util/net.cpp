// SPDX-License-Identifier: GPL-3.0-or-later
#include "net.h"

#include "text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

enum class Verb { Get, Head, Post };

// Why a request was ended by us rather than by the network.
enum class Abort { None, ConnectTimeout, TooLarge, Cancelled, Redirect, Stalled, Deadline, Sink };

// One jar for the process, whatever manager makes the request: a session
// cookie set by one answer goes with every later request.
QNetworkCookieJar* sharedCookieJar() {
    // A QPointer goes null if the jar is deleted, for example with the application object; the
    // next call then makes a new jar instead of returning a dangling pointer.
    static QPointer<QNetworkCookieJar> jar;
    if (!jar)
        jar = new QNetworkCookieJar(QCoreApplication::instance());
    return jar;
}

// Only ProxyUse == 1 turns the proxy on, and only ProxyAuth == 1 adds credentials; any other value
// means off. The port is cast to quint16 unchecked, so perform rejects ports outside 1–65535
// first.
QNetworkProxy proxyFor(const ProxySettings& settings) {
    if (settings.ProxyUse != 1)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, settings.ProxyHost, quint16(settings.ProxyPort));
    if (settings.ProxyAuth == 1) {
        // Qt answers the proxy's Basic challenge with these and keeps using
        // them for the rest of the request.
        proxy.setUser(settings.ProxyUser);
        proxy.setPassword(settings.ProxyPass);
    }
    return proxy;
}

// Qt sends the proxy credentials only after a 407 challenge; a plain-HTTP
// request goes to the proxy itself, so the header can travel with the first
// try. Never for https: there the headers go through the tunnel to the server.
void addPreemptiveProxyAuth(QNetworkRequest& request, const ProxySettings& settings) {
    if (settings.ProxyUse != 1 || settings.ProxyAuth != 1 ||
        request.url().scheme().compare(u"http", Qt::CaseInsensitive) != 0)
        return;
    // The user and password joined by a colon, UTF-8 encoded and then base64 encoded after "Basic
    // ".
    const QByteArray credentials = (settings.ProxyUser + u':' + settings.ProxyPass).toUtf8();
    request.setRawHeader("Proxy-Authorization", "Basic " + credentials.toBase64());
}

HttpResult failure(const QString& kind, const QString& message) {
    HttpResult result;
    result.errorKind = kind;
    result.errorMessage = message;
    return result;
}

// The enumerator's name from Qt's meta-object, for example "HostNotFoundError"; a value with no
// name gives "NetworkError".
QString errorName(QNetworkReply::NetworkError error) {
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("NetworkError");
}

// Whole mebibytes are shown in MiB: 5242880 gives "5 MiB". 1500000 is not a whole mebibyte, so it
// is spelled out as a byte count by counted().
QString tooLargeMessage(qint64 cap) {
    const qint64 mebibyte = qint64{1024} * 1024;
    const QString limit = cap >= mebibyte && cap % mebibyte == 0
                              ? QStringLiteral("%1 MiB").arg(cap / mebibyte)
                              : counted(cap, u"octet", u"octeti");
    return QStringLiteral("Raspunsul serverului depaseste %1 si a fost refuzat.").arg(limit);
}

HttpResult cancelledResult(int status) {
    HttpResult cancelled =
        failure(QStringLiteral("Cancelled"), QStringLiteral("Cererea a fost intrerupta."));
    cancelled.status = status;
    cancelled.cancelled = true;
    return cancelled;
}

QNetworkReply* send(QNetworkAccessManager& manager, Verb verb, const QNetworkRequest& request,
                    QHttpMultiPart* form) {
    switch (verb) {
    case Verb::Head:
        return manager.head(request);
    case Verb::Post:
        return manager.post(request, form);
    case Verb::Get:
        break;
    }
    return manager.get(request);
}

// The scheme is cut to 20 characters, so a long scheme cannot swamp the message.
QString schemeText(const QUrl& url) {
    return url.scheme().isEmpty() ? QStringLiteral("fara protocol")
                                  : QStringLiteral("\"%1:\"").arg(url.scheme().left(20));
}

HttpResult refusedAddress(const QUrl& url) {
    return failure(QStringLiteral("AddressRefused"),
                   QStringLiteral("Adresa (%1) nu este o adresa http sau https si a fost "
                                  "refuzata.")
                       .arg(schemeText(url)));
}

/// Whether a redirect from `from` to `to` may be followed: to http or https
/// only, and never from https down to http.
bool redirectAllowed(const QUrl& from, const QUrl& to) {
    // https to https and http to https pass; https to http, and any target with another scheme,
    // fail.
    return isWebAddress(to) &&
           !(from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"));
}

HttpResult refusedRedirectResult(const QUrl& target, int status) {
    HttpResult refused =
        failure(QStringLiteral("RedirectRefused"),
                QStringLiteral("Serverul a trimis cererea mai departe, la o adresa (%1) care nu "
                               "este http sau https ori coboara de la https la http; cererea a "
                               "fost refuzata.")
                    .arg(schemeText(target)));
    refused.status = status;
    return refused;
}

/// The time a transfer of `announced` bytes may take under `limits`; 0: no deadline.
qint64 deadlineMs(const TransferLimits& limits, qint64 announced) {
    // The division truncates before the multiplication. With a base of 30000, 10000 bytes/s and
    // 1000000 announced, the result is 30000 + 100 × 1000 = 130000 ms; 15000 announced gives 30000
    // + 1000.
    if (limits.deadlineBaseMs <= 0 || limits.minBytesPerSecond <= 0 || announced < 0)
        return 0;
    return limits.deadlineBaseMs + announced / limits.minBytesPerSecond * 1000;
}

HttpResult refusedAsTooLarge(qint64 cap, int status) {
    HttpResult refused = failure(QStringLiteral("SizeLimit"), tooLargeMessage(cap));
    refused.status = status;
    refused.tooLarge = true;
    return refused;
}

/// Watches a transfer's pace: the stall rule and the deadline of TransferLimits.
class Pace {
public:
    Pace(const TransferLimits& limits, const std::function<void(Abort)>& stop)
        : m_limits(limits), m_stop(stop) {
        if (m_limits.stallWindowMs > 0 && m_limits.stallMinBytes > 0) {
            QObject::connect(&m_window, &QTimer::timeout, &m_window, [this] {
                if (m_bytes - m_bytesAtWindow < m_limits.stallMinBytes)
                    m_stop(Abort::Stalled);
                m_bytesAtWindow = m_bytes;
            });
            m_window.start(m_limits.stallWindowMs);
        }
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline,
                         [this] { m_stop(Abort::Deadline); });
    }
    /// The size the transfer announces; starts the deadline once.
    void announce(qint64 bytes) {
        // While the deadline runs, later announcements (a second metaDataChanged) are ignored, so
        // it is never restarted. The interval is clamped to int for QTimer.
        const qint64 ms = deadlineMs(m_limits, bytes);
        if (ms <= 0 || m_deadline.isActive())
            return;
        m_announced = bytes;
        m_deadline.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    }
    void arrived(qint64 bytes) { m_bytes += bytes; }
    void stop() {
        m_window.stop();
        m_deadline.stop();
    }
    qint64 announced() const { return m_announced; }
    // Read from the interval, which stays set after stop(), so the message can still use it.
    qint64 deadlineSeconds() const { return m_deadline.interval() / 1000; }

private:
    TransferLimits m_limits;
    std::function<void(Abort)> m_stop;
    QTimer m_window;
    QTimer m_deadline;
    qint64 m_bytes = 0;
    qint64 m_bytesAtWindow = 0;
    qint64 m_announced = -1;
};

// Of the reasons perform passes here, only Sink reaches the default: the caller's sink refused a
// piece.
HttpResult stoppedResult(Abort abort, const RequestOptions& options, const Pace& pace) {
    switch (abort) {
    case Abort::ConnectTimeout:
        return failure(QStringLiteral("ConnectTimeout"),
                       QStringLiteral("Conexiunea cu serverul nu s-a realizat in %1 ms.")
                           .arg(options.connectTimeoutMs));
    case Abort::Stalled:
        return failure(QStringLiteral("Stalled"),
                       QStringLiteral("Descarcarea a fost oprita: serverul a trimis mai putin de "
                                      "%1 in %2 s.")
                           .arg(counted(options.limits.stallMinBytes, u"octet", u"octeti"))
                           .arg(options.limits.stallWindowMs / 1000.0));
    case Abort::Deadline:
        return failure(QStringLiteral("Deadline"),
                       QStringLiteral("Descarcarea a fost oprita: nu s-a terminat in %1 s, cat "
                                      "ajunge pentru marimea anuntata de %2.")
                           .arg(pace.deadlineSeconds())
                           .arg(counted(pace.announced(), u"octet", u"octeti")));
    default:
        return failure(QStringLiteral("WriteFailed"),
                       QStringLiteral("Datele descarcate nu s-au putut scrie pe disc."));
    }
}

// Runs a local event loop until the reply finishes. The lambdas below capture locals by reference;
// this holds only because nothing returns before the loop ends. The proxy port, cancel and address
// are checked before any network activity.
HttpResult perform(Verb verb, const QString& url, const RequestOptions& options,
                   std::unique_ptr<QHttpMultiPart> form = {}) {
    const ProxySettings& proxy = options.proxy;
    if (proxy.ProxyUse == 1 && (proxy.ProxyPort < 1 || proxy.ProxyPort > 65535))
        return failure(
            QStringLiteral("ProxyError"),
            QStringLiteral("Portul proxy-ului (%1) nu este valid.").arg(proxy.ProxyPort));
    // Cancelled before sending: there is no reply, so the status is 0.
    if (options.cancel && options.cancel->isRaised())
        return cancelledResult(0);
    const QNetworkRequest request = programRequest(url, options);
    if (!isWebAddress(request.url()))
        return refusedAddress(request.url());

    // A new manager for each request; cookies carry over through the shared jar.
    QNetworkAccessManager manager;
    useProgramConventions(manager, proxy);
    QNetworkReply* reply = send(manager, verb, request, form.get());
    // The form must outlive the upload. Reparented to the reply, it is deleted with the reply,
    // which is a child of the manager destroyed at return.
    if (form)
        form.release()->setParent(reply);
    // Taken as it arrives: a server faster than the program waits in its socket.
    reply->setReadBufferSize(kReadBufferBytes);

    HttpResult result;
    Abort abort = Abort::None;
    QUrl refusedRedirect;
    // The first reason wins, so later events caused by the abort itself do not overwrite it.
    auto abortWith = [&](Abort reason) {
        if (abort == Abort::None)
            abort = reason;
        reply->abort();
    };
    // A negative maxBodyBytes means no cap; 0 allows only an empty body.
    auto overCap = [&](qint64 size) {
        return options.maxBodyBytes >= 0 && size > options.maxBodyBytes;
    };
    Pace pace(options.limits, abortWith);
    qint64 received = 0;

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // Stopped once the request is sent or headers arrive; if it expires first, the reply is
    // aborted as ConnectTimeout.
    QObject::connect(&connectTimer, &QTimer::timeout, reply,
                     [&] { abortWith(Abort::ConnectTimeout); });
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    // Under UserVerifiedRedirectPolicy, Qt follows a redirect only after redirectAllowed is
    // emitted; a refused target is remembered for the message, then the reply is aborted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (redirectAllowed(reply->url(), target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        refusedRedirect = target;
        abortWith(Abort::Redirect);
    });
    // An announced size over the cap aborts before any body arrives. Without a Content-Length, the
    // deadline is sized for maxBodyBytes; a negative size starts no deadline.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        connectTimer.stop();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            result.length = length.toLongLong();
        if (overCap(result.length))
            abortWith(Abort::TooLarge);
        else
            pace.announce(result.length >= 0 ? result.length : options.maxBodyBytes);
    });
    // Every piece counts toward the cap, buffered or streamed; the piece that crosses the cap is
    // dropped. With a sink the body stays empty, and a false return aborts. Progress is reported
    // only while no abort is pending.
    auto take = [&] {
        const QByteArray piece = reply->readAll();
        received += piece.size();
        pace.arrived(piece.size());
        if (overCap(received))
            abortWith(Abort::TooLarge);
        else if (!options.sink)
            result.body += piece;
        else if (!piece.isEmpty() && !options.sink(piece))
            abortWith(Abort::Sink);
        if (options.progress && abort == Abort::None)
            options.progress(received);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (abort == Abort::None)
            take();
    });
    if (options.cancel)
        QObject::connect(options.cancel, &CancelFlag::raised, reply,
                         [&] { abortWith(Abort::Cancelled); });
    if (options.connectTimeoutMs > 0)
        connectTimer.start(options.connectTimeoutMs);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may already be finished, for example after an immediate error; exec would then
    // wait for a finished signal that has already gone.
    if (!reply->isFinished())
        loop.exec(options.excludeUserInput ? QEventLoop::ExcludeUserInputEvents
                                           : QEventLoop::AllEvents);
    connectTimer.stop();
    pace.stop();
    // Data still buffered after finished is read once more, so the body is complete.
    if (abort == Abort::None && reply->bytesAvailable() > 0)
        take();

    // 0 when no HTTP response arrived.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (abort) {
    case Abort::TooLarge:
        return refusedAsTooLarge(options.maxBodyBytes, result.status);
    case Abort::Cancelled:
        return cancelledResult(result.status);
    case Abort::Redirect:
        return refusedRedirectResult(refusedRedirect, result.status);
    case Abort::ConnectTimeout:
    case Abort::Stalled:
    case Abort::Deadline:
    case Abort::Sink: {
        HttpResult stopped = stoppedResult(abort, options, pace);
        stopped.status = result.status;
        return stopped;
    }
    case Abort::None:
        break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    // Qt itself stops at a redirect to a scheme it cannot follow: say why.
    const QByteArray location = reply->rawHeader("Location");
    // Location is resolved against the reply's URL, so a relative target is judged by its full
    // scheme.
    if (error != QNetworkReply::NoError && result.status / 100 == 3 && !location.isEmpty()) {
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
        if (!redirectAllowed(reply->url(), target))
            return refusedRedirectResult(target, result.status);
    }
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nobody else aborts this reply: the transfer time-out has run out.
        HttpResult timedOut = failure(QStringLiteral("ReadTimeout"),
                                      QStringLiteral("Serverul nu a mai trimis date timp de %1 ms.")
                                          .arg(options.readTimeoutMs));
        timedOut.status = result.status;
        return timedOut;
    }
    if (error != QNetworkReply::NoError) {
        HttpResult failed = failure(errorName(error), reply->errorString());
        failed.status = result.status;
        return failed;
    }
    result.ok = true;
    return result;
}

// "a=1&b=&c" gives the parts a="1", b="" and c="". Empty items from "&&" are skipped. Only the
// first "=" splits, so "k=x=y" has the value "x=y". Values go as raw UTF-8 and are not
// percent-decoded.
std::unique_ptr<QHttpMultiPart> formFrom(const QString& fields) {
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const QString& item : fields.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        QString name = equals < 0 ? item : item.first(equals);
        const QString value = equals < 0 ? QString() : item.sliced(equals + 1);
        // The name sits inside a quoted header parameter: escape what would end it.
        name.replace(u'%', QStringLiteral("%25"))
            .replace(u'"', QStringLiteral("%22"))
            .replace(u'\r', QStringLiteral("%0D"))
            .replace(u'\n', QStringLiteral("%0A"));
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name).toUtf8());
        part.setBody(value.toUtf8());
        form->append(part);
    }
    return form;
}

} // namespace

// raised is emitted only once, however often raise is called.
void CancelFlag::raise() {
    if (m_raised)
        return;
    m_raised = true;
    Q_EMIT raised();
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// With a transfer timeout, Qt aborts a reply that receives no data for that long; perform reports
// this as ReadTimeout.
QNetworkRequest programRequest(const QString& url, const RequestOptions& options) {
    QNetworkRequest request{QUrl(url)};
    // Every redirect is judged by perform() before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setRawHeader("Accept", kAccept);
    if (options.readTimeoutMs > 0)
        request.setTransferTimeout(options.readTimeoutMs);
    addPreemptiveProxyAuth(request, options.proxy);
    return request;
}

void useProgramConventions(QNetworkAccessManager& manager, const ProxySettings& proxy) {
    QNetworkCookieJar* jar = sharedCookieJar();
    manager.setCookieJar(jar);
    jar->setParent(QCoreApplication::instance()); // the manager would delete it otherwise
    manager.setProxy(proxyFor(proxy));
}

// For example "Internet:Cancelled - Cererea a fost intrerupta.".
QString HttpResult::failureText() const {
    return QStringLiteral("Internet:") + errorKind + QStringLiteral(" - ") + errorMessage;
}

HttpResult httpGet(const QString& url, const RequestOptions& options) {
    return perform(Verb::Get, url, options);
}

HttpResult httpHead(const QString& url, const RequestOptions& options) {
    // The body is cleared for HEAD whatever came back.
    HttpResult result = perform(Verb::Head, url, options);
    result.body.clear();
    return result;
}

QString PostForm(const QString& url, const QString& fields, const ProxySettings& proxy) {
    return PostForm(url, fields, proxy, kConnectTimeoutMs, kReadTimeoutMs);
}

QString PostForm(const QString& url, const QString& fields, const ProxySettings& proxy,
                 int connectTimeoutMs, int readTimeoutMs) {
    RequestOptions options;
    options.proxy = proxy;
    options.connectTimeoutMs = connectTimeoutMs;
    options.readTimeoutMs = readTimeoutMs;
    options.maxBodyBytes = kMaxSetBytes;
    // Answers are capped at kMaxSetBytes. A failure comes back as failureText, in the same string
    // that carries a successful body.
    const HttpResult result = perform(Verb::Post, url, options, formFrom(fields));
    return result.ok ? QString::fromUtf8(result.body) : result.failureText();
}
