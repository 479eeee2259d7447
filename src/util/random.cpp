// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <QElapsedTimer>

namespace {
constexpr quint32 multiplier = 134775813u;
}

quint32 counterSeed() {
    // The counter's origin does not matter, only that it moves every nanosecond.
    static const QElapsedTimer counter = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint32(counter.nsecsElapsed());
}

RandomGenerator::RandomGenerator() : RandomGenerator(counterSeed) {}

RandomGenerator::RandomGenerator(SeedSource source) : m_source(std::move(source)) {}

void RandomGenerator::reseed() {
    m_state = m_source();
}

int RandomGenerator::draw(int n) {
    Q_ASSERT(n >= 1);
    m_state = m_state * multiplier + 1u;
    return int((quint64(m_state) * quint64(n)) >> 32);
}
