// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

/// A repeating tick handed out by a `Clock`; it stops when destroyed.
class Ticker {
public:
    virtual ~Ticker();
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

/// The time an activity runs on. Sessions take it in their constructor so
/// tests can hand in a clock they move by hand (tests/support/fakeclock.h).
class Clock {
public:
    virtual ~Clock();
    /// Wall time, for what is recorded and shown.
    virtual QDateTime now() const = 0;
    /// Milliseconds that never jump with the wall clock, for durations.
    virtual qint64 monotonicMs() const = 0;
    /// Calls `onTick` every `intervalMs` once started; a one-shot ticker
    /// stops after its first call.
    virtual std::unique_ptr<Ticker> ticker(int intervalMs, std::function<void()> onTick,
                                           bool singleShot = false) = 0;
};

/// The system's clocks and Qt's timers on the calling thread's event loop.
class SystemClock final : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    std::unique_ptr<Ticker> ticker(int intervalMs, std::function<void()> onTick,
                                   bool singleShot = false) override;

    /// The one the program runs on.
    static SystemClock& instance();

private:
    qint64 m_started;
};
