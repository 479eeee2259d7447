// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "fakeclock.h"
#include "historystore.h"
#include "mainsession.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "numberedset.h"
#include "recordingservices.h"
#include "settingsfixture.h"
#include "test_net_server.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

/// The program's wiring: each command of the main window opens its window.
class TestApplication : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    // Installed as the secret store in initTestCase and removed again in cleanupTestCase, after
    // the main window and the history store are destroyed.
    FakeSecretStore m_secrets;
    QTemporaryDir m_dir;
    RecordingServices m_log;
    FakeClock m_clock;
    // Built in initTestCase once the settings are redirected; cleanupTestCase resets the main
    // window before the history store it is wired to.
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<TfrmMain> m_main;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The redirect comes before any window is built, so every window reads the redirected
        // settings.
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        // Nobody answers there: the pages stay empty, nothing leaves the machine.
        qputenv("QUIZORA_SERVER_URL", "http://127.0.0.1:1");
        m_log.online = false;
        m_log.temp = m_dir.path();
        m_history = std::make_unique<HistoryStore>(m_dir.filePath(QStringLiteral("istoric.db")));
        m_main = std::make_unique<TfrmMain>(m_log, m_clock);
        // These are the connections eachCommandOpensItsWindow checks.
        wireApplication(*m_main, *m_history);
        // Gives the activity windows a set of three questions to open on.
        m_main->publishSet(numberedSet(3));
        m_main->show();
    }

    void cleanupTestCase() {
        m_main.reset();
        m_history.reset();
        setSecretStore(nullptr);
    }

    void eachCommandOpensItsWindow_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("windowClass");
        using W = TfrmMain::Window;
        QTest::newRow("learning") << int(W::Learning) << "TfrmInvatare";
        QTest::newRow("self-test") << int(W::SelfTest) << "TfrmTestare";
        QTest::newRow("exam") << int(W::Exam) << "TfrmExamen";
        QTest::newRow("export") << int(W::Export) << "TfrmExport";
        QTest::newRow("history") << int(W::History) << "TfrmIstoric";
        QTest::newRow("game") << int(W::Game) << "TfrmTetris";
        QTest::newRow("update") << int(W::Update) << "TfrmRegisterUpdate";
    }
    void eachCommandOpensItsWindow() {
        QFETCH(int, window);
        QFETCH(QString, windowClass);
        TfrmMain& frm = *m_main;
        QString opened;
        QObject row; // ends the watch with the row
        // The watch lasts as long as row, so it ends with this function; it records the class of
        // each modal dialog and rejects it, which lets the trigger call return.
        whenModal<QDialog>(&row, [&opened](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        using W = TfrmMain::Window;
        switch (W(window)) {
        case W::Learning:
            frm.mnActivitatiInvata->trigger();
            break;
        case W::SelfTest:
            frm.mnActivitatiTesteaza->trigger();
            break;
        case W::Exam:
            frm.mnActivitatiSimuleazaExamen->trigger();
            break;
        case W::Export:
            // Export is opened through the method instead of a menu action.
            frm.OpenExport();
            break;
        case W::History:
            frm.mnActivitatiIstoric->trigger();
            break;
        case W::Game:
            frm.mnTetris->trigger();
            break;
        case W::Update:
            frm.mnAjutorActualizare->trigger();
            break;
        }
        // If no dialog opened, opened stays empty and the comparison fails.
        QCOMPARE(opened, windowClass);
        QVERIFY(frm.isVisible());
        // No message box or warning may have been recorded while opening.
        QCOMPARE(m_log.messages + m_log.warnings, QStringList());
    }

    /// The start's silent check is wired: 3 s after the start it asks the
    /// service, and an offer is put to the user.
    void silentCheckRunsAtTheStart() {
        TinyHttpServer service;
        service.handler = [](const QByteArray&) {
            return TinyHttpServer::response(200, "OK|-|10.0.17|-|http://127.0.0.1:1/quizora");
        };
        // Replaces the unreachable address set in initTestCase for this test and any run after it.
        qputenv("QUIZORA_SERVER_URL", service.url(QString()).toUtf8());
        m_log.questions.clear();
        m_log.answer = false; // no update window
        QVERIFY(m_main->session().updateCheckPending());
        // Advancing the fake clock by the delay runs the check at once and ends the pending state.
        m_clock.advance(MainSession::updateCheckDelayMs);
        QVERIFY(!m_main->session().updateCheckPending());
        QCOMPARE(m_log.questions, QStringList{QStringLiteral("Exista o versiune mai noua a "
                                                             "programului.\r\nDoriti sa "
                                                             "actualizati programul?")});
        // The offer was put after a single request to the service.
        QCOMPARE(service.requests.size(), 1);
    }
};

QTEST_MAIN(TestApplication)
#include "test_application.moc"
