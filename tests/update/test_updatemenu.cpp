// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalwindow.h"
#include "productserver.h"
#include "recordingservices.h"
#include "settingsfixture.h"
#include "test_net_server.h"
#include "testsupport.h"
#include "mainwindow.h"
#include "updatewindow.h"
#include "updatetestsupport.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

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

    /// The main window as the program starts it, with the update window's
    /// opener and the silent check on a hidden update window over the main
    /// window's settings.
    std::unique_ptr<TfrmMain> makeMain(RecordingServices& log,
                                       std::unique_ptr<TfrmRegisterUpdate>& hidden, int& checks) {
        log.temp = m_dir.filePath(QStringLiteral("temp"));
        auto frm = std::make_unique<TfrmMain>(log);
        frm->setWindowFactory(TfrmMain::Window::Update, [](TfrmMain& owner) {
            return std::make_unique<TfrmRegisterUpdate>(owner.services(), owner.settings(), &owner);
        });
        hidden = std::make_unique<TfrmRegisterUpdate>(log, frm->settings());
        frm->setUpdateCheck([silent = hidden.get(), &checks, main = frm.get()] {
            const bool update = silent->askToUpdate(main);
            ++checks;
            return update;
        });
        frm->show();
        return frm;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        const QString serverFolder = m_dir.filePath(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(serverFolder));
        QVERIFY(m_product.start(serverFolder));
        QVERIFY(m_product.keygen());
        const QString release = m_dir.filePath(QStringLiteral("release/quizora"));
        QVERIFY(writeFile(release, "#!/bin/sh\necho 10.0.16\n"));
        QVERIFY(m_product.publish(QStringLiteral("10.0.16"), release));
    }

    void cleanupTestCase() { setSecretStore(nullptr); }

    void menuOpensAFreshWindowAtTheStartPage() {
        useServer(m_product.url());
        RecordingServices log;
        int checks = 0;
        std::unique_ptr<TfrmRegisterUpdate> hidden;
        const auto frm = makeMain(log, hidden, checks);

        QStringList seen;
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
        offering.handler = [](const QByteArray& request) {
            return TinyHttpServer::response(
                200, TinyHttpServer::requestLine(request).contains("update_check")
                         ? QByteArray("OK|-|10.0.17|-|http://127.0.0.1:1/quizora")
                         : QByteArray("<html></html>"));
        };
        useServer(productServer ? m_product.url() : offering.url(QString()));
        RecordingServices log;
        log.answer = userSays;
        int checks = 0;
        std::unique_ptr<TfrmRegisterUpdate> hidden;
        QStringList seen;
        whenModal<TfrmRegisterUpdate>(this, [&seen](TfrmRegisterUpdate* update) {
            seen << pageOf(update);
            update->close();
        });
        const auto frm = makeMain(log, hidden, checks);

        QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 15000);
        QVERIFY(!frm->timer_actualizare->isActive());
        QCOMPARE(log.questions.size(), asked ? 1 : 0);
        QCOMPARE(seen, opened ? QStringList{QStringLiteral("tabStart")} : QStringList());
        QVERIFY(!hidden->isVisible());
    }
};

static RegisterTest registerTestUpdateMenu([] { return new TestUpdateMenu; });
#include "test_updatemenu.moc"
