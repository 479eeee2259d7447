// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

/// The update window's own HTTP client: the program's request conventions,
/// the proxy settings, progress events and a disconnect that breaks off the
/// request in progress. Requests block their caller but let window events
/// through, so a cancel button works meanwhile.
class UpdateClient : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QByteArray body;
        qint64 length = -1;    ///< the length the answer declares, -1 when none
        bool tooLarge = false; ///< refused: over the caller's limit
        bool broken = false;   ///< ended by disconnectFromHost()
        QString error;         ///< the failure's text
    };
    enum class Progress { Report, Silent };

    explicit UpdateClient(QObject* parent = nullptr);

    void setProxy(const ProxySettings& proxy);

    /// HEAD: only the declared length matters.
    Result head(const QString& url);
    /// GET into memory; an answer declaring or sending more than `maxBytes`
    /// is broken off. With Progress::Report it emits the work signals.
    Result get(const QString& url, qint64 maxBytes, Progress progress = Progress::Report);

    /// Whether a request is in progress.
    bool connected() const { return !m_reply.isNull(); }
    /// Breaks off the request in progress: it fails with `broken` set.
    void disconnectFromHost();

Q_SIGNALS:
    void workBegin();
    void work(qint64 bytesSoFar);
    void workEnd();

private:
    Result run(QNetworkReply* reply, qint64 maxBytes, Progress progress);
    QNetworkRequest requestFor(const QString& url) const;

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_broken = false;
};
