// SPDX-License-Identifier: GPL-3.0-or-later
#include "bridge.h"

#include "htmlview.h"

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
/// page. A call travels as a DOM event to the program's own script world,
/// which alone holds the channel (the view's command and answer presses use
/// it too).
constexpr auto externalScript = R"(
(function () {
    var commands = %1;
    var serverOrigin = %2;
    function trusted() {
        return location.protocol === '%3:' ||
               (serverOrigin !== '' && location.origin === serverOrigin);
    }
    var dispatchEvent = EventTarget.prototype.dispatchEvent;
    function send(name, args) {
        dispatchEvent.call(document, new CustomEvent('%4', {
            detail: JSON.stringify([name, args])
        }));
    }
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

/// Hands the calls of window.external on to the bridge; calls made before
/// the channel is up wait for it.
constexpr auto forwardScript = R"(
document.addEventListener('%1', function (event) {
    var call;
    try {
        call = JSON.parse(event.detail);
    } catch (error) {
        return;
    }
    if (!Array.isArray(call) || typeof call[0] !== 'string' || !Array.isArray(call[1]))
        return;
    window.quizoraWithChannel(function (objects) {
        objects.quizoraBridge.call(call[0], call[1].map(String));
    });
}, true);
)";

constexpr auto callEvent = "quizora-external";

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
    QJsonArray names;
    for (const PageCommandEntry& entry : pageCommands())
        names.append(QLatin1String(entry.name));
    return QString::fromLatin1(externalScript)
        .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)),
             jsonText(originOf(m_server)), QLatin1String(HtmlView::scheme),
             QLatin1String(callEvent));
}

void PageCommandBridge::attach(HtmlView* view) {
    // The bridge joins the channel of the view's own script world, which the
    // pages' scripts cannot reach: window.external hands calls to it, and the
    // presses on the program's command links and buttons come from it.
    QWebEnginePage* page = view->page();
    page->webChannel()->registerObject(QStringLiteral("quizoraBridge"),
                                       new BridgeEndpoint(this, page));
    connect(view, &HtmlView::commandClicked, this,
            [this, page](const QString& name) { dispatch(page, name, {}); });

    const auto insert = [page](const char* name, QWebEngineScript::ScriptWorldId world,
                               const QString& source) {
        QWebEngineScript script;
        script.setName(QLatin1String(name));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(source);
        page->scripts().insert(script);
    };
    insert("quizora-external", QWebEngineScript::MainWorld, scriptSource());
    insert("quizora-external-forward", QWebEngineScript::ApplicationWorld,
           QString::fromLatin1(forwardScript).arg(QLatin1String(callEvent)));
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
