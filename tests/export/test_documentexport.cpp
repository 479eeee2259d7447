// SPDX-License-Identifier: GPL-3.0-or-later
#include "ansitext.h"
#include "documentexport.h"
#include "fakeclock.h"
#include "files.h"
#include "generatedset.h"
#include "readback.h"

#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixed day the fake clock starts on. Tests format it with the system locale's short format,
// so the expected footer date follows the machine's locale, not one fixed spelling.
const QDate printDay(2026, 12, 13);

} // namespace

/// What the export window saves and prints, without the window.
class TestDocumentExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Forty generated questions under the name that every page header and the window title must
    // show. The print test expects the learning document built from it to fill at least two pages.
    const rec_grila m_set = generatedSet(QStringLiteral("Drept penal"), 40);
    // Starts at 10:30 on printDay. m_export reads the day from this clock, so jumping the clock
    // moves the footer date.
    FakeClock m_clock{QDateTime(printDay, QTime(10, 30))};
    // Declared after m_set and m_clock because it is built from both, and members are constructed
    // in declaration order. Moving it above them would hand it members that are not yet
    // constructed.
    const DocumentExport m_export{m_set, QStringLiteral("grile.quizora.test"), m_clock};

    // Each page's extracted text is checked. The first line must split into the set name and
    // "Pagina i / n" (i counted from 1, n the page count). The last line must split into the host
    // name given to m_export and the locale-formatted day. An empty page list means pdftotext
    // produced nothing, hence the message about the tool.
    void checkCorners(const QStringList& pages) {
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) must be installed");
        const QString date = QLocale::system().toString(printDay, QLocale::ShortFormat);
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList lines = pageLines(pages.at(i));
            // For example, the second of three pages must read "Drept penal" on the left and
            // "Pagina 2 / 3" on the right.
            QCOMPARE(leftAndRight(lines.constFirst()),
                     QStringList({"Drept penal",
                                  QStringLiteral("Pagina %1 / %2").arg(i + 1).arg(pages.size())}));
            QCOMPARE(leftAndRight(lines.constLast()), QStringList({"grile.quizora.test", date}));
        }
    }

private Q_SLOTS:
    // Every test below writes its files under this temporary folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each kind adds its own marker to the set name, with .html or .pdf as the extension.
    void saveWritesTheDocument_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("htmlName");
        QTest::addColumn<QString>("pdfName");
        QTest::newRow("learning") << ExportKind::Learning << "Drept penal.INVATARE.html"
                                  << "Drept penal.INVATARE.pdf";
        QTest::newRow("testing") << ExportKind::Testing << "Drept penal.TESTARE.html"
                                 << "Drept penal.TESTARE.pdf";
    }
    void saveWritesTheDocument() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, htmlName);
        QFETCH(QString, pdfName);
        QCOMPARE(m_export.htmlFileName(kind), htmlName);
        QCOMPARE(m_export.pdfFileName(kind), pdfName);
        // The document the view shows (its title is the set's name), line by line.
        const QStringList shown = exportDocument(m_set, kind, ExportForm::Window);
        // What m_export would save is the Window form of the document, so it carries the title
        // line that the File form lacks.
        QCOMPARE(m_export.document(kind), shown);
        // In the Window form the head line sits right after "<html>", at index 1.
        QCOMPARE(shown.at(1), QStringLiteral("<head><title>Drept penal</title></head>"));
        const QString path = m_dir.filePath(htmlName);
        QVERIFY(m_export.saveHtml(path, kind).ok());
        // The saved bytes must equal the shown lines after ansiLines encodes them.
        QCOMPARE(readFile(path), ansiLines(shown));
    }

    void failedSaveKeepsTheOldFile() {
        // The longest name a folder entry may have: the file exists, but the
        // new content cannot be written beside it under a longer name.
        const QString path = m_dir.filePath(QString(250, u'x') + ".html");
        // The old content is written first so the failed save can be shown to leave it untouched.
        QVERIFY(writeFile(path, "old content"));
        const Result<void> written = m_export.saveHtml(path, ExportKind::Learning);
        QVERIFY(!written.ok());
        // The message is a fixed text, the path and CRLF, followed by the system's own reason.
        const QString prefix = "Fisierul nu a putut fi salvat: " + path + "\r\n";
        QVERIFY2(written.message().startsWith(prefix), qPrintable(written.message()));
        QVERIFY(written.message().size() > prefix.size()); // the system's reason
        // The old file must not be truncated or replaced by the failed save.
        QCOMPARE(readFile(path), QByteArray("old content"));
    }

    void printPutsTheCornersOnEveryPage() {
        // Printing to a PDF file stands in for a device, so pdftotext can read the pages back.
        QPrinter printer(QPrinter::HighResolution);
        setPrintPageLayout(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath("print.pdf"));
        QVERIFY(m_export.print(printer, ExportKind::Learning).ok());
        const QStringList pages = pdfPages(printer.outputFileName());
        // Two or more pages make the corner check cover a page break.
        QVERIFY(pages.size() >= 2);
        checkCorners(pages);
        QVERIFY(pages.constFirst().contains("1. Care este raspunsul corect la intrebarea 1?"));
    }

    void failedPrintIsTold() {
        // The folder "missing" does not exist, so painting on this writer cannot begin.
        QPdfWriter unwritable(m_dir.filePath("missing/print.pdf"));
        // Marks Qt's warning as expected. The test also fails if the warning is never emitted.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        const Result<void> printed = m_export.print(unwritable, ExportKind::Learning);
        QVERIFY(!printed.ok());
        QCOMPARE(printed.message(), QStringLiteral("Tiparirea nu a putut fi facuta."));
    }

    void savePdfOfTheTestingDocument() {
        const QString path = m_dir.filePath("testare.pdf");
        QVERIFY(m_export.savePdf(path, ExportKind::Testing).ok());
        const QStringList pages = pdfPages(path);
        checkCorners(pages);
        // The testing document adds an answer line after each question; for the generated set's
        // first question that line is B.
        QVERIFY(pageLines(pages.constFirst()).contains("Raspuns: B"));
    }

    void pagesCarryTheDayTheyAreMade() {
        // One day forward, counted in milliseconds. The page texts read the date at call time, so
        // it must come out one day later.
        m_clock.jumpWallClock(qint64(24) * 3600 * 1000);
        QCOMPARE(m_export.pageTexts().date,
                 QLocale::system().toString(printDay.addDays(1), QLocale::ShortFormat));
        // The clock is set back so m_clock again reads printDay for anything that runs after this
        // test.
        m_clock.jumpWallClock(-qint64(24) * 3600 * 1000);
    }
};

QTEST_MAIN(TestDocumentExport)
#include "test_documentexport.moc"
