// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "examsession.h"
#include "examwindow.h"
#include "exportwindow.h"
#include "gamewindow.h"
#include "historystore.h"
#include "historywindow.h"
#include "learning.h"
#include "learningwindow.h"
#include "mainwindow.h"
#include "selftestsession.h"
#include "selftestwindow.h"
#include "updatechecker.h"
#include "updatewindow.h"
#include "widgets.h"

namespace {

using Window = TfrmMain::Window;
using Made = std::unique_ptr<QDialog>;

// Registers the factories of the five activity windows. Each lambda reads `owner.current_set` when
// the command is given, not when it is wired, so a window works on the set loaded at that moment.
// `history` is captured by reference, so it must stay alive as long as `main` can open a window.
void wireActivities(TfrmMain& main, HistoryStore& history) {
    main.setWindowFactory(Window::Export, [](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmExport>(owner.services(), owner.clock(), owner.settings(),
                                            owner.current_set, &owner);
    });
    // The learning session gets `CopySet(owner.current_set)`, while the self-test, exam and
    // history windows below are given `owner.current_set` as it is.
    main.setWindowFactory(Window::Learning, [&history](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmInvatare>(
            owner.services(),
            std::make_unique<LearningSession>(CopySet(owner.current_set), owner.settings(),
                                              &history),
            &owner);
    });
    main.setWindowFactory(Window::SelfTest, [&history](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmTestare>(
            owner.services(),
            std::make_unique<SelfTestSession>(owner.settings(), owner.current_set, owner.clock(),
                                              &history),
            &owner);
    });
    // Returns no window when `examCanStart` refuses, for example on the owner's services and
    // settings, so the exam never starts in that case.
    main.setWindowFactory(Window::Exam, [&history](TfrmMain& owner) -> Made {
        if (!examCanStart(owner.services(), owner.settings(), &owner))
            return nullptr;
        return std::make_unique<TfrmExamen>(
            owner.services(),
            std::make_unique<ExamSession>(owner.settings(), owner.current_set, owner.archive_url,
                                          owner.clock(), &history),
            &owner);
    });
    // The history window works on the set history of the current set, built from the shared
    // `history` store.
    main.setWindowFactory(Window::History, [&history](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmIstoric>(
            owner.services(), std::make_unique<SetHistory>(history, owner.current_set), &owner);
    });
}

// Wires the update window and the silent check run at start. The checker is created once, with
// `main` as its parent, and every call of the check reuses it.
void wireUpdate(TfrmMain& main) {
    main.setWindowFactory(Window::Update, [](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmRegisterUpdate>(owner.services(), owner.settings(), &owner);
    });
    // The start's silent check, over the settings as they are when it runs.
    auto* silent = new UpdateChecker(main.settings(), &main);
    main.setUpdateCheck([&main, silent] {
        // The busy cursor lasts while `offerUpdate` runs and goes when this lambda returns, unless
        // the question below resets it earlier.
        auto busy = std::make_unique<BusyCursor>();
        return silent->offerUpdate([&main, &busy](const QString& text, const QString& title) {
            busy.reset(); // the question waits for the user, not for the server
            return main.services().ask(&main, text, title);
        });
    });
}

} // namespace

// Activities first, then the update window and check, then the game. Each call only registers
// factories or the update check, so nothing opens here.
void wireApplication(TfrmMain& main, HistoryStore& history) {
    wireActivities(main, history);
    wireUpdate(main);
    // Gives the game a clock-seeded random source and the path of the best-scores file.
    main.setWindowFactory(Window::Game, [](TfrmMain& owner) -> Made {
        return std::make_unique<TfrmTetris>(owner.services(), owner.clock(), clockSeededRandom(),
                                            bestScoresPath(), &owner);
    });
}
