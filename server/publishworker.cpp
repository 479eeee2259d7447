// SPDX-License-Identifier: GPL-3.0-or-later
#include "publishworker.h"

#include "ratelimit.h"

// Moved to m_thread when it is created, so every call made through invokeMethod runs there, one at
// a time and in the order posted.
class PublishWorker::Writer : public QObject {
public:
    bool open(const QString& database, const QString& filesFolder, QString& error) {
        m_storage.setFilesFolder(filesFolder);
        if (m_storage.open(database))
            return true;
        error = m_storage.lastError();
        return false;
    }

    // The set is checked only when the result names one. A failed lookup gives 500, a missing row
    // gives 400, and otherwise addResult decides between 200 and 500.
    int store(const ExamResult& result) {
        if (result.setId) {
            const Lookup<StoredSet> set = m_storage.setById(*result.setId);
            if (set.failed)
                return failure();
            if (!set.row)
                return 400;
        }
        return m_storage.addResult(result) ? 200 : failure();
    }

private:
    // Logs at most once per interval for each failure kind, and always answers 500.
    int failure() {
        m_log.warn(m_storage.lastFailureKind(),
                   QStringLiteral("Eroare de baza de date: ") + m_storage.lastError());
        return 500;
    }

    Storage m_storage;
    LogLimiter m_log;
};

PublishWorker::PublishWorker() : m_writer(new Writer) {
    m_writer->moveToThread(&m_thread);
    m_thread.start();
}

PublishWorker::~PublishWorker() {
    // The connection belongs to the worker's thread and is closed there.
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer] { delete writer; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool PublishWorker::start(const QString& database, const QString& filesFolder, QString& error) {
    bool opened = false;
    // The call blocks, so `opened` and `error`, captured by reference, are filled in before this
    // returns.
    QMetaObject::invokeMethod(
        m_writer, [&] { opened = m_writer->open(database, filesFolder, error); },
        Qt::BlockingQueuedConnection);
    return opened;
}

void PublishWorker::publish(const ExamResult& result, QObject* context,
                            std::function<void(int)> done) {
    QMetaObject::invokeMethod(
        m_writer,
        [writer = m_writer, result, context, done = std::move(done)]() mutable {
            // The result was copied into this lambda, so publish() returns at once while the store
            // runs on the worker's thread.
            const int status = writer->store(result);
            // `done` goes back whole, so everything it holds ends on the
            // thread of `context`.
            QMetaObject::invokeMethod(
                context, [status, done = std::move(done)] { done(status); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
