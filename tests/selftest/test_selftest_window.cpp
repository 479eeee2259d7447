// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "htmlview.h"
#include "numberedset.h"
#include "pagebody.h"
#include "recordingservices.h"
#include "selftestwindow.h"
#include "settings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace {

/// Clicks the shown answer `slot` of the page of the question on screen (no
/// slot is blank in numberedSet) and waits until the window has taken it.
bool clickAnswer(TfrmTestare& frm, int slot) {
    // The question number on the page is one-based, so it is `currentQuestion() + 1`. Checking
    // both that number and the three links makes sure the click lands on the newly written page,
    // not on the one it replaces.
    HtmlView& view = *frm.browserQuestion;
    // The page written last, not the one it replaces.
    if (!waitForScript(view, QStringLiteral("document.querySelectorAll('a').length == 3 && "
                                            "document.body.innerText.indexOf('Intrebarea %1') == 0")
                                 .arg(frm.session().run().currentQuestion() + 1)))
        return false;
    if (!clickElement(view, QStringLiteral("document.querySelectorAll('a')[%1]").arg(slot)))
        return false;
    // "Inainte" is only enabled once the window has taken the answer. Waiting up to 10 s for it
    // keeps later checks from reading stale labels.
    return QTest::qWaitFor([&] { return frm.butInainte->isEnabled(); }, 10000);
}

} // namespace

// The three members are shared by all tests. Every session uses the same fake clock, and init()
// resets the settings so each test starts from the defaults.
class TestTestareWindow : public QObject {
    Q_OBJECT

    RecordingServices m_services;
    rec_setari m_settings;
    FakeClock m_clock;

    std::unique_ptr<SelfTestSession> session(int setSize) {
        return std::make_unique<SelfTestSession>(m_settings, numberedSet(setSize), m_clock);
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { m_settings = {}; }

    void aRunThroughThePages() {
        TfrmTestare frm(m_services, session(3));
        frm.show();
        QCOMPARE(frm.windowTitle(), QStringLiteral("Test"));
        // The window must open at 801 × 560 showing question 1 of 3, with grade 10.00 before any
        // answer. The progress bar counts questions from 1.
        QCOMPARE(frm.size(), QSize(801, 560));
        QCOMPARE(frm.lblTotal->text(), QStringLiteral("1/3"));
        QCOMPARE(frm.lblRaspunsuriCorecte->text(), QStringLiteral("0"));
        QCOMPARE(frm.lblRaspunsuriGresite->text(), QStringLiteral("0"));
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("10.00"));
        QCOMPARE(frm.lblRaspunsuriTimpMediu->text(), QStringLiteral("0.0s"));
        QVERIFY(!frm.butInainte->isEnabled());
        QCOMPARE(frm.progresBar->minimum(), 1);
        QCOMPARE(frm.progresBar->maximum(), 3);
        QCOMPARE(frm.progresBar->value(), 1);

        // The right slot is read again at each call, because the current question changes after
        // each "Inainte".
        const auto rightSlot = [&frm] { return frm.session().run().currentQuestion() % 3; };
        // The fake clock moves 1200 ms before the click, so the first answer is timed at 1.2s.
        m_clock.advance(1200);
        QVERIFY(clickAnswer(frm, rightSlot()));
        QCOMPARE(frm.lblRaspunsuriCorecte->text(), QStringLiteral("1"));
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("10.00"));
        QCOMPARE(frm.lblRaspunsuriTimpMediu->text(), QStringLiteral("1.2s"));
        // The revealed page offers nothing more to click.
        QVERIFY(waitForScript(*frm.browserQuestion,
                              "document.querySelectorAll('span[style*=green]').length == 1 && "
                              "document.querySelectorAll('a').length == 0"));

        // Moving to question 2 advances the bar and disables "Inainte" again. The counter stays at
        // 1/3 until this question is answered.
        QTest::mouseClick(frm.butInainte, Qt::LeftButton);
        QVERIFY(!frm.butInainte->isEnabled());
        QCOMPARE(frm.progresBar->value(), 2);
        QCOMPARE(frm.lblTotal->text(), QStringLiteral("1/3"));
        // Adding one to the right slot (mod 3) always gives a wrong one. After it, the grade is 10
        // × 1 / 2 = 5.00.
        QVERIFY(clickAnswer(frm, (rightSlot() + 1) % 3));
        QCOMPARE(frm.lblTotal->text(), QStringLiteral("2/3"));
        QCOMPARE(frm.lblRaspunsuriGresite->text(), QStringLiteral("1"));
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("5.00"));

        QTest::mouseClick(frm.butInainte, Qt::LeftButton);
        QVERIFY(clickAnswer(frm, rightSlot()));
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("6.67"));
        // After the third answer, "Inainte" shows the summary instead of another question.
        QTest::mouseClick(frm.butInainte, Qt::LeftButton);

        QTRY_VERIFY(pageText(*frm.browserQuestion).contains("Intrebari corecte: 2/3"));
        QVERIFY(pageText(*frm.browserQuestion).contains("Raspunsul tau: "));
        // The end page sets the outer height to 650. The client height is 650 minus the frame, the
        // browser is 40 less than that, and the colour panel is 2 more than the browser.
        QCOMPARE(frm.height(), 650 - (frm.frameGeometry().height() - frm.height()));
        QCOMPARE(frm.browserQuestion->height(), frm.height() - 40);
        QCOMPARE(frm.panColor->height(), frm.browserQuestion->height() + 2);
        for (QWidget* gone :
             {static_cast<QWidget*>(frm.progresBar), static_cast<QWidget*>(frm.butInainte),
              static_cast<QWidget*>(frm.panRR), static_cast<QWidget*>(frm.panPP)})
            QVERIFY(!gone->isVisible());
        QVERIFY(frm.lblInstructaj->isVisible());
        QVERIFY(frm.chkDetalii->isVisible());
        // When QUIZORA_SCREENSHOT names a file, the end page is saved there as an image.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(frm.grab().save(shot));
    }

    void oneQuestionGoesStraightToTheEndPage() {
        TfrmTestare frm(m_services, session(1));
        frm.show();
        QCOMPARE(frm.progresBar->minimum(), 1);
        QCOMPARE(frm.progresBar->maximum(), 1);
        // Question 0's right slot is 0 % 3 = 0. With one question, the next page is already the
        // end page with the congratulation line.
        QVERIFY(clickAnswer(frm, 0));
        QTest::mouseClick(frm.butInainte, Qt::LeftButton);
        QTRY_VERIFY(pageText(*frm.browserQuestion)
                        .contains("Felicitari, esti pregatit pentru acest examen! Bafta!"));
    }

    void detailsFollowTheCheckBox() {
        TfrmTestare frm(m_services, session(2));
        frm.show();
        QVERIFY(frm.panDetalii->isVisible());
        QTest::mouseClick(frm.chkDetalii, Qt::LeftButton, {}, QPoint(4, 9));
        QVERIFY(!frm.chkDetalii->isChecked());
        // lblRaspunsuriCorecte stays visible while panDetalii is hidden, so it must lie outside
        // that panel.
        QVERIFY(!frm.panDetalii->isVisible());
        QVERIFY(frm.lblRaspunsuriCorecte->isVisible());
        QTest::mouseClick(frm.chkDetalii, Qt::LeftButton, {}, QPoint(4, 9));
        QVERIFY(frm.panDetalii->isVisible());
    }
};

// Real widgets are shown, so this needs a full GUI application.
QTEST_MAIN(TestTestareWindow)
#include "test_selftest_window.moc"
