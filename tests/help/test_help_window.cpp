// SPDX-License-Identifier: GPL-3.0-or-later
#include "childcontrol.h"
#include "recordingservices.h"
#include "unitHelpExemple.h"
#include "unitSetariDespre.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Which of the three page buttons can be pressed, in their order.
QList<bool> pageButtons(const QWidget& window) {
    return {child<QPushButton>(window, "butMain")->isEnabled(),
            child<QPushButton>(window, "butExemplu1")->isEnabled(),
            child<QPushButton>(window, "butExemplu2")->isEnabled()};
}

QList<bool> allButThe(int page) {
    QList<bool> enabled{true, true, true};
    enabled[page] = false;
    return enabled;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void helpOpensOnEachPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("xstandard") << 0 << "Descrierea formatului standard";
        QTest::newRow("xexemplu1") << 1 << "Exemplu 1";
        QTest::newRow("xexemplu2") << 2 << "Exemplu 2";
    }
    void helpOpensOnEachPage() {
        QFETCH(int, page);
        QFETCH(QString, caption);
        TfrmHelpExemple help{TfrmHelpExemple::Page(page)};
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        auto* pagina = child<QTabWidget>(help, "pagina");
        QCOMPARE(pagina->tabText(pagina->currentIndex()), caption);
        QCOMPARE(pageButtons(help), allButThe(page));
        QCOMPARE(help.windowTitle(), QStringLiteral("Formatul standard"));
    }

    void clickingATabUpdatesTheButtons() {
        TfrmHelpExemple help(TfrmHelpExemple::Page::Exemplu2);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTabBar* tabs = child<QTabWidget>(help, "pagina")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(pageButtons(help), allButThe(0));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pageButtons(help), allButThe(1));
    }

    void pageButtonsShowTheirPage() {
        TfrmHelpExemple help;
        auto* pagina = child<QTabWidget>(help, "pagina");
        child<QPushButton>(help, "butExemplu1")->click();
        QCOMPARE(pagina->currentWidget()->objectName(), QStringLiteral("tabExemplu1"));
        QCOMPARE(pageButtons(help), allButThe(1));
        child<QPushButton>(help, "butMain")->click();
        QCOMPARE(pagina->currentWidget()->objectName(), QStringLiteral("tabMain"));
        QVERIFY(child<QPlainTextEdit>(help, "Memo6")->isReadOnly());
    }

    void closesWithInchideAndEsc() {
        TfrmHelpExemple help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        child<QPushButton>(help, "Inchide")->click();
        QVERIFY(!help.isVisible());

        RecordingServices services;
        TfrmSetariDespre about(services);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void aboutShowsVersionYearAndPicture() {
        RecordingServices services;
        services.clock = QDateTime(QDate(2031, 5, 4), QTime(10, 0));
        TfrmSetariDespre about(services);
        QCOMPARE(about.windowTitle(), QStringLiteral("Despre Quizora 10.0.16"));
        QCOMPARE(child<QLabel>(about, "txtTitlu")->text(), QStringLiteral("Quizora 10.0.16"));
        QVERIFY(child<QLabel>(about, "lblRights")
                    ->text()
                    .contains(QStringLiteral("2009-2031 Corvant")));
        QVERIFY(!child<QLabel>(about, "img")->pixmap().isNull());
    }

    void linkOpensTheTextShown_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("company") << "lblLinkCompany";
        QTest::newRow("product") << "lblLinkProduct";
    }
    void linkOpensTheTextShown() {
        QFETCH(QString, link);
        RecordingServices services;
        TfrmSetariDespre about(services);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* label = child<QLabel>(about, qPrintable(link));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(services.browsed, QList<QUrl>{QUrl(label->text())});
        QCOMPARE(services.browsed.first().toString(), label->text());
    }
};

QTEST_MAIN(TestHelp)
#include "test_help_window.moc"
