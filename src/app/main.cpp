// SPDX-License-Identifier: GPL-3.0-or-later
#include "services.h"
#include "unitMain.h"
#include "unitRegisterUpdate.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name files and settings are kept under; no display name, which the
    // platform would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    Services services;
    TfrmMain frmMain(services);
    // Kept hidden for the whole run: the silent update check runs on it.
    TfrmRegisterUpdate frmRegisterUpdate(services);
    frmMain.setUpdateCheck([&] { return frmRegisterUpdate.askToUpdate(&frmMain); });
    frmMain.setWindowFactory(TfrmMain::Window::Update, [](TfrmMain& owner) {
        return std::make_unique<TfrmRegisterUpdate>(owner.services(), &owner);
    });
    frmMain.show();
    return app.exec();
}
