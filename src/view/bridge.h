// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pagecommandtable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>

class HtmlView;
class QWebEnginePage;

/// The page command bridge of the main window's views: every view it is
/// attached to gets window.external with the command table, and all calls,
/// like the user's presses on the command links and buttons of its command
/// pages (HtmlView::commandClicked), reach the one handler table here. Calls
/// are answered only for pages the program wrote and pages of the product web
/// server's origin; any other page sees no commands, so calling one is a
/// script error for it, as calling an unknown name is.
class PageCommandBridge : public QObject {
    Q_OBJECT
public:
    /// Runs a command with its arguments as texts, at least as many as it takes.
    using Handler = std::function<void(const QStringList& args)>;

    explicit PageCommandBridge(const QUrl& serverUrl, QObject* parent = nullptr);

    void setHandler(PageCommand command, const Handler& handler);

    /// Gives the view's pages window.external and runs its command presses.
    void attach(HtmlView* view);

    /// True when a page at this address may run commands.
    bool trusts(const QUrl& pageUrl) const;

    /// A call from a page: checked against the page's address at this moment,
    /// then run from the event loop, so that a command which opens a modal
    /// window does not run inside the channel's message delivery.
    void dispatch(QWebEnginePage* page, const QString& name, const QVariantList& args);

Q_SIGNALS:
    /// A call was refused because its page is neither the program's nor the
    /// server's; the page gets a script error too.
    void refused(const QUrl& pageUrl, const QString& name);

private:
    QString scriptSource() const;

    QUrl m_server;
    QHash<PageCommand, Handler> m_handlers;
};
