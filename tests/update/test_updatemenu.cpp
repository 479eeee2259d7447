// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "fakeclock.h"
#include "historystore.h"
#include "mainsession.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "productserver.h"
#include "recordingservices.h"
#include "settingsfixture.h"
#include "test_net_server.h"
#include "testsupport.h"
#include "updatetestsupport.h"
#include "updatewindow.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Returns the object name of the page that the update window's stacked widget shows now, so the
// tests can follow the window's steps by name.
QString pageOf(const TfrmRegisterUpdate* frm) {
    return frm->pagina->currentWidget()->objectName();
}

} // namespace

/// The main window's ways into the update: the menu and the start's check.
class TestUpdateMenu : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    FakeSecretStore m_secrets;
    QTemporaryDir m_dir;
    ProductServer m_product; ///< publishes the program's own version only

    // Created in initTestCase inside m_dir and reset in cleanupTestCase before the secret store is
    // cleared, so it never outlives the temporary folder.
    std::unique_ptr<HistoryStore> m_history;

    /// The main window as the program starts it, on `clock`.
    std::unique_ptr<TfrmMain> makeMain(RecordingServices& log, Clock& clock) {
        // The temp path is set before the window is constructed, because the window receives log
        // at construction.
        log.temp = m_dir.filePath(QStringLiteral("temp"));
        auto frm = std::make_unique<TfrmMain>(log, clock);
        // Connects the window to the shared history store in the same way the program does at its
        // start.
        wireApplication(*frm, *m_history);
        frm->show();
        return frm;
    }

private Q_SLOTS:
    // Order matters: settings are redirected and the secret store is installed before the server
    // generates keys and publishes the release. The release is a script that prints 10.0.16, and
    // that is the only version the server offers.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_settings.redirect());
        m_history = std::make_unique<HistoryStore>(m_dir.filePath(QStringLiteral("istoric.db")));
        setSecretStore(&m_secrets);
        const QString serverFolder = m_dir.filePath(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(serverFolder));
        QVERIFY(m_product.start(serverFolder));
        QVERIFY(m_product.keygen());
        const QString release = m_dir.filePath(QStringLiteral("release/quizora"));
        QVERIFY(writeFile(release, "#!/bin/sh\necho 10.0.16\n"));
        QVERIFY(m_product.publish(QStringLiteral("10.0.16"), release));
    }

    void cleanupTestCase() {
        m_history.reset();
        setSecretStore(nullptr);
    }

    // The server offers only the program's own version, so Continue leads to tabNuExistaUpdate.
    // The second trigger shows that each menu use starts a fresh window at tabStart rather than at
    // the page left last time.
    void menuOpensAFreshWindowAtTheStartPage() {
        useServer(m_product.url());
        RecordingServices log;
        FakeClock clock;
        const auto frm = makeMain(log, clock);

        QStringList seen;
        // Each callback ends by clicking a button that closes the window, so the trigger below
        // returns and the collected pages can be compared.
        whenModal<TfrmRegisterUpdate>(this, [&seen](TfrmRegisterUpdate* update) {
            seen << update->windowTitle() << pageOf(update);
            update->butContinua1->click();
            seen << pageOf(update);
            update->butInchide->click();
        });
        frm->mnAjutorActualizare->trigger();
        QCOMPARE(seen, QStringList({QStringLiteral(" Actualizare"), QStringLiteral("tabStart"),
                                    QStringLiteral("tabNuExistaUpdate")}));

        seen.clear();
        whenModal<TfrmRegisterUpdate>(this, [&seen](TfrmRegisterUpdate* update) {
            seen << pageOf(update);
            update->butRenunta1->click();
        });
        frm->mnAjutorActualizare->trigger();
        QCOMPARE(seen, QStringList{QStringLiteral("tabStart")});
        QVERIFY(frm->isVisible());
    }

    // With productServer the offered version equals the program's own, so no question is asked.
    // Otherwise 10.0.17 is offered and log.answer decides: yes opens the update window at
    // tabStart, and no opens nothing.
    void silentCheckAtStart_data() {
        QTest::addColumn<bool>("productServer"); // else a service offering 10.0.17
        QTest::addColumn<bool>("userSays");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("up to date") << true << true << false << false;
        QTest::newRow("another version, yes") << false << true << true << true;
        QTest::newRow("another version, no") << false << false << true << false;
    }
    void silentCheckAtStart() {
        QFETCH(bool, productServer);
        QFETCH(bool, userSays);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        TinyHttpServer offering;
        // Only a request line containing update_check gets the pipe-separated reply naming
        // 10.0.17. Every other request gets an empty HTML page.
        offering.handler = [](const QByteArray& request) {
            return TinyHttpServer::response(
                200, TinyHttpServer::requestLine(request).contains("update_check")
                         ? QByteArray("OK|-|10.0.17|-|http://127.0.0.1:1/quizora")
                         : QByteArray("<html></html>"));
        };
        useServer(productServer ? m_product.url() : offering.url(QString()));
        RecordingServices log;
        log.answer = userSays;
        QStringList seen;
        QObject row; // ends the watch with the row, a window or none
        // The watch is registered before makeMain, so it is already in place when the delayed
        // check opens a window.
        whenModal<TfrmRegisterUpdate>(&row, [&seen](TfrmRegisterUpdate* update) {
            seen << pageOf(update);
            update->close();
        });
        FakeClock clock;
        const auto frm = makeMain(log, clock);

        // The check runs 3 s after the start, once.
        clock.advance(MainSession::updateCheckDelayMs);
        QVERIFY(!frm->session().updateCheckPending());
        // A further minute passes so that a repeated check would show up as a second question or a
        // second page.
        clock.advance(60000);
        QCOMPARE(log.questions.size(), asked ? 1 : 0);
        QCOMPARE(seen, opened ? QStringList{QStringLiteral("tabStart")} : QStringList());
        QVERIFY(frm->isVisible());
    }
};

// Registered through a factory lambda rather than with its own main, unlike the signature test
// below.
static RegisterTest registerTestUpdateMenu([] { return new TestUpdateMenu; });
#include "test_updatemenu.moc"
