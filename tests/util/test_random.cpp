// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <QTest>

class TestRandom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sequenceForASeed() {
        RandomGenerator rng([] { return 12345u; });
        rng.reseed();
        QList<int> draws;
        for (int n : {10, 10, 10, 100, 1000, 1, 2147483647})
            draws << rng.draw(n);
        QCOMPARE(draws, (QList<int>{3, 2, 0, 55, 633, 0, 944824231}));
        QCOMPARE(rng.state(), 1889648464u);
    }

    void reseedTakesTheNextSeed() {
        quint32 next = 7;
        RandomGenerator rng([&next] { return next++; });
        rng.reseed();
        QCOMPARE(rng.state(), 7u);
        rng.reseed();
        QCOMPARE(rng.state(), 8u);
    }

    void counterSeedMoves() {
        const quint32 first = counterSeed();
        QTRY_VERIFY(counterSeed() != first);
    }
};

QTEST_GUILESS_MAIN(TestRandom)
#include "test_random.moc"
