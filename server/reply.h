// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <memory>

class QHttpServerResponder;
class QTcpSocket;

/// One answer before it goes on the wire.
struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString filePath; ///< a file streamed from disk as the body, instead of `body`
};

extern const QByteArray htmlType;
extern const QByteArray textType;
extern const QByteArray bytesType;

Reply text(int status, const QByteArray& body);
Reply bytes(const QByteArray& body);
Reply page(int status, const QByteArray& body);
Reply notFound();
Reply methodNotAllowed(const QByteArray& allowed);
/// While the database is stuck, requests beyond the waiting limit are
/// refused at once instead of queueing without bound.
Reply busy(const QByteArray& contentType, const QByteArray& body);
Reply busyPage();
Reply failurePage();
/// A file from the files folder: sent by nginx when `accelRedirect` names
/// its internal location, otherwise streamed from disk by us.
Reply storedFile(const QByteArray& contentType, const QString& path, const QString& sha256,
                 const QString& accelRedirect);

/// Writes `reply` (its head only for a HEAD request); a file is streamed
/// as the client takes it.
void send(QHttpServerResponder& responder, const Reply& reply, bool headOnly);

/// A responder whose answer is written later, on the HTTP thread. A request
/// pipelined behind it must not be answered first, so meanwhile the
/// connection is marked to end after this answer.
class HeldResponder {
public:
    explicit HeldResponder(QHttpServerResponder&& responder);
    void answer(const Reply& reply, bool headOnly) const;

private:
    QPointer<QTcpSocket> m_socket;
    std::shared_ptr<QHttpServerResponder> m_responder;
};
