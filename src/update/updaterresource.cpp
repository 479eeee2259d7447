// SPDX-License-Identifier: GPL-3.0-or-later
#include "updaterresource.h"

#include <QFile>

// Resources of a static library are only linked when something names them;
// the macro must stand outside any namespace.
static void loadUpdaterResource() {
    Q_INIT_RESOURCE(app_update);
}

QByteArray carriedUpdater() {
    loadUpdaterResource();
    QFile resource(QStringLiteral(":/app_update"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}
