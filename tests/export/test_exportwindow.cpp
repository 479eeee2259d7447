// SPDX-License-Identifier: GPL-3.0-or-later
#include "ansitext.h"
#include "exportwindowtest.h"
#include "fakeclock.h"
#include "generatedset.h"
#include "htmlview.h"
#include "readback.h"
#include "recordingservices.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

/// One of the window's four views.
using View = HtmlView* TfrmExport::*;

} // namespace

// Registers the member pointer type so that data rows can carry it.
Q_DECLARE_METATYPE(View)

// The window's wiring: its views, the links, the dialogs and the messages.
// What is saved and printed is checked in test_documentexport.
class TestExportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Forty questions, so the test can check that the last one, number 40, shows in both document
    // views.
    const rec_grila m_set = generatedSet(QStringLiteral("Drept penal"), 40);
    const rec_setari m_settings{};
    // Never advanced here; the window only reads the day from it.
    const FakeClock m_clock;

    // Shown at once so that its views load their pages.
    std::unique_ptr<PdfExport> makeWindow(RecordingServices& log) {
        auto frm = std::make_unique<PdfExport>(log, m_clock, m_settings, m_set);
        frm->show();
        return frm;
    }

    // Saving, printing and saving as PDF all act on the active tab's document.
    static void showTab(TfrmExport& frm, bool learning) {
        frm.pagina->setCurrentWidget(learning ? frm.tabExportInvatare : frm.tabExportTestare);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Set before any window is built, so each window sees the same server address.
        qputenv("QUIZORA_SERVER_URL", "http://grile.quizora.test:8017");
    }

    void cleanupTestCase() { qunsetenv("QUIZORA_SERVER_URL"); }

    void opensWithBothDocuments() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        QCOMPARE(frm->windowTitle(), QStringLiteral("Export"));
        // Expected size right after construction; enlargingKeepsTheLinksTopRight measures growth
        // from it.
        QCOMPARE(frm->size(), QSize(770, 600));
        QVERIFY(frm->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(frm->pagina->currentWidget(), frm->tabExportInvatare);
        QCOMPARE(frm->pagina->tabText(0), QStringLiteral("Export pentru invatare"));
        QCOMPARE(frm->pagina->tabText(1), QStringLiteral("Export pentru testare"));
        QCOMPARE(frm->linkSalvare->text().contains("Salveaza fisier"), true);
        QCOMPARE(frm->linkTiparire->text().contains("Tipareste"), true);

        QVERIFY(showsText(*frm->htmlTitluInvatare,
                          "Exporta setul de grile in format pentru INVATARE."));
        QVERIFY(
            showsText(*frm->htmlTitluTestare, "Exporta setul de grile in format pentru TESTARE."));
        // Both document views carry the set name as title and reach the last question.
        for (HtmlView* view : {frm->htmlExportInvatare, frm->htmlExportTestare}) {
            QVERIFY(showsTitle(*view, "Drept penal"));
            QVERIFY(showsText(*view, "40. Care este raspunsul corect la intrebarea 40?"));
        }
        // Only the testing document has answer lines.
        QVERIFY(showsText(*frm->htmlExportTestare, "Raspuns: A"));
        QVERIFY(log.messages.isEmpty());
    }

    // Only the learning document shows scroll bars and allows selection. selects is true where no
    // no-selection script is installed.
    void viewRules_data() {
        QTest::addColumn<View>("view");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("selects");
        QTest::newRow("learning introduction") << &TfrmExport::htmlTitluInvatare << false << false;
        QTest::newRow("learning document") << &TfrmExport::htmlExportInvatare << true << true;
        QTest::newRow("testing introduction") << &TfrmExport::htmlTitluTestare << false << false;
        QTest::newRow("testing document") << &TfrmExport::htmlExportTestare << false << false;
    }

    void viewRules() {
        QFETCH(View, view);
        QFETCH(bool, scrolls);
        QFETCH(bool, selects);
        RecordingServices log;
        const auto frm = makeWindow(log);
        // Applies the member pointer from the row to the window.
        HtmlView* html = (*frm).*view;
        QVERIFY(html);
        QCOMPARE(html->page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars),
                 scrolls);
        QCOMPARE(html->contextMenuPolicy(), Qt::NoContextMenu);
        // The view's no-selection rule goes in as a page script (the view's
        // own tests check what the script does).
        QCOMPARE(html->page()->scripts().find("quizora-no-selection").isEmpty(), selects);
    }

    // Growing the window from 770×600 to 1000×800 adds 230×200. The tabs and the document panel
    // must take all of it, the title panel must keep its 78 px height, and the links must move 230
    // px right only.
    void enlargingKeepsTheLinksTopRight() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        const QSize tabs = frm->pagina->size();
        const QSize document = frm->panMain->size();
        const QRect links = frm->panLoadSave->geometry();
        // At first the links sit in the right half, above the tabs.
        QVERIFY(links.right() > frm->pagina->geometry().center().x());
        QVERIFY(links.bottom() <= frm->pagina->geometry().top());

        frm->resize(1000, 800);
        // Layouts apply after events, so the test waits for the new size.
        QTRY_COMPARE(frm->pagina->size(), tabs + QSize(230, 200));
        QCOMPARE(frm->panMain->size(), document + QSize(230, 200));
        QCOMPARE(frm->panTitlu->height(), 78);
        QCOMPARE(frm->panLoadSave->geometry(), links.translated(230, 0));
    }

    void saveWritesTheActiveTabsDocument_data() {
        QTest::addColumn<bool>("learning");
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("learning") << true << ExportKind::Learning << "Drept penal.INVATARE.html";
        QTest::newRow("testing") << false << ExportKind::Testing << "Drept penal.TESTARE.html";
    }

    void saveWritesTheActiveTabsDocument() {
        QFETCH(bool, learning);
        QFETCH(ExportKind, kind);
        QFETCH(QString, proposed);
        RecordingServices log;
        const auto frm = makeWindow(log);
        showTab(*frm, learning);
        // A preset fileToSave answers the save dialog with this path.
        log.fileToSave = m_dir.filePath(proposed);

        frm->linkSalvareClick();
        // The dialog is offered the name proposed for the active tab's kind.
        QCOMPARE(log.proposedNames, QStringList{proposed});
        QCOMPARE(log.dialogs.constFirst().filter, QStringLiteral("Fisiere HTML (*.html)"));
        QCOMPARE(log.dialogs.constFirst().defaultSuffix, QStringLiteral("html"));
        QVERIFY(QDir(log.dialogs.constFirst().folder).exists());
        // Success is reported as a fixed text, two CRLFs, then the path.
        QCOMPARE(log.messages, QStringList{"A fost salvat fisierul: \r\n\r\n" + log.fileToSave});
        // The active tab's document, the one its view shows.
        const QStringList shown = learning ? frm->learningDocument() : frm->testingDocument();
        QCOMPARE(shown, exportDocument(m_set, kind, ExportForm::Window));
        // The file holds the active document's lines, ANSI-encoded.
        QCOMPARE(readFile(log.fileToSave), ansiLines(shown));
    }

    // With no fileToSave and no printTo, each dialog answers as cancelled.
    void cancelledDialogsDoNothing() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        frm->linkSalvareClick();
        frm->linkSalvarePdfClick();
        frm->linkTiparireClick();
        // Two file dialogs (HTML and PDF) go through the services; the print dialog is counted by
        // the window itself.
        QCOMPARE(log.dialogs.size(), 2);
        QCOMPARE(frm->dialogs, 1);
        QVERIFY(log.messages.isEmpty());
        // No dialog left a file behind in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }

    void failedSaveTellsWhy() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        // Saving onto a folder path fails, so a reason must be reported.
        log.fileToSave = m_dir.path(); // a folder, not a file
        frm->linkSalvareClick();
        QCOMPARE(log.messages.size(), 1);
        const QString prefix = "Fisierul nu a putut fi salvat: " + log.fileToSave + "\r\n";
        // The message starts with the fixed text, the path and CRLF; the system's reason follows.
        QVERIFY2(log.messages.constFirst().startsWith(prefix), qPrintable(log.messages.first()));
    }

    void printGoesToTheChosenPrinter() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        // With printTo set, the print dialog is answered with this file.
        frm->printTo = m_dir.filePath("print.pdf");
        frm->linkTiparireClick();
        QCOMPARE(frm->dialogs, 1);
        QCOMPARE(frm->offeredPage.orientation(), QPageLayout::Portrait);
        // The page offered to the dialog is portrait with zero margins.
        QCOMPARE(frm->offeredPage.margins(QPageLayout::Millimeter), QMarginsF());
        QVERIFY(log.messages.isEmpty());
        // The learning document, on the printer the dialog chose.
        const QStringList pages = pdfPages(frm->printTo);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) must be installed");
        // Printing from the default tab prints the learning document.
        QVERIFY(pages.constFirst().contains("1. Care este raspunsul corect la intrebarea 1?"));
    }

    void savePdfFromTheTestingTab() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        showTab(*frm, false);
        log.fileToSave = m_dir.filePath("testare.pdf");
        frm->linkSalvarePdfClick();
        // From the testing tab, the proposed PDF name carries the TESTARE marker.
        QCOMPARE(log.proposedNames, QStringList{"Drept penal.TESTARE.pdf"});
        QCOMPARE(log.dialogs.constFirst().filter, QStringLiteral("Fisiere PDF (*.pdf)"));
        QCOMPARE(log.dialogs.constFirst().defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(log.messages, QStringList{"A fost salvat fisierul: \r\n\r\n" + log.fileToSave});
        const QStringList pages = pdfPages(log.fileToSave);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) must be installed");
        // The answer line shows that the testing document, not the learning one, was written.
        QVERIFY(pageLines(pages.constFirst()).contains("Raspuns: B"));
    }
};

// Registers a factory that makes this test object.
static const RegisterTest registerExportWindow([] { return new TestExportWindow; });
#include "test_exportwindow.moc"
