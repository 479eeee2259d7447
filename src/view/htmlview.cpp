// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlview.h"

#include "growinglist.h"
#include "listedpage.h"
#include "pagecommandtable.h"
#include "questionpage.h"

#include <QBuffer>
#include <QChildEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QShortcut>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

bool FilterFunctionKeys(const QKeyEvent* event) {
    return event->type() == QEvent::KeyPress && event->key() >= Qt::Key_F1 &&
           event->key() <= Qt::Key_F12;
}

namespace {

/// The program's own script world sees only the user's real presses (trusted
/// events) and reports the answer or command element pressed and its page;
/// the view checks the element's token. A press on a layer of the set that
/// shows nothing there (a transparent overlay) reaches what is seen under it;
/// a press on anything the set shows answers nothing. The page's scripts see
/// neither this world nor its channel; other scripts of this world reach the
/// channel through quizoraWithChannel.
constexpr auto answerScript = R"(
(function () {
    var attribute = %1;
    var commandAttribute = %2;
    var channelObjects = null;
    var waiting = [];
    window.quizoraWithChannel = function (use) {
        if (channelObjects)
            use(channelObjects);
        else
            waiting.push(use);
    };
    if (typeof qt !== 'undefined' && qt.webChannelTransport)
        new QWebChannel(qt.webChannelTransport, function (channel) {
            channelObjects = channel.objects;
            waiting.forEach(function (use) { use(channelObjects); });
            waiting = [];
        });
    var view = null;
    quizoraWithChannel(function (objects) { view = objects.quizoraAnswers; });
    function answerOf(node) {
        return node instanceof Element ? node.closest('a[' + attribute + ']') : null;
    }
    function commandOf(node) {
        return node instanceof Element
            ? node.closest('a[' + commandAttribute + '], input[' + commandAttribute + ']') : null;
    }
    function report(link) {
        if (view && link)
            view.answer(location.pathname, link.getAttribute(attribute));
    }
    // A press on a command link or button (a click, or Enter or Space on the
    // focused one, which the browser turns into a trusted click).
    document.addEventListener('click', function (event) {
        var command = commandOf(event.target);
        if (!command)
            return;
        event.preventDefault();
        if (event.isTrusted && view)
            view.command(location.pathname, command.getAttribute(commandAttribute));
    }, true);
    var graphics = /^(img|svg|video|canvas|iframe|object|embed|input|textarea|select|button)$/i;
    var clear = /^(transparent|rgba\(0, 0, 0, 0\))$/;
    function paints(element) {
        if (graphics.test(element.tagName))
            return true;
        var style = getComputedStyle(element);
        return style.backgroundImage !== 'none' || !clear.test(style.backgroundColor);
    }
    function answerAt(x, y) {
        var caret = document.caretRangeFromPoint(x, y);
        var text = caret && caret.startContainer.nodeType === Node.TEXT_NODE
                       ? caret.startContainer.parentElement : null;
        var stack = document.elementsFromPoint(x, y);
        for (var i = 0; i < stack.length; ++i) {
            var answer = answerOf(stack[i]);
            if (answer || stack[i] === text || paints(stack[i]))
                return answer;
        }
        return null;
    }
    document.addEventListener('click', function (event) {
        if (event.isTrusted)
            report(answerOf(event.target) || answerAt(event.clientX, event.clientY));
    }, true);
    function underline(event, on) {
        var link = event.isTrusted ? answerOf(event.target) : null;
        if (link)
            link.style.textDecoration = on ? 'underline' : 'none';
    }
    document.addEventListener('mouseover', function (event) { underline(event, true); }, true);
    document.addEventListener('mouseout', function (event) { underline(event, false); }, true);
    window.quizoraChooseAnswer = function (element) {
        var links = document.querySelectorAll('a[' + attribute + ']');
        for (var i = 0; i < links.length; ++i) {
            if (links[i].getAttribute(attribute) === element)
                report(links[i]);
        }
    };
})();
)";

