// SPDX-License-Identifier: GPL-3.0-or-later
// Answers on the wire: their head, their body, and files sent as the client
// takes them.
#include "reply.h"

#include "boundedtcpserver.h"
#include "pages.h"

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

/// Sends a file in chunks as the client takes them: the socket's buffer
/// holds at most about `highWater` bytes, whatever the file's size.
class FileStreamer : public QObject {
public:
    static constexpr qint64 chunkBytes = qint64{64} * 1024;
    static constexpr qint64 highWater = qint64{256} * 1024;

    FileStreamer(std::unique_ptr<QFile> file, std::unique_ptr<BoundedTcpServer::FileSlot> slot,
                 QTcpSocket* socket)
        : QObject(socket), m_file(std::move(file)), m_slot(std::move(slot)), m_socket(socket) {
        BoundedTcpServer::setStreaming(socket, true);
        connect(socket, &QTcpSocket::bytesWritten, this, &FileStreamer::fill);
        fill();
    }

private:
    void fill() {
        while (m_socket->bytesToWrite() < highWater && !m_file->atEnd()) {
            const QByteArray chunk = m_file->read(chunkBytes);
            if (chunk.isEmpty()) {
                // The client must not take a short file for a whole one.
                qWarning().noquote() << "Fisierul nu s-a putut citi:" << m_file->fileName();
                m_socket->abort();
                return finish();
            }
            m_socket->write(chunk);
        }
        if (m_file->atEnd())
            finish();
    }

    void finish() {
        disconnect(m_socket, nullptr, this, nullptr);
        BoundedTcpServer::setStreaming(m_socket, false);
        deleteLater();
    }

    std::unique_ptr<QFile> m_file;
    std::unique_ptr<BoundedTcpServer::FileSlot> m_slot; ///< the file's descriptor, counted
    QTcpSocket* m_socket;
};

} // namespace

void send(QHttpServerResponder& responder, const Reply& reply, bool headOnly) {
    const bool streamed = !reply.filePath.isEmpty() && !headOnly;
    auto slot =
        streamed ? std::make_unique<BoundedTcpServer::FileSlot>(responder.socket()) : nullptr;
    if (slot && !*slot) // every descriptor for files is in use
        return send(responder, busyPage(), headOnly);
    auto file = std::make_unique<QFile>(reply.filePath);
    if (!reply.filePath.isEmpty() && !file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Fisierul nu s-a putut deschide:" << reply.filePath;
        return send(responder,
                    page(500, messagePage(QStringLiteral("Eroare interna"),
                                          QStringLiteral("Fisierul nu este disponibil."))),
                    headOnly);
    }
    const qint64 length = reply.filePath.isEmpty() ? reply.body.size() : file->size();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    // A HEAD answer declares the length of the GET answer but carries no body.
    responder.writeBody(headOnly ? QByteArray() : reply.body);
    if (streamed && length > 0)
        return void(new FileStreamer(std::move(file), std::move(slot), responder.socket()));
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
