// SPDX-License-Identifier: GPL-3.0-or-later
#include "updateclient.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>

UpdateClient::UpdateClient(QObject* parent) : QObject(parent) {}

// Only a ProxyUse of exactly 1 goes through an HTTP proxy; any other value sets NoProxy on the
// manager, so no system proxy is used either. The account is added only when ProxyAuth is 1.
void UpdateClient::setProxy(const ProxySettings& proxy) {
    if (proxy.ProxyUse != 1) {
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy through(QNetworkProxy::HttpProxy, proxy.ProxyHost, quint16(proxy.ProxyPort));
    if (proxy.ProxyAuth == 1) {
        through.setUser(proxy.ProxyUser);
        through.setPassword(proxy.ProxyPass);
    }
    m_manager.setProxy(through);
}

QNetworkRequest UpdateClient::requestFor(const QString& url) const {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setRawHeader("Accept", kAccept);
    request.setTransferTimeout(kReadTimeoutMs);
    return request;
}

UpdateClient::Result UpdateClient::head(const QString& url) {
    // A HEAD request has no size limit (-1) and never reports progress.
    return run(m_manager.head(requestFor(url)), -1, Progress::Silent);
}

UpdateClient::Result UpdateClient::get(const QString& url, qint64 maxBytes, Progress progress) {
    return run(m_manager.get(requestFor(url)), maxBytes, progress);
}

// Only a transfer running inside run() can be broken. The flag is set before abort(), so run() can
// tell this break from a time-out, which also ends with a cancelled reply.
void UpdateClient::disconnectFromHost() {
    if (!m_reply)
        return;
    m_broken = true;
    m_reply->abort();
}

// Runs the reply to its end in a local event loop, so the call blocks while the application keeps
// handling events. The guard runs on every return path: it disconnects the handlers, which capture
// this frame by reference, and schedules the reply for deletion.
UpdateClient::Result UpdateClient::run(QNetworkReply* reply, qint64 maxBytes, Progress progress) {
    Result result;
    m_reply = reply;
    m_broken = false;
    const auto forget = qScopeGuard([this, reply] {
        disconnect(reply, nullptr, this, nullptr); // the handlers below use this frame
        m_reply = nullptr;
        reply->deleteLater();
    });
    const bool report = progress == Progress::Report;
    // A negative maxBytes means no limit. The first size over the limit, announced or received,
    // marks the result and aborts once; with maxBytes 1000, a Content-Length of 5000 aborts before
    // any body is read.
    auto refuseOver = [&](qint64 size) {
        if (maxBytes >= 0 && size > maxBytes && !result.tooLarge) {
            result.tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            result.length = length.toLongLong();
        refuseOver(result.length);
    });
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        result.body += reply->readAll();
        refuseOver(result.body.size());
        if (report && !result.tooLarge)
            Q_EMIT work(result.body.size());
    });

    if (report)
        Q_EMIT workBegin();
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so exec() would never
    // return; the check skips the loop then.
    if (!reply->isFinished())
        loop.exec();

    result.broken = m_broken;
    // A size refusal or a break by disconnectFromHost returns an empty body with no error text;
    // callers tell these cases apart by their flags.
    if (result.tooLarge || result.broken) {
        result.body.clear();
        return result;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nobody else aborts it: the transfer time-out has run out.
        result.error =
            QStringLiteral("Serverul nu a mai trimis date timp de %1 ms.").arg(kReadTimeoutMs);
        result.body.clear();
        return result;
    }
    if (error != QNetworkReply::NoError) {
        result.error = reply->errorString();
        result.body.clear();
        return result;
    }
    // Bytes still buffered after finished are added and checked against the limit again, so the
    // last chunk can still make the result too large.
    result.body += reply->readAll();
    refuseOver(result.body.size());
    // ok holds only for a whole body within the limit, and only then does workEnd follow
    // workBegin.
    result.ok = !result.tooLarge;
    if (result.ok && report)
        Q_EMIT workEnd();
    return result;
}
