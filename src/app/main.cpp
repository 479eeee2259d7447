// SPDX-License-Identifier: GPL-3.0-or-later
#include "services.h"
#include "unitMain.h"
#include "unitTetris.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name files and settings are kept under; no display name, which the
    // platform would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    Services services;
    TfrmMain frmMain(services);
    frmMain.setWindowFactory(TfrmMain::Window::Game, [](TfrmMain& owner) {
        return std::make_unique<TfrmTetris>(owner.services(), &owner);
    });
    frmMain.show();
    return app.exec();
}
