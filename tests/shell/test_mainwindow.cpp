// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"
#include "bridge.h"
#include "files.h"
#include "formathelpwindow.h"
#include "htmlview.h"
#include "loadingwindow.h"
#include "mainpages.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "optionswindow.h"
#include "pagecommandtable.h"
#include "productserver.h"
#include "recordingservices.h"
#include "settings.h"
#include "settingsfixture.h"
#include "smallsets.h"
#include "test_net_server.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

/// What the main window asked of the system during a test.
using SystemLog = RecordingServices;

// Path of the bundled sample set. Every test that loads it expects the set name "Drept
// constitutional" and export names built from that name.
QString sampleSet() {
    return QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Drept constitutional.txt");
}

} // namespace

// Main window tests. They share one temporary folder, one local product server and one fake secret
// store. Most tests build their own window with makeMain and their own log. The hostile-name rows
// share a single window instead.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves the archive, news and forum pages. initTestCase exports its address in
    // QUIZORA_SERVER_URL, and every archive_url checked below starts with that address.
    ProductServer m_server;
    QString m_serverUrl;
    FakeSecretStore m_secrets;
    // One main window for the hostile set names, and what it opened.
    SystemLog m_hostileLog;
    // Built on first use by hostileMain(). It is reused by every aSetsNameRunsNoCommand row and by
    // theUsersPressRunsTheLoadedSetsCommand, which resets it when done.
    std::unique_ptr<TfrmMain> m_hostileMain;
    // Each window kind the hostile window's factories were asked for, in call order. It stays
    // empty while no command runs.
    QList<TfrmMain::Window> m_opened;
    QStringList m_standardCalls; ///< the first argument of each "xstandard" call

    // The first call builds the window and installs a factory for each of the seven listed window
    // kinds, plus a handler for the standard command. Later calls return the same window, so its
    // log and lists must be cleared per use.
    TfrmMain& hostileMain() {
        if (!m_hostileMain) {
            m_hostileMain = makeMain(m_hostileLog);
            using W = TfrmMain::Window;
            for (W window :
                 {W::Learning, W::SelfTest, W::Exam, W::Export, W::Game, W::Update, W::History}) {
                // The loop variable is captured by value so that each factory records its own
                // kind.
                m_hostileMain->setWindowFactory(window, [this, window](TfrmMain& owner) {
                    m_opened << window;
                    auto dialog = std::make_unique<QDialog>(&owner);
                    // A zero-delay timer fires only once an event loop runs. The dialog therefore
                    // rejects itself inside whatever modal run the main window starts, and no test
                    // blocks on it.
                    QTimer::singleShot(0, dialog.get(), &QDialog::reject);
                    return dialog;
                });
            }
            // Standard calls are logged instead of opening the format help. The marker script
            // relies on this to tell when the page's earlier calls have all arrived.
            m_hostileMain->bridge()->setHandler(
                PageCommand::Standard,
                [this](const QStringList& args) { m_standardCalls << args.value(0); });
        }
        return *m_hostileMain;
    }

    // The online flag and temp folder are set before the window is built, so the window sees them
    // from its first moment. The window is shown because the tests check visibility and client
    // size.
    std::unique_ptr<TfrmMain> makeMain(SystemLog& log, bool online = true) {
        log.online = online;
        log.temp = m_dir.path();
        auto frm = std::make_unique<TfrmMain>(log);
        frm->show();
        return frm;
    }

    /// Loads the sample set through the menu and the loading window.
    static void loadSample(TfrmMain& frm, SystemLog& log) {
        // The log hands back this path when the window asks for a file to open. The trigger
        // returns only after the loading window finishes, so callers can read current_set right
        // away.
        log.fileToOpen = sampleSet();
        frm.mnFisiereIncarca->trigger();
    }

    // Polls the page's visible text for up to 15 seconds. The empty-string fallback covers the
    // moment before the body exists.
    static bool waitForMainPage(TfrmMain& frm, const QString& text) {
        return QTest::qWaitFor(
            [&] {
                return runScript(*frm.browser,
                                 QStringLiteral("document.body ? document.body.innerText : ''"))
                    .toString()
                    .contains(text);
            },
            15000);
    }

