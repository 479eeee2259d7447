// SPDX-License-Identifier: GPL-3.0-or-later
// Answers on the wire: their head, their body, and files sent as the client
// takes them.
#include "reply.h"

#include "boundedtcpserver.h"
#include "pages.h"
#include "ratelimit.h"

#include <QFile>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QtDebug>

const QByteArray htmlType = "text/html; charset=utf-8";
const QByteArray textType = "text/plain; charset=utf-8";
const QByteArray bytesType = "application/octet-stream";

Reply text(int status, const QByteArray& body) {
    return Reply{status, textType, body, {}, {}};
}

Reply bytes(const QByteArray& body) {
    return Reply{200, bytesType, body, {}, {}};
}

Reply page(int status, const QByteArray& body) {
    return Reply{status, htmlType, body, {}, {}};
}

Reply notFound() {
    return page(404, messagePage(QStringLiteral("Pagina nu a fost gasita"),
                                 QStringLiteral("Adresa ceruta nu exista pe acest server.")));
}

Reply methodNotAllowed(const QByteArray& allowed) {
    Reply reply = text(405, "Metoda nu este permisa pentru aceasta adresa.\n");
    reply.headers.append({"Allow", allowed});
    return reply;
}

Reply busy(const QByteArray& contentType, const QByteArray& body) {
    return Reply{503, contentType, body, {{"Retry-After", "5"}}, {}};
}

Reply busyPage() {
    return busy(htmlType, messagePage(QStringLiteral("Server ocupat"),
                                      QStringLiteral("Serverul este ocupat acum. Incercati din "
                                                     "nou peste cateva momente.")));
}

Reply failurePage() {
    return page(500, messagePage(QStringLiteral("Eroare interna"),
                                 QStringLiteral("Serverul nu a putut raspunde acum. Incercati "
                                                "din nou peste cateva momente.")));
}

Reply storedFile(const QByteArray& contentType, const QString& path, const QString& sha256,
                 const QString& accelRedirect) {
    if (accelRedirect.isEmpty())
        return Reply{200, contentType, {}, {}, path};
    Reply reply{200, contentType, {}, {}, {}};
    reply.headers.append({"X-Accel-Redirect", (accelRedirect + u'/' + sha256).toUtf8()});
    return reply;
}

namespace {

constexpr qint64 chunkBytes = qint64{64} * 1024;
constexpr qint64 highWater = qint64{256} * 1024;

/// Sends a file, or a body held in memory, in chunks as the client takes
/// them: the socket's buffer holds at most about `highWater` bytes,
/// whatever the answer's size.
class Streamer : public QObject {
public:
    Streamer(std::unique_ptr<QFile> file, QByteArray body,
             std::unique_ptr<BoundedTcpServer::SendSlot> slot, QTcpSocket* socket)
        : QObject(socket), m_file(std::move(file)), m_body(std::move(body)),
          m_slot(std::move(slot)), m_socket(socket) {
        BoundedTcpServer::setStreaming(socket, true);
        connect(socket, &QTcpSocket::bytesWritten, this, &Streamer::fill);
        fill();
    }

private:
    bool atEnd() const { return m_file ? m_file->atEnd() : m_sent == m_body.size(); }

    void fill() {
        while (m_socket->bytesToWrite() < highWater && !atEnd()) {
            const QByteArray chunk =
                m_file ? m_file->read(chunkBytes)
                       : m_body.sliced(m_sent, qMin(chunkBytes, m_body.size() - m_sent));
            if (chunk.isEmpty()) {
                // The client must not take a short file for a whole one.
                qWarning().noquote() << "Fisierul nu s-a putut citi:" << m_file->fileName();
                m_socket->abort();
                return finish();
            }
            m_sent += chunk.size();
            m_socket->write(chunk);
        }
        if (atEnd())
            finish();
    }

    void finish() {
        disconnect(m_socket, nullptr, this, nullptr);
        BoundedTcpServer::setStreaming(m_socket, false);
        deleteLater();
    }

    std::unique_ptr<QFile> m_file;
    QByteArray m_body;
    qint64 m_sent = 0;
    std::unique_ptr<BoundedTcpServer::SendSlot> m_slot; ///< counted while it is sent
    QTcpSocket* m_socket;
};

} // namespace

void send(QHttpServerResponder& responder, const Reply& reply, bool headOnly) {
    const bool fromFile = !reply.filePath.isEmpty();
    // Short answers go to the socket whole; a long one is sent as the
    // client takes it, counted against the room for long answers, so
    // readers that take nothing cannot hold the server's memory.
    const bool streamed = !headOnly && (fromFile || reply.body.size() > highWater);
    auto slot = streamed ? std::make_unique<BoundedTcpServer::SendSlot>(
                               responder.socket(), fromFile ? 0 : reply.body.size())
                         : nullptr;
    if (slot && !*slot) // no room for another long answer
        return send(responder, busyPage(), headOnly);
    auto file = fromFile ? std::make_unique<QFile>(reply.filePath) : nullptr;
    if (file && !file->open(QIODevice::ReadOnly)) {
        // Once a minute with the number of repeats, as a missing release
        // file would otherwise fill the log with every download.
        static LogLimiter log;
        log.warn(QStringLiteral("file"),
                 QStringLiteral("Fisierul nu s-a putut deschide: ") + reply.filePath);
        return send(responder,
                    page(500, messagePage(QStringLiteral("Eroare interna"),
                                          QStringLiteral("Fisierul nu este disponibil."))),
                    headOnly);
    }
    const qint64 length = file ? file->size() : reply.body.size();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    if (BoundedTcpServer::closesAfterAnswer(responder.socket()))
        responder.writeHeader("Connection", "close");
    // A HEAD answer declares the length of the GET answer but carries no body.
    responder.writeBody(headOnly || streamed ? QByteArray() : reply.body);
    if (streamed && length > 0)
        return void(new Streamer(std::move(file), fromFile ? QByteArray() : reply.body,
                                 std::move(slot), responder.socket()));
    // Out now, rather than on the event loop's next turn once the socket
    // reports itself writable.
    responder.socket()->flush();
}

HeldResponder::HeldResponder(QHttpServerResponder&& responder)
    : m_socket(responder.socket()),
      m_responder(std::make_shared<QHttpServerResponder>(std::move(responder))) {
    BoundedTcpServer::setStreaming(m_socket, true);
}

void HeldResponder::answer(const Reply& reply, bool headOnly) const {
    // The client went away meanwhile, or its connection was cut.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    BoundedTcpServer::setStreaming(m_socket, false);
    send(*m_responder, reply, headOnly);
}
