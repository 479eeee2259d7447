// SPDX-License-Identifier: GPL-3.0-or-later
#include "databaseworker.h"

#include "threadhandoff.h"

/// Lives on the worker's thread, so the connection is made, used and closed
/// there.
class DatabaseWorker::Holder : public QObject {
public:
    // Owned by the holder, so the connection is destroyed when the holder is deleted on the worker
    // thread.
    Connection connection;
};

// The text before the first ": ", or the whole message when there is none, becomes the warning's
// key. Failures of the same kind therefore share a key even though their details differ.
void DatabaseWorker::Connection::warnFailure(const Failure& failure) {
    // The database's own words, after the first ": ", vary between attempts
    // of the same kind.
    const QString kind = failure.message.section(QStringLiteral(": "), 0, 0);
    log.warn(kind, QStringLiteral("Eroare de baza de date: ") + failure.message);
}

// The holder has no parent so that it can be moved to the worker thread, which starts at once.
DatabaseWorker::DatabaseWorker() : m_holder(new Holder) {
    m_holder->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseWorker::~DatabaseWorker() {
    // Blocks until the holder is deleted on its own thread. This must come before quit, because a
    // blocking call into a stopped thread would never return.
    QMetaObject::invokeMethod(m_holder, handedOver([holder = m_holder] { delete holder; }),
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

Result<void> DatabaseWorker::start(const QString& database, const QString& filesFolder) {
    Result<void> opened = fail(QString());
    // The blocking call makes capturing `opened` and the arguments by reference sound: they
    // outlive the task. The placeholder failure is always overwritten by open's result.
    QMetaObject::invokeMethod(m_holder, handedOver([&] {
                                  Storage& storage = m_holder->connection.storage;
                                  storage.setFilesFolder(filesFolder);
                                  opened = storage.open(database);
                              }),
                              Qt::BlockingQueuedConnection);
    takeOver();
    return opened;
}

void DatabaseWorker::post(std::function<void(Connection&)> task) {
    // The counter rises before the task is queued and falls only after it has run. post returns at
    // once without waiting.
    m_pending.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(m_holder, handedOver([this, task = std::move(task)]() mutable {
                                  task(m_holder->connection);
                                  m_pending.fetch_sub(1, std::memory_order_relaxed);
                              }),
                              Qt::QueuedConnection);
}
