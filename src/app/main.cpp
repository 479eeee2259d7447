// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "examwindow.h"
#include "historystore.h"
#include "qttranslation.h"
#include "selftestwindow.h"
#include "services.h"
#include "unitExport.h"
#include "unitInvatare.h"
#include "unitIstoric.h"
#include "unitMain.h"
#include "unitRegisterUpdate.h"
#include "unitTetris.h"

#include <QApplication>

// Builds the application, its services, the history store and the main window, registers a factory
// for each window command, then runs the event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name files and settings are kept under; no display name, which the
    // platform would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    // Ties the windows to the installed desktop entry (its icon, its name).
    QApplication::setDesktopFileName(QStringLiteral("ro.corvant.Quizora"));
    // Called after `app` exists, because the translation needs the application object. Its result
    // is not checked, so a failure leaves Qt's English texts in place.
    installQtTranslation();
    // Declared before `history` and `frmMain`, so it is destroyed after both, and the warning
    // lambda's reference to it stays valid as long as they live.
    Services services;
    // Learning progress and finished runs; its troubles are told, never fatal.
    HistoryStore history(HistoryStore::defaultPath(), [&services](const QString& text) {
        // The warning's parent is whichever window is active when the trouble happens, and there
        // may be none.
        services.warning(QApplication::activeWindow(), text);
    });
    // Declared after `history`, so it is destroyed first, and the factories' references to
    // `history` never outlive it.
    TfrmMain frmMain(services);
    frmMain.setWindowFactory(TfrmMain::Window::Export,
                             [](TfrmMain& owner) -> std::unique_ptr<QDialog> {
                                 return std::make_unique<TfrmExport>(
                                     owner.services(), owner.settings(), owner.current_set, &owner);
                             });
    frmMain.setWindowFactory(
        TfrmMain::Window::Learning, [&history](TfrmMain& owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<TfrmInvatare>(owner.services(), owner.settings(),
                                                  owner.current_set, &history, &owner);
        });
    frmMain.setWindowFactory(
        TfrmMain::Window::SelfTest, [&history](TfrmMain& owner) -> std::unique_ptr<QDialog> {
            // The self-test session is timed with the system clock's shared instance.
            return std::make_unique<TfrmTestare>(
                owner.services(),
                std::make_unique<SelfTestSession>(owner.settings(), owner.current_set,
                                                  SystemClock::instance(), &history),
                &owner);
        });
    frmMain.setWindowFactory(
        TfrmMain::Window::Exam, [&history](TfrmMain& owner) -> std::unique_ptr<QDialog> {
            // No window is made when `examCanStart` says no.
            if (!examCanStart(owner.services(), owner.settings(), &owner))
                return nullptr;
            return std::make_unique<TfrmExamen>(
                owner.services(),
                std::make_unique<ExamSession>(owner.settings(), owner.current_set,
                                              owner.archive_url, SystemClock::instance(), &history),
                &owner);
        });
    frmMain.setWindowFactory(TfrmMain::Window::History,
                             [&history](TfrmMain& owner) -> std::unique_ptr<QDialog> {
                                 return std::make_unique<TfrmIstoric>(
                                     owner.services(), owner.current_set, history, &owner);
                             });
    // Kept hidden for the whole run: the silent update check runs on it.
    TfrmRegisterUpdate frmRegisterUpdate(services, frmMain.settings());
    // The main window's update check is whatever `askToUpdate` returns for this hidden window,
    // with `frmMain` as the parent of any question.
    frmMain.setUpdateCheck([&] { return frmRegisterUpdate.askToUpdate(&frmMain); });
    frmMain.setWindowFactory(
        TfrmMain::Window::Update, [](TfrmMain& owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<TfrmRegisterUpdate>(owner.services(), owner.settings(), &owner);
        });
    frmMain.setWindowFactory(
        TfrmMain::Window::Game, [](TfrmMain& owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<TfrmTetris>(owner.services(), clockSeededRandom(),
                                                bestScoresPath(), &owner);
        });
    // `exec` returns when the event loop quits, and its exit code becomes the program's.
    frmMain.show();
    return app.exec();
}
