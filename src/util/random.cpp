// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <QDeadlineTimer>

namespace {
constexpr quint32 multiplier = 134775813u;
}

quint32 counterSeed() {
    // The monotonic clock QElapsedTimer reads, counted from the system's start
    // rather than from the first call, so that the first seed of a run of the
    // program differs from that of the previous run.
    return quint32(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs());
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
