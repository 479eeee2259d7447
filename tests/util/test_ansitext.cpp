// SPDX-License-Identifier: GPL-3.0-or-later
#include "ansitext.h"
#include "files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the conversion of text to single-byte output and the writing of CR LF ended lines; m_dir
// is shared by the write tests and removed with the object.
class TestAnsiText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void encoding_data();
    void encoding();
    void linesEndWithCrLf();
    void writeCreatesFile();
    void writeReplacesExistingFile();
    void writeFailureIsReported();
};

void TestAnsiText::encoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii and markup") << "<b>A) x & y</b>" << QByteArray("<b>A) x & y</b>");
    // One byte per letter; the comma-below letters in the next row must give the same bytes as
    // these cedilla letters.
    QTest::newRow("romanian letters") << QString::fromUtf8("ăâîşţĂÂÎŞŢ")
                                      << QByteArray("\xE3\xE2\xEE\xBA\xFE\xC3\xC2\xCE\xAA\xDE");
    QTest::newRow("comma below becomes cedilla")
        << QString::fromUtf8("șțȘȚ") << QByteArray("\xBA\xFE\xAA\xDE");
    QTest::newRow("euro and quotes") << QString::fromUtf8("€„”") << QByteArray("\x80\x84\x94");
    // Characters the code page lacks become '?', with a surrogate pair counted as one character
    // and a lone surrogate as one mark.
    QTest::newRow("outside the code page") << QString::fromUtf8("à ā −") << QByteArray("? ? ?");
    QTest::newRow("one mark for a surrogate pair") << QString::fromUtf8("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("?x");
    QTest::newRow("control character kept") << QString(QChar(0x1A)) << QByteArray("\x1A");
    // Empty text gives no bytes, so nothing, not even a byte-order mark, is prepended.
    QTest::newRow("no byte-order mark added") << QString() << QByteArray();
}

void TestAnsiText::encoding() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(toAnsi(text), expected);
}

void TestAnsiText::linesEndWithCrLf() {
    // Every line, the empty one and the last included, ends with CR LF; an empty list gives no
    // bytes.
    QCOMPARE(ansiLines({"<html>", "", "</html>"}), QByteArray("<html>\r\n\r\n</html>\r\n"));
    QCOMPARE(ansiLines({}), QByteArray());
}

void TestAnsiText::writeCreatesFile() {
    const QString path = m_dir.filePath("Drept penal.INVATARE.html");
    QVERIFY(writeAnsiLines(path, {"<html>", QString::fromUtf8("ș")}).ok());
    QCOMPARE(readFile(path), QByteArray("<html>\r\n\xBA\r\n"));
}

void TestAnsiText::writeReplacesExistingFile() {
    const QString path = m_dir.filePath("out.html");
    // A longer old file must leave no tail behind the shorter new content.
    QVERIFY(writeFile(path, "an older and much longer content\r\n"));
    QVERIFY(writeAnsiLines(path, {"nou"}).ok());
    QCOMPARE(readFile(path), QByteArray("nou\r\n"));
}

void TestAnsiText::writeFailureIsReported() {
    const QString path = m_dir.filePath("missing/out.html");
    const Result<void> result = writeAnsiLines(path, {"x"});
    QVERIFY(!result.ok());
    // A failed write reports the path after a fixed prefix and leaves no file behind.
    QVERIFY(result.message().startsWith("Fisierul nu a putut fi salvat: " + path));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestAnsiText)
#include "test_ansitext.moc"
