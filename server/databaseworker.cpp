// SPDX-License-Identifier: GPL-3.0-or-later
#include "databaseworker.h"

#include "threadhandoff.h"

/// Lives on the worker's thread, so the connection is made, used and closed
/// there.
class DatabaseWorker::Holder : public QObject {
public:
    Connection connection;
};

void DatabaseWorker::Connection::warnFailure() {
    log.warn(storage.lastFailureKind(),
             QStringLiteral("Eroare de baza de date: ") + storage.lastError());
}

DatabaseWorker::DatabaseWorker() : m_holder(new Holder) {
    m_holder->moveToThread(&m_thread);
    m_thread.start();
}

DatabaseWorker::~DatabaseWorker() {
    QMetaObject::invokeMethod(m_holder, handedOver([holder = m_holder] { delete holder; }),
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool DatabaseWorker::start(const QString& database, const QString& filesFolder, QString& error) {
    bool opened = false;
    QMetaObject::invokeMethod(m_holder, handedOver([&] {
                                  Storage& storage = m_holder->connection.storage;
                                  storage.setFilesFolder(filesFolder);
                                  opened = storage.open(database);
                                  if (!opened)
                                      error = storage.lastError();
                              }),
                              Qt::BlockingQueuedConnection);
    takeOver();
    return opened;
}

void DatabaseWorker::post(std::function<void(Connection&)> task) {
    m_pending.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(m_holder, handedOver([this, task = std::move(task)]() mutable {
                                  task(m_holder->connection);
                                  m_pending.fetch_sub(1, std::memory_order_relaxed);
                              }),
                              Qt::QueuedConnection);
}
