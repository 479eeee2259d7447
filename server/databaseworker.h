// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ratelimit.h"
#include "storage.h"
#include "threadhandoff.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

/// A database connection on a thread of its own. Whatever waits for the
/// database there (a lock held by another process, an unreachable
/// PostgreSQL server, a slow disk) never holds up the HTTP thread.
class DatabaseWorker {
public:
    /// What a job works with, on the worker's thread only.
    struct Connection {
        Storage storage;
        LogLimiter log;
        /// Logs a failure of the storage, at most once a minute for each
        /// kind: what failed, without the database's own words.
        void warnFailure(const Failure& failure);
    };

    DatabaseWorker();
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    /// Opens the database on the worker's thread.
    Result<void> start(const QString& database, const QString& filesFolder);

    /// Jobs posted and not yet done, the one under way included.
    int pending() const { return m_pending.load(std::memory_order_relaxed); }

    /// Runs `job` on the worker's thread, then `deliver` with its value on
    /// the thread of `context` (not at all when `context` is gone). Only the
    /// value crosses back: `deliver` is never copied or destroyed on the
    /// worker's thread, so it may hold what belongs to `context`'s thread.
    template <typename T>
    void run(QObject* context, std::function<T(Connection&)> job, std::function<void(T)> deliver) {
        post([context, job = std::move(job),
              deliver = std::move(deliver)](Connection& connection) mutable {
            T value = job(connection);
            QMetaObject::invokeMethod(
                context,
                handedOver([value = std::move(value), deliver = std::move(deliver)]() mutable {
                    deliver(std::move(value));
                }),
                Qt::QueuedConnection);
        });
    }

private:
    void post(std::function<void(Connection&)> task);

    class Holder;
    QThread m_thread;
    Holder* m_holder = nullptr;
    std::atomic<int> m_pending{0};
};
