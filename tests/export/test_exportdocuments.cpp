// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportdocuments.h"

#include <QTest>

namespace {

// Three slots with a placeholder, markup in the texts, and a question whose
// correct answer is the first slot.
rec_grila sampleSet() {
    // The name mixes an ampersand with markup. The expected title line shows both passed through
    // unescaped.
    rec_grila set;
    set.name = QStringLiteral("Drept & <i>penal</i>");
    set.answer_count = 3;
    rec_intrebare first;
    // Angle brackets in question text pass through as written, not escaped.
    first.text = QStringLiteral("1. Cine <judeca>?");
    // "B) -" is treated as an ordinary wrong answer: it comes out gray like the others.
    first.answers = {"A) instanta", "B) -", "C) politia & parchetul"};
    // correct counts from 0, so 0 marks answer A and 1 marks answer B.
    first.correct = 0;
    rec_intrebare second;
    second.text = QStringLiteral("2. Ce este o lege?");
    second.answers = {"A) o norma", "B) un act normativ", "C) o decizie"};
    second.correct = 1;
    set.questions = {first, second};
    // question_count is kept equal to the number of questions.
    set.question_count = 2;
    return set;
}

} // namespace

class TestExportDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documents_data();
    void documents();
    void emptySet();
    void proposedFileName_data();
    void proposedFileName();
};

// Four rows: each kind in each form. The File form drops the title line and, for testing, uses a
// different answer wrapper.
void TestExportDocuments::documents_data() {
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<ExportForm>("form");
    QTest::addColumn<QStringList>("expected");

    // The set name goes in as is, markup and ampersand included.
    const QString title = "<head><title>Drept & <i>penal</i></title></head>";
    // Learning: the correct answer is wrapped in <bx>, the others in small gray font, with an
    // empty <br> after each question.
    const QStringList learningBody{
        "<b>1. Cine <judeca>?</b><br>",
        "<bx>A) instanta</bx><br>",
        "<font color=gray size=-1>B) -</font><br>",
        "<font color=gray size=-1>C) politia & parchetul</font><br>",
        "<br>",
        "<b>2. Ce este o lege?</b><br>",
        "<font color=gray size=-1>A) o norma</font><br>",
        "<bx>B) un act normativ</bx><br>",
        "<font color=gray size=-1>C) o decizie</font><br>",
        "<br>",
    };
    // Testing: all answers share one wrapper, and the letter of the correct answer follows the
    // question. With correct 0 the line reads "Raspuns: <b>A</b>"; with 1 it reads B.
    const auto testingBody = [](const QString& open, const QString& close) {
        return QStringList{
            "<b>1. Cine <judeca>?</b><br>",
            open + "A) instanta" + close,
            open + "B) -" + close,
            open + "C) politia & parchetul" + close,
            "<br>",
            "Raspuns: <b>A</b><br>",
            "<br>",
            "<b>2. Ce este o lege?</b><br>",
            open + "A) o norma" + close,
            open + "B) un act normativ" + close,
            open + "C) o decizie" + close,
            "<br>",
            "Raspuns: <b>B</b><br>",
            "<br>",
        };
    };
    // Both forms close the body and the document the same way.
    const QStringList end{"</body>", "</html>"};

    QTest::newRow("learning, file") << ExportKind::Learning << ExportForm::File
                                    << QStringList{"<html>", "<body>"} + learningBody + end;
    QTest::newRow("learning, window")
        << ExportKind::Learning << ExportForm::Window
        << QStringList{"<html>", title, "<body>"} + learningBody + end;
    QTest::newRow("testing, file")
        << ExportKind::Testing << ExportForm::File
        << QStringList{"<html>", "<body>"} + testingBody("<x>", "</x><br>") + end;
    QTest::newRow("testing, window")
        << ExportKind::Testing << ExportForm::Window
        << QStringList{"<html>", title, "<body>"} + testingBody("<bx>", "</bx><br>") + end;
}

void TestExportDocuments::documents() {
    QFETCH(ExportKind, kind);
    QFETCH(ExportForm, form);
    QFETCH(QStringList, expected);
    QCOMPARE(exportDocument(sampleSet(), kind, form), expected);
}

// A default set yields only the skeleton; in File form there is no title line even for an empty
// name.
void TestExportDocuments::emptySet() {
    const QStringList expected{"<html>", "<body>", "</body>", "</html>"};
    QCOMPARE(exportDocument(rec_grila(), ExportKind::Testing, ExportForm::File), expected);
}

// Rows about the last dot. The dot and what follows it are replaced by the kind marker, unless a
// backslash or colon follows the dot; then the whole name is kept. For example, "Anul 2.1" gives
// "Anul 2.INVATARE.html", while "a.b\\c" stays whole.
void TestExportDocuments::proposedFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << "Drept penal" << ExportKind::Learning
                                  << "Drept penal.INVATARE.html";
    QTest::newRow("last dot part replaced")
        << "Anul 2.1" << ExportKind::Learning << "Anul 2.INVATARE.html";
    QTest::newRow("testing") << "Anul 2.1" << ExportKind::Testing << "Anul 2.TESTARE.html";
    QTest::newRow("extension in capitals")
        << "Grile.TXT" << ExportKind::Testing << "Grile.TESTARE.html";
    QTest::newRow("trailing dot") << "Grile." << ExportKind::Learning << "Grile.INVATARE.html";
    QTest::newRow("backslash after the dot")
        << "a.b\\c" << ExportKind::Learning << "a.b\\c.INVATARE.html";
    QTest::newRow("colon after the dot")
        << "a.b:c" << ExportKind::Learning << "a.b:c.INVATARE.html";
    QTest::newRow("empty name") << "" << ExportKind::Learning << ".INVATARE.html";
}

void TestExportDocuments::proposedFileName() {
    QFETCH(QString, name);
    QFETCH(ExportKind, kind);
    QFETCH(QString, expected);
    // The leading :: calls the free function, not this slot of the same name.
    QCOMPARE(::proposedFileName(name, kind), expected);
}

QTEST_GUILESS_MAIN(TestExportDocuments)
#include "test_exportdocuments.moc"
