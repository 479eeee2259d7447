// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

class GrowingList;
class ListedPage;
class QKeyEvent;
class QLabel;

/// True for the key-downs that no HTML view of the program lets through to its
/// page: F1 to F12 (no reload, no help, no page handler for them).
bool FilterFunctionKeys(const QKeyEvent* event);

/// The page of an HtmlView: reports the page's script errors, and keeps a
/// program page where the program put it: only the program loads a page into
/// it (as load() does); a refresh, a link, a history move or a form of the
/// page itself goes nowhere, and a web link the user clicks is handed on.
class HtmlPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit HtmlPage(QObject* parent = nullptr);

Q_SIGNALS:
    void scriptError(const QString& message, int line, const QString& source);
    /// The user clicked a link to a web page (http or https) on a program page.
    void webLinkClicked(const QUrl& url);
    /// A navigation that a program page started on its own, refused.
    void navigationRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
};

/// The one HTML view class of the program. Pages the program writes are served
/// from memory under the scheme "quizora" (any size, unlike setHtml) and carry
/// a Content-Security-Policy under which only the program's own scripts run:
/// markup inside question texts shows, a script or handler inside a set never
/// runs. Answers and commands come from the user's presses, checked by the view.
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
    /// The same for a page with clickable answers: `build` makes it with the
    /// fresh token the view chose for it (see renderQuestionPage). Only the
    /// user's own press on one of those answers, on this page while it is on
    /// screen, gives answerClicked.
    void writeAnswerPage(const std::function<QString(const QString& answerToken)>& build);

    /// The same for a page with command links and buttons: `build` makes it
    /// with the fresh token the view chose for it, which marks each of them
    /// (see pageCommandMarker). Only the user's own press on one of those,
    /// on this page while it is on screen, gives commandClicked.
    void writeCommandPage(const std::function<QString(const QString& commandToken)>& build);

    /// Chooses answer `index` of the page on screen exactly as the user's
    /// click on it would; nothing when that page offers no such answer.
    void chooseAnswer(int index);

    /// True for the address of a page the program wrote (in any view).
    static bool isProgramPage(const QUrl& url);

    /// The nonce that lets a <script> element written by the program run.
    static QString scriptNonce();

    /// The policy every program page carries: only the program's own <script>
    /// elements run; no handler or script link of any text does.
    static QString contentSecurityPolicy();

    HtmlPage* htmlPage() const { return m_page; }

Q_SIGNALS:
    /// A script error of the page, for the views that report them.
    void scriptError(const QString& message);
    /// The user chose answer `index` on the answer page on screen: by a click
    /// on it (mouse, or Enter on the focused answer) or by chooseAnswer.
    void answerClicked(int index);
    /// The user pressed the link or button of command `name` (e.g. "xload")
    /// on the command page on screen.
    void commandClicked(const QString& name);
    /// The user clicked a link to a web page on a program page; the view does
    /// not follow it (the window opens it in the browser).
    void webLinkClicked(const QUrl& url);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class AnswerChannel;

    QByteArray documentHead() const;
    void loadDocument(const QByteArray& document);
    bool swallowsKey(const QKeyEvent* key) const;
    void applyTextSelection();
    void installAnswerScript();
    void adoptChild(QWidget* child);
    QString shownPageKey() const;
    /// An answer element's report from the program's own script world.
    void takeAnswer(const QString& pageKey, const QString& element);
    /// The same for a command element.
    void takeCommand(const QString& pageKey, const QString& element);

    Options m_options;
    HtmlPage* m_page = nullptr;
    GrowingList* m_growing = nullptr;
    QString m_pageKey;      ///< the program page this view serves, if any
    QString m_answerToken;  ///< that page's answer token; empty: it has no answers
    QString m_commandToken; ///< that page's command token; empty: it has no commands
};

/// Lets the keys A, B, C... and 1, 2, 3... (as many as `answerCount`) choose
/// the answers of `view` from anywhere in `window` but a text field, and says
/// so in a short hint placed right after the text of `instruction`.
QLabel* addAnswerKeys(QWidget* window, HtmlView* view, QLabel* instruction, int answerCount);

/// The hint that names the answer keys of a set with `answerCount` answers.
QString answerKeysHint(int answerCount);
