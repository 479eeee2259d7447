// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvant"));
    QCoreApplication::setApplicationName(QStringLiteral("quizora-server"));
    return runServerCommand(QCoreApplication::arguments());
}
