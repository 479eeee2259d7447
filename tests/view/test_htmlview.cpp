// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlview.h"
#include "listedpage.h"
#include "numberedset.h"
#include "pagebody.h"
#include "questionpage.h"
#include "smallsets.h"
#include "testsupport.h"

#include <QKeyEvent>
#include <numeric>

namespace {

// Records each keydown the page receives in window.keys, lowercased and prefixed "ctrl+" when
// Control is held. Bare modifier presses are skipped, so a Ctrl+C click leaves the one entry
// "ctrl+c" and not also "control". The %1 must be filled with HtmlView::scriptNonce() for the
// script to run at all.
const QString keyLogger = QStringLiteral(
    "<html><body><p>keys</p><script nonce=\"%1\">window.keys = [];"
    "document.addEventListener('keydown', function (e) {"
    "  if (['Control', 'Alt', 'Shift', 'Meta'].indexOf(e.key) < 0)"
    "    window.keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase()); });</script>"
    "</body></html>");

// One question with two answers. Its text holds a single <i> element, which
// renderedAnswerClickReportsItsIndex counts to see that the question's markup is rendered.
rec_grila twoAnswerSet() {
    return oneQuestionSet(QStringLiteral("1. Care <i>raspuns</i>?"),
                          {QStringLiteral("A) primul"), QStringLiteral("B) al doilea")}, 1);
}

} // namespace

