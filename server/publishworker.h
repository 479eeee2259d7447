// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage.h"

#include <QObject>
#include <QThread>
#include <functional>

/// Stores published results on its own thread with its own database
/// connection, so a write that waits for a lock (held by another process,
/// or a slow disk) never holds up the routes served on the HTTP thread.
class PublishWorker : public QObject {
    Q_OBJECT
public:
    PublishWorker();
    ~PublishWorker() override;

    /// Opens the database on the worker's thread; false with the reason in
    /// `error`.
    bool start(const QString& database, const QString& filesFolder, QString& error);

    /// Checks the set and stores `result` on the worker's thread, then
    /// calls `done` on the thread of `context` with the answer's status:
    /// 200 stored, 400 no such set, 500 not stored.
    void publish(const ExamResult& result, QObject* context, std::function<void(int)> done);

private:
    class Writer;
    QThread m_thread;
    Writer* m_writer = nullptr;
};
