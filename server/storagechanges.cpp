// SPDX-License-Identifier: GPL-3.0-or-later
// The notices by which processes sharing a PostgreSQL database learn of
// each other's changes.
#include "storage.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

namespace {

// The PostgreSQL notice every committed change sends to the other servers.
const QString changeChannel = QStringLiteral("quizora_changes");

} // namespace

bool Storage::watchChanges(std::function<void()> changed) {
    if (!m_postgres)
        return false;
    m_changed = std::move(changed);
    QSqlDatabase db = database();
    QObject::connect(db.driver(), &QSqlDriver::notification, db.driver(),
                     [this](const QString& name) {
                         if (name == changeChannel)
                             m_changed();
                     });
    return listen(db);
}

bool Storage::listen(QSqlDatabase& db) {
    if (!m_postgres || !db.isOpen())
        return false;
    // A new session listens to nothing yet, whatever the driver remembers.
    QSqlDriver* driver = db.driver();
    if (driver->subscribedToNotifications().contains(changeChannel))
        driver->unsubscribeFromNotification(changeChannel);
    return driver->subscribeToNotification(changeChannel);
}

bool Storage::notifyChange(QSqlQuery& q) {
    return !m_postgres || q.exec(QStringLiteral("NOTIFY ") + changeChannel);
}
