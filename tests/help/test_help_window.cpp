// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"
#include "fakeclock.h"
#include "formathelpwindow.h"
#include "recordingservices.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Which of the three page buttons can be pressed, in their order.
QList<bool> pageButtons(const TfrmHelpExemple& window) {
    return {window.butMain->isEnabled(), window.butExemplu1->isEnabled(),
            window.butExemplu2->isEnabled()};
}

// The expected buttons while page is shown: its own button is disabled and the other two enabled;
// page must be 0, 1 or 2.
QList<bool> allButThe(int page) {
    QList<bool> enabled{true, true, true};
    enabled[page] = false;
    return enabled;
}

/// One of the about window's links.
using Link = QLabel* TfrmSetariDespre::*;

} // namespace

// Lets a pointer to a label member be a column of QTest data.
Q_DECLARE_METATYPE(Link)

class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tab caption changes with the page, while the window title is the same on every page.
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
        // Page(page) converts the row's number to the enum, so the rows' numbers 0, 1 and 2 must
        // follow the enum's order.
        TfrmHelpExemple help{TfrmHelpExemple::Page(page)};
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QCOMPARE(help.pagina->tabText(help.pagina->currentIndex()), caption);
        QCOMPARE(pageButtons(help), allButThe(page));
        QCOMPARE(help.windowTitle(), QStringLiteral("Formatul standard"));
    }

    void clickingATabUpdatesTheButtons() {
        TfrmHelpExemple help(TfrmHelpExemple::Page::Exemplu2);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTabBar* tabs = help.pagina->tabBar();
        // Clicking the middle of a tab's rectangle switches the page, and the buttons follow the
        // tab bar as well as their own clicks.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(pageButtons(help), allButThe(0));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(pageButtons(help), allButThe(1));
    }

    void pageButtonsShowTheirPage() {
        // Never shown: the buttons change the page without the window being on screen.
        TfrmHelpExemple help;
        help.butExemplu1->click();
        QCOMPARE(help.pagina->currentWidget(), help.tabExemplu1);
        QCOMPARE(pageButtons(help), allButThe(1));
        help.butMain->click();
        QCOMPARE(help.pagina->currentWidget(), help.tabMain);
        QVERIFY(help.Memo6->isReadOnly());
    }

    void closesWithInchideAndEsc() {
        TfrmHelpExemple help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        help.Inchide->click();
        QVERIFY(!help.isVisible());

        // The about window needs services and a clock, unlike the help window.
        RecordingServices services;
        const FakeClock clock;
        TfrmSetariDespre about(services, clock);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void aboutShowsVersionYearAndPicture() {
        RecordingServices services;
        // The clock's year becomes the last year of the rights notice shown below.
        const FakeClock clock(QDateTime(QDate(2031, 5, 4), QTime(10, 0)));
        TfrmSetariDespre about(services, clock);
        QCOMPARE(about.windowTitle(), QStringLiteral("Despre Quizora 10.0.16"));
        QCOMPARE(about.txtTitlu->text(), QStringLiteral("Quizora 10.0.16"));
        QVERIFY(about.lblRights->text().contains(QStringLiteral("2009-2031 Corvant")));
        QVERIFY(!about.img->pixmap().isNull());
    }

    // Each row holds a pointer to one label member, read through about.*link in the test.
    void linkOpensTheTextShown_data() {
        QTest::addColumn<Link>("link");
        QTest::newRow("company") << &TfrmSetariDespre::lblLinkCompany;
        QTest::newRow("product") << &TfrmSetariDespre::lblLinkProduct;
    }
    void linkOpensTheTextShown() {
        QFETCH(Link, link);
        RecordingServices services;
        const FakeClock clock;
        TfrmSetariDespre about(services, clock);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QLabel* label = about.*link;
        QTest::mouseClick(label, Qt::LeftButton);
        // The click goes to the services, not a browser: exactly one URL, made from the label's
        // own text, and its string form matches that text unchanged.
        QCOMPARE(services.browsed, QList<QUrl>{QUrl(label->text())});
        QCOMPARE(services.browsed.first().toString(), label->text());
    }
};

QTEST_MAIN(TestHelp)
#include "test_help_window.moc"
