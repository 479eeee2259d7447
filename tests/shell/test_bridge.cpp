// SPDX-License-Identifier: GPL-3.0-or-later
#include "bridge.h"
#include "htmlview.h"
#include "testsupport.h"

#include <QHttpServer>
#include <QHttpServerResponse>

namespace {

// Holds one recorded handler call: the command number and the arguments it got.
struct Call {
    int number;
    QStringList args;
};

/// A bridge whose handlers only record their calls.
class RecordingBridge {
public:
    // Every known command gets a handler that captures its own number by value. The handlers also
    // capture this, so the recorder must stay where it was built, or calls would land in a dead
    // object.
    explicit RecordingBridge(const QUrl& server) : bridge(server) {
        for (const PageCommand& command : pageCommands()) {
            bridge.setHandler(command.number,
                              [this, number = command.number](const QStringList& args) {
                                  calls.push_back({number, args});
                              });
        }
    }
    PageCommandBridge bridge;
    std::vector<Call> calls;
};

// The page reaches commands through a javascript: link and an onClick button, so markup actions
// are tested as well as direct script calls.
const QString programPage =
    QStringLiteral("<html><body>"
                   "<a id=\"online\" href=\"javascript:window.external.xonline()\">arhiva</a>"
                   "<input id=\"learn\" type=\"button\" value=\"Invata\" "
                   "onClick=\"javascript:window.external.xinvatare()\"/>"
                   "</body></html>");

} // namespace

class TestBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAreComparedInLowerCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        // Names match regardless of case but only in full. "xopt" is just a prefix of
        // xoptiuniexamen and gives -1, as do unknown and empty names.
        QTest::newRow("xload") << "xload" << 1;
        QTest::newRow("XLoad") << "XLoad" << 1;
        QTest::newRow("XDOWNLOAD") << "XDOWNLOAD" << 3;
        QTest::newRow("xexemplu2") << "xexemplu2" << 12;
        QTest::newRow("xexport") << "xexport" << 24;
        QTest::newRow("xoptiuniexamen") << "xoptiuniexamen" << 33;
        QTest::newRow("unknown") << "xfoo" << -1;
        QTest::newRow("prefix only") << "xopt" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void namesAreComparedInLowerCase() {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(pageCommandNumber(name), number);
    }

    void programPagesReachTheCommands_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("XDOWNLOAD, empty archive")
            << "window.external.XDOWNLOAD('http://h/a.txt?get=1', '')" << 3
            << QStringList{"http://h/a.txt?get=1", ""};
        QTest::newRow("xdownload, one argument")
            << "window.external.xdownload('u')" << 3 << QStringList{"u", ""};
        QTest::newRow("xdownload, none")
            << "window.external.xdownload()" << 3 << QStringList{"", ""};
        QTest::newRow("XLoad") << "window.external.XLoad()" << 1 << QStringList{};
        QTest::newRow("link of the page")
            << "document.getElementById('online').click()" << 2 << QStringList{};
        QTest::newRow("button of the page")
            << "document.getElementById('learn').click()" << 21 << QStringList{};
    }

    void programPagesReachTheCommands() {
        QFETCH(QString, script);
        QFETCH(int, number);
        QFETCH(QStringList, args);
        // The server address is never contacted here, because the page comes from writeHtml.
        RecordingBridge recorder(QUrl(QStringLiteral("http://127.0.0.1:1")));
        HtmlView view;
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(programPage);
        QVERIFY(waitForLoad(loaded));
        runScript(view, script);
        // The calls arrive asynchronously from the web engine, so the count is polled rather than
        // read at once.
        QTRY_COMPARE(recorder.calls.size(), size_t(1));
        QCOMPARE(recorder.calls[0].number, number);
        QCOMPARE(recorder.calls[0].args, args);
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
        // The unknown name raises a TypeError in the page, which stops the rest of the script, so
        // window.after is never set.
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains(QLatin1String("TypeError")));
        QCOMPARE(runScript(view, QStringLiteral("window.after === true")), QVariant(false));
        // The wait gives any late call time to arrive before checking that none came.
        QTest::qWait(100);
        QVERIFY(recorder.calls.empty());
    }

    // A page of the server's origin may call; the same page seen from a bridge
    // that knows another server is a foreign page and gets no answer.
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
        // Port 0 picks a free port, and listen returns 0 when it cannot listen.
        const quint16 port = http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // For the foreign case the bridge knows port+1, so the two origins differ only in their
        // port.
        const QUrl server(QStringLiteral("http://127.0.0.1:%1").arg(sameServer ? port : port + 1));
        RecordingBridge recorder(server);
        QSignalSpy refused(&recorder.bridge, &PageCommandBridge::refused);
        HtmlView view;
        recorder.bridge.attach(&view);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(port)));
        QVERIFY(waitForLoad(loaded));
        if (sameServer) {
            QTRY_COMPARE(recorder.calls.size(), size_t(1));
            QCOMPARE(recorder.calls[0].number, 1);
        } else {
            // The foreign page's call is refused exactly once and reaches no handler.
            QTRY_COMPARE(refused.count(), 1);
            QTest::qWait(100);
            QVERIFY(recorder.calls.empty());
        }
    }
};

// The test is registered through a factory instead of having a main of its own.
static RegisterTest registerBridge([] { return new TestBridge; });

#include "test_bridge.moc"