QString jsonText(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

QString answerScriptSource() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelJs.open(QIODevice::ReadOnly);
    return QString::fromUtf8(channelJs.readAll()) + QLatin1Char('\n') +
           QString::fromLatin1(answerScript)
               .arg(jsonText(answerElementAttribute()),
                    jsonText(QLatin1String(pageCommandAttribute)));
}

/// A fresh answer token: 128 random bits, in hexadecimal.
QString newAnswerToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

bool isWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString buildPolicy(const QString& nonce) {
    // Pictures may come from the web; nothing else of a page may.
    return QStringLiteral(
               "default-src 'none'; script-src 'nonce-%1'; style-src 'unsafe-inline' 'self'; "
               "img-src 'self' http: https: data:; font-src 'self' data:; media-src 'self'; "
               "base-uri 'none'; form-action 'none'; object-src 'none'; frame-src 'none'")
        .arg(nonce);
}

/// Serves the pages the program wrote, by their key (the URL's path).
class ProgramPages : public QWebEngineUrlSchemeHandler {
public:
    static ProgramPages& instance() {
        static ProgramPages* pages = [] {
            auto* handler = new ProgramPages;
            QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(HtmlView::scheme, handler);
            return handler;
        }();
        return *pages;
    }

    void put(const QString& key, const QByteArray& document) { m_documents.insert(key, document); }
    void remove(const QString& key) { m_documents.remove(key); }

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const auto found = m_documents.constFind(job->requestUrl().path());
        if (found == m_documents.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(*found);
        body->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", body);
    }

private:
    QHash<QString, QByteArray> m_documents;
};

QString tahomaOrLookAlike() {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setStyleHint(QFont::SansSerif);
    return QFontInfo(tahoma).family();
}

int nextPageNumber() {
    static int number = 0;
    return ++number;
}

// Program pages select nothing unless the view allows it; the rule goes in
// through the style object, which the pages' policy does not restrict.
constexpr auto noSelectionScript = R"(
if (document.documentElement)
    document.documentElement.style.setProperty('user-select', 'none');
)";

// Every program that links the view gets the scheme and the shared GL
// contexts WebEngine wants, both of which must exist before QApplication.
[[maybe_unused]] const bool preparedBeforeApplication = [] {
    HtmlView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

/// Answers the program's own script world on a view's page.
class AnswerChannel : public QObject {
    Q_OBJECT
public:
    explicit AnswerChannel(HtmlView* view) : QObject(view), m_view(view) {}

    Q_INVOKABLE void answer(const QString& pageKey, const QString& element) {
        if (m_view)
            m_view->takeAnswer(pageKey, element);
    }

    Q_INVOKABLE void command(const QString& pageKey, const QString& element) {
        if (m_view)
            m_view->takeCommand(pageKey, element);
    }

private:
    QPointer<HtmlView> m_view;
};

HtmlPage::HtmlPage(QObject* parent) : QWebEnginePage(parent) {
    // A link that asks for a new window opens nothing in the program either.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                if (HtmlView::isProgramPage(url()) && request.isUserInitiated() &&
                    isWebAddress(request.requestedUrl()))
                    Q_EMIT webLinkClicked(request.requestedUrl());
            });
}

bool HtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A set's text may carry a refresh, a link to its own page or to another
    // program page, a form: a program page stays until the program loads the
    // next one (load() is a typed navigation, which no page can start). A
    // refused refresh is not tried again, so it cannot loop either.
    if (!isMainFrame || type == NavigationTypeTyped ||
        (!HtmlView::isProgramPage(this->url()) && !HtmlView::isProgramPage(url)))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    if (type == NavigationTypeLinkClicked && isWebAddress(url))
        Q_EMIT webLinkClicked(url);
    Q_EMIT navigationRefused(url);
    return false;
}

void HtmlPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                        int line, const QString& source) {
    if (level == ErrorMessageLevel)
        Q_EMIT scriptError(message, line, source);
}

