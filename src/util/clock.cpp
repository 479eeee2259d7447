// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// The QTimer is a member, so destroying the ticker destroys the timer and its connection; that is
// how a Ticker stops when it is destroyed.
class TimerTicker final : public Ticker {
public:
    TimerTicker(int intervalMs, std::function<void()> onTick, bool singleShot) {
        m_timer.setInterval(intervalMs);
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// A freshly started timer's reference is the monotonic clock's current reading; only differences
// between two readings mean anything.
qint64 monotonicNowMs() {
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

} // namespace

Ticker::~Ticker() = default;
Clock::~Clock() = default;

// monotonicMs counts from this object's construction, so the program's instance starts near 0 at
// the first call to instance().
SystemClock::SystemClock() : m_started(monotonicNowMs()) {}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMs() const {
    return monotonicNowMs() - m_started;
}

std::unique_ptr<Ticker> SystemClock::ticker(int intervalMs, std::function<void()> onTick,
                                            bool singleShot) {
    return std::make_unique<TimerTicker>(intervalMs, std::move(onTick), singleShot);
}

// A function-local static: made on the first call and shared by every caller.
SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}
