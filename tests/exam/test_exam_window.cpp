// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"
#include "fakeclock.h"
#include "htmlview.h"
#include "numberedset.h"
#include "pagebody.h"
#include "productserver.h"
#include "recordingservices.h"
#include "settings.h"
#include "testsupport.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// The title shown during a run is the question number, sixteen spaces, then "Durata: " and the
// elapsed time; for example, caption(3, "01m05s") gives "Intrebarea numarul 3", the spaces, then
// "Durata: 01m05s".
QString caption(int question, const QString& duration) {
    return QStringLiteral("Intrebarea numarul %1").arg(question) + QString(16, u' ') +
           QStringLiteral("Durata: ") + duration;
}

/// Drives the window's pages: waits for the page the window wrote last
/// (every shown question and the result page write one) before clicking.
class Pages {
public:
    // The spy counts every loadFinished of the question view from construction on. The helper must
    // therefore exist before the window writes its first page, which OfflineExam ensures by
    // building it before show().
    explicit Pages(TfrmExamen& frm)
        : m_frm(frm), m_loads(frm.browserQuestion, &QWebEngineView::loadFinished) {}

    bool waitForLast() {
        // Done once the view has finished at least as many loads as pages were written. With
        // m_written at 1 and no load yet, this waits up to 15 s for the first question page.
        return QTest::qWaitFor([&] { return m_loads.count() >= m_written; }, 15000);
    }

    /// Clicks answer `slot` of the question on screen.
    bool click(int slot) {
        if (!waitForLast())
            return false;
        // Remembers how many questions were drawn before the click, so the wait below can tell
        // whether the click was taken.
        const int asked = m_frm.session().run().drawnCount();
        if (!clickElement(*m_frm.browserQuestion,
                          QStringLiteral("document.querySelectorAll('a')[%1]").arg(slot)))
            return false;
        // Each click counts as one more written page, whether it leads to the next question or to
        // the result page.
        ++m_written;
        // True once the run ends or a further question is drawn. A click that answers nothing runs
        // into the 10 s limit and returns false.
        return QTest::qWaitFor(
            [&] {
                return m_frm.session().run().finished() ||
                       m_frm.session().run().drawnCount() > asked;
            },
            10000);
    }

    /// Answers the rest of the run: right for 'r' in `pattern`, wrong for 'w'.
    bool answer(const QString& pattern) {
        for (const QChar c : pattern) {
            const rec_grila& set = m_frm.session().run().set();
            // The correct slot is clicked for 'r' and the next slot round for 'w'; with
            // answer_count 3 and correct 2, 'w' clicks slot 0.
            const int correct = set.questions.at(m_frm.session().run().current()).correct;
            if (!click(c == u'r' ? correct : (correct + 1) % set.answer_count))
                return false;
        }
        // False when the pattern runs out before the run ends, which the tests use to check that
        // questions remain, e.g. "rw" on a three-question run.
        return m_frm.session().run().finished();
    }

    /// The window wrote a page on its own (a new run, the end of the time).
    void written() { ++m_written; }

private:
    TfrmExamen& m_frm;
    QSignalSpy m_loads;
    // Starts at 1 for the first question page, which the window writes when shown.
    int m_written = 1;
};

/// An archive address where nothing listens.
QString unreachableArchive() {
    // Nothing is started on the port freePort() gives, so reporting the result fails to connect.
    return QStringLiteral("http://127.0.0.1:%1/app_tests.php?versiune=3&app_clnt=x")
        .arg(freePort());
}

/// The window on screen, on numberedSet(setSize) while the server is down,
/// its clock moved by hand.
struct OfflineExam {
    // Members are built in declaration order, so services and time exist before frm takes them.
    // The session is handed to the window as a unique_ptr.
    OfflineExam(const rec_setari& settings, int setSize)
        : frm(services, std::make_unique<ExamSession>(settings, numberedSet(setSize),
                                                      unreachableArchive(), time)),
          pages(frm) {
        frm.show();
    }
    RecordingServices services;
    FakeClock time;
    TfrmExamen frm;
    Pages pages;
};

} // namespace

class TestExamenWindow : public QObject {
    Q_OBJECT

    rec_setari m_settings;

    void setExam(int questions, int points, int minutes) {
        m_settings.ExamenNumarIntrebari = questions;
        m_settings.ExamenValoareRaspuns = points;
        m_settings.ExamenDurata = minutes;
    }

