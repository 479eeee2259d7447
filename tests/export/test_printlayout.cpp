// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportdocuments.h"
#include "generatedset.h"
#include "printlayout.h"
#include "readback.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

const PageTexts corners{QStringLiteral("Drept penal"), QStringLiteral("www.quizora.ro"),
                        QStringLiteral("13.12.2026")};

// Where the text body of a page may stand, in points (1/72 inch) from the top
// and the sides of an A4 page: the header and footer keep the rest.
constexpr qreal mm = 72 / 25.4;
constexpr qreal bodyTop = 15 * mm;
constexpr qreal bodySide = 12 * mm;
constexpr qreal slack = 1; // rounding of the boxes pdftotext reports

QString learningHtml(const rec_grila& set) {
    return exportDocument(set, ExportKind::Learning, ExportForm::Window).join("\r\n");
}

} // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void everyPageCarriesHeaderAndFooter();
    void textStaysInsideTheBody_data();
    void textStaysInsideTheBody();
    void emptySetPrintsOnePage();
    void failedWriteKeepsTheOldFile();

private:
    QTemporaryDir m_dir;
};

void TestPrintLayout::everyPageCarriesHeaderAndFooter() {
    const rec_grila set = generatedSet(QStringLiteral("Drept penal"), 120);
    const QString pdf = m_dir.filePath("drept.pdf");
    const Result<void> written = writePdf(pdf, learningHtml(set), corners);
    QVERIFY2(written.ok(), qPrintable(written.message()));

    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 3, "pdftotext (poppler-utils) must be installed");
    QStringList body;
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList lines = pageLines(pages.at(i));
        QVERIFY(lines.size() > 2);
        QCOMPARE(leftAndRight(lines.constFirst()),
                 QStringList({"Drept penal",
                              QStringLiteral("Pagina %1 / %2").arg(i + 1).arg(pages.size())}));
        QCOMPARE(leftAndRight(lines.constLast()), QStringList({"www.quizora.ro", "13.12.2026"}));
        body << lines.mid(1, lines.size() - 2);
    }
    // Every line once, in order: none lost at a page break, none printed twice.
    QCOMPARE(body, learningTextLines(set));
}

void TestPrintLayout::textStaysInsideTheBody_data() {
    QTest::addColumn<rec_grila>("set");
    QTest::addColumn<QString>("shown"); // a word that must be printed
    QTest::newRow("120 questions") << generatedSet(QStringLiteral("Drept penal"), 120) << "120.";

    rec_grila wide = generatedSet(QStringLiteral("Drept penal"), 60);
    wide.questions[3].answers[1] = "B) " + QString(400, u'x');
    wide.questions[7].text = "8. " + QStringLiteral("o intrebare foarte lunga ").repeated(40);
    // Markup in a set's texts acts: a table lays its cells out on its own.
    wide.questions[40].text = "41. <table><tr><td>celula</td><td>tabelului</td></tr></table>";
    QTest::newRow("a word wider than the page, many lines, a table") << wide << "tabelului";
}

void TestPrintLayout::textStaysInsideTheBody() {
    QFETCH(rec_grila, set);
    QFETCH(QString, shown);
    const QString pdf = m_dir.filePath("body.pdf");
    QVERIFY(writePdf(pdf, learningHtml(set), corners).ok());

    QSizeF page;
    const QList<PdfWord> words = pdfWords(pdf, &page);
    QVERIFY2(!words.isEmpty(), "pdftotext (poppler-utils) must be installed");
    const QRectF body(bodySide - slack, bodyTop - slack, page.width() - 2 * bodySide + 2 * slack,
                      page.height() - 2 * bodyTop + 2 * slack);
    const QStringList cornerWords =
        QStringList{"Drept", "penal", "Pagina", "/", "www.quizora.ro", "13.12.2026"};
    QVERIFY(std::any_of(words.cbegin(), words.cend(),
                        [&](const PdfWord& word) { return word.text == shown; }));
    for (const PdfWord& word : words) {
        // A corner text stands wholly above or below the body; a line of the
        // document wholly inside it, never across a page or paper edge.
        const bool inBand = word.box.bottom() < body.top() || word.box.top() > body.bottom();
        const bool corner = inBand && (cornerWords.contains(word.text) || word.text.toInt() > 0);
        QVERIFY2(corner || body.contains(word.box),
                 qPrintable(QStringLiteral("page %1: \"%2\" at %3,%4 - %5,%6")
                                .arg(word.page + 1)
                                .arg(word.text.left(20))
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
    }
}

void TestPrintLayout::emptySetPrintsOnePage() {
    rec_grila empty;
    empty.name = QStringLiteral("Drept penal");
    const QString pdf = m_dir.filePath("empty.pdf");
    QVERIFY(writePdf(pdf, learningHtml(empty), corners).ok());
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = pageLines(pages.constFirst());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(leftAndRight(lines.at(0)), QStringList({"Drept penal", "Pagina 1 / 1"}));
    QCOMPARE(leftAndRight(lines.at(1)), QStringList({"www.quizora.ro", "13.12.2026"}));
}

void TestPrintLayout::failedWriteKeepsTheOldFile() {
    // A name of the longest length a folder entry may have: the file exists,
    // but the new content cannot be written beside it under a longer name.
    const QString path = m_dir.filePath(QString(250, u'p') + ".pdf");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();

    const Result<void> written = writePdf(path, learningHtml(generatedSet("x", 3)), corners);
    QVERIFY(!written.ok());
    QVERIFY2(written.message().startsWith("Fisierul nu a putut fi salvat: " + path + "\r\n"),
             qPrintable(written.message()));
    QVERIFY(written.message().size() >
            QStringLiteral("Fisierul nu a putut fi salvat: \r\n").size() + path.size());
    QCOMPARE(readFile(path), QByteArray("old content"));
}

QTEST_MAIN(TestPrintLayout)
#include "test_printlayout.moc"
