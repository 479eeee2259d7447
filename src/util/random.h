// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

/// The program's random generator: a 32-bit linear congruential generator
/// (multiplier 134775813, increment 1). A draw advances the state and scales
/// it to 0..n-1 with the upper 32 bits of the 64-bit product state x n.
/// The self-test shuffle and the exam draw re-seed it from a fast counter.
class RandomGenerator {
public:
    /// Where re-seeding takes its seed from.
    using SeedSource = std::function<quint32()>;

    /// Re-seeds from the low 32 bits of a monotonic nanosecond counter.
    RandomGenerator();
    /// Re-seeds from `source` (tests give a fixed sequence).
    explicit RandomGenerator(SeedSource source);

    void setSeed(quint32 seed) { m_state = seed; }
    quint32 state() const { return m_state; }

    /// Takes the next seed from the seed source.
    void reseed();

    /// A value in 0..n-1; n must be at least 1.
    int draw(int n);

private:
    SeedSource m_source;
    quint32 m_state = 0;
};

/// The low 32 bits of the monotonic nanosecond counter (time since the
/// system started).
quint32 counterSeed();
