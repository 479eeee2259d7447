// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "gamewindow.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "recordingservices.h"
#include "settingsfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QTemporaryDir>

// Opens the game from the main window's menu and checks that the game window comes up modally
// while the main window stays visible.
class TestGameMenu : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TemporarySettings m_settings;
    FakeSecretStore m_secrets;
    FakeClock m_clock;

private Q_SLOTS:
    // Settings go to a temporary store and secrets to a fake one before any window is made;
    // cleanupTestCase removes the fake secret store again.
    void initTestCase() {
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        // Nothing here needs the server; no request may leave the machine.
        qputenv("QUIZORA_SERVER_URL", "http://127.0.0.1:9");
    }
    void cleanupTestCase() { setSecretStore(nullptr); }

    void recreatieOpensTheGame() {
        RecordingServices log;
        log.online = false;
        log.temp = m_dir.path();
        TfrmMain frm(log);
        const QString scores = m_dir.filePath("Scoruri.txt");
        // The factory swaps in a game built on the test's FakeClock and the temporary scores path,
        // so no real timer runs and the user's scores file is left alone.
        frm.setWindowFactory(TfrmMain::Window::Game, [this, scores](TfrmMain& owner) {
            return std::make_unique<TfrmTetris>(owner.services(), m_clock, clockSeededRandom(),
                                                scores, &owner);
        });
        frm.show();
        QString title;
        bool mainVisible = false;
        bool playing = false;
        // whenModal runs the callback once the game window is shown modally. The state is recorded
        // there, and the window is closed so that trigger() can return.
        whenModal<TfrmTetris>(&frm, [&](TfrmTetris* game) {
            title = game->windowTitle();
            mainVisible = frm.isVisible();
            playing = game->game().playing;
            game->close();
        });
        // Triggering the menu item blocks in the game window until the callback above closes it.
        frm.mnTetris->trigger();
        QCOMPARE(title, "Tetris");
        QVERIFY(mainVisible);
        QVERIFY(playing);
        QVERIFY(frm.isVisible());
        QVERIFY(log.messages.isEmpty()); // no "not available yet"
    }
};

static const RegisterTest registered([] { return new TestGameMenu; });
#include "test_gamemenu.moc"
