// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionswindow.h"
#include "recordingservices.h"
#include "settingsfixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Options dialog tests. Settings are redirected to a temporary store and cleared before each test.
// The keychain is made unavailable, so passwords are stored alongside the settings.
class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Every test reads and writes the redirected settings file instead of the user's own.
        QVERIFY(m_settings.redirect());
        // The password goes to the file, never to the user's keychain.
        m_noKeychain.available = false;
        setSecretStore(&m_noKeychain);
    }
    void cleanupTestCase() { setSecretStore(nullptr); }

    // Each test starts from an empty store, so LoadSettings yields defaults.
    void init() { m_settings.clear(); }

    void opensOnTheGivenTab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        QTest::newRow("conexiune") << int(TfrmOptiuni::tabConexiune) << "Conexiune";
        QTest::newRow("invatare") << int(TfrmOptiuni::tabInvatare) << "Invatare";
        QTest::newRow("testare") << int(TfrmOptiuni::tabTestare) << "Testare";
        QTest::newRow("examen") << int(TfrmOptiuni::tabExamen) << "Examen";
    }
    void opensOnTheGivenTab() {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        rec_setari s;
        RecordingServices services;
        // The int column is cast back to the dialog's tab type, and the tab caption shown is
        // checked against the row.
        TfrmOptiuni dialog(services, s, TfrmOptiuni::Tab(tab));
        QCOMPARE(dialog.tabs->tabText(dialog.tabs->currentIndex()), caption);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Optiuni"));
    }

    void menuOpensOnInvatare() {
        rec_setari s;
        RecordingServices services;
        // With no tab given, the dialog opens on Invatare.
        TfrmOptiuni dialog(services, s);
        QCOMPARE(dialog.tabs->tabText(dialog.tabs->currentIndex()), QStringLiteral("Invatare"));
    }

    void panelsFollowTheirCheckBoxes() {
        // The proxy fixture with authentication turned off: the proxy panel shows and the
        // authentication panel hides. The password is still filled in, but masked.
        rec_setari s = proxySettings();
        s.ProxyAuth = 0;
        RecordingServices services;
        TfrmOptiuni dialog(services, s);
        QVERIFY(!dialog.panProxy->isHidden());
        QVERIFY(dialog.panAuth->isHidden());
        QCOMPARE(dialog.txtPass->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.txtPass->text(), QStringLiteral("secret"));

        // Clicking a check box shows or hides its panel each time.
        dialog.chkAuth->click();
        QVERIFY(!dialog.panAuth->isHidden());
        dialog.chkProxy->click();
        QVERIFY(dialog.panProxy->isHidden());
        dialog.chkProxy->click();
        QVERIFY(!dialog.panProxy->isHidden());
    }

    void okCopiesTheControlsAndSaves_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<int>("expectedQuestions");
        QTest::addColumn<int>("expectedPoints");
        // Empty or non-numeric boxes turn into numbers as follows: an empty port gives 8080, an
        // empty question count gives 0, and words give 8080 for the port and 0 for the counts.
        QTest::newRow("empty boxes") << ""
                                     << ""
                                     << "7" << 8080 << 0 << 7;
        QTest::newRow("numbers") << "3128"
                                 << "40"
                                 << "2" << 3128 << 40 << 2;
        QTest::newRow("words") << "opt"
                               << "multe"
                               << "x" << 8080 << 0 << 0;
    }
    void okCopiesTheControlsAndSaves() {
        QFETCH(QString, port);
        QFETCH(QString, questions);
        QFETCH(QString, points);
        QFETCH(int, expectedPort);
        QFETCH(int, expectedQuestions);
        QFETCH(int, expectedPoints);
        rec_setari s;
        // Starts from the default settings. Duration is untouched and stays at 20.
        QVERIFY(LoadSettings(s));
        RecordingServices services;
        TfrmOptiuni dialog(services, s, TfrmOptiuni::tabExamen);
        // Switches the proxy on, so ProxyUse becomes 1.
        dialog.chkProxy->click();
        dialog.txtHost->setText(QStringLiteral("proxy.local"));
        dialog.txtPort->setText(port);
        // The click must turn the highlighting off, so the default it flips from is on.
        dialog.chkInvatareEvidentiereCuvinteCorecte->click();
        dialog.txtExamenNumarIntrebari->setText(questions);
        dialog.txtExamenValoareRaspuns->setText(points);

        dialog.butOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(s.ProxyUse, 1);
        QCOMPARE(s.ProxyHost, QStringLiteral("proxy.local"));
        QCOMPARE(s.ProxyPort, expectedPort);
        QCOMPARE(s.InvatareEvidentiereCuvinteCorecte, 0);
        QCOMPARE(s.ExamenNumarIntrebari, expectedQuestions);
        QCOMPARE(s.ExamenValoareRaspuns, expectedPoints);
        QCOMPARE(s.ExamenDurata, 20);
        QCOMPARE(services.warnings, QStringList());

        rec_setari stored;
        QVERIFY(LoadSettings(stored));
        // The stored record equals the edited one, so OK both copies the controls and saves them.
        QCOMPARE(stored, s);
    }

    void uncheckedProxyKeepsItsTexts() {
        rec_setari s = proxySettings();
        RecordingServices services;
        {
            TfrmOptiuni dialog(services, s, TfrmOptiuni::tabConexiune);
            dialog.chkProxy->click();
            dialog.butOK->click();
        }
        rec_setari stored;
        QVERIFY(LoadSettings(stored));
        rec_setari expected = proxySettings();
        expected.ProxyUse = 0;
        // Unchecking the proxy changes only ProxyUse. Host, port, user and password are kept.
        QCOMPARE(stored, expected);

        // A dialog reopened from the stored record shows the kept proxy texts.
        TfrmOptiuni again(services, stored, TfrmOptiuni::tabConexiune);
        QCOMPARE(again.txtHost->text(), QStringLiteral("10.0.0.1"));
        QCOMPARE(again.txtPort->text(), QStringLiteral("3128"));
        QCOMPARE(again.txtUser->text(), QStringLiteral("elev"));
        QCOMPARE(again.txtPass->text(), QStringLiteral("secret"));
    }

    void cancelKeepsRecordAndStore_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Renunta") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelKeepsRecordAndStore() {
        QFETCH(bool, escape);
        rec_setari s = proxySettings();
        // Saved first so that the file's bytes can be compared after cancelling.
        QVERIFY(SaveSettings(s).ok());
        const QByteArray before = settingsFileBytes();

        RecordingServices services;
        TfrmOptiuni dialog(services, s, TfrmOptiuni::tabExamen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.txtExamenDurata->setText(QStringLiteral("90"));
        dialog.chkProxy->click();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.butRenunta->click();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Escape and Renunta both leave the record and the file exactly as they were, despite the
        // edits.
        QCOMPARE(s, proxySettings());
        QCOMPARE(settingsFileBytes(), before);
    }

    void failedSaveKeepsTheDialogOpen() {
        // A folder at the settings file's path makes saving fail.
        QDir().mkpath(settingsFileName()); // a folder where the file should be
        rec_setari s;
        RecordingServices services;
        TfrmOptiuni dialog(services, s, TfrmOptiuni::tabExamen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.txtExamenDurata->setText(QStringLiteral("33"));

        dialog.butOK->click();

        // The store's own reason, in a box titled with the program's name.
        const QString reason = SaveSettings(s).message();
        QVERIFY(!reason.isEmpty());
        QCOMPARE(services.warnings, QStringList{reason});
        QCOMPARE(services.warningTitles, QStringList{QStringLiteral("Quizora")});
        QVERIFY(services.messages.isEmpty());
        // The dialog stays open with the typed value, and the record already holds 33 even though
        // the save failed.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.txtExamenDurata->text(), QStringLiteral("33"));
        QCOMPARE(s.ExamenDurata, 33);
    }

private:
    // Redirects the settings for the whole case and clears them before each test.
    TemporarySettings m_settings;
    FakeSecretStore m_noKeychain;
};

// The Qt test runner's main function for this case.
QTEST_MAIN(TestOptions)
#include "test_options_window.moc"