HtmlView::HtmlView(const Options& options, QWidget* parent)
    : QWebEngineView(parent), m_options(options), m_page(new HtmlPage(this)) {
    setPage(m_page);
    m_growing = new GrowingList(this);
    setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, options.scrollBars);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // Program pages are local: without this their pictures from the web would
    // not even be asked for. What they may load is the policy's to say.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // The pages ask for "Tahoma, Arial"; where neither exists Chromium would fall
    // back to a serif face, so the fallback is the sans-serif face Qt picks for Tahoma.
    settings->setFontFamily(QWebEngineSettings::StandardFont, tahomaOrLookAlike());
    applyTextSelection();
    installAnswerScript();
    connect(m_page, &HtmlPage::webLinkClicked, this, &HtmlView::webLinkClicked);
    connect(m_page, &HtmlPage::scriptError, this,
            [this](const QString& message, int line, const QString&) {
                if (m_options.reportScriptErrors)
                    Q_EMIT scriptError(
                        QStringLiteral("Eroare de script (linia %1): %2").arg(line).arg(message));
            });
}

HtmlView::~HtmlView() {
    if (!m_pageKey.isEmpty())
        ProgramPages::instance().remove(m_pageKey);
}

void HtmlView::registerScheme() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme program(scheme);
    // One host for every program page: one origin, so the pages of a view can
    // share a renderer process instead of starting one per page.
    program.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local: pages from the network can neither load nor frame program pages.
    program.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(program);
}

QString HtmlView::scriptNonce() {
    static const QString nonce = QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return nonce;
}

QString HtmlView::contentSecurityPolicy() {
    static const QString policy = buildPolicy(scriptNonce());
    return policy;
}

bool HtmlView::isProgramPage(const QUrl& url) {
    return url.scheme() == QLatin1String(scheme);
}

QByteArray HtmlView::documentHead() const {
    // The policy has to come before any text of a set; Qt's scheme handlers
    // cannot send response headers, so it travels in the first element.
    return "<meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"" +
           contentSecurityPolicy().toUtf8() + "\">";
}

void HtmlView::writeHtml(const QString& html) {
    m_answerToken.clear();
    m_commandToken.clear();
    loadDocument(documentHead() + html.toUtf8());
    m_growing->stop();
}

void HtmlView::writeHtml(const ListedPage& list) {
    m_answerToken.clear();
    m_commandToken.clear();
    const qsizetype first = std::min(GrowingList::firstEntries, list.size());
    loadDocument(documentHead() + list.entries(0, first).toUtf8());
    m_growing->follow(list, m_pageKey, first);
}

void HtmlView::writeAnswerPage(const std::function<QString(const QString&)>& build) {
    const QString token = newAnswerToken();
    loadDocument(documentHead() + build(token).toUtf8());
    m_growing->stop();
    m_answerToken = token;
    m_commandToken.clear();
}

void HtmlView::writeCommandPage(const std::function<QString(const QString&)>& build) {
    const QString token = newAnswerToken();
    loadDocument(documentHead() + build(token).toUtf8());
    m_growing->stop();
    m_answerToken.clear();
    m_commandToken = token;
}

void HtmlView::chooseAnswer(int index) {
    if (m_answerToken.isEmpty() || !isVisible() || shownPageKey() != m_pageKey)
        return;
    m_page->runJavaScript(QStringLiteral("if (window.quizoraChooseAnswer) quizoraChooseAnswer(%1);")
                              .arg(jsonText(m_answerToken + clickMarker(index))),
                          QWebEngineScript::ApplicationWorld);
}

void HtmlView::takeAnswer(const QString& pageKey, const QString& element) {
    // The page on screen is the one written last, and the element is one the
    // program wrote into it: it carries that page's token.
    if (m_answerToken.isEmpty() || pageKey != m_pageKey || shownPageKey() != m_pageKey ||
        !element.startsWith(m_answerToken))
        return;
    if (const std::optional<int> index = clickedAnswer(element.sliced(m_answerToken.size())))
        Q_EMIT answerClicked(*index);
}

void HtmlView::takeCommand(const QString& pageKey, const QString& element) {
    const QString prefix = m_commandToken + QLatin1Char(':');
    if (m_commandToken.isEmpty() || pageKey != m_pageKey || shownPageKey() != m_pageKey ||
        !element.startsWith(prefix))
        return;
    Q_EMIT commandClicked(element.sliced(prefix.size()));
}

