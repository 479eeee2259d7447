// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "historystore.h"
#include "numberedset.h"
#include "questionpage.h"
#include "selftestsession.h"
#include "settings.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Answers the question shown: right for 'r', wrong for 'w'.
void answer(SelfTestSession& session, QChar given) {
    const int q = session.run().currentQuestion();
    session.answer(given == u'r' ? q % 3 : wrongAnswerOf(q));
}

} // namespace

class TestSelfTestSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    rec_setari m_settings;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale::c());
    }
    void init() { m_settings = {}; }

    // An answer's time runs from its question's page to the answer, on the
    // monotonic clock: neither the wait before "Inainte" nor a change of the
    // system time counts.
    void answerTimesRunFromTheQuestionShown() {
        FakeClock clock;
        const rec_grila set = numberedSet(2);
        SelfTestSession session(m_settings, set, clock);
        QSignalSpy shown(&session, &SelfTestSession::questionShown);
        QSignalSpy answered(&session, &SelfTestSession::answered);
        QSignalSpy finished(&session, &SelfTestSession::finished);
        session.start();
        QCOMPARE(shown.count(), 1);

        clock.advance(1200);
        const int first = session.run().currentQuestion();
        answer(session, u'r');
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toString(),
                 renderQuestionPage(set, QuestionPageKind::qpTestReview, first, first % 3));
        QCOMPARE(session.run().averageTimeText(), QStringLiteral("1.2s"));
        // A second answer to the same question changes nothing.
        clock.advance(5000);
        answer(session, u'w');
        QCOMPARE(answered.count(), 1);
        QCOMPARE(session.run().wrongCount(), 0);

        session.next();
        QCOMPARE(shown.count(), 2);
        clock.jumpWallClock(-3600000);
        clock.advance(800);
        answer(session, u'w');
        QCOMPARE(session.run().averageTimeText(), QStringLiteral("1.0s"));
        QCOMPARE(finished.count(), 0);
        session.next();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(shown.count(), 2);
    }

    // The options dialog shows the box checked for 1 only; the order follows what it shows.
    void clearedSettingAsksInTheSetsOrder_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0;
        QTest::newRow("2, shown unchecked") << 2;
        QTest::newRow("-1, shown unchecked") << -1;
    }
    void clearedSettingAsksInTheSetsOrder() {
        QFETCH(int, stored);
        m_settings.TestareOrdineAleatoare = stored;
        FakeClock clock;
        const SelfTestSession session(m_settings, numberedSet(6), clock);
        QCOMPARE(session.run().order(), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    // The record takes its time from the wall clock and its duration, from
    // the first question on, from the monotonic one.
    void aFinishedRunIsRecorded() {
        HistoryStore store(m_dir.filePath(QStringLiteral("istoric.sqlite")));
        FakeClock clock;
        const rec_grila set = numberedSet(2);
        {
            // A run left halfway leaves no trace.
            SelfTestSession left(m_settings, set, clock, &store);
            left.start();
            answer(left, u'r');
            left.next();
        }
        SelfTestSession session(m_settings, set, clock, &store);
        session.start();
        for (const QChar given : QStringLiteral("rw")) {
            clock.advance(20000);
            clock.jumpWallClock(-3600000);
            answer(session, given);
            clock.advance(5000);
            session.next();
        }
        QVERIFY(store.runs()->size() == 1);
        QCOMPARE(store.runs()->first(),
                 makeRunRecord(set, RunKind::SelfTest, clock.now(), {2, 1, 1, 5, 10, 50000}));
    }
};

QTEST_GUILESS_MAIN(TestSelfTestSession)
#include "test_selftestsession.moc"
