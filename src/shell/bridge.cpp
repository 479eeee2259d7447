// SPDX-License-Identifier: GPL-3.0-or-later
#include "bridge.h"

#include "htmlview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

// Each entry gives a command's name as the page calls it, the number its handler is registered
// under, and how many arguments dispatch pads the call to; "xdownload" is the only one that needs
// two.
const QList<PageCommand>& pageCommands() {
    // A function-local static built once on first use, so the pointers findCommand returns stay
    // valid for the rest of the program.
    static const QList<PageCommand> commands{
        {"xload", 1, 0},           {"xonline", 2, 0},           {"xdownload", 3, 2},
        {"xstandard", 10, 0},      {"xexemplu1", 11, 0},        {"xexemplu2", 12, 0},
        {"xinvatare", 21, 0},      {"xtestare", 22, 0},         {"xexamen", 23, 0},
        {"xexport", 24, 0},        {"xoptiuniinvatare", 31, 0}, {"xoptiunitestare", 32, 0},
        {"xoptiuniexamen", 33, 0},
    };
    return commands;
}

namespace {

// Lowercases the name and scans the table, whose names are all lowercase, so "XDownload" and
// "xdownload" both find entry 3; an unknown name gives nullptr.
const PageCommand* findCommand(const QString& name) {
    const QString lower = name.toLower();
    for (const PageCommand& command : pageCommands()) {
        if (lower == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

/// window.external: a Proxy that offers exactly the command names (in any
/// case); any other name is undefined, so calling it is a TypeError for the
/// page. Calls made before the channel is up wait for it.
constexpr auto externalScript = R"(
(function () {
    if (typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    var commands = %1;
    var bridge = null;
    var waiting = [];
    function send(name, args) {
        if (bridge)
            bridge.call(name, args);
        else
            waiting.push([name, args]);
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.quizoraBridge;
        waiting.forEach(function (call) { bridge.call(call[0], call[1]); });
        waiting = [];
    });
    var external = new Proxy({}, {
        get: function (target, name) {
            if (typeof name !== 'string')
                return undefined;
            var command = name.toLowerCase();
            if (commands.indexOf(command) < 0)
                return undefined;
            return function () {
                var args = [];
                for (var i = 0; i < arguments.length; ++i)
                    args.push(arguments[i] === undefined || arguments[i] === null
                              ? '' : String(arguments[i]));
                send(command, args);
            };
        },
        has: function (target, name) {
            return typeof name === 'string' && commands.indexOf(name.toLowerCase()) >= 0;
        }
    });
    Object.defineProperty(window, 'external', { value: external, configurable: true });
})();
)";

// Joins the web channel's own script from the resources with externalScript, putting the command
// names in for %1 as a compact JSON array such as ["xload","xonline",...], so the names the page
// sees always match pageCommands.
QString bridgeScriptSource() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelJs.open(QIODevice::ReadOnly);
    QJsonArray names;
    for (const PageCommand& command : pageCommands())
        names.append(QLatin1String(command.name));
    return QString::fromUtf8(channelJs.readAll()) + QLatin1Char('\n') +
           QString::fromLatin1(externalScript)
               .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

/// The object a view's pages see through the channel; it knows its page, so
/// the bridge can check who is calling.
class BridgeEndpoint : public QObject {
    Q_OBJECT
public:
    // The endpoint is a child of the page and dies with it; the bridge is held through a QPointer,
    // so a call that arrives after the bridge is gone does nothing.
    BridgeEndpoint(PageCommandBridge* bridge, QWebEnginePage* page)
        : QObject(page), m_bridge(bridge), m_page(page) {}

    Q_INVOKABLE void call(const QString& name, const QVariantList& args) {
        if (m_bridge)
            m_bridge->dispatch(m_page, name, args);
    }

private:
    QPointer<PageCommandBridge> m_bridge;
    QWebEnginePage* m_page;
};

int pageCommandNumber(const QString& name) {
    const PageCommand* command = findCommand(name);
    return command ? command->number : -1;
}

PageCommandBridge::PageCommandBridge(const QUrl& serverUrl, QObject* parent)
    : QObject(parent), m_server(serverUrl) {}

void PageCommandBridge::setHandler(int number, Handler handler) {
    m_handlers.insert(number, std::move(handler));
}

// Each view gets its own channel and endpoint, both owned by the page. The script runs at document
// creation in the main world, the world the channel is set on, so window.external exists before
// the page's own scripts and can reach qt.webChannelTransport; subframes do not get it.
void PageCommandBridge::attach(HtmlView* view) {
    QWebEnginePage* page = view->page();
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("quizoraBridge"), new BridgeEndpoint(this, page));
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("quizora-external"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(bridgeScriptSource());
    page->scripts().insert(script);
}

// A program page is always accepted; any other page only when the server address is valid and
// shares its origin.
bool PageCommandBridge::trusts(const QUrl& pageUrl) const {
    return HtmlView::isProgramPage(pageUrl) ||
           (m_server.isValid() && sameOrigin(pageUrl, m_server));
}

// Refusal is checked first and is the only outcome reported: another origin emits refused with the
// page's address (empty when there is no page), while an unknown name or a number with no handler
// is dropped silently.
void PageCommandBridge::dispatch(QWebEnginePage* page, const QString& name,
                                 const QVariantList& args) {
    if (!page || !trusts(page->url())) {
        Q_EMIT refused(page ? page->url() : QUrl(), name);
        return;
    }
    const PageCommand* command = findCommand(name);
    if (!command)
        return;
    const auto handler = m_handlers.constFind(command->number);
    if (handler == m_handlers.constEnd())
        return;
    QStringList texts;
    for (const QVariant& arg : args)
        texts << arg.toString();
    // Missing arguments become empty texts and extra ones are kept: xdownload called with one
    // argument "a" gets ["a", ""].
    while (texts.size() < command->arguments)
        texts << QString();
    // The handler runs later from the event loop, after the page's call has returned, on copies of
    // the handler and the texts; if the bridge is destroyed first, the timer tied to it never
    // fires.
    QTimer::singleShot(0, this, [run = *handler, texts] { run(texts); });
}

#include "bridge.moc"