void HtmlView::loadDocument(const QByteArray& document) {
    ProgramPages& pages = ProgramPages::instance();
    const QString key = QStringLiteral("/page/%1").arg(nextPageNumber());
    pages.put(key, document);
    if (!m_pageKey.isEmpty())
        pages.remove(m_pageKey);
    m_pageKey = key;
    load(QUrl(QStringLiteral("%1://program%2").arg(QLatin1String(scheme), key)));
}

void HtmlView::applyTextSelection() {
    if (m_options.textSelection)
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("quizora-no-selection"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(noSelectionScript));
    m_page->scripts().insert(script);
}

void HtmlView::installAnswerScript() {
    static const QString source = answerScriptSource();
    auto* channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("quizoraAnswers"), new AnswerChannel(this));
    m_page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("quizora-answers"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(source);
    m_page->scripts().insert(script);
}

bool HtmlView::swallowsKey(const QKeyEvent* key) const {
    if (m_options.filterFunctionKeys && FilterFunctionKeys(key))
        return true;
    if (key->type() != QEvent::KeyPress)
        return false;
    // Ctrl+letter keys are the view's own shortcuts (select all, find, print...);
    // Ctrl+Alt combinations are the window's menu shortcuts and pass on.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier))
        return false;
    if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
        return false;
    return !(m_options.keepCtrlC && key->key() == Qt::Key_C);
}

QString HtmlView::shownPageKey() const {
    // The history's current entry is the committed one: while the next page
    // loads, the old page is still the one on screen.
    const QUrl shown = m_page->history()->currentItem().url();
    return isProgramPage(shown) ? shown.path() : QString();
}

void HtmlView::adoptChild(QWidget* child) {
    child->removeEventFilter(this);
    child->installEventFilter(this);
    // The child takes the keyboard for the view: a view made no tab stop must
    // not become one through it.
    if (focusPolicy() != Qt::NoFocus && !(focusPolicy() & Qt::TabFocus))
        child->setFocusPolicy(Qt::FocusPolicy(child->focusPolicy() & ~Qt::TabFocus));
}

bool HtmlView::event(QEvent* event) {
    // Chromium takes its keys through a child widget created with the first
    // page; the filter goes on every child as it appears.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child();
            child && child->isWidgetType())
            adoptChild(static_cast<QWidget*>(child));
    }
    return QWebEngineView::event(event);
}

bool HtmlView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (swallowsKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

QString answerKeysHint(int answerCount) {
    const int letters = qBound(1, answerCount, 26);
    const int digits = qBound(1, answerCount, 9);
    return QStringLiteral("Poti raspunde si cu tastele A-%1 sau 1-%2.")
        .arg(QChar(u'A' + letters - 1))
        .arg(digits);
}

QLabel* addAnswerKeys(QWidget* window, HtmlView* view, QLabel* instruction, int answerCount) {
    const auto answerBy = [window, view](const QKeySequence& keys, int index) {
        // A window shortcut: a text field keeps its letters and digits.
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view,
                         [view, index] { view->chooseAnswer(index); });
    };
    for (int index = 0; index < qMin(answerCount, 26); ++index)
        answerBy(QKeySequence(Qt::Key_A + index), index);
    for (int index = 0; index < qMin(answerCount, 9); ++index) {
        answerBy(QKeySequence(Qt::Key_1 + index), index);
        answerBy(QKeySequence(Qt::KeypadModifier | (Qt::Key_1 + index)), index);
    }
    auto* hint = new QLabel(answerKeysHint(answerCount), instruction->parentWidget());
    hint->setObjectName(QStringLiteral("lblTasteRaspuns"));
    QPalette gray = hint->palette();
    gray.setColor(QPalette::WindowText, Qt::darkGray);
    hint->setPalette(gray);
    constexpr int gap = 12;
    hint->move(instruction->x() +
                   instruction->fontMetrics().horizontalAdvance(instruction->text()) + gap,
               instruction->y());
    hint->adjustSize();
    return hint;
}

#include "htmlview.moc"
