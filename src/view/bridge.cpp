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

namespace {

/// window.external: a Proxy that offers exactly the command names (in any
/// case), and only to program pages and pages of the server's origin; any
/// other name or page gets undefined, so calling it is a TypeError for the
/// page. Calls made before the channel is up wait for it.
constexpr auto externalScript = R"(
(function () {
    if (typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    var commands = %1;
    var serverOrigin = %2;
    function trusted() {
        return location.protocol === '%3:' ||
               (serverOrigin !== '' && location.origin === serverOrigin);
    }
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
            if (commands.indexOf(command) < 0 || !trusted())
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
            return typeof name === 'string' && trusted() &&
                   commands.indexOf(name.toLowerCase()) >= 0;
        }
    });
    Object.defineProperty(window, 'external', { value: external, configurable: true });
})();
)";

QString jsonText(const QJsonValue& value) {
    const QJsonDocument document(QJsonArray{value});
    const QByteArray array = document.toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

/// The origin as a page's location.origin spells it; empty for no server.
QString originOf(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QUrl bare(url.scheme() + QStringLiteral("://") + url.host());
    const bool defaultPort = effectivePort(url) == effectivePort(bare);
    return bare.toString(QUrl::RemovePath) +
           (defaultPort ? QString() : QStringLiteral(":%1").arg(url.port()));
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

/// An error thrown in the page, as the page would see its own.
QString throwInPage(const QString& message) {
    return QStringLiteral("setTimeout(function () { throw new Error(%1); });")
        .arg(jsonText(message));
}

} // namespace

/// The object a view's pages see through the channel; it knows its page, so
/// the bridge can check who is calling.
class BridgeEndpoint : public QObject {
    Q_OBJECT
public:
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

PageCommandBridge::PageCommandBridge(const QUrl& serverUrl, QObject* parent)
    : QObject(parent), m_server(serverUrl) {}

void PageCommandBridge::setHandler(PageCommand command, const Handler& handler) {
    m_handlers.insert(command, handler);
}

QString PageCommandBridge::scriptSource() const {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelJs.open(QIODevice::ReadOnly);
    QJsonArray names;
    for (const PageCommandEntry& entry : pageCommands())
        names.append(QLatin1String(entry.name));
    return QString::fromUtf8(channelJs.readAll()) + QLatin1Char('\n') +
           QString::fromLatin1(externalScript)
               .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)),
                    jsonText(originOf(m_server)), QLatin1String(HtmlView::scheme));
}

void PageCommandBridge::attach(HtmlView* view) {
    view->allowPageCommands();
    // The commands' channel takes the place of the answers' one: the views
    // that offer commands show no answers.
    QWebEnginePage* page = view->page();
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("quizoraBridge"), new BridgeEndpoint(this, page));
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("quizora-external"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(scriptSource());
    page->scripts().insert(script);
}

bool PageCommandBridge::trusts(const QUrl& pageUrl) const {
    return HtmlView::isProgramPage(pageUrl) ||
           (m_server.isValid() && sameOrigin(pageUrl, m_server));
}

void PageCommandBridge::dispatch(QWebEnginePage* page, const QString& name,
                                 const QVariantList& args) {
    if (!page)
        return;
    if (!trusts(page->url())) {
        // The page's own script offers no commands to such a page; a call
        // that still arrives (the page changed meanwhile) fails in it too.
        page->runJavaScript(
            throwInPage(QStringLiteral("Comanda %1 nu este permisa acestei pagini.").arg(name)));
        Q_EMIT refused(page->url(), name);
        return;
    }
    const std::optional<PageCommand> command = findPageCommand(name);
    if (!command)
        return;
    const auto handler = m_handlers.constFind(*command);
    if (handler == m_handlers.constEnd())
        return;
    QStringList texts;
    for (const QVariant& arg : args)
        texts << arg.toString();
    while (texts.size() < pageCommandEntry(*command).arguments)
        texts << QString();
    QTimer::singleShot(0, this, [run = *handler, texts] { run(texts); });
}

#include "bridge.moc"
