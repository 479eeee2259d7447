// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultpublisher.h"

#include "net.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

ResultPublisher::ResultPublisher(QObject* parent) : QObject(parent) {
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void ResultPublisher::publish(const QString& address) {
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setRawHeader("Accept", kAccept);
    request.setTransferTimeout(kPublishTimeoutMs);
    QNetworkReply* reply = m_manager.get(request);
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        --m_pending;
        if (m_orphan && m_pending == 0)
            deleteLater();
    });
}

void ResultPublisher::outliveOwner() {
    if (m_pending == 0)
        return; // the owner deletes it with itself
    m_orphan = true;
    setParent(QCoreApplication::instance());
}
