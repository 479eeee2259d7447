// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTcpServer>

/// A TCP server for the HTTP server that looks at every request's head before
/// the HTTP layer buffers its body: a declared body over `maxBodyBytes`, a
/// chunked body (its size is unknown up front) or a head over `maxHeadBytes`
/// is answered with an error and the connection is closed, so no client can
/// make the server hold more than a bounded request in memory.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    static constexpr qint64 maxHeadBytes = 64 * 1024;

    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
