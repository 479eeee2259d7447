// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "requesthead.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>

class QSocketNotifier;
class QTcpSocket;
class RequestFramer;

/// A TCP server for the HTTP server that looks at every request's head before
/// the HTTP layer buffers its body. A malformed head is answered with its
/// error status (after the answers to the requests before it) and the
/// connection is closed; so is a declared body over `maxBodyBytes`, a chunked
/// body (its size is unknown up front), a head over `maxHeadBytes` and a head
/// not complete within the head deadline, so no client can make the server
/// hold more than a bounded request in memory or a connection for long.
///
/// The descriptors the connections hold (a socket each, and the file of a
/// download) are capped: at the cap a connection with nothing received of
/// a request (or only part of its head) for a second is closed for a
/// newcomer; without one, newcomers wait in the listen backlog until a
/// connection ends. A connection whose request came, or whose answer is
/// under way, is never cut for another. A connection whose peer takes no
/// byte of its answer for the idle time is cut. When the process runs out
/// of descriptors anyway, accepting pauses for a moment instead of failing
/// in a loop.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = maxRequestBodyBytes;
    static constexpr qint64 maxHeadBytes = maxRequestHeadBytes;

    struct Limits {
        int headDeadlineMs = 10000; ///< from the connection or a request's first byte
        int idleMs = 60000;         ///< between requests, or without the peer taking a byte
        int maxDescriptors = 0;     ///< for all connections; 0: from the process's limit
        qint64 maxHeldBytes = qint64{64} * 1024 * 1024; ///< of long answers sent from memory
    };

    /// Marks `socket` as carrying an answer written later or in pieces over
    /// time; a connection to close after its answer waits until this is
    /// cleared.
    static void setStreaming(QTcpSocket* socket, bool streaming);
    /// Whether the connection ends after the answer being written.
    static bool closesAfterAnswer(const QTcpSocket* socket);

    /// A long answer sent on a connection as its client takes it: a file,
    /// whose descriptor counts with the connections while it lives, or
    /// `heldBytes` kept in memory, which count against the memory for
    /// answers. Long answers together take at most a quarter of the
    /// descriptors. Empty when there is no room for one.
    class SendSlot {
    public:
        SendSlot(QTcpSocket* socket, qint64 heldBytes);
        ~SendSlot();
        SendSlot(const SendSlot&) = delete;
        SendSlot& operator=(const SendSlot&) = delete;
        explicit operator bool() const { return !m_server.isNull(); }

    private:
        QPointer<BoundedTcpServer> m_server;
        QPointer<QObject> m_framer;
        qint64 m_heldBytes = 0;
    };

    explicit BoundedTcpServer(QObject* parent = nullptr);
    ~BoundedTcpServer() override;
    void setLimits(const Limits& limits);
    /// Listens and accepts on its own, so a lack of descriptors is seen.
    [[nodiscard]] bool listenBounded(const QHostAddress& address, quint16 port);
    qsizetype connectionCount() const { return m_connections.size(); }
    QTcpSocket* nextPendingConnection() override;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void acceptReady();
    void accepted(int descriptor);
    void resumeAccepting();
    void outOfDescriptors();
    bool descriptorsFull() const;
    /// Closes the connection that loses least (see RequestFramer::evictionRank);
    /// false when there is none.
    bool evictOne();

    Limits m_limits;
    int m_backoffMs = 0;
    bool m_backingOff = false;
    int m_files = 0;   ///< descriptors of files being sent
    int m_sending = 0; ///< long answers being sent, files and memory
    qint64 m_heldBytes = 0;
    int m_acceptDescriptor = -1;
    QSocketNotifier* m_acceptNotifier = nullptr;
    QList<RequestFramer*> m_connections;
};
