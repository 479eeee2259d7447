// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterresource.h"

#include <QFile>
#include <QSaveFile>

// Resources of a static library are only linked when something names them;
// the macro must stand outside any namespace.
static void loadUpdaterResource() {
    Q_INIT_RESOURCE(app_update);
}

QString writeUpdater(const QString& path) {
    loadUpdaterResource();
    QFile resource(QStringLiteral(":/app_update"));
    if (!resource.open(QIODevice::ReadOnly))
        return QStringLiteral("Programul de actualizare lipseste din program.");
    QSaveFile updater(path);
    if (!updater.open(QIODevice::WriteOnly) ||
        !updater.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner) ||
        updater.write(resource.readAll()) != resource.size() || !updater.commit())
        return QStringLiteral("Programul de actualizare nu s-a putut scrie in %1: %2")
            .arg(path, updater.errorString());
    return {};
}
