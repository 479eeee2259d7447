// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"

#include <QTest>

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The third argument true makes a ticker fire once. Advancing 1000 ms in one step still fires
    // each due tick in time order, at 300, 500, 600 and 900; afterwards the one-shot ticker is
    // inactive and one ticker remains.
    void fakeTickersFireInTimeOrderAsTimePasses() {
        FakeClock clock;
        QStringList fired;
        auto every300 =
            clock.ticker(300, [&] { fired << QStringLiteral("300@%1").arg(clock.monotonicMs()); });
        auto once500 = clock.ticker(
            500, [&] { fired << QStringLiteral("500@%1").arg(clock.monotonicMs()); }, true);
        every300->start();
        once500->start();
        clock.advance(1000);
        QCOMPARE(fired, (QStringList{"300@300", "500@500", "300@600", "300@900"}));
        QVERIFY(!once500->isActive());
        QCOMPARE(clock.activeTickers(), 1);
    }
    void aDestroyedTickerNeverFires() {
        FakeClock clock;
        int calls = 0;
        {
            // The ticker is destroyed at the end of this block, before any time passes, so
            // advancing later calls nothing.
            auto ticker = clock.ticker(10, [&] { ++calls; });
            ticker->start();
        }
        clock.advance(100);
        QCOMPARE(calls, 0);
    }
    void wallClockJumpsLeaveDurationsAlone() {
        FakeClock clock;
        const QDateTime before = clock.now();
        // The wall clock moves back an hour while monotonic time is untouched, so now() ends 3600
        // s earlier plus the 5 s advanced.
        clock.jumpWallClock(qint64{-3600} * 1000);
        clock.advance(5000);
        QCOMPARE(clock.monotonicMs(), 5000);
        QCOMPARE(clock.now(), before.addSecs(-3600 + 5));
    }
    void systemTickerRunsOnTheEventLoop() {
        int calls = 0;
        auto ticker = SystemClock::instance().ticker(
            5, [&] { ++calls; }, true);
        ticker->start();
        QTRY_COMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
