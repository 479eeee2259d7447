// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTcpServer>

class QTcpSocket;
class RequestFramer;

/// A TCP server for the HTTP server that looks at every request's head before
/// the HTTP layer buffers its body. A malformed head is answered with its
/// error status and the connection is closed; so is a declared body over
/// `maxBodyBytes`, a chunked body (its size is unknown up front), a head over
/// `maxHeadBytes` and a head not complete within the head deadline, so no
/// client can make the server hold more than a bounded request in memory or
/// a connection for long. Connections are capped: at the cap the oldest idle
/// one is closed for a new one. When the process runs out of descriptors,
/// accepting pauses for a moment instead of failing in a loop.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    static constexpr qint64 maxHeadBytes = 64 * 1024;

    struct Limits {
        int headDeadlineMs = 10000; ///< from the connection or a request's first byte
        int idleMs = 60000;         ///< between requests
        int maxConnections = 0;     ///< 0: from the process's descriptor limit
    };

    /// Marks `socket` as carrying an answer written in pieces over time; a
    /// connection to close after its answer waits until this is cleared.
    static void setStreaming(QTcpSocket* socket, bool streaming);

    explicit BoundedTcpServer(QObject* parent = nullptr);
    void setLimits(const Limits& limits);
    qsizetype connectionCount() const { return m_connections.size(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void acceptFailed();
    /// Closes the connection idle the longest, or else the one waiting the
    /// longest for its request head; false when there is none.
    bool closeOldest();

    Limits m_limits;
    int m_backoffMs = 0;
    QList<RequestFramer*> m_connections;
};
