// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace {

// Each call opens a fresh QSettings on the redirected store, and a temporary writes its changes
// when it is destroyed.
QSettings store() {
    return QSettings(QStringLiteral("Corvant"), QStringLiteral("Quizora"));
}

// This starts from the proxy record and changes preferences away from their defaults. The host has
// a comma and a blank, to test how text is stored, and the password is a secret the keychain tests
// look for.
rec_setari changedSettings() {
    rec_setari s = proxySettings();
    s.ProxyHost = QStringLiteral("proxy.local, intern");
    s.ProxyPass = QStringLiteral("parola-secreta");
    s.InvatareEvidentiereCuvinteCorecte = 0;
    s.TestareOrdineAleatoare = 0;
    s.ExamenDurata = 45;
    s.ExamenNumarIntrebari = 30;
    s.ExamenValoareRaspuns = 3;
    s.ServerUrl = QStringLiteral("http://127.0.0.1:9000");
    return s;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The redirect must succeed before any test touches the store. The fake keychain is
        // installed by pointer, so it is removed in cleanupTestCase before the member is
        // destroyed.
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
    }
    void cleanupTestCase() { setSecretStore(nullptr); }

    void init() {
        // Each test starts with an empty store, a fresh fake keychain and no server address from
        // the environment.
        m_settings.clear();
        m_secrets = FakeSecretStore();
        qunsetenv("QUIZORA_SERVER_URL");
    }

    void firstStartGivesLoadDefaultsAndIssuesClientId() {
        rec_setari s;
        s.ExamenDurata = 99; // a load default must replace it
        // On an empty store the load succeeds and overwrites every field with its default,
        // including the 99. Only ClientId, issued anew, differs from a default record.
        QVERIFY(LoadSettings(s));

        rec_setari expected;
        expected.ClientId = s.ClientId;
        QCOMPARE(s, expected);
        QCOMPARE(s.ClientId.size(), 36);
        QVERIFY(!s.ClientId.contains(u'{'));
        QVERIFY(QFileInfo::exists(settingsFileName()));
        // Only the issued ClientId is written back. The defaults are not saved.
        QCOMPARE(store().allKeys(), QStringList{QStringLiteral("ClientId")});

        rec_setari again;
        // A second load must reuse the stored id rather than issue a new one.
        QVERIFY(LoadSettings(again));
        QCOMPARE(again.ClientId, s.ClientId);
    }

    // Integers may be stored as numbers or as text. Text that does not parse in full, such as
    // "80a", fails the load, and the field keeps its default: 20, 0 and 8080 for the three failing
    // rows.
    void integerFieldFromText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::newRow("number as text") << "ExamenNumarIntrebari" << QVariant("30") << true << 30;
        QTest::newRow("negative text") << "ExamenValoareRaspuns" << QVariant("-2") << true << -2;
        QTest::newRow("number") << "ProxyPort" << QVariant(3128) << true << 3128;
        QTest::newRow("not a number") << "ExamenDurata" << QVariant("abc") << false << 20;
        QTest::newRow("empty text") << "ProxyUse" << QVariant("") << false << 0;
        QTest::newRow("text and digits") << "ProxyPort" << QVariant("80a") << false << 8080;
    }
    void integerFieldFromText() {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        store().setValue(name, stored);

        rec_setari s;
        QCOMPARE(LoadSettings(s), ok);
        // The names are mapped to the loaded values so that one row can check any of the five
        // integer fields.
        const QHash<QString, int> fields{{"ProxyUse", s.ProxyUse},
                                         {"ProxyPort", s.ProxyPort},
                                         {"ExamenDurata", s.ExamenDurata},
                                         {"ExamenNumarIntrebari", s.ExamenNumarIntrebari},
                                         {"ExamenValoareRaspuns", s.ExamenValoareRaspuns}};
        QCOMPARE(fields.value(name), expected);
    }

    void failedLoadStopsAtTheBadValue() {
        {
            QSettings st = store();
            st.setValue("ProxyHost", "gazda");
            st.setValue("ExamenDurata", "abc");
            st.setValue("ExamenNumarIntrebari", 7);
        }
        rec_setari s;
        // Fields are read in order and the load returns at the first bad value. ProxyHost comes
        // before ExamenDurata, and ExamenNumarIntrebari comes after it and keeps 20 despite the
        // stored 7.
        QVERIFY(!LoadSettings(s));
        QCOMPARE(s.ProxyHost, QStringLiteral("gazda")); // read before the failure
        QCOMPARE(s.ExamenNumarIntrebari, 20);           // after it: untouched
    }

    // What the main window does at start when the load fails.
    void failedLoadIsRepairedWithResetValues() {
        store().setValue("ExamenDurata", "abc");
        rec_setari s;
        QVERIFY(!LoadSettings(s));
        const QString clientId = s.ClientId;
        // Reset replaces the bad duration but keeps ClientId, so the saved record loads cleanly
        // with the same id.
        ResetSettings(s);
        QVERIFY(SaveSettings(s).ok());

        rec_setari loaded;
        QVERIFY(LoadSettings(loaded));
        QCOMPARE(loaded.ExamenDurata, 20);
        // After a reset this field is 0, while a plain default record gives it another value.
        QCOMPARE(loaded.InvatareEvidentiereCuvinteCorecte, 0);
        QCOMPARE(loaded.TestareOrdineAleatoare, 1);
        QCOMPARE(loaded.ClientId, clientId);
    }

    // Reset keeps ClientId and ServerUrl. Every other field returns to its default, except the
    // highlighting field, which reset sets to 0.
    void resetKeepsTheInstallationButNotThePreferences() {
        rec_setari s = changedSettings();
        ResetSettings(s);
        rec_setari expected;
        expected.InvatareEvidentiereCuvinteCorecte = 0;
        expected.ClientId = changedSettings().ClientId;
        expected.ServerUrl = changedSettings().ServerUrl;
        QCOMPARE(s, expected);
    }

    void saveAndLoadRoundTrip_data() {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain answers") << true;
        QTest::newRow("no keychain") << false;
    }
    void saveAndLoadRoundTrip() {
        QFETCH(bool, keychain);
        m_secrets.available = keychain;
        const rec_setari saved = changedSettings();
        QVERIFY(SaveSettings(saved).ok());

        rec_setari loaded;
        QVERIFY(LoadSettings(loaded));
        QCOMPARE(loaded, saved);
        // The password reaches the settings file only when no keychain answers.
        QCOMPARE(settingsFileBytes().contains("parola-secreta"), !keychain);
        // The mask covers the group and other permission bits, so the file must be readable and
        // writable by its owner alone.
        QCOMPARE(QFileInfo(settingsFileName()).permissions() & 0x0077, QFile::Permissions());
    }

    void passwordLeavesTheKeychainWhenCleared() {
        rec_setari s = changedSettings();
        QVERIFY(SaveSettings(s).ok());
        QCOMPARE(m_secrets.secret, std::optional<QString>(s.ProxyPass));
        s.ProxyPass.clear();
        QVERIFY(SaveSettings(s).ok());
        // Clearing the password removes the keychain entry instead of storing an empty string.
        QCOMPARE(m_secrets.secret, std::nullopt);

        rec_setari loaded;
        QVERIFY(LoadSettings(loaded));
        QCOMPARE(loaded.ProxyPass, QString());
    }

    void unreachableKeychainAtLoadGivesEmptyPassword() {
        QVERIFY(SaveSettings(changedSettings()).ok());
        m_secrets.available = false;
        rec_setari loaded;
        // An unreachable keychain does not fail the load. The password comes back empty, and the
        // other proxy fields are still read.
        QVERIFY(LoadSettings(loaded));
        QCOMPARE(loaded.ProxyPass, QString());
        QCOMPARE(loaded.ProxyUser, QStringLiteral("elev"));
    }

    // The options dialog saves the whole record, also the password it could not read.
    void unreadPasswordSurvivesASave() {
        QVERIFY(SaveSettings(changedSettings()).ok());
        m_secrets.available = false;
        rec_setari loaded;
        QVERIFY(LoadSettings(loaded));
        loaded.ExamenDurata = 50;
        // Saving the empty password read while the keychain was away must not wipe the entry
        // already in the keychain.
        QVERIFY(SaveSettings(loaded).ok());

        m_secrets.available = true;
        rec_setari again;
        QVERIFY(LoadSettings(again));
        QCOMPARE(again.ExamenDurata, 50);
        QCOMPARE(again.ProxyPass, changedSettings().ProxyPass);

        // a reset still clears it
        m_secrets.available = false;
        rec_setari reset;
        QVERIFY(LoadSettings(reset));
        ResetSettings(reset);
        // After a reset, the save clears the keychain entry even though the keychain did not
        // answer at load.
        QVERIFY(SaveSettings(reset).ok());
        QCOMPARE(m_secrets.secret, std::nullopt);
    }

    void failedSaveReportsTheSystemText() {
        // A folder at the file's path makes the load fail and then the save fail. The save must
        // return a non-empty message.
        QDir().mkpath(settingsFileName()); // a folder where the file should be
        rec_setari s;
        QVERIFY(!LoadSettings(s));
        const Result<void> result = SaveSettings(s);
        QVERIFY(!result.ok());
        QVERIFY(!result.message().isEmpty());
    }

    void serverUrl_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        // The stored address loses its trailing slash, and QUIZORA_SERVER_URL overrides whatever
        // is stored.
        QTest::newRow("default") << QString() << QString() << "http://127.0.0.1:8017";
        QTest::newRow("stored") << "http://127.0.0.1:9000/" << QString() << "http://127.0.0.1:9000";
        QTest::newRow("environment wins") << "http://127.0.0.1:9000"
                                          << "http://localhost:8100"
                                          << "http://localhost:8100";
    }
    void serverUrl() {
        QFETCH(QString, stored);
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        // A null string means "leave unset", which differs from storing an empty one.
        if (!stored.isNull())
            store().setValue("ServerUrl", stored);
        if (!environment.isNull())
            qputenv("QUIZORA_SERVER_URL", environment.toUtf8());
        rec_setari s;
        QVERIFY(LoadSettings(s));
        // The global serverUrl is qualified because this slot has the same name.
        QCOMPARE(::serverUrl(s), expected);
    }

private:
    TemporarySettings m_settings;
    FakeSecretStore m_secrets;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
