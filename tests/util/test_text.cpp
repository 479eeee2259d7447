// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <QTest>

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trim_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and controls") << QStringLiteral(" \t\r\n\x01x y\x1f ") << "x y";
        QTest::newRow("no-break space stays")
            << QStringLiteral("\u00a0x\u00a0") << QStringLiteral("\u00a0x\u00a0");
        QTest::newRow("byte-order mark stays")
            << QStringLiteral("\ufeffx") << QStringLiteral("\ufeffx");
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << "";
    }
    void trim() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Trim(text), expected);
    }

    void isBlankAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("blank");
        QTest::newRow("label and space") << "C) " << true;
        QTest::newRow("label and dash") << "C) -" << true;
        QTest::newRow("label and replacement char") << QStringLiteral("C) \ufffd") << true;
        QTest::newRow("label and digit") << "C) 0" << false;
        QTest::newRow("two dashes") << "C) --" << false;
        QTest::newRow("no paren, dash") << "  -  " << true;
        QTest::newRow("no paren, text") << "text" << false;
        QTest::newRow("only first paren counts") << "C) )" << false;
        QTest::newRow("empty") << "" << true;
    }
    void isBlankAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, blank);
        QCOMPARE(::isBlankAnswer(answer), blank);
    }

    void withoutLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("question") << "12. Care este"
                                  << "Care este";
        QTest::newRow("answer") << "B) doar un functionar"
                                << "doar un functionar";
        QTest::newRow("no space") << "B)text"
                                  << "B)text";
        QTest::newRow("leading space") << " text here"
                                       << "text here";
        QTest::newRow("empty") << ""
                               << "";
    }
    void withoutLabel() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::withoutLabel(text), expected);
    }

    void foldDiacritics_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("small") << QStringLiteral("\u0103\u00e2\u00ee\u0219\u021b") << "aaist";
        QTest::newRow("capital") << QStringLiteral("\u0102\u00c2\u00ce\u0218\u021a") << "AAIST";
        QTest::newRow("cedilla stays") << QStringLiteral("\u015f\u0163\u015e\u0162")
                                       << QStringLiteral("\u015f\u0163\u015e\u0162");
        QTest::newRow("other letters stay")
            << QStringLiteral("\u00e9\u00e4 x") << QStringLiteral("\u00e9\u00e4 x");
        QTest::newRow("word") << QStringLiteral("\u021a\u0103ri\u0219oar\u0103") << "Tarisoara";
    }
    void foldDiacritics() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::foldDiacritics(text), expected);
    }

    void splitBy_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty text") << " "
                                    << "" << QStringList{""};
        QTest::newRow("two blanks") << " "
                                    << "a  b" << QStringList{"a", "", "b"};
        QTest::newRow("separator at end") << " "
                                          << "a " << QStringList{"a", ""};
        QTest::newRow("long separator")
            << "|-|"
            << "OK|-|-|-|10.0.17|-|http://x/a" << QStringList{"OK", "-", "10.0.17", "http://x/a"};
        QTest::newRow("no separator") << "&"
                                      << "abc" << QStringList{"abc"};
    }
    void splitBy() {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(::splitBy(separator, text), pieces);
    }

    void counted_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << qint64(0) << "0 intrebari asimilate";
        QTest::newRow("one") << qint64(1) << "1 intrebare asimilata";
        QTest::newRow("two") << qint64(2) << "2 intrebari asimilate";
        QTest::newRow("nineteen") << qint64(19) << "19 intrebari asimilate";
        QTest::newRow("twenty") << qint64(20) << "20 de intrebari asimilate";
        QTest::newRow("hundred") << qint64(100) << "100 de intrebari asimilate";
        QTest::newRow("hundred and one") << qint64(101) << "101 intrebari asimilate";
        QTest::newRow("hundred and nineteen") << qint64(119) << "119 intrebari asimilate";
        QTest::newRow("hundred and twenty") << qint64(120) << "120 de intrebari asimilate";
        QTest::newRow("thousand and one") << qint64(1001) << "1001 intrebari asimilate";
        QTest::newRow("past 32 bits") << qint64(5000000000) << "5000000000 de intrebari asimilate";
        QTest::newRow("minus one") << qint64(-1) << "-1 intrebari asimilate";
        QTest::newRow("minus twenty") << qint64(-20) << "-20 de intrebari asimilate";
    }
    void counted() {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(::counted(count, u"intrebare asimilata", u"intrebari asimilate"), expected);
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
