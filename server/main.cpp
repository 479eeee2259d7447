// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"
#include "qttranslation.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // Qt's own event loop instead of GLib's, which wakes itself up each time
    // a socket starts or stops waiting to write: a few system calls more for
    // every answer. Nothing here needs GLib.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvant"));
    QCoreApplication::setApplicationName(QStringLiteral("quizora-server"));
    installQtTranslation();
    return runServerCommand(QCoreApplication::arguments());
}
