// SPDX-License-Identifier: GPL-3.0-or-later
#include "bridge.h"
#include "htmlview.h"
#include "testsupport.h"

#include <QHttpServer>
#include <QHttpServerResponse>

namespace {

struct Call {
    PageCommand command;
    QStringList args;
};

/// A bridge whose handlers only record their calls.
class RecordingBridge {
public:
    explicit RecordingBridge(const QUrl& server) : bridge(server) {
        for (const PageCommandEntry& entry : pageCommands()) {
            bridge.setHandler(entry.command,
                              [this, command = entry.command](const QStringList& args) {
                                  calls.push_back({command, args});
                              });
        }
    }
    PageCommandBridge bridge;
    std::vector<Call> calls;
};

const QString programPage = QStringLiteral("<html><body>arhiva</body></html>");

/// A command page with a link and a button marked with the page's token.
QString commandPage(const QString& token) {
    return QStringLiteral("<html><body>"
                          "<a id=\"online\" href=\"#\" %1=\"%2\">arhiva</a><br>"
                          "<input id=\"learn\" type=\"button\" value=\"Invata\" %1=\"%3\"/>"
                          "</body></html>")
        .arg(QLatin1String(pageCommandAttribute), pageCommandMarker(token, PageCommand::Online),
             pageCommandMarker(token, PageCommand::Invatare));
}

} // namespace

Q_DECLARE_METATYPE(PageCommand)

class TestBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programPagesReachTheCommands_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<PageCommand>("command");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("XDOWNLOAD, empty archive")
            << "window.external.XDOWNLOAD('http://h/a.txt?get=1', '')" << PageCommand::Download
            << QStringList{"http://h/a.txt?get=1", ""};
        QTest::newRow("xdownload, one argument")
            << "window.external.xdownload('u')" << PageCommand::Download << QStringList{"u", ""};
        QTest::newRow("xdownload, none")
            << "window.external.xdownload()" << PageCommand::Download << QStringList{"", ""};
        QTest::newRow("XLoad") << "window.external.XLoad()" << PageCommand::Load << QStringList{};
    }

    void programPagesReachTheCommands() {
        QFETCH(QString, script);
        QFETCH(PageCommand, command);
        QFETCH(QStringList, args);
        RecordingBridge recorder(QUrl(QStringLiteral("http://127.0.0.1:1")));
        HtmlView view;
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(programPage);
        QVERIFY(waitForLoad(loaded));
        runScript(view, script);
        QTRY_COMPARE(recorder.calls.size(), size_t(1));
        QCOMPARE(recorder.calls[0].command, command);
        QCOMPARE(recorder.calls[0].args, args);
    }

    // The program's command links and buttons run only from the user's own
    // press: a script's click, or a set's copy of a link with another token
    // or of any former handler text, runs nothing.
    void commandElementsRunOnlyFromTheUsersPress() {
        RecordingBridge recorder(QUrl(QStringLiteral("http://127.0.0.1:1")));
        HtmlView view;
        view.resize(400, 300);
        view.show();
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeCommandPage([](const QString& token) {
            QString copies;
            for (const PageCommandEntry& entry : pageCommands()) {
                copies += QStringLiteral("<a id=\"a%1\" href=\"%2\">x</a>"
                                         "<input id=\"b%1\" type=\"button\" onClick=\"%3\"/>"
                                         "<img src=\"nowhere:x\" onerror=\"%3\">")
                              .arg(int(entry.command))
                              .arg(pageCommandHref(entry.command), pageCommandCall(entry.command));
            }
            return commandPage(token).replace(
                QStringLiteral("</body>"),
                copies + QStringLiteral("<a id=\"forged\" href=\"#\" %1=\"0:xload\">f</a></body>")
                             .arg(QLatin1String(pageCommandAttribute)));
        });
        QVERIFY(waitForLoad(loaded));
        runScript(view, QStringLiteral("document.getElementById('online').click();"
                                       "document.getElementById('learn').click()"));
        for (const PageCommandEntry& entry : pageCommands()) {
            for (const char* kind : {"a", "b"})
                QVERIFY(clickElement(view, QStringLiteral("document.getElementById('%1%2')")
                                               .arg(QLatin1String(kind))
                                               .arg(int(entry.command))));
        }
        QVERIFY(clickElement(view, QStringLiteral("document.getElementById('forged')")));
        QTest::qWait(300);
        QCOMPARE(recorder.calls.size(), size_t(0));

        QVERIFY(clickElement(view, QStringLiteral("document.getElementById('online')")));
        QTRY_COMPARE(recorder.calls.size(), size_t(1));
        QCOMPARE(recorder.calls[0].command, PageCommand::Online);
        QVERIFY(clickElement(view, QStringLiteral("document.getElementById('learn')")));
        QTRY_COMPARE(recorder.calls.size(), size_t(2));
        QCOMPARE(recorder.calls[1].command, PageCommand::Invatare);
        QCOMPARE(view.url().fragment(), QString());

        // The keyboard presses them too: Enter on the focused link, Space on the button.
        view.activateWindow();
        view.focusProxy()->setFocus();
        runScript(view, QStringLiteral("document.getElementById('online').focus()"));
        QTest::keyClick(view.focusProxy(), Qt::Key_Return);
        QTRY_COMPARE(recorder.calls.size(), size_t(3));
        QCOMPARE(recorder.calls[2].command, PageCommand::Online);
        runScript(view, QStringLiteral("document.getElementById('learn').focus()"));
        QTest::keyClick(view.focusProxy(), Qt::Key_Space);
        QTRY_COMPARE(recorder.calls.size(), size_t(4));
        QCOMPARE(recorder.calls[3].command, PageCommand::Invatare);
    }

    void unknownCommandIsAScriptError() {
        RecordingBridge recorder(QUrl(QStringLiteral("http://127.0.0.1:1")));
        HtmlView::Options options;
        options.reportScriptErrors = true;
        HtmlView view(options);
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        QSignalSpy errors(&view, &HtmlView::scriptError);
        view.writeHtml(QStringLiteral("<html><body><script nonce=\"%1\">"
                                      "window.external.xfoo(); window.after = true;"
                                      "</script></body></html>")
                           .arg(HtmlView::scriptNonce()));
        QVERIFY(waitForLoad(loaded));
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(QLatin1String("TypeError")));
        QCOMPARE(runScript(view, QStringLiteral("window.after === true")), QVariant(false));
        // A later call arrives alone: the unknown one never reached the program.
        runScript(view, QStringLiteral("window.external.xload()"));
        QTRY_COMPARE(recorder.calls.size(), size_t(1));
        QCOMPARE(recorder.calls[0].command, PageCommand::Load);
    }

    // A page of the server's origin may call; the same page seen from a bridge
    // that knows another server is a foreign page: it sees no commands, so its
    // call is a script error, and a call that still reaches the bridge is
    // refused and becomes a script error in the page too.
    void onlyTheServersOriginIsAnswered_data() {
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("product server") << true;
        QTest::newRow("foreign origin") << false;
    }

    void onlyTheServersOriginIsAnswered() {
        QFETCH(bool, sameServer);
        QHttpServer http;
        http.route(QStringLiteral("/page"), [] {
            return QHttpServerResponse(
                "text/html", "<html><body><script>window.external.xload();</script></body></html>");
        });
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QUrl server(QStringLiteral("http://127.0.0.1:%1").arg(sameServer ? port : port + 1));
        RecordingBridge recorder(server);
        QSignalSpy refused(&recorder.bridge, &PageCommandBridge::refused);
        HtmlView::Options options;
        options.reportScriptErrors = true;
        HtmlView view(options);
        QSignalSpy errors(&view, &HtmlView::scriptError);
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port)));
        QVERIFY(waitForLoad(loaded));
        if (sameServer) {
            QTRY_COMPARE(recorder.calls.size(), size_t(1));
            QCOMPARE(recorder.calls[0].command, PageCommand::Load);
            QVERIFY(errors.isEmpty());
            return;
        }
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(QLatin1String("TypeError")));
        recorder.bridge.dispatch(view.page(), QStringLiteral("xload"), {});
        QCOMPARE(refused.count(), 1);
        QTRY_COMPARE(errors.count(), 2);
        QVERIFY(errors.last().first().toString().contains(QLatin1String("xload")));
        QVERIFY(recorder.calls.empty());
    }
};

static RegisterTest registerBridge([] { return new TestBridge; });

#include "test_bridge.moc"
