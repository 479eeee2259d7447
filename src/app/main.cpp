// SPDX-License-Identifier: GPL-3.0-or-later
#include "unitMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quizora"));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
