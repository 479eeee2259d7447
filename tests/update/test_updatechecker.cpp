// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfixture.h"
#include "test_net_server.h"
#include "updatechecker.h"
#include "updatetestsupport.h"

#include <QTest>

/// The update's course over the settings, without a window.
class TestUpdateChecker : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    // Drives UpdateChecker against a local TinyHttpServer, with the settings redirected to a
    // temporary store and secrets held in a fake store for the whole run. Each test serves one
    // canned answer, builds a checker over the loaded settings and looks at what it asked the
    // user, what it returned, what it posted and which offer its installer keeps. initTestCase has
    // to run first: it installs the fake secret store before the settings are loaded, and
    // cleanupTestCase removes it again.
    FakeSecretStore m_secrets;
    rec_setari m_stored;

    /// A service answering every check with `answer` (null: nobody answers).
    static void serve(TinyHttpServer& server, const QByteArray& answer) {
        server.handler = [answer](const QByteArray&) {
            return TinyHttpServer::response(200, answer);
        };
        // A null answer points the checker at port 1 on the loopback address, where nothing
        // listens, so the check fails as unreachable; otherwise the server's root address is used.
        useServer(answer.isNull() ? QStringLiteral("http://127.0.0.1:1") : server.url(QString()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        QVERIFY(LoadSettings(m_stored));
        // Later tests look for this client id in the posted form, so it has to be loaded here.
        QCOMPARE(m_stored.ClientId.size(), 36);
    }

    void cleanupTestCase() { setSecretStore(nullptr); }

    void silentCheckAsksOnlyForAnotherVersion_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("userSays");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("update");
        // Only a newer version asks, and then the user's reply is the result; the own version, a
        // malformed answer and no server never ask and give false.
        QTest::newRow("another version, yes")
            << QByteArray("OK|-|10.0.17|-|u") << true << true << true;
        QTest::newRow("another version, no")
            << QByteArray("OK|-|10.0.17|-|u") << false << true << false;
        QTest::newRow("own version") << QByteArray("OK|-|10.0.16|-|u") << true << false << false;
        QTest::newRow("malformed") << QByteArray("OK|-|10.0.17") << true << false << false;
        QTest::newRow("unreachable") << QByteArray() << true << false << false;
    }
    void silentCheckAsksOnlyForAnotherVersion() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, userSays);
        QFETCH(bool, asked);
        QFETCH(bool, update);
        TinyHttpServer server;
        serve(server, answer);
        UpdateChecker checker(m_stored);
        QStringList questions;

        // The callback collects text and title, so the comparison below also shows that the
        // question comes once, text before title.
        const bool wanted = checker.offerUpdate([&](const QString& text, const QString& title) {
            questions << text << title;
            return userSays;
        });
        QCOMPARE(wanted, update);
        const QStringList question{QStringLiteral("Exista o versiune mai noua a programului.\r\n"
                                                  "Doriti sa actualizati programul?"),
                                   QStringLiteral("Versiune noua")};
        QCOMPARE(questions, asked ? question : QStringList());
        // The silent check keeps no offer.
        QVERIFY(checker.installer().offeredUrl().isEmpty());
    }

    void checkKeepsOnlyAnOffer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::newRow("another version") << QByteArray("OK|-|10.0.17|-|http://h/q")
                                         << int(UpdateAnswer::Kind::NewVersion) << "http://h/q";
        // Up to date and unreachable leave the offer set before the check ("earlier") untouched;
        // only a new version replaces it.
        QTest::newRow("own version") << QByteArray("OK|-|10.0.16|-|http://h/x")
                                     << int(UpdateAnswer::Kind::UpToDate) << "earlier";
        QTest::newRow("unreachable")
            << QByteArray() << int(UpdateAnswer::Kind::ConnectionError) << "earlier";
    }
    void checkKeepsOnlyAnOffer() {
        QFETCH(QByteArray, answer);
        QFETCH(int, kind);
        QFETCH(QString, url);
        TinyHttpServer server;
        serve(server, answer);
        UpdateChecker checker(m_stored);
        // A prior offer with an empty version shows whether check() overwrites or keeps it.
        checker.installer().setOffer(QString(), QStringLiteral("earlier"));

        QCOMPARE(int(checker.check().kind), kind);
        QCOMPARE(checker.installer().offeredUrl(), url);
        // With no server there is no request to inspect.
        if (!answer.isNull()) {
            const QByteArray request = server.requests.value(0);
            QCOMPARE(TinyHttpServer::requestLine(request),
                     QByteArray("POST /orbitdesk/online/update_check.php HTTP/1.1"));
            // The client id travels as a multipart form field named app_clnt in a POST to the
            // update script.
            QVERIFY(request.contains("name=\"app_clnt\"\r\n\r\n" + m_stored.ClientId.toUtf8()));
        }
    }

    /// A settings change after the checker was made counts at the next check.
    void checkReadsTheSettingsAsTheyAreThen() {
        TinyHttpServer server;
        serve(server, "OK|-|10.0.17|-|u");
        rec_setari settings = m_stored;
        // The client id is changed after the checker is built, and the request must carry the new
        // one, so the checker reads the settings when it checks.
        const UpdateChecker checker(settings);
        settings.ClientId = QStringLiteral("alt-client");
        QVERIFY(checker.updateAvailable());
        QVERIFY(server.requests.value(0).contains("name=\"app_clnt\"\r\n\r\nalt-client"));
    }

    /// The update goes into the folder given, and a cancel before it starts
    /// nothing.
    void applyAfterCancelStartsNothing() {
        UpdateChecker checker(m_stored);
        checker.installer().setOffer(QStringLiteral("10.0.17"), QStringLiteral("http://h/q"));
        // A cancel before apply makes apply succeed with Cancelled instead of failing, and no
        // update folder is made.
        checker.cancel();
        const Result<UpdateInstaller::Outcome> applied = checker.apply(QDir::tempPath());
        QVERIFY(applied.ok());
        QCOMPARE(*applied, UpdateInstaller::Outcome::Cancelled);
        QVERIFY(checker.installer().folder().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_updatechecker.moc"
