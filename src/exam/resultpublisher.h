// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QNetworkAccessManager>
#include <QObject>

/// Sends finished exam results to the product web server without waiting for
/// them: one GET per result with the program's request conventions, straight
/// to the server, given up after kPublishTimeoutMs. The answer and every
/// failure are ignored.
class ResultPublisher : public QObject {
    Q_OBJECT

public:
    static constexpr int kPublishTimeoutMs = 10000;

    explicit ResultPublisher(QObject* parent = nullptr);

    /// Sends a GET for `address`, already encoded.
    void publish(const QString& address);
    /// Requests still on their way.
    int pending() const { return m_pending; }

    /// Lets the requests on their way finish after the owner has gone: the
    /// publisher then belongs to the application and deletes itself when done.
    void outliveOwner();

Q_SIGNALS:
    /// A request has ended, whatever its outcome.
    void done();

private:
    QNetworkAccessManager m_manager;
    int m_pending = 0;
    bool m_orphan = false;
};
