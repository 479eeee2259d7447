// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineView>

class GrowingList;
class ListedPage;
class QKeyEvent;

/// True for the key-downs that no HTML view of the program lets through to its
/// page: F1 to F12 (no reload, no help, no page handler for them).
bool FilterFunctionKeys(const QKeyEvent* event);

/// The page of an HtmlView: reports the page's script errors.
class HtmlPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit HtmlPage(QObject* parent = nullptr);

Q_SIGNALS:
    void scriptError(const QString& message, int line, const QString& source);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
};

/// The one HTML view class of the program. Pages the program writes are served
/// from memory under the scheme "quizora" (any size, unlike setHtml) and carry
/// a Content-Security-Policy under which only the program's own handlers run:
/// markup inside question texts shows, a script inside a set never runs.
class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    struct Options {
        bool filterFunctionKeys = true; ///< FilterFunctionKeys on the view's keys
        bool textSelection = false;     ///< the user may select text
        bool keepCtrlC = false;         ///< Ctrl+C passes although Ctrl+letter keys don't
        bool scrollBars = true;
        bool reportScriptErrors = false; ///< script errors reach scriptError()
    };

    explicit HtmlView(const Options& options, QWidget* parent = nullptr);
    explicit HtmlView(QWidget* parent = nullptr) : HtmlView(Options{}, parent) {}
    ~HtmlView() override;

    /// Registers the scheme of program pages; must run before QApplication exists.
    /// Linking the view does it already, from a static initialiser.
    static void registerScheme();
    static constexpr auto scheme = "quizora";

    /// Replaces the view's content with a document written by the program.
    void writeHtml(const QString& html);
    /// The same for a list of questions: the page starts with its first
    /// entries and grows while the user scrolls near its end (GrowingList).
    void writeHtml(const ListedPage& list);

    /// True for the address of a page the program wrote (in any view).
    static bool isProgramPage(const QUrl& url);

    /// The nonce that lets a <script> element written by the program run.
    static QString scriptNonce();

    /// The policy every program page carries.
    static QString contentSecurityPolicy();

    HtmlPage* htmlPage() const { return m_page; }

Q_SIGNALS:
    /// A script error of the page, for the views that report them.
    void scriptError(const QString& message);
    /// The page title carried the click marker of an answer, right after the
    /// user pressed a mouse button or a key on the page now shown.
    void answerClicked(int index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QByteArray documentHead();
    void loadDocument(const QByteArray& document);
    bool swallowsKey(const QKeyEvent* key) const;
    void applyTextSelection();
    /// Answer links answer only the user's real click (see answerClickHandlers).
    void installAnswerClicks();
    void adoptChild(QWidget* child);
    QString shownPageKey() const;
    void noteUserInput(bool press);
    bool takesClick();

    Options m_options;
    HtmlPage* m_page = nullptr;
    GrowingList* m_growing = nullptr;
    QString m_pageKey;      ///< the program page this view serves, if any
    QElapsedTimer m_input;  ///< since the user's last press in the view
    QString m_inputPageKey; ///< the page shown at that press
};
