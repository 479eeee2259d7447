// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test server that answers the update check and serves one release with
// its ".sig", as quizora-server does.

#include "test_net_server.h"

inline const QString releasePath = QStringLiteral("/descarcare/quizora");

/// Serves the check (offering 10.0.17), HEAD declaring `declared` bytes (-1:
/// the file's size), the file and its signature; a null file or signature is
/// not found.
inline void serveRelease(TinyHttpServer& server, const QByteArray& file,
                         const QByteArray& signature, qint64 declared = -1) {
    server.handler = [=, &server](const QByteArray& request) {
        const QByteArray line = TinyHttpServer::requestLine(request);
        const QByteArray path = line.split(' ').value(1);
        if (line.startsWith("POST"))
            return TinyHttpServer::response(200,
                                            "OK|-|10.0.17|-|" + server.url(releasePath).toUtf8());
        if (line.startsWith("HEAD"))
            return "HTTP/1.1 200 OK\r\nContent-Length: " +
                   QByteArray::number(declared < 0 ? file.size() : declared) +
                   "\r\nConnection: close\r\n\r\n";
        if (path == releasePath.toUtf8() + ".sig")
            return signature.isNull() ? TinyHttpServer::response(404, "no")
                                      : TinyHttpServer::response(200, signature);
        if (path == releasePath.toUtf8())
            return file.isNull() ? TinyHttpServer::response(404, "no")
                                 : TinyHttpServer::response(200, file);
        return TinyHttpServer::response(404, "no");
    };
}
