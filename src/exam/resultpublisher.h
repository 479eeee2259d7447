// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QNetworkAccessManager>
#include <QObject>

/// Sends finished exam results to the product web server without waiting for
/// them: one GET per result with the program's request conventions, straight
/// to the server, given up after kPublishTimeoutMs. Nothing waits for the
/// answer; `answered` tells whoever listens how each request ended.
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

Q_SIGNALS:
    /// A request has ended: the server took the result, or why it did not.
    void answered(const Result<void>& result);

private:
    QNetworkAccessManager m_manager;
    int m_pending = 0;
    bool m_orphan = false;
};