// Each test builds its own HtmlView, writes a page, waits for loadFinished through a QSignalSpy,
// and then asks the page for its state with scripts run through the testsupport helpers.
class TestHtmlView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a key, its modifiers, the keepCtrlC option and what the logger must record.
    // An empty seenAs means the key is withheld: F5, F1, F12 and Ctrl+A never reach the page, and
    // Ctrl+C does only when kept.
    void keysReachThePageOnlyWhenAllowed_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("keepCtrlC");
        QTest::addColumn<QString>("seenAs"); // empty: the page must not see it
        QTest::newRow("F5 reloads nothing") << int(Qt::Key_F5) << 0 << false << QString();
        QTest::newRow("F1 opens no help") << int(Qt::Key_F1) << 0 << false << QString();
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << false << QString();
        QTest::newRow("plain letter") << int(Qt::Key_A) << 0 << false << "a";
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << false << QString();
        QTest::newRow("Ctrl+C off")
            << int(Qt::Key_C) << int(Qt::ControlModifier) << false << QString();
        QTest::newRow("Ctrl+C kept")
            << int(Qt::Key_C) << int(Qt::ControlModifier) << true << "ctrl+c";
    }

    void keysReachThePageOnlyWhenAllowed() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, keepCtrlC);
        QFETCH(QString, seenAs);
        HtmlView::Options options;
        options.keepCtrlC = keepCtrlC;
        // The view is shown and exposed because the key clicks go to its focus proxy, which may
        // not exist right after showing; QTRY_VERIFY below waits for it.
        HtmlView view(options);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        // The nonce lets the logger script run; without it nothing is recorded and every row fails
        // while waiting for 'z'.
        view.writeHtml(keyLogger.arg(HtmlView::scriptNonce()));
        QVERIFY(waitForLoad(loaded));
        // loadFinished carries a success flag; checking it keeps a failed load from passing as a
        // withheld key.
        QVERIFY(loaded.first().first().toBool());
        QTRY_VERIFY(view.focusProxy());
        view.setFocus();

        QTest::keyClick(view.focusProxy(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A plain key afterwards tells when every earlier key has been delivered.
        QTest::keyClick(view.focusProxy(), Qt::Key_Z);
        QVERIFY(waitForScript(view, QStringLiteral("window.keys.indexOf('z') >= 0")));
        const QStringList keys = runScript(view, QStringLiteral("window.keys")).toStringList();
        // A withheld key must leave exactly ["z"], since any other entry means it got through. An
        // allowed key needs only to be present, e.g. "a" in ["a", "z"].
        if (seenAs.isEmpty())
            QCOMPARE(keys, QStringList{QStringLiteral("z")});
        else
            QVERIFY2(keys.contains(seenAs), qPrintable(keys.join(QLatin1Char(','))));
    }

    // One page mixes forms of script that must stay inert (a script without the nonce, an onerror
    // handler, a script inside svg, a meta refresh, a javascript: link) with a single script
    // carrying the nonce.
    void setScriptsNeverRunButMarkupShows() {
        HtmlView view;
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(
            QStringLiteral(
                "<html><head><title>program</title></head><body><b id=\"markup\">bold</b>"
                "<script>window.setScript = true; document.title = 'set script ran';</script>"
                "<img src=\"data:,\" onerror=\"window.setHandler = true\">"
                "<svg><script>window.setSvgScript = true;</script></svg>"
                "<meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.1:1/\">"
                "<a id=\"link\" href=\"javascript:window.setUrl = true\">x</a>"
                "<script nonce=\"%1\">window.programScript = true; window.refusals = 0;"
                "document.addEventListener('securitypolicyviolation',"
                " function () { ++window.refusals; });</script></body></html>")
                .arg(HtmlView::scriptNonce()));
        QVERIFY(waitForLoad(loaded));
        QVERIFY(waitForScript(view, QStringLiteral("document.readyState === 'complete'")));
        QCOMPARE(runScript(view, QStringLiteral("document.getElementById('markup').tagName")),
                 QVariant(QStringLiteral("B")));
        // The nonce script proves that allowed scripts run, and its securitypolicyviolation
        // listener counts refusals for the link check below.
        QCOMPARE(runScript(view, QStringLiteral("window.programScript === true")), QVariant(true));
        // The link's refusal is the sign that its click has been handled.
        const int refusals = runScript(view, QStringLiteral("window.refusals")).toInt();
        runScript(view, QStringLiteral("document.getElementById('link').click()"));
        // Waiting until the count passes its earlier value keeps the setUrl check below from
        // racing the click.
        QVERIFY(waitForScript(view, QStringLiteral("window.refusals > %1").arg(refusals)));
        QCOMPARE(runScript(view, QStringLiteral("!!(window.setScript || window.setHandler || "
                                                "window.setSvgScript || window.setUrl)")),
                 QVariant(false));
        // The title stays "program" because the script that would change it never ran. The URL
        // still being a program page shows the meta refresh did not navigate away.
        QCOMPARE(view.title(), QStringLiteral("program"));
        QVERIFY(HtmlView::isProgramPage(view.url()));
    }

    // writeAnswerPage calls the lambda with a token and shows the HTML it returns. A click on the
    // second link must emit answerClicked exactly once, with index 1.
    void renderedAnswerClickReportsItsIndex() {
        HtmlView view;
        view.resize(400, 200);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        QSignalSpy clicked(&view, &HtmlView::answerClicked);
        view.writeAnswerPage([](const QString& token) {
            return renderQuestionPage(twoAnswerSet(), QuestionPageKind::qpChoice, 0, -1, {}, token);
        });
        QVERIFY(waitForLoad(loaded));
        QCOMPARE(runScript(view, QStringLiteral("document.getElementsByTagName('i').length")),
                 QVariant(1));
        QVERIFY(clickElement(view, QStringLiteral("document.querySelectorAll('a')[1]")));
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 1);
    }

    // Only the user's press answers: not the set's own title, not a copy of
    // the program's handler on the set's own element, not a script's click.
    void aSetNeverAnswersForTheUser_data() {
        // Each row plants something in the question text: a <title> with a marker, an onerror
        // handler that sets the title, a script clicking the second answer, or a copy of an answer
        // link carrying a data-answer without the page's token.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("script"); // run by the test after the load, if any
        // Filled only where the page is expected to show the marker by itself, so the test first
        // waits for it to take effect.
        QTest::addColumn<QString>("title");  // the marker the page puts up on its own, if any
        QTest::newRow("title element") << "1. Care?<title>qvx1</title>" << QString() << "qvx1";
        QTest::newRow("program handler on the set's image")
            << "1. Care?<img src=\"nowhere:x\" onerror=\"document.title='qvx1';\">" << QString()
            << QString();
        QTest::newRow("a script's click on an answer")
            << "1. Care?"
            << "document.querySelectorAll('a')[1].click()" << QString();
        QTest::newRow("the program's answer without its token")
            << "1. Care?<a id=\"copy\" data-answer=\"qvx1\">B) al doilea</a>" << QString()
            << QString();
    }
    void aSetNeverAnswersForTheUser() {
        QFETCH(QString, question);
        QFETCH(QString, script);
        QFETCH(QString, title);
        HtmlView view;
        view.resize(400, 200);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        QSignalSpy clicked(&view, &HtmlView::answerClicked);
        const rec_grila set = oneQuestionSet(
            question, {QStringLiteral("A) primul"), QStringLiteral("B) al doilea")}, 0);
        view.writeAnswerPage([&set](const QString& token) {
            return renderQuestionPage(set, QuestionPageKind::qpChoice, 0, -1, {}, token);
        });
        QVERIFY(waitForLoad(loaded));
        // Only the script row runs anything here, after the load, so the click comes from the page
        // and not from the user.
        if (!script.isEmpty())
            runScript(view, script);
        if (!title.isEmpty())
            QTRY_COMPARE(view.title(), title);
        // Gives any planted handler or script time to fire before asserting that nothing answered.
        QTest::qWait(200);
        QCOMPARE(clicked.count(), 0);
        // Where the set could not set the title itself, the title must not read as a clicked
        // answer either.
        if (title.isEmpty())
            QVERIFY(!clickedAnswer(view.title()));
        // The user's press on the set's copy of an answer answers nothing.
        if (runScript(view, QStringLiteral("!!document.getElementById('copy')")).toBool()) {
            QVERIFY(clickElement(view, QStringLiteral("document.getElementById('copy')")));
            QTest::qWait(300);
            QCOMPARE(clicked.count(), 0);
        }
        // The user's own click still counts, on the very answer the page named too.
        QVERIFY(clickElement(
            view, QStringLiteral("document.querySelectorAll('a[data-answer]:not(#copy)')[1]"),
            100));
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 1);
    }

    // A set's image that fails only after the user pressed elsewhere on the
    // page (here a picture whose wider source is fetched once the window
    // grows): its copy of an answer's handler fires within the press's second
    // and must still answer nothing.
    void aHandlerFiringAfterThePressAnswersNothing() {
        // The window starts at 400 wide, below the source's 600px media query, so the img first
        // shows its inline data source.
        HtmlView view;
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        QSignalSpy clicked(&view, &HtmlView::answerClicked);
        const QString question =
            QStringLiteral("1. <span id=\"q\">Care?</span><picture>"
                           "<source media=\"(min-width: 600px)\" srcset=\"quizora://program/none\">"
                           "<img width=\"60\" height=\"60\" onerror=\"document.title='qvx1';\" "
                           "src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///"
                           "yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\">"
                           "</picture>");
        const rec_grila set = oneQuestionSet(
            question, {QStringLiteral("A) primul"), QStringLiteral("B) al doilea")}, 0);
        view.writeAnswerPage([&set](const QString& token) {
            return renderQuestionPage(set, QuestionPageKind::qpChoice, 0, -1, {}, token);
        });
        QVERIFY(waitForLoad(loaded));
        // The user presses the question text, not an answer.
        QVERIFY(clickElement(view, QStringLiteral("document.getElementById('q')")));
        // Widening to 800 crosses min-width 600px, so the picture switches to a source that fails,
        // and the img's onerror runs only after the press.
        view.resize(800, 300);
        // Waits until the image has taken the failing source and finished, so its handler has had
        // its chance before the checks.
        QVERIFY(waitForScript(view, QStringLiteral("(function () {"
                                                   " var i = document.querySelector('img');"
                                                   " return i.currentSrc.indexOf('none') >= 0"
                                                   " && i.complete; })()")));
        QTest::qWait(300);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!clickedAnswer(view.title()));
    }

    void aViewThatIsNoTabStopLendsNoneToItsInput_data() {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("tabStop");
        QTest::newRow("click only") << int(Qt::ClickFocus) << false;
        QTest::newRow("strong") << int(Qt::StrongFocus) << true;
    }
    void aViewThatIsNoTabStopLendsNoneToItsInput() {
        QFETCH(int, policy);
        QFETCH(bool, tabStop);
        HtmlView view;
        // The policy is set before the page is written and shown, so the proxy created afterwards
        // can follow it.
        view.setFocusPolicy(Qt::FocusPolicy(policy));
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(QStringLiteral("<p>x</p>"));
        view.show();
        QVERIFY(waitForLoad(loaded));
        QTRY_VERIFY(view.focusProxy());
        // The proxy takes tab focus only when the view's policy includes it. It keeps click focus
        // under either policy.
        QCOMPARE(bool(view.focusProxy()->focusPolicy() & Qt::TabFocus), tabStop);
        QVERIFY(view.focusProxy()->focusPolicy() & Qt::ClickFocus);
    }

    void textSelectionFollowsTheOption_data() {
        QTest::addColumn<bool>("selectable");
        QTest::newRow("views of the main window") << false;
        QTest::newRow("a view that allows it") << true;
    }

    void textSelectionFollowsTheOption() {
        QFETCH(bool, selectable);
        HtmlView::Options options;
        // textSelection off must make the page's text unselectable, as the main window's views
        // expect.
        options.textSelection = selectable;
        HtmlView view(options);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(QStringLiteral("<html><body><p id=\"p\">text</p></body></html>"));
        QVERIFY(waitForLoad(loaded));
        QVERIFY(waitForScript(view, QStringLiteral("document.readyState === 'complete'")));
        // The page's text inherits the view's rule.
        const QString selected =
            runScript(view,
                      QStringLiteral("getComputedStyle(document.getElementById('p')).userSelect"))
                .toString();
        // user-select reads "none" exactly when selection is off.
        QCOMPARE(selected == QLatin1String("none"), !selectable);
    }

    void pagesOverTwoMegabytesAreShown() {
        HtmlView view;
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        // Each filler is "<p>", 1000 x's and "</p>", which is 1007 characters. Repeated 3000 times
        // that gives 3,021,000 characters, past two megabytes. Finding the last paragraph shows
        // the page was neither cut short nor refused.
        const QString filler = QStringLiteral("<p>%1</p>").arg(QString(1000, QLatin1Char('x')));
        view.writeHtml(QStringLiteral("<html><body>") + filler.repeated(3000) +
                       QStringLiteral("<p id=\"last\">sfarsit</p></body></html>"));
        QVERIFY(waitForLoad(loaded));
        QCOMPARE(runScript(view, QStringLiteral("document.getElementById('last').textContent")),
                 QVariant(QStringLiteral("sfarsit")));
    }

    // A long list starts with a screenful and grows as the user scrolls, until
    // it is exactly the page of the whole list; no list grows into a page
    // written after it.
    void aLongListGrowsAsTheUserScrolls() {
        constexpr int count = 1000;
        const rec_grila set = numberedSet(count);
        QList<int> all(count);
        std::iota(all.begin(), all.end(), 0);
        // A ListedPage over all 1000 questions with one answer line, used both as one string and
        // as a growing page.
        const ListedPage list(set, all, {QStringLiteral("raspuns 1")});
        // Counts the entries shown by splitting the body text on the word each entry contains.
        const QString entries =
            QStringLiteral("document.body.textContent.split('Intrebarea').length - 1");

        HtmlView whole;
        QSignalSpy wholeLoaded(&whole, &QWebEngineView::loadFinished);
        // The reference view gets the whole list at once through toString().
        whole.writeHtml(list.toString());
        QVERIFY(waitForLoad(wholeLoaded));

        HtmlView view;
        view.resize(700, 400);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        // This overload of writeHtml takes the ListedPage itself, so the view can start with part
        // of it and append the rest later.
        view.writeHtml(list);
        QVERIFY(waitForLoad(loaded));
        QVERIFY(waitForText(view, QStringLiteral("1. Intrebarea 1<")));
        const int first = runScript(view, entries).toInt();
        // The first batch must be a screenful of at least 10 entries, but not all 1000.
        QVERIFY2(first >= 10 && first < count, qPrintable(QString::number(first)));

        // Scrolls to the bottom on each poll until all 1000 entries are present, for at most 30 s.
        QVERIFY(QTest::qWaitFor(
            [&] {
                runScript(view, QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
                return runScript(view, entries).toInt() == count;
            },
            30000));
        // The grown page must equal the one written whole, with no entry missed, repeated or out
        // of order.
        QCOMPARE(bodyHtml(view), bodyHtml(whole));

        // A short page written now stays as it is, whatever the list had on its way.
        view.writeHtml(list);
        // Written straight after the list, so any appends the list still has pending must not land
        // in the short page; the 500 ms wait gives them time to show up.
        view.writeHtml(QStringLiteral("<p>gol</p>"));
        QVERIFY(waitForText(view, QStringLiteral("gol")));
        QTest::qWait(500);
        QCOMPARE(bodyHtml(view), QStringLiteral("<p>gol</p>"));
    }

    // Entries appended later obey the page's policy as the first ones do: a
    // set's handler or script in them never runs.
    void appendedEntriesRunNoScriptOfTheSet() {
        rec_grila set = numberedSet(300);
        // Index 250 is question 251. Its text plants an onerror image, a bare script and an
        // onclick element, and each would set window.owned if it ran.
        set.questions[250].text = QStringLiteral(
            "251. <img src=\"nowhere\" onerror=\"window.owned = 1\">"
            "<script>window.owned = 2;</script><b onclick=\"window.owned = 3\" id=\"bait\">b</b>");
        QList<int> all(300);
        std::iota(all.begin(), all.end(), 0);
        HtmlView view;
        view.resize(700, 400);
        view.show();
        view.writeHtml(ListedPage(set, all, {}));
        // Scrolls until the planted element has been appended to the page.
        QVERIFY(QTest::qWaitFor(
            [&] {
                runScript(view, QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
                return runScript(view, QStringLiteral("!!document.getElementById('bait')"))
                    .toBool();
            },
            30000));
        // A real click on the bait would run its onclick if inline handlers were allowed.
        QVERIFY(clickElement(view, QStringLiteral("document.getElementById('bait')")));
        QTest::qWait(500);
        // window.owned still undefined shows that none of the three ran.
        QCOMPARE(runScript(view, QStringLiteral("typeof window.owned")).toString(),
                 QStringLiteral("undefined"));
    }

    void scriptErrorsReachOnlyReportingViews_data() {
        QTest::addColumn<bool>("reports");
        QTest::newRow("main or news view") << true;
        QTest::newRow("title view") << false;
    }

    void scriptErrorsReachOnlyReportingViews() {
        QFETCH(bool, reports);
        HtmlView::Options options;
        options.reportScriptErrors = reports;
        HtmlView view(options);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        QSignalSpy errors(&view, &HtmlView::scriptError);
        // The page reports every error; the view passes it on or not at once.
        QSignalSpy pageErrors(view.htmlPage(), &HtmlPage::scriptError);
        view.writeHtml(QStringLiteral("<html><body><script nonce=\"%1\">null.missing();</script>"
                                      "</body></html>")
                           .arg(HtmlView::scriptNonce()));
        QVERIFY(waitForLoad(loaded));
        QTRY_COMPARE(pageErrors.count(), 1);
        // The view forwards at once or never, so once the page's one error is seen, no further
        // wait is needed before counting the view's signal.
        QCOMPARE(errors.count(), reports ? 1 : 0);
        if (reports)
            QVERIFY(errors.first().first().toString().contains(QLatin1String("TypeError")));
    }

    // The policy lets no inline handler run: a set could copy any of them.
    // Pictures may come from the web, and the rest stays closed.
    void policyAllowsNoHandlerASetCanWrite() {
        HtmlView view;
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeAnswerPage([](const QString& token) {
            return renderQuestionPage(twoAnswerSet(), QuestionPageKind::qpChoice, 0, -1, {}, token);
        });
        QVERIFY(waitForLoad(loaded));
        const QString policy =
            runScript(view,
                      QStringLiteral("document.querySelector("
                                     "'meta[http-equiv=\"Content-Security-Policy\"]').content"))
                .toString();
        // The page's meta policy must be exactly the one HtmlView::contentSecurityPolicy()
        // returns.
        QCOMPARE(policy, HtmlView::contentSecurityPolicy());
        // Directives are separated by "; ", so each is checked whole.
        const QStringList directives = policy.split(QStringLiteral("; "));
        QVERIFY(directives.contains(
            QStringLiteral("script-src 'nonce-%1'").arg(HtmlView::scriptNonce())));
        // Without hashes or 'unsafe-hashes', no inline handler text can be allowed, so a copied
        // handler cannot run.
        QVERIFY(!policy.contains(QLatin1String("unsafe-hashes")));
        QVERIFY(!policy.contains(QLatin1String("sha256-")));
        // Images may come from the page itself, http, https or data URLs.
        QVERIFY(directives.contains(QStringLiteral("img-src 'self' http: https: data:")));
        QVERIFY(directives.contains(QStringLiteral("default-src 'none'")));
        // The answers the view shows carry no handler either.
        QCOMPARE(runScript(view, QStringLiteral("document.querySelectorAll('[onclick],"
                                                " [onmouseover], [onmouseout]').length")),
                 QVariant(0));
    }
};

static RegisterTest registerHtmlView([] { return new TestHtmlView; });

#include "test_htmlview.moc"
