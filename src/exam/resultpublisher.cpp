// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultpublisher.h"

#include "net.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace {

RequestOptions publishOptions() {
    RequestOptions options; // no proxy: results go straight to the server
    options.readTimeoutMs = ResultPublisher::kPublishTimeoutMs;
    return options;
}

Result<void> outcome(const QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::NoError)
        return {};
    return fail(QStringLiteral("Rezultatul nu a ajuns la server: ") + reply.errorString());
}

} // namespace

ResultPublisher::ResultPublisher(QObject* parent) : QObject(parent) {
    useProgramConventions(m_manager, publishOptions().proxy);
}

void ResultPublisher::publish(const QString& address) {
    QNetworkReply* reply = m_manager.get(programRequest(address, publishOptions()));
    ++m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        --m_pending;
        if (m_orphan && m_pending == 0)
            deleteLater();
        Q_EMIT answered(outcome(*reply)); // last: a listener may end the owner
    });
}

void ResultPublisher::outliveOwner() {
    if (m_pending == 0)
        return; // the owner deletes it with itself
    m_orphan = true;
    setParent(QCoreApplication::instance());
}
