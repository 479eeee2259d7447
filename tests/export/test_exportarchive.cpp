// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportwindowtest.h"
#include "fakeclock.h"
#include "htmlview.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "productserver.h"
#include "readback.h"
#include "recordingservices.h"
#include "settings.h"
#include "settingsfixture.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The archive page's title text; finding it in the browser means the page has loaded.
const QString archiveTitle = QStringLiteral("Arhiva online de grile");
// CSS selector for the archive link whose onclick attribute contains "xexport".
const QString exportLink = QStringLiteral("a[onclick*=xexport]");

} // namespace

/// The way into the export window: the archive page of a running
/// quizora-server, on a set downloaded from it.
class TestExportFromArchive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started on m_dir in initTestCase; its URL reaches the program through QUIZORA_SERVER_URL.
    ProductServer m_server;
    FakeSecretStore m_secrets;
    FakeClock m_clock;

    // log.temp points the services' temporary folder into m_dir. The export factory is replaced so
    // that the window prints to a file rather than waiting on a dialog.
    std::unique_ptr<TfrmMain> makeMain(RecordingServices& log) {
        log.temp = m_dir.path();
        auto frm = std::make_unique<TfrmMain>(log);
        // As the program registers it, with the print dialog answered here.
        frm->setWindowFactory(TfrmMain::Window::Export, [this](TfrmMain& owner) {
            auto window = std::make_unique<PdfExport>(owner.services(), m_clock, owner.settings(),
                                                      owner.current_set, &owner);
            // With printTo set, the print link writes here instead of asking where to print.
            window->printTo = m_dir.filePath("archive.pdf");
            return std::unique_ptr<QDialog>(std::move(window));
        });
        frm->show();
        return frm;
    }

    // Reopens the archive page and reports whether its title is shown.
    static bool showsArchive(TfrmMain& frm) {
        frm.ShowOnlineArchive();
        return showsText(*frm.browser, archiveTitle);
    }

    /// Looks at the export window while it is open, then closes it.
    void inspectExport(PdfExport& window, TfrmMain& owner) {
        // While the export window is open, the main window must be hidden.
        QVERIFY(!owner.isVisible());
        const QString name = owner.current_set.name;
        QVERIFY(showsTitle(*window.htmlExportInvatare, name));
        QVERIFY(showsText(*window.htmlExportInvatare, owner.current_set.questions.at(0).text));
        // Prints the learning document to printTo; the page texts are then read back from that
        // file.
        window.linkTiparireClick();
        const QStringList pages = pdfPages(window.printTo);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) must be installed");
        const QStringList first = pageLines(pages.constFirst());
        QCOMPARE(leftAndRight(first.constFirst()),
                 QStringList({name, QStringLiteral("Pagina 1 / %1").arg(pages.size())}));
        // The footer's left side is the host of the server URL, which is the loopback address the
        // test server listens on.
        QCOMPARE(leftAndRight(first.constLast()).constFirst(), QStringLiteral("127.0.0.1"));
        // Under a display, QUIZORA_SCREENSHOT keeps a picture of the window
        // and the printed file to look at.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty()) {
            // File names are derived by replacing ".png" in the variable's path. The old PDF is
            // removed first because QFile::copy does not overwrite an existing file.
            QVERIFY(window.grab().save(QString(shot).replace(".png", "-export.png")));
            QFile::remove(QString(shot).replace(".png", "-export.pdf"));
            QVERIFY(QFile::copy(window.printTo, QString(shot).replace(".png", "-export.pdf")));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The fake secret store is installed before any main window is built.
        setSecretStore(&m_secrets);
        QVERIFY(m_server.start(m_dir.path()));
        // Set only after start(), since the server's URL is known only once it runs.
        qputenv("QUIZORA_SERVER_URL", m_server.url().toUtf8());
    }

    // Undoes initTestCase's environment variable and secret store, so later test objects start
    // without them.
    void cleanupTestCase() {
        qunsetenv("QUIZORA_SERVER_URL");
        setSecretStore(nullptr);
    }

    // With no set loaded, the export link must answer with a message and keep the main window
    // shown.
    void archiveLinkWithoutASetAnswersWithTheOpenerMessage() {
        RecordingServices log;
        const auto frm = makeMain(log);
        QVERIFY(showsText(*frm->browser, archiveTitle));
        QCOMPARE(
            runScript(*frm->browser,
                      QStringLiteral("document.querySelector('%1').textContent").arg(exportLink))
                .toString(),
            QStringLiteral("Tipareste setul incarcat"));
        startScript(*frm->browser,
                    QStringLiteral("document.querySelector('%1').click()").arg(exportLink));
        // The click runs inside the page, so the message arrives later; the test waits up to 10 s
        // for it.
        QTRY_COMPARE_WITH_TIMEOUT(log.messages, QStringList{"Nu s-a incarcat nicio grila."}, 10000);
        QVERIFY(frm->isVisible());
    }

    void archiveLinkOpensTheExportWindowOnADownloadedSet() {
        RecordingServices log;
        const auto frm = makeMain(log);
        QVERIFY(showsText(*frm->browser, archiveTitle));
        startScript(*frm->browser, "[...document.querySelectorAll('a[onclick*=xdownload]')]"
                                   ".find(a => a.textContent === 'Drept constitutional').click()");
        // A non-empty online_id marks the download as finished; the test waits up to 20 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(!frm->current_set.online_id.isEmpty(), 20000);
        // The name is the address's last segment without ".txt", its query kept.
        QVERIFY(frm->current_set.name.startsWith("Drept constitutional"));
        // The archive page is shown again so its export link can be clicked.
        QVERIFY(showsArchive(*frm));

        // The window is modal: it is looked at from inside its own loop.
        bool inspected = false;
        // Runs once a PdfExport opens modally, inside its own event loop. reject() ends that loop
        // so the test can go on.
        whenModal<PdfExport>(this, [&](PdfExport* window) {
            inspectExport(*window, *frm);
            inspected = true;
            window->reject();
        });
        startScript(*frm->browser,
                    QStringLiteral("document.querySelector('%1').click()").arg(exportLink));
        // The export window's loop returns only after inspectExport has run; the test waits up to
        // 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(inspected, 30000);
        QTRY_VERIFY(frm->isVisible());
        // A successful export shows no message.
        QVERIFY(log.messages.isEmpty());
    }
};

// Registers a factory that makes this test object.
static const RegisterTest registerExportFromArchive([] { return new TestExportFromArchive; });
#include "test_exportarchive.moc"
