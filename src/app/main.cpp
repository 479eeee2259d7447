// SPDX-License-Identifier: GPL-3.0-or-later
#include "qttranslation.h"
#include "services.h"
#include "unitExamen.h"
#include "unitExport.h"
#include "unitInvatare.h"
#include "unitMain.h"
#include "unitRegisterUpdate.h"
#include "unitTestare.h"
#include "unitTetris.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name files and settings are kept under; no display name, which the
    // platform would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    // Ties the windows to the installed desktop entry (its icon, its name).
    QApplication::setDesktopFileName(QStringLiteral("ro.corvant.Quizora"));
    installQtTranslation();
    Services services;
    TfrmMain frmMain(services);
    frmMain.setWindowFactory(TfrmMain::Window::Export, [](TfrmMain& owner) {
        return std::make_unique<TfrmExport>(owner.current_set, owner.services(), &owner);
    });
    frmMain.setWindowFactory(TfrmMain::Window::Learning, TfrmInvatare::createFor<TfrmMain>);
    frmMain.setWindowFactory(TfrmMain::Window::SelfTest, [](TfrmMain& owner) {
        return std::make_unique<TfrmTestare>(owner.current_set, &owner);
    });
    frmMain.setWindowFactory(TfrmMain::Window::Exam, [](TfrmMain& owner) {
        return TfrmExamen::create(owner.current_set, owner.archive_url, owner.services(), &owner);
    });
    // Kept hidden for the whole run: the silent update check runs on it.
    TfrmRegisterUpdate frmRegisterUpdate(services);
    frmMain.setUpdateCheck([&] { return frmRegisterUpdate.askToUpdate(&frmMain); });
    frmMain.setWindowFactory(TfrmMain::Window::Update, [](TfrmMain& owner) {
        return std::make_unique<TfrmRegisterUpdate>(owner.services(), &owner);
    });
    frmMain.setWindowFactory(TfrmMain::Window::Game, [](TfrmMain& owner) {
        return std::make_unique<TfrmTetris>(owner.services(), &owner);
    });
    frmMain.show();
    return app.exec();
}