private Q_SLOTS:
    // The server address must be in the environment before any main window is built, because
    // archive_url is taken from it.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        setSecretStore(&m_secrets);
        QVERIFY(m_server.start(m_dir.path()));
        m_serverUrl = m_server.url();
        qputenv("QUIZORA_SERVER_URL", m_serverUrl.toUtf8());
    }

    // Unsets the fake store so that nothing after this case still points at it.
    void cleanupTestCase() { setSecretStore(nullptr); }

    // The online row shows the footer panel and expects a client height of 560. The offline row
    // hides it and expects 480.
    void startSequence_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("clientHeight");
        QTest::newRow("online") << true << 560;
        QTest::newRow("offline") << false << 480;
    }

    void startSequence() {
        QFETCH(bool, online);
        QFETCH(int, clientHeight);
        // The leftovers, the settings and the update check's timer are the
        // session's (test_mainsession).
        SystemLog log;
        const auto frm = makeMain(log, online);

        QCOMPARE(frm->windowTitle(), QStringLiteral("Quizora 10.0.16"));
        QCOMPARE(frm->settings().ClientId.size(), 36);
        // The archive address joins the server, the app_tests.php page, versiune=3 and this
        // client's id.
        QCOMPARE(frm->archive_url,
                 m_serverUrl + "/app_tests.php?versiune=3&app_clnt=" + frm->settings().ClientId);
        QCOMPARE(frm->centralWidget()->width(), 746);
        QCOMPARE(frm->centralWidget()->height(), clientHeight);
        QCOMPARE(frm->panFooter->isVisible(), online);
        QCOMPARE(frm->lblFooter->isVisible(), !online);
        QCOMPARE(frm->linkFooter->isVisible(), !online);
        QVERIFY(!frm->mnActivitati->isEnabled());
        QVERIFY(!frm->mnFisiereExportInvatare->isEnabled());
        QVERIFY(!frm->mnFisiereExportTestare->isEnabled());
        // The first menu on the bar holds neither export action. The exports are reachable only
        // through their Ctrl+Alt shortcuts, which the next test uses.
        const QList<QAction*> fileItems = frm->menuBar()->actions().constFirst()->menu()->actions();
        QVERIFY(!fileItems.contains(frm->mnFisiereExportInvatare));
        QVERIFY(!fileItems.contains(frm->mnFisiereExportTestare));

        // After start the main view goes to the archive address, which can take up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(frm->browser->url().toString(), frm->archive_url, 15000);
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Arhiva online de grile")));
        QVERIFY(waitForScript(*frm->browserTitlu,
                              "document.body && document.body.innerText.indexOf("
                              "'Bun venit la invatarea pentru examen cu Quizora 10.0.16 !') >= 0"));
        // Only an online start loads the news page into the footer view, addressed by the client's
        // id.
        if (online) {
            QTRY_COMPARE_WITH_TIMEOUT(frm->browserFooter->url().toString(),
                                      m_serverUrl + "/noutati?app_clnt=" + frm->settings().ClientId,
                                      15000);
        }
        // Optional screenshot. The file name gets a "-start" or "-offline" suffix so the two rows
        // do not overwrite each other.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(frm->grab().save(
                QString(shot).replace(".png", online ? "-start.png" : "-offline.png")));
        // A normal start shows no message box.
        QVERIFY(log.messages.isEmpty());
    }

    void setCommandsWaitForTheFirstLoad() {
        SystemLog log;
        const auto frm = makeMain(log);
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        log.fileToSave = m_dir.filePath(QStringLiteral("export.INVATARE.html"));

        // Ctrl+Alt+O and Ctrl+Alt+P are the learning and testing exports. Before any load they
        // neither ask for a file name nor show a message.
        QTest::keyClick(frm.get(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(frm.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(log.proposedNames.isEmpty());
        QVERIFY(log.messages.isEmpty());

        // A page command may ask for an activity before any load: no window opens.
        bool created = false;
        // This factory only flips a flag, so the test can prove it was never called.
        frm->setWindowFactory(TfrmMain::Window::Learning, [&](TfrmMain&) {
            created = true;
            return std::unique_ptr<QDialog>();
        });
        // Asking for learning with no set loaded reports "no set loaded" and leaves the main
        // window shown.
        frm->OpenLearning();
        QVERIFY(!created);
        QCOMPARE(log.messages, QStringList{QStringLiteral("Nu s-a incarcat nicio grila.")});
        QVERIFY(frm->isVisible());
        log.messages.clear();

        // The load enables the activities menu and the learning export.
        loadSample(*frm, log);
        QCOMPARE(frm->current_set.name, QStringLiteral("Drept constitutional"));
        QVERIFY(frm->mnActivitati->isEnabled());
        QVERIFY(frm->mnFisiereExportInvatare->isEnabled());
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));

        // With a save path set, the export proposes "<set name>.INVATARE.html", writes the file
        // and reports its path after two CRLFs.
        QTest::keyClick(frm.get(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(log.proposedNames,
                 QStringList{QStringLiteral("Drept constitutional.INVATARE.html")});
        QCOMPARE(log.messages, QStringList{"A fost salvat fisierul: \r\n\r\n" + log.fileToSave});
        QFile written(log.fileToSave);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written page starts with the HTML header followed by the first numbered question in
        // bold.
        QVERIFY(written.readAll().startsWith("<html>\r\n<body>\r\n<b>1. "));

        log.messages.clear();
        log.fileToSave.clear(); // the dialog cancelled: no message
        QTest::keyClick(frm.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        // The testing export proposes a .TESTARE.html name. With no path returned, it reports
        // nothing.
        QCOMPARE(log.proposedNames.last(), QStringLiteral("Drept constitutional.TESTARE.html"));
        QVERIFY(log.messages.isEmpty());

        // Activities not yet supplied say so; a supplied one hides the main window.
        frm->mnActivitatiTesteaza->trigger();
        QCOMPARE(log.messages,
                 QStringList{QStringLiteral("Aceasta activitate nu este inca disponibila.")});
        // Starts true, so the check fails unless the timer actually ran while the main window was
        // hidden.
        bool mainShownMeanwhile = true;
        frm->setWindowFactory(TfrmMain::Window::Learning, [&](TfrmMain& owner) {
            auto window = std::make_unique<QDialog>(&owner);
            // The 50 ms timer fires inside the dialog's own event loop. It samples the owner's
            // visibility and then closes the dialog. Once the dialog returns, the main window is
            // shown again.
            QTimer::singleShot(50, window.get(), [&, dialog = window.get()] {
                mainShownMeanwhile = owner.isVisible();
                dialog->reject();
            });
            return window;
        });
        frm->mnActivitatiInvata->trigger();
        QVERIFY(!mainShownMeanwhile);
        QVERIFY(frm->isVisible());

        // A window that refuses to open says why over the main window, still shown.
        bool shownWhileRefusing = false;
        // A factory returning no dialog is a refusal. It samples visibility at the moment it is
        // called, which is before any message about the refusal.
        frm->setWindowFactory(TfrmMain::Window::Exam, [&](TfrmMain& owner) {
            shownWhileRefusing = owner.isVisible();
            return std::unique_ptr<QDialog>();
        });
        frm->mnActivitatiSimuleazaExamen->trigger();
        QVERIFY(shownWhileRefusing);
        QVERIFY(frm->isVisible());
    }

    void fileLoadPublishesTheSet() {
        SystemLog log;
        const auto frm = makeMain(log);
        loadSample(*frm, log);
        // For a file load, current_source is the file path. The question count matches the parsed
        // list.
        QCOMPARE(frm->current_source, sampleSet());
        QVERIFY(frm->current_set.question_count > 0);
        QCOMPARE(frm->current_set.questions.size(), frm->current_set.question_count);
        // The main view leaves the archive for the program's own page, which then shows the load
        // report.
        QTRY_VERIFY(HtmlView::isProgramPage(frm->browser->url()));
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Setul grila a fost incarcat fara erori.")));
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Drept constitutional")));
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Rezultatul statistic:")));
        QVERIFY(log.warnings.isEmpty());
        // QUIZORA_SCREENSHOT=file.png keeps a picture of the window for a look by eye.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty()) {
            // Waits for the document and its fonts, so the screenshot does not catch fallback
            // fonts.
            QVERIFY(waitForScript(*frm->browser, "document.readyState === 'complete' && "
                                                 "document.fonts.status === 'loaded'"));
            QVERIFY(frm->grab().save(shot));
        }
    }

    void failedLoadKeepsTheEarlierSet() {
        SystemLog log;
        const auto frm = makeMain(log);
        loadSample(*frm, log);
        const int questions = frm->current_set.question_count;
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Drept constitutional")));

        const QString broken = m_dir.filePath(QStringLiteral("Stricat.txt"));
        // The second question has no "a." answer, only "b. y", so parsing fails at question 2
        // while reading its first answer.
        QVERIFY(writeFile(broken, "1. Q1\na. x\nb. y\n\nANS: A\n\n2. Q2\n\nb. y\n\nANS: B\n\n"));

        QString error, status;
        int position = -1;
        // The handler must be installed before the trigger, because the trigger blocks in the
        // loading window's modal run. The handler records the error, status and progress, then
        // presses Renunta.
        whenModal<TfrmLoading>(this, [&](TfrmLoading* loading) {
            QTRY_VERIFY(loading->mmEroare->isVisible());
            error = loading->mmEroare->toPlainText();
            status = loading->lblStatus->text();
            position = loading->progres->value();
            QVERIFY(loading->butRenunta->isEnabled());
            loading->butRenunta->click();
        });
        // Loads the broken file through the same menu path as the sample.
        log.fileToOpen = broken;
        frm->mnFisiereIncarca->trigger();

        QCOMPARE(error, QStringLiteral("S-a gasit o eroare la intrebarea numarul 2."));
        QCOMPARE(status,
                 QStringLiteral("Se proceseaza intrebarea numarul 2, raspunsul numarul 1..."));
        QCOMPARE(position, 55);
        // The failure produces exactly one warning box, titled "Eroare la incarcare".
        QCOMPARE(log.warningTitles, QStringList{QStringLiteral("Eroare la incarcare")});
        // The set loaded earlier stays current, with the same question count, and its page is
        // still shown.
        QCOMPARE(frm->current_set.name, QStringLiteral("Drept constitutional"));
        QCOMPARE(frm->current_set.question_count, questions);
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Drept constitutional")));
    }

    void archivePageDownloadsThroughTheBridge() {
        SystemLog log;
        const auto frm = makeMain(log);
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Arhiva online de grile")));
        // Reads the onclick text of the first archive link that calls xdownload on the page served
        // by the test server.
        const QString onclick =
            runScript(*frm->browser, "document.querySelector('a[onclick*=xdownload]')"
                                     ".getAttribute('onclick')")
                .toString();
        const QRegularExpressionMatch setUrl =
            QRegularExpression(QStringLiteral("\"(http[^\"]+get=(\\d+))\"")).match(onclick);
        QVERIFY2(setUrl.hasMatch(), qPrintable(onclick));
        const QString archive = frm->archive_url;

        // The command name is written in upper case. The empty second argument leaves archive_url
        // as it was, as the check below confirms.
        startScript(*frm->browser, QStringLiteral("window.external.XDOWNLOAD(%1, '')")
                                       .arg(QLatin1Char('"') + setUrl.captured(1) + '"'));
        // After the download, the set's online id is the number after get=. current_source is the
        // URL it came from.
        QTRY_COMPARE_WITH_TIMEOUT(frm->current_set.online_id, setUrl.captured(2), 20000);
        QVERIFY(frm->current_set.question_count > 0);
        QCOMPARE(frm->current_source, setUrl.captured(1));
        QCOMPARE(frm->archive_url, archive);
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Setul grila a fost incarcat fara erori.")));

        // A second argument replaces the archive address even when the set is out of reach.
        frm->ShowOnlineArchive();
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Arhiva online de grile")));
        const QString otherArchive = m_serverUrl + "/app_tests.php?versiune=3&app_clnt=x";
        // Port 1 on loopback is unreachable. The second argument still replaces the archive
        // address before the download fails.
        runScript(*frm->browser, QStringLiteral("window.external.xdownload("
                                                "'http://127.0.0.1:1/Nimic.txt?get=9', '%1')")
                                     .arg(otherArchive));
        QTRY_COMPARE(
            log.messages,
            QStringList{"Nu s-a putut contacta serverul pentru descarcarea setului grila."});
        // The failed download keeps the earlier set's online id.
        QCOMPARE(frm->archive_url, otherArchive);
        QCOMPARE(frm->current_set.online_id, setUrl.captured(2));
    }

    void mainViewReportsScriptErrorsAndKeepsF5() {
        SystemLog log;
        const auto frm = makeMain(log);
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        QSignalSpy loaded(frm->browser, &QWebEngineView::loadFinished);
        // The nonce lets this inline script run under the page's policy. window.external has no
        // xfoo, so the call throws a TypeError. The window shows that error in lblScriptError,
        // with no message box and no browsing.
        frm->browser->writeHtml(QStringLiteral("<html><body><p>pagina</p><script nonce=\"%1\">"
                                               "window.external.xfoo();</script></body></html>")
                                    .arg(HtmlView::scriptNonce()));
        QTRY_VERIFY_WITH_TIMEOUT(frm->lblScriptError->isVisible(), 10000);
        QVERIFY(frm->lblScriptError->text().contains(QLatin1String("TypeError")));
        QVERIFY(log.messages.isEmpty() && log.browsed.isEmpty());

        // Records every key that reaches the page. A reload would wipe window.keys.
        runScript(*frm->browser, "window.keys = []; document.addEventListener('keydown',"
                                 " function (e) { window.keys.push(e.key); });");
        frm->browser->setFocus();
        // The focus proxy exists only once the web view's render widget does.
        QTRY_VERIFY(frm->browser->focusProxy());
        // F5 followed by Z. Only "z" is recorded, so F5 neither reaches the page's listeners nor
        // reloads the page, which would have cleared the list.
        QTest::keyClick(frm->browser->focusProxy(), Qt::Key_F5);
        QTest::keyClick(frm->browser->focusProxy(), Qt::Key_Z);
        QVERIFY(waitForScript(*frm->browser, "window.keys && window.keys.indexOf('z') >= 0"));
        QCOMPARE(runScript(*frm->browser, "window.keys.join(',')"), QVariant("z"));
    }

    // A set's name carries the program's former handler texts and markers of
    // its own: while its page shows, no command runs for the user.
    void aSetsNameRunsNoCommand_data() {
        QTest::addColumn<QString>("name");
        // Each command that takes no arguments gets two rows: an image error handler that calls
        // it, and one that uses its link form.
        for (const PageCommandEntry& entry : pageCommands()) {
            if (entry.arguments > 0)
                continue;
            QTest::addRow("image error calls %s", entry.name)
                << QStringLiteral("<img src=x onerror=\"%1\">").arg(pageCommandCall(entry.command));
            QTest::addRow("image error link %s", entry.name)
                << QStringLiteral("<img src=x onerror=\"%1\">").arg(pageCommandHref(entry.command));
        }
        // A link covering the whole viewport, carrying the command attribute with "0:xinvatare".
        QTest::newRow("overlay link")
            << QStringLiteral("<a href=\"#\" %1=\"0:xinvatare\" style=\"position:fixed;"
                              "left:0;top:0;width:100%;height:100%\">x</a>")
                   .arg(QLatin1String(pageCommandAttribute));
        // A meta refresh whose target is a javascript: URL calling xinvatare.
        QTest::newRow("refresh")
            << "<meta http-equiv=\"refresh\" content=\"0;url=javascript:window.external."
               "xinvatare()\">";
        // A title element that contains a command name.
        QTest::newRow("title") << "<title>xinvatare</title>";
    }
    void aSetsNameRunsNoCommand() {
        QFETCH(QString, name);
        TfrmMain& frm = hostileMain();
        // Each row answers for itself, even after an earlier one failed.
        m_opened.clear();
        // The window is shared, so each row clears every list it later checks.
        m_hostileLog.messages.clear();
        m_hostileLog.warnings.clear();
        m_hostileLog.dialogs.clear();
        m_hostileLog.browsed.clear();
        // The hostile text goes into the question, the first answer and the set's name, so it
        // appears wherever the page shows any of them.
        rec_grila set = oneQuestionSet(QStringLiteral("1. ") + name,
                                       {QStringLiteral("A) ") + name, QStringLiteral("B) b")}, 1);
        set.name = name;
        // The page's calls reach the handlers in the order it makes them: a
        // marker call made after its load, its images and its timers comes
        // after any call the name could make. "xstandard" carries it.
        m_standardCalls.clear();
        // The spy is connected before publishSet so the load's finished signal cannot be missed.
        QSignalSpy loaded(frm.browser, &QWebEngineView::loadFinished);
        frm.publishSet(set);
        QVERIFY(waitForLoad(loaded));
        const QUrl page = frm.browser->url();
        // setTimeout followed by requestAnimationFrame places the marker call after timers already
        // queued and after the next frame, including any image error handlers.
        startScript(*frm.browser, "setTimeout(function () { requestAnimationFrame(function () {"
                                  " window.external.xstandard('marker'); }); }, 0);");
        QTRY_VERIFY(m_standardCalls.contains(QStringLiteral("marker")));
        // The marker must be the only standard call; anything else would have come from the name.
        QCOMPARE(m_standardCalls, QStringList{QStringLiteral("marker")});
        // The URL is unchanged, so no refresh or link navigated away.
        QCOMPARE(frm.browser->url(), page);
        QCOMPARE(m_opened, QList<TfrmMain::Window>{});
        // No modal window was opened, no factory was asked, and nothing was shown or browsed.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_hostileLog.messages + m_hostileLog.warnings, QStringList{});
        QVERIFY(m_hostileLog.dialogs.isEmpty());
        QVERIFY(m_hostileLog.browsed.isEmpty());
    }

    // The user's own press on the page's button still runs its command.
    void theUsersPressRunsTheLoadedSetsCommand() {
        // Uses the page left by the last aSetsNameRunsNoCommand row, so this test depends on
        // running after those rows.
        TfrmMain& frm = hostileMain();
        QVERIFY(waitForMainPage(frm, QStringLiteral("Schimba optiuni examen")));
        // Its policy lets no handler text run, not even the program's former ones.
        const QString policy =
            runScript(*frm.browser, "document.querySelector("
                                    "'meta[http-equiv=\"Content-Security-Policy\"]').content")
                .toString();
        // The page carries the program's own policy, with no unsafe-hashes and no sha256 sources.
        // No inline handler can therefore be allowed by its hash.
        QCOMPARE(policy, HtmlView::contentSecurityPolicy());
        QVERIFY(!policy.contains(QLatin1String("unsafe-hashes")));
        QVERIFY(!policy.contains(QLatin1String("sha256-")));
        // A simulated user click on the "Invata" button runs the learning command, and its factory
        // records the request.
        QVERIFY(clickElement(*frm.browser, QStringLiteral("document.querySelector("
                                                          "'input[value=Invata]')")));
        QTRY_COMPARE(m_opened, QList<TfrmMain::Window>{TfrmMain::Window::Learning});
        // Destroys the shared window now that no later test uses it.
        m_hostileMain.reset();
    }

    void optionsRoundTrip() {
        SystemLog log;
        const auto frm = makeMain(log);
        int tab = -1;
        // Installed before the trigger, because the menu runs the options dialog modally.
        whenModal<TfrmOptiuni>(this, [&](TfrmOptiuni* options) {
            tab = options->tabs->currentIndex();
            options->txtExamenNumarIntrebari->setText(QStringLiteral("30"));
            options->butOK->click();
        });
        frm->mnOptiuniModifica->trigger();
        // The menu opens the dialog on the Invatare tab.
        QCOMPARE(tab, int(TfrmOptiuni::tabInvatare));
        QCOMPARE(frm->settings().ExamenNumarIntrebari, 30);
        rec_setari stored;
        // Reading the store back shows that OK saved the new count, not just the in-memory record.
        QVERIFY(LoadSettings(stored));
        QCOMPARE(stored.ExamenNumarIntrebari, 30);

        // The loaded-set page's link opens the dialog on its tab; "Renunta" keeps the record.
        loadSample(*frm, log);
        QVERIFY(waitForMainPage(*frm, QStringLiteral("Schimba optiuni examen")));
        tab = -1;
        whenModal<TfrmOptiuni>(this, [&](TfrmOptiuni* options) {
            tab = options->tabs->currentIndex();
            options->txtExamenNumarIntrebari->setText(QStringLiteral("40"));
            options->butRenunta->click();
        });
        // The loaded-set page's link, whose command attribute ends in xoptiuniexamen, opens the
        // same dialog on the Examen tab.
        QVERIFY(clickElement(*frm->browser,
                             "document.querySelector('a[data-quizora-command$=xoptiuniexamen]')"));
        QTRY_COMPARE(tab, int(TfrmOptiuni::tabExamen));
        // After Renunta the record keeps 30, even though 40 was typed.
        QCOMPARE(frm->settings().ExamenNumarIntrebari, 30);
    }

    void formatHelpOpensOnEachTab_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::newRow("xstandard") << "xstandard" << 0;
        // Written in mixed case, which the bridge still matches to the first example tab.
        QTest::newRow("xexemplu1") << "XExemplu1" << 1;
        QTest::newRow("xexemplu2") << "xexemplu2" << 2;
    }

    void formatHelpOpensOnEachTab() {
        QFETCH(QString, command);
        QFETCH(int, tab);
        SystemLog log;
        const auto frm = makeMain(log);
        QSignalSpy loaded(frm->browser, &QWebEngineView::loadFinished);
        // A plain page replaces the archive, so the command runs from a page with no other
        // scripts.
        frm->browser->writeHtml(QStringLiteral("<html><body>ajutor</body></html>"));
        QVERIFY(waitForMainPage(*frm, QStringLiteral("ajutor")));
        int shownTab = -1;
        // Reports the help window's tab and closes it.
        whenModal<TfrmHelpExemple>(this, [&](TfrmHelpExemple* help) {
            shownTab = help->pagina->currentIndex();
            help->reject();
        });
        startScript(*frm->browser, QStringLiteral("window.external.%1()").arg(command));
        QTRY_COMPARE(shownTab, tab);
    }

    void aboutWindowOpensFromTheMenu() {
        SystemLog log;
        const auto frm = makeMain(log);
        bool shown = false;
        whenModal<TfrmSetariDespre>(this, [&](TfrmSetariDespre* about) {
            shown = true;
            about->reject();
        });
        frm->mnAjutorDespre->trigger();
        QVERIFY(shown);
        // The forum menu item browses the test server's /forum page.
        frm->mnAjutorForum->trigger();
        QCOMPARE(log.browsed, QList<QUrl>{QUrl(m_serverUrl + "/forum")});

        // The link beside "pentru instructiuni vizitati" names the site it opens.
        const QUrl forum(QString::fromLatin1(forumWebSite));
        // The label names the forum site's host and not the test server's host.
        QVERIFY(frm->Label3->text().contains(forum.host()));
        QVERIFY(!frm->Label3->text().contains(QUrl(m_serverUrl).host()));
        // Activating the label with a bare "#" still opens the forum site, so the target does not
        // depend on the link text.
        Q_EMIT frm->Label3->linkActivated(QStringLiteral("#"));
        QCOMPARE(log.browsed.last(), forum);
    }

    // A double click on a set link sends the command again while the first
    // one waits for the server: the second one is dropped, and the wait
    // shows the busy cursor.
    void downloadTakesNoSecondCommandWhileItWaits() {
        SystemLog log;
        const auto frm = makeMain(log);
        QFile sample(sampleSet());
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray text = sample.readAll();
        // A local server that answers every request with the sample set's text.
        TinyHttpServer sets;
        const QString url = sets.url(QStringLiteral("/grile/Drept+constitutional.txt?get=17"));
        bool busyWhileChecking = false;
        // On the first request the handler samples the override cursor. It then calls DownloadSet
        // again while that request is still in flight, which is the double click.
        sets.handler = [&](const QByteArray&) {
            if (sets.requests.size() == 1) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                busyWhileChecking = cursor && cursor->shape() == Qt::WaitCursor;
                frm->DownloadSet(url);
            }
            return TinyHttpServer::response(200, text);
        };
        frm->DownloadSet(url);
        // Only two requests arrive, so the nested call sent none of its own.
        QCOMPARE(sets.requests.size(), 2); // the check and the loading window's download
        QVERIFY(busyWhileChecking);
        // Once the download ends, the busy cursor is removed.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(frm->current_set.name, QStringLiteral("Drept constitutional"));
        // The set's online id is "17", taken from get=17 in the URL.
        QCOMPARE(frm->current_set.online_id, QStringLiteral("17"));
        QVERIFY(log.messages.isEmpty());
    }
};

// Static registration whose lambda builds a new TestMainWindow.
static RegisterTest registerMainWindow([] { return new TestMainWindow; });

#include "test_mainwindow.moc"
