// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-cli page, run as a process: the fragment it prints is the one the
// program renders for the same request.
#include "programrun.h"
#include "questionpage.h"
#include "reader.h"

#include <QTest>

// Registers QuestionPageKind with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QuestionPageKind)

namespace {

const QString sampleSet = QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Istoria Romaniei.txt");

} // namespace

class TestPageCommand : public QObject {
    Q_OBJECT

    rec_grila m_set;

private Q_SLOTS:
    // Loads the sample once for all rows, since the expected page is rendered in-process from this
    // set. The count of 32 fixes the bounds tested in usageErrors_data.
    void initTestCase() {
        LoadOutcome loaded = LoadFromFile(sampleSet);
        QVERIFY(loaded.ok);
        m_set = loaded.set;
        QCOMPARE(m_set.questions.size(), 32);
    }

    void printsTheProgramsFragment_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QuestionPageKind>("kind");
        QTest::addColumn<int>("question"); // 0-based
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("words");
        using K = QuestionPageKind;
        // The command line takes a 1-based question number, the column a 0-based index: "1" is 0
        // and "32" is 31. Rows without --chosen expect chosen to be -1.
        QTest::newRow("qpChoice") << QStringList{"qpChoice", "1"} << K::qpChoice << 0 << -1
                                  << QStringList();
        QTest::newRow("qpReview chosen") << QStringList{"qpReview", "2", "--chosen", "3"}
                                         << K::qpReview << 1 << 3 << QStringList();
        // The attached form "--chosen=-1" must be accepted for a negative value.
        QTest::newRow("qpReview none") << QStringList{"qpReview", "32", "--chosen=-1"}
                                       << K::qpReview << 31 << -1 << QStringList();
        // The words are split on commas, keeping the empty string after the trailing comma, so
        // "a,Romani," gives three words.
        QTest::newRow("qpListed words") << QStringList{"qpListed", "5", "--words", "a,Romani,"}
                                        << K::qpListed << 4 << -1 << QStringList{"a", "Romani", ""};
        QTest::newRow("qpSummary") << QStringList{"qpSummary", "7", "--chosen", "0"} << K::qpSummary
                                   << 6 << 0 << QStringList();
        QTest::newRow("qpTestChoice")
            << QStringList{"qpTestChoice", "3"} << K::qpTestChoice << 2 << -1 << QStringList();
        QTest::newRow("qpTestReview") << QStringList{"qpTestReview", "3", "--chosen", "1"}
                                      << K::qpTestReview << 2 << 1 << QStringList();
        QTest::newRow("qpExamChoice")
            << QStringList{"qpExamChoice", "10"} << K::qpExamChoice << 9 << -1 << QStringList();
    }

    void printsTheProgramsFragment() {
        QFETCH(QStringList, options);
        QFETCH(QuestionPageKind, kind);
        QFETCH(int, question);
        QFETCH(int, chosen);
        QFETCH(QStringList, words);
        // Inserting "page" first and the set path at index 2 turns {"qpChoice", "1"} into {"page",
        // "qpChoice", set, "1"}, the order the command expects.
        options.insert(0, QStringLiteral("page"));
        options.insert(2, sampleSet);
        const Run run = runCli(options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QString expected = renderQuestionPage(m_set, kind, question, chosen, words);
        // Checking for a known prefix rules out a comparison between two empty strings.
        QVERIFY(expected.startsWith(QStringLiteral("<span style=\"font-family:Tahoma")));
        // The command prints the fragment followed by exactly one newline.
        QCOMPARE(run.out, expected + u'\n');
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Kinds are matched case-sensitively: "qpchoice" is refused, though "qpChoice" works.
        QTest::newRow("unknown kind") << QStringList{"page", "qpchoice", sampleSet, "1"} << 2
                                      << "tip de pagina necunoscut: qpchoice";
        QTest::newRow("question 0")
            << QStringList{"page", "qpChoice", sampleSet, "0"} << 2 << "intre 1 si 32, nu 0";
        QTest::newRow("past the end")
            << QStringList{"page", "qpChoice", sampleSet, "33"} << 2 << "intre 1 si 32, nu 33";
        QTest::newRow("not a number")
            << QStringList{"page", "qpChoice", sampleSet, "2x"} << 2 << "nu 2x";
        // Questions in this set have 4 answers (check reports 4 per question), so --chosen runs
        // from -1 to 3 and 4 is refused.
        QTest::newRow("chosen past the answers")
            << QStringList{"page", "qpReview", sampleSet, "1", "--chosen", "4"} << 2
            << "--chosen trebuie sa fie intre -1 si 3";
        QTest::newRow("summary without an answer")
            << QStringList{"page", "qpSummary", sampleSet, "1"} << 2 << "qpSummary cere --chosen";
        QTest::newRow("missing number")
            << QStringList{"page", "qpChoice", sampleSet} << 2 << "se asteapta tipul paginii";
        // A missing set file is a runtime failure, exit 1, unlike the malformed command lines
        // above.
        QTest::newRow("missing file")
            << QStringList{"page", "qpChoice", "/nu/exista.txt", "1"} << 1 << "nu a fost gasit";
    }

    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = runCli(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Errors must leave stdout empty, so nothing partial can be taken for a fragment.
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestPageCommand)
#include "test_pagecommand.moc"
