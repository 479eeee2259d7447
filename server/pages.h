// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// Text made safe for HTML content and quoted attribute values.
QString htmlEscape(const QString& text);

/// The value of an event-handler attribute that calls `function` with the
/// given texts: each argument is a JSON string literal, and the whole call is
/// HTML-escaped, so no text can end the string, the call or the attribute.
QString scriptCallAttribute(const QString& function, const QStringList& arguments);

/// What the archive page shows to one client.
struct ArchiveView {
    QString baseUrl;  ///< "http://host:port", the address the client used
    QString clientId; ///< the client's app_clnt, kept in the page's own links
    QString search;   ///< the search text, empty for the full list
    QList<SetSummary> sets;
};

QByteArray archivePage(const ArchiveView& view);

/// The small news page of the program's footer view (728 by 90 pixels).
QByteArray newsPage(const QList<NewsItem>& news);

/// The product web site's page at `path` ("/", "/forum", "/contact",
/// "/ajutor", "/termeni-si-conditii", "/recomanda"); nothing for other paths.
std::optional<QByteArray> sitePage(const QString& path);

/// A short page with a title and one paragraph, for errors.
QByteArray messagePage(const QString& title, const QString& text);
