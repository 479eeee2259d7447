// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlview.h"

#include "growinglist.h"
#include "listedpage.h"
#include "pagecommandtable.h"
#include "questionpage.h"

#include <QBuffer>
#include <QChildEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QUuid>
#include <QWebEngineHistory>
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

/// The exact handler texts the program writes into its pages. Only these may
/// run as inline handlers; a set that brings its own handler gets nothing.
QStringList programHandlers() {
    QStringList handlers;
    // Every page command, as a link and as a handler.
    for (const PageCommandEntry& entry : pageCommands())
        handlers << pageCommandHref(entry.command) << pageCommandCall(entry.command);
    // Question pages: the answer links' hover; their clicks are the view's own.
    return handlers + answerHoverHandlers();
}

/// Puts up the click marker of an answer link when the user really clicks it
/// (a trusted event), from the program's own script world: the link's handler
/// text names the answer, but the page may not run it.
QString answerClickScript() {
    QJsonObject markers;
    const QStringList handlers = answerClickHandlers();
    for (int index = 0; index < handlers.size(); ++index)
        markers.insert(handlers.at(index), clickMarker(index));
    return QStringLiteral(R"(
(function () {
    var markers = %1;
    document.addEventListener('click', function (event) {
        if (!event.isTrusted || !(event.target instanceof Element))
            return;
        var link = event.target.closest('a[onclick]');
        var marker = link && markers[link.getAttribute('onclick')];
        if (typeof marker === 'string')
            document.title = marker;
    }, true);
})();
)")
        .arg(QString::fromUtf8(QJsonDocument(markers).toJson(QJsonDocument::Compact)));
}

QString sha256Source(const QString& text) {
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("'sha256-%1'").arg(QString::fromLatin1(hash.toBase64()));
}

QString buildPolicy(const QString& nonce) {
    QStringList scripts{QStringLiteral("'nonce-%1'").arg(nonce), QStringLiteral("'unsafe-hashes'")};
    for (const QString& handler : programHandlers())
        scripts << sha256Source(handler);
    return QStringLiteral(
               "default-src 'none'; script-src %1; style-src 'unsafe-inline' *; "
               "img-src * data:; font-src * data:; media-src *; "
               "base-uri 'none'; form-action 'none'; object-src 'none'; frame-src 'none'")
        .arg(scripts.join(QLatin1Char(' ')));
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

/// How long after the user's press a click marker still counts as that press's.
constexpr qint64 clickAfterInputMs = 1000;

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

HtmlPage::HtmlPage(QObject* parent) : QWebEnginePage(parent) {}

bool HtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A set's text may carry a <meta http-equiv="refresh">: a program page is
    // left only by the program or by the user's own click.
    if (isMainFrame && type == NavigationTypeRedirect && HtmlView::isProgramPage(this->url()) &&
        !HtmlView::isProgramPage(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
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
    // The pages ask for "Tahoma, Arial"; where neither exists Chromium would fall
    // back to a serif face, so the fallback is the sans-serif face Qt picks for Tahoma.
    settings->setFontFamily(QWebEngineSettings::StandardFont, tahomaOrLookAlike());
    applyTextSelection();
    installAnswerClicks();
    connect(m_page, &HtmlPage::scriptError, this,
            [this](const QString& message, int line, const QString&) {
                if (m_options.reportScriptErrors)
                    Q_EMIT scriptError(
                        QStringLiteral("Eroare de script (linia %1): %2").arg(line).arg(message));
            });
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        if (const std::optional<int> index = clickedAnswer(title); index && takesClick())
            Q_EMIT answerClicked(*index);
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

QByteArray HtmlView::documentHead() {
    // The policy has to come before any text of a set; Qt's scheme handlers
    // cannot send response headers, so it travels in the first element.
    return "<meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\"" +
           contentSecurityPolicy().toUtf8() + "\">";
}

void HtmlView::writeHtml(const QString& html) {
    loadDocument(documentHead() + html.toUtf8());
    m_growing->stop();
}

void HtmlView::writeHtml(const ListedPage& list) {
    const qsizetype first = std::min(GrowingList::firstEntries, list.size());
    loadDocument(documentHead() + list.entries(0, first).toUtf8());
    m_growing->follow(list, m_pageKey, first);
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

void HtmlView::installAnswerClicks() {
    static const QString source = answerClickScript();
    QWebEngineScript script;
    script.setName(QStringLiteral("quizora-answer-clicks"));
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

void HtmlView::noteUserInput(bool press) {
    m_input.start();
    m_inputPageKey = shownPageKey();
    // A marker the page put up on its own would swallow the user's click on
    // that very answer (the title would not change): the press clears it.
    if (press && clickedAnswer(title()))
        m_page->runJavaScript(QStringLiteral("document.title = '';"),
                              QWebEngineScript::ApplicationWorld);
}

bool HtmlView::takesClick() {
    // A page's title is the set's to write as well (its own <title>, a copy of
    // a program handler): only the user's press on the page now shown, which
    // is the one written last, answers; and each press answers once.
    const QString shown = shownPageKey();
    if (shown.isEmpty() || shown != m_pageKey || shown != m_inputPageKey || !m_input.isValid() ||
        m_input.hasExpired(clickAfterInputMs))
        return false;
    m_input.invalidate();
    return true;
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
        noteUserInput(event->type() == QEvent::KeyPress);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        noteUserInput(true);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
        noteUserInput(false);
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
