// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <algorithm>
#include <memory>
#include <vector>

/// A clock that moves only when the test says so; its tickers fire, in time
/// order, as `advance` passes their due times. No event loop, no sleeps.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0)))
        : m_start(std::move(start)) {}

    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    qint64 monotonicMs() const override { return m_ms; }

    std::unique_ptr<Ticker> ticker(int intervalMs, std::function<void()> onTick,
                                   bool singleShot = false) override {
        auto made = std::make_unique<FakeTicker>(*this, intervalMs, std::move(onTick), singleShot);
        m_tickers.push_back(made.get());
        return made;
    }

    /// Moves time on by `ms`, firing every tick that falls due on the way.
    void advance(qint64 ms) {
        const qint64 end = m_ms + ms;
        while (FakeTicker* next = nextDue(end)) {
            m_ms = next->due;
            next->fire();
        }
        m_ms = end;
    }
    /// Moves the wall clock alone, as a user changing the system time would.
    void jumpWallClock(qint64 ms) { m_start = m_start.addMSecs(ms); }
    /// Tickers running now.
    int activeTickers() const {
        return int(std::count_if(m_tickers.begin(), m_tickers.end(),
                                 [](const FakeTicker* t) { return t->active; }));
    }

private:
    struct FakeTicker final : Ticker {
        FakeTicker(FakeClock& owner, int intervalMs, std::function<void()> call, bool singleShot)
            : clock(owner), interval(std::max(intervalMs, 1)), onTick(std::move(call)),
              once(singleShot) {}
        ~FakeTicker() override { std::erase(clock.m_tickers, this); }
        void start() override {
            active = true;
            due = clock.m_ms + interval;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        void fire() {
            if (once)
                active = false;
            else
                due += interval;
            onTick();
        }
        FakeClock& clock;
        qint64 interval;
        std::function<void()> onTick;
        bool once;
        bool active = false;
        qint64 due = 0;
    };

    FakeTicker* nextDue(qint64 end) const {
        FakeTicker* next = nullptr;
        for (FakeTicker* t : m_tickers)
            if (t->active && t->due <= end && (!next || t->due < next->due))
                next = t;
        return next;
    }

    QDateTime m_start;
    qint64 m_ms = 0;
    std::vector<FakeTicker*> m_tickers;
};
