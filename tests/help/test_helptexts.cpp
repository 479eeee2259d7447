// SPDX-License-Identifier: GPL-3.0-or-later
#include "helptexts.h"
#include "reader.h"

#include <QTest>

class TestHelpTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The examples teach the format, so the reader must take them as they stand.
    void examplesLoadAsSets_data() {
        QTest::addColumn<bool>("lowerCaseLabels");
        QTest::addColumn<QString>("firstAnswerLabel");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("example 1") << false << "A. " << QStringList{"ANS: A", "ANS: C", "ANS: B"};
        QTest::newRow("example 2") << true << "a. " << QStringList{"ANS: a", "ANS: c", "ANS: b"};
    }
    // The example is joined with CRLF, a trailing one included, and read as a downloaded set with
    // an empty source.
    void examplesLoadAsSets() {
        QFETCH(bool, lowerCaseLabels);
        QFETCH(QString, firstAnswerLabel);
        QFETCH(QStringList, keys);
        const QStringList lines = formatExampleLines(lowerCaseLabels);
        // Each of the three questions takes 7 lines: the question, three answers, a blank, the key
        // and a blank, so questions start at 0, 7 and 14.
        QCOMPARE(lines.size(), 21);
        QVERIFY(lines[1].startsWith(firstAnswerLabel));
        // Keys naming answers A, C and B are read as answer indexes 0, 2 and 1.
        QCOMPARE((QStringList{lines[5], lines[12], lines[19]}), keys);
        for (int blank : {4, 6, 11, 13, 18, 20})
            QVERIFY2(lines[blank].isEmpty(), qPrintable(QString::number(blank)));

        const QByteArray text =
            (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        const LoadOutcome outcome = readDownloadedSet(text, QString());
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.answer_count, 3);
        QCOMPARE(outcome.set.question_count, 3);
        QCOMPARE(outcome.set.questions[0].correct, 0);
        QCOMPARE(outcome.set.questions[1].correct, 2);
        QCOMPARE(outcome.set.questions[2].correct, 1);
        QVERIFY(outcome.set.questions[2].text.startsWith(QStringLiteral("3. ")));
    }

    void bothExamplesAskTheSameQuestions() {
        const QStringList upper = formatExampleLines(false);
        const QStringList lower = formatExampleLines(true);
        // The two examples share their question lines; in the second answer, only the 3-character
        // label differs.
        for (int q : {0, 7, 14})
            QCOMPARE(upper[q], lower[q]);
        QCOMPARE(upper[2].mid(3), lower[2].mid(3));
    }

    void templateHasTwoBlocks() {
        const QStringList lines = formatTemplateLines();
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.mid(0, 7), lines.mid(7, 7));
        QCOMPARE(lines[0], QStringLiteral("Y. XXXXXXXXXXXX"));
        QCOMPARE(lines[5], QStringLiteral("ANS: y"));
        QCOMPARE(formatNotesLines().size(), 11);
    }

    void rightsNoticeRunsToTheGivenYear_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("span");
        // The notice's span runs from a fixed first year to whatever year is given, however far
        // ahead.
        QTest::newRow("this decade") << 2031 << "2009-2031 Corvant";
        QTest::newRow("far ahead") << 2109 << "2009-2109 Corvant";
    }
    void rightsNoticeRunsToTheGivenYear() {
        QFETCH(int, year);
        QFETCH(QString, span);
        QVERIFY2(rightsNotice(year).contains(span), qPrintable(rightsNotice(year)));
    }
};

QTEST_GUILESS_MAIN(TestHelpTexts)
#include "test_helptexts.moc"
