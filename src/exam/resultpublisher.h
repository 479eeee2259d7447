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

    /// Called by the owner as it goes: requests still on their way then
    /// finish, the publisher belonging to the application until they have.
    void outliveOwner();

private:
    QNetworkAccessManager m_manager;
    int m_pending = 0;
    bool m_orphan = false;
};
