// SPDX-License-Identifier: GPL-3.0-or-later
#include "childcontrol.h"
#include "settingsfixture.h"
#include "unitOptiuni.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

QLineEdit* edit(const QWidget& dialog, const char* name) {
    return child<QLineEdit>(dialog, name);
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_settings.redirect());
        // The password goes to the file, never to the user's keychain.
        m_noKeychain.available = false;
        setSecretStore(&m_noKeychain);
    }
    void cleanupTestCase() { setSecretStore(nullptr); }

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
        TfrmOptiuni dialog(s, TfrmOptiuni::Tab(tab));
        auto* tabs = child<QTabWidget>(dialog, "tabs");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), caption);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Optiuni"));
    }

    void menuOpensOnInvatare() {
        rec_setari s;
        TfrmOptiuni dialog(s);
        auto* tabs = child<QTabWidget>(dialog, "tabs");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Invatare"));
    }

    void panelsFollowTheirCheckBoxes() {
        rec_setari s = proxySettings();
        s.ProxyAuth = 0;
        TfrmOptiuni dialog(s);
        auto* chkProxy = child<QCheckBox>(dialog, "chkProxy");
        auto* chkAuth = child<QCheckBox>(dialog, "chkAuth");
        auto* panProxy = child<QWidget>(dialog, "panProxy");
        auto* panAuth = child<QWidget>(dialog, "panAuth");
        QVERIFY(!panProxy->isHidden());
        QVERIFY(panAuth->isHidden());
        QCOMPARE(edit(dialog, "txtPass")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(dialog, "txtPass")->text(), QStringLiteral("secret"));

        chkAuth->click();
        QVERIFY(!panAuth->isHidden());
        chkProxy->click();
        QVERIFY(panProxy->isHidden());
        chkProxy->click();
        QVERIFY(!panProxy->isHidden());
    }

    void okCopiesTheControlsAndSaves_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<int>("expectedQuestions");
        QTest::addColumn<int>("expectedPoints");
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
        QVERIFY(LoadSettings(s));
        TfrmOptiuni dialog(s, TfrmOptiuni::tabExamen);
        child<QCheckBox>(dialog, "chkProxy")->click();
        edit(dialog, "txtHost")->setText(QStringLiteral("proxy.local"));
        edit(dialog, "txtPort")->setText(port);
        child<QCheckBox>(dialog, "chkInvatareEvidentiereCuvinteCorecte")->click();
        edit(dialog, "txtExamenNumarIntrebari")->setText(questions);
        edit(dialog, "txtExamenValoareRaspuns")->setText(points);

        child<QPushButton>(dialog, "butOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(s.ProxyUse, 1);
        QCOMPARE(s.ProxyHost, QStringLiteral("proxy.local"));
        QCOMPARE(s.ProxyPort, expectedPort);
        QCOMPARE(s.InvatareEvidentiereCuvinteCorecte, 0);
        QCOMPARE(s.ExamenNumarIntrebari, expectedQuestions);
        QCOMPARE(s.ExamenValoareRaspuns, expectedPoints);
        QCOMPARE(s.ExamenDurata, 20);

        rec_setari stored;
        QVERIFY(LoadSettings(stored));
        QCOMPARE(stored, s);
    }

    void uncheckedProxyKeepsItsTexts() {
        rec_setari s = proxySettings();
        {
            TfrmOptiuni dialog(s, TfrmOptiuni::tabConexiune);
            child<QCheckBox>(dialog, "chkProxy")->click();
            child<QPushButton>(dialog, "butOK")->click();
        }
        rec_setari stored;
        QVERIFY(LoadSettings(stored));
        rec_setari expected = proxySettings();
        expected.ProxyUse = 0;
        QCOMPARE(stored, expected);

        TfrmOptiuni again(stored, TfrmOptiuni::tabConexiune);
        QCOMPARE(edit(again, "txtHost")->text(), QStringLiteral("10.0.0.1"));
        QCOMPARE(edit(again, "txtPort")->text(), QStringLiteral("3128"));
        QCOMPARE(edit(again, "txtUser")->text(), QStringLiteral("elev"));
        QCOMPARE(edit(again, "txtPass")->text(), QStringLiteral("secret"));
    }

    void cancelKeepsRecordAndStore_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Renunta") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelKeepsRecordAndStore() {
        QFETCH(bool, escape);
        rec_setari s = proxySettings();
        QVERIFY(SaveSettings(s).ok);
        const QByteArray before = settingsFileBytes();

        TfrmOptiuni dialog(s, TfrmOptiuni::tabExamen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        edit(dialog, "txtExamenDurata")->setText(QStringLiteral("90"));
        child<QCheckBox>(dialog, "chkProxy")->click();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            child<QPushButton>(dialog, "butRenunta")->click();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(s, proxySettings());
        QCOMPARE(settingsFileBytes(), before);
    }

    void failedSaveKeepsTheDialogOpen() {
        QDir().mkpath(settingsFileName()); // a folder where the file should be
        rec_setari s;
        TfrmOptiuni dialog(s, TfrmOptiuni::tabExamen);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        edit(dialog, "txtExamenDurata")->setText(QStringLiteral("33"));

        QString shown;
        QTimer::singleShot(0, this, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
            }
        });
        child<QPushButton>(dialog, "butOK")->click();

        QVERIFY(!shown.isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit(dialog, "txtExamenDurata")->text(), QStringLiteral("33"));
        QCOMPARE(s.ExamenDurata, 33);
    }

private:
    TemporarySettings m_settings;
    FakeSecretStore m_noKeychain;
};

QTEST_MAIN(TestOptions)
#include "test_options_window.moc"