    static void checkResultLayout(TfrmExamen& frm) {
        QCOMPARE(frm.windowTitle(), QStringLiteral("Examenul s-a incheiat."));
        QVERIFY(!frm.lblInstructaj->isVisible());
        QVERIFY(frm.panButoane->isVisible());
        // The window's own height plus its frame comes to 600 pixels on the result page.
        QCOMPARE(frm.height(), 600 - (frm.frameGeometry().height() - frm.height()));
        QCOMPARE(frm.browserQuestion->geometry().top(), 13);
        QCOMPARE(frm.browserQuestion->height(), frm.height() - 74);
        QCOMPARE(frm.panColor->geometry().top(), 12);
        QCOMPARE(frm.panColor->height(), frm.browserQuestion->height() + 2);
        // The button panel starts 8 pixels below the coloured panel; bottom() + 1 is the first row
        // past that panel.
        QCOMPARE(frm.panButoane->geometry().top(), frm.panColor->geometry().bottom() + 1 + 8);
    }

private Q_SLOTS:
    void aRunThroughThePagesWhileTheServerIsDown() {
        // Three questions at 5 points each. A duration of 0 lets the clock pass a minute without
        // ending the run, as the 65 s step below shows.
        setExam(3, 5, 0);
        OfflineExam exam(m_settings, 5);
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        QSignalSpy published(&frm.session(), &ExamSession::published);
        QCOMPARE(frm.size(), QSize(800, 438));
        QCOMPARE(frm.windowTitle(), caption(1, "00m00s"));
        QVERIFY(frm.lblInstructaj->isVisible());
        QVERIFY(!frm.panButoane->isVisible());
        QCOMPARE(frm.browserQuestion->geometry(), QRect(13, 25, 774, 400));

        // Moving the fake clock updates the title without any click.
        exam.time.advance(65000);
        QCOMPARE(frm.windowTitle(), caption(1, "01m05s"));
        // Two answers of three leave the run open, so answer returns false and the title moves to
        // question 3.
        QVERIFY(pages.answer(QStringLiteral("rw")) == false);
        QCOMPARE(frm.windowTitle(), caption(3, "01m05s"));
        QVERIFY(pages.answer(QStringLiteral("r")));

        checkResultLayout(frm);
        QVERIFY(pages.waitForLast());
        const QString result = pageText(*frm.browserQuestion);
        // Two right answers of three at 5 points each give 10 of 15.
        QVERIFY2(result.contains("Rezultat: 10 puncte din 15"), qPrintable(result));
        QVERIFY(result.contains("Durata: 01m05s"));
        QVERIFY(result.contains("RASPUNSURI GRESITE:"));
        // The failed report changes nothing on screen.
        QTRY_COMPARE_WITH_TIMEOUT(published.count(), 1, 15000);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Examenul s-a incheiat."));
        QVERIFY(frm.panButoane->isVisible());
        // Setting the variable to a file path saves a picture of the result page.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(frm.grab().save(shot));

        // "Inca o simulare" starts a new run on the run's layout.
        setExam(1, 5, 0);
        QTest::mouseClick(frm.butRepeta, Qt::LeftButton);
        // Starting a run writes the first question page without a click, so it is counted by hand.
        pages.written();
        QCOMPARE(frm.windowTitle(), caption(1, "00m00s"));
        QCOMPARE(frm.session().run().questionCount(), 1);
        QVERIFY(!frm.panButoane->isVisible());
        QVERIFY(frm.lblInstructaj->isVisible());
        QCOMPARE(frm.height(), 438);
        QVERIFY(pages.answer(QStringLiteral("r")));
        QVERIFY(pages.waitForLast());
        QVERIFY(pageText(*frm.browserQuestion)
                    .contains("Bravo, ai raspuns corect la toate intrebarile !"));
    }

    void theTimeLimitEndsTheRun() {
        setExam(5, 5, 1);
        OfflineExam exam(m_settings, 8);
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        // One right answer of five leaves the run open, so answer returns false.
        QVERIFY(!pages.answer(QStringLiteral("r")));
        QVERIFY(pages.waitForLast()); // the second question's page, before the time ends
        // The full minute ends the run, and the window writes the result page by itself.
        exam.time.advance(60000);
        pages.written();
        checkResultLayout(frm);
        QVERIFY(pages.waitForLast());
        const QString result = pageText(*frm.browserQuestion);
        QVERIFY2(result.contains("Timpul alocat examenului s-a terminat."), qPrintable(result));
        // One right answer of five at 5 points each gives 5 of 25.
        QVERIFY(result.contains("Rezultat: 5 puncte din 25"));
    }

    // The second of two quick clicks lands on the page that is leaving the
    // screen: the question loading meanwhile was never shown and stays open.
    void aClickOnTheLeavingPageAnswersNothing() {
        setExam(3, 5, 0);
        OfflineExam exam(m_settings, 5);
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        QVERIFY(pages.waitForLast());
        HtmlView& view = *frm.browserQuestion;
        // Real mouse clicks need an exposed window and the view's focus proxy, the widget that
        // receives input.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_VERIFY(view.focusProxy());
        // The centre of each link in page coordinates becomes a click point on the focus proxy.
        const QVariantList centres =
            runScript(view,
                      QStringLiteral("Array.from(document.querySelectorAll('a'), function (a)"
                                     " { var r = a.getBoundingClientRect();"
                                     " return [r.left + r.width / 2, r.top + r.height / 2]; })"))
                .toList();
        QCOMPARE(centres.size(), 3);
        const auto at = [&](int slot) {
            const QVariantList centre = centres.at(slot).toList();
            return QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()));
        };
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at(0));
        // The 10 ms gap makes the second click land while the next question's page is still
        // loading.
        QTest::qWait(10);
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at(1));
        QVERIFY(QTest::qWaitFor([&] { return frm.session().run().drawnCount() >= 2; }, 10000));
        // The first click drew question 2, and the window wrote its page; that page is counted
        // here.
        pages.written();
        QVERIFY(pages.waitForLast());
        // Gives a stray second click time to draw a third question before the check.
        QTest::qWait(300);
        QCOMPARE(frm.session().run().drawnCount(), 2);
        QCOMPARE(frm.windowTitle(), caption(2, "00m00s"));
    }

    void noQuestionsToAskOpensNothing() {
        setExam(0, 5, 0);
        RecordingServices services;
        // Zero questions refuses the start and reports exactly one message through services.
        QVERIFY(!examCanStart(services, m_settings, nullptr));
        QCOMPARE(services.messages,
                 QStringList{"Numarul de intrebari pentru examen trebuie sa fie cel putin 1."});
        setExam(1, 5, 0);
        QVERIFY(examCanStart(services, m_settings, nullptr));
        // A start that is allowed adds no message.
        QCOMPARE(services.messages.size(), 1);
    }
};

QTEST_MAIN(TestExamenWindow)
#include "test_exam_window.moc"
