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

const QString programPage =
    QStringLiteral("<html><body>"
                   "<a id=\"online\" href=\"javascript:window.external.xonline()\">arhiva</a>"
                   "<input id=\"learn\" type=\"button\" value=\"Invata\" "
                   "onClick=\"javascript:window.external.xinvatare()\"/>"
                   "</body></html>");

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
        QTest::newRow("link of the page")
            << "document.getElementById('online').click()" << PageCommand::Online << QStringList{};
        QTest::newRow("button of the page")
            << "document.getElementById('learn').click()" << PageCommand::Invatare << QStringList{};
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

    // The handlers the program writes for every command, as a link and as a
    // button, get past the pages' script policy and reach their command.
    void everyCommandsHandlersPassThePolicy() {
        RecordingBridge recorder(QUrl(QStringLiteral("http://127.0.0.1:1")));
        HtmlView view;
        recorder.bridge.attach(&view);
        QString page = QStringLiteral("<html><body>");
        for (const PageCommandEntry& entry : pageCommands()) {
            page += QStringLiteral("<a id=\"a%1\" href=\"%2\">x</a>"
                                   "<input id=\"b%1\" type=\"button\" onClick=\"%2\"/>"
                                   "<input id=\"c%1\" type=\"button\" onClick=\"%3\"/>")
                        .arg(int(entry.command))
                        .arg(pageCommandHref(entry.command), pageCommandCall(entry.command));
        }
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.writeHtml(page + QStringLiteral("</body></html>"));
        QVERIFY(waitForLoad(loaded));
        for (const PageCommandEntry& entry : pageCommands()) {
            for (const char* kind : {"a", "b", "c"}) {
                const size_t before = recorder.calls.size();
                runScript(view, QStringLiteral("document.getElementById('%1%2').click()")
                                    .arg(QLatin1String(kind))
                                    .arg(int(entry.command)));
                QTRY_COMPARE(recorder.calls.size(), before + 1);
                QCOMPARE(recorder.calls.back().command, entry.command);
            }
        }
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
