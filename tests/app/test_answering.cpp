// SPDX-License-Identifier: GPL-3.0-or-later
// Answering in the three activity windows: only the student's own press on
// an answer, or an answer key, answers; a set's text never does, and never
// moves the view.
#include "examwindow.h"
#include "htmlview.h"
#include "numberedset.h"
#include "pagebody.h"
#include "recordingservices.h"
#include "selftestwindow.h"
#include "settings.h"
#include "test_net_server.h"
#include "testsupport.h"
#include "unitInvatare.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <memory>

namespace {

enum class Activity { Learn, SelfTest, Exam };

/// One activity window on a set, with what it has recorded so far.
struct ActivityWindow {
    std::unique_ptr<QDialog> window;
    HtmlView* view = nullptr;
    std::function<QList<int>()> answers; ///< the answers taken, in order
    std::function<QString()> figures;    ///< counters, grade, states as shown
    std::function<int()> question;       ///< the set's index of the question on screen
};

ActivityWindow openActivity(Activity activity, Services& services, const rec_setari& settings,
                            const rec_grila& set) {
    ActivityWindow opened;
    switch (activity) {
    case Activity::Learn: {
        auto* frm = new TfrmInvatare(services, settings, set);
        opened.window.reset(frm);
        opened.view = frm->browserQuestion;
        opened.answers = [frm] {
            QList<int> given;
            for (int answer : frm->session().givenAnswers()) {
                if (answer >= 0)
                    given << answer;
            }
            return given;
        };
        opened.figures = [frm] {
            return frm->txtRaspunsuriCorecte->text() + frm->txtRaspunsuriIntermediare->text() +
                   frm->txtRaspunsuriGresite->text();
        };
        opened.question = [frm] { return frm->session().current(); };
        break;
    }
    case Activity::SelfTest: {
        auto* frm = new TfrmTestare(services, settings, set);
        opened.window.reset(frm);
        opened.view = frm->browserQuestion;
        opened.answers = [frm] {
            return QList<int>(frm->run().correctCount() + frm->run().wrongCount(), 0);
        };
        opened.figures = [frm] {
            return frm->lblTotal->text() + frm->lblRaspunsuriCorecte->text() +
                   frm->lblRaspunsuriGresite->text() + frm->lblRaspunsuriCorecteProcent->text();
        };
        opened.question = [frm] { return frm->run().currentQuestion(); };
        break;
    }
    case Activity::Exam: {
        auto* frm = new TfrmExamen(services, settings, set,
                                   QStringLiteral("http://127.0.0.1:9/app_tests.php?app_clnt=x"));
        opened.window.reset(frm);
        opened.view = frm->browserQuestion;
        opened.answers = [frm] { return QList<int>(frm->run().answeredCount(), 0); };
        opened.figures = [frm] {
            return QString::number(frm->run().answeredCount()) + u'/' +
                   QString::number(frm->run().score()) + u'/' + frm->windowTitle().left(22);
        };
        opened.question = [frm] { return frm->run().current(); };
        break;
    }
    }
    return opened;
}

/// Waits until the view shows the clickable page of the question on screen.
bool waitForAnswers(ActivityWindow& activity) {
    return waitForScript(
        *activity.view, QStringLiteral("document.querySelectorAll('a[data-answer]').length == 3 && "
                                       "document.body.innerText.indexOf('Intrebarea %1') >= 0")
                            .arg(activity.question() + 1));
}

/// Sends a key to the window as the keyboard would: to its focused widget.
void pressKey(QDialog& window, Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == &window ? target : &window, key);
}

bool clickAnswer(ActivityWindow& activity, int slot) {
    return clickElement(
        *activity.view,
        QStringLiteral("document.querySelectorAll('a[data-answer]')[%1]").arg(slot));
}

} // namespace

class TestAnswering : public QObject {
    Q_OBJECT

    RecordingServices m_services;
    rec_setari m_settings;

    std::unique_ptr<TinyHttpServer> m_web; ///< a web page that goes back at once

    ActivityWindow shown(Activity activity, const rec_grila& set) {
        ActivityWindow opened = openActivity(activity, m_services, m_settings, set);
        opened.window->show();
        opened.window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(opened.window.get()));
        return opened;
    }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        m_web = std::make_unique<TinyHttpServer>();
        m_web->handler = [](const QByteArray&) {
            return TinyHttpServer::response(
                200, "<html><body><script>history.back();</script>dus</body></html>",
                "Content-Type: text/html\r\n");
        };
    }

    void init() {
        m_services = RecordingServices();
        m_settings = rec_setari();
        m_settings.TestareOrdineAleatoare = 0;
        m_settings.ExamenNumarIntrebari = 2;
        m_settings.ExamenValoareRaspuns = 5;
        m_settings.ExamenDurata = 0;
    }

    // A set's question text that tries to answer or to move the view. The
    // test waits for what the page does by itself, presses keys in the view
    // and clicks the element "hostile" (else the question's text) as the
    // student would; nothing of it may answer or leave the question.
    void aSetNeverAnswersNorMovesTheView_data() {
        QTest::addColumn<int>("activity");
        QTest::addColumn<QString>("hostile");
        const QString web = m_web->url(QStringLiteral("/back"));
        const QList<std::pair<const char*, QString>> texts{
            {"refresh 0", "<meta http-equiv=\"refresh\" content=\"0\">"},
            {"refresh 1 with a marker title",
             "<title>qvx0</title><meta http-equiv=\"refresh\" content=\"1\">"},
            {"refresh to a program page",
             "<meta http-equiv=\"refresh\" content=\"0; url=quizora://program/page/1\">"},
            {"refresh to the web",
             QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\">").arg(web)},
            {"link to the page itself", "<a id=\"hostile\" href=\"\">aici</a>"},
            {"web link whose page goes back",
             QStringLiteral("<a id=\"hostile\" href=\"%1\">pe web</a>").arg(web)},
            {"overlay with the program's handler",
             "<a id=\"hostile\" onclick=\"document.title='qvx0';\" "
             "style=\"position:fixed;left:0;top:0;width:100%;height:100%\">"},
            {"title qvx0", "<title>qvx0</title>"},
            {"title qvx1", "<title>qvx1</title>"},
            {"title qvx2", "<title>qvx2</title>"},
            {"image error with the program's handler",
             "<img src=\"nowhere:x\" onerror=\"document.title='qvx0';\">"},
        };
        const std::pair<Activity, const char*> activities[] = {{Activity::Learn, "Invata"},
                                                               {Activity::SelfTest, "Testeaza-te"},
                                                               {Activity::Exam, "Examen"}};
        for (const auto& [activity, name] : activities) {
            for (const auto& [row, text] : texts)
                QTest::addRow("%s: %s", name, row) << int(activity) << text;
        }
    }
    void aSetNeverAnswersNorMovesTheView() {
        QFETCH(int, activity);
        QFETCH(QString, hostile);
        rec_grila set = numberedSet(2);
        for (rec_intrebare& q : set.questions)
            q.text += QStringLiteral(" <b id=\"text\">de ales</b>") + hostile;
        const int webRequests = int(m_web->requests.size());
        ActivityWindow shown = this->shown(Activity(activity), set);
        QSignalSpy refused(shown.view->htmlPage(), &HtmlPage::navigationRefused);
        QSignalSpy loads(shown.view, &QWebEngineView::loadStarted);
        QVERIFY(waitForAnswers(shown));
        const QString figures = shown.figures();
        const QUrl page = shown.view->url();

        // Long enough for a refresh after one second.
        const bool refreshes = hostile.contains(QLatin1String("refresh"));
        QTest::qWait(refreshes ? 1500 : 300);
        shown.view->setFocus();
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(shown.view->focusProxy(), Qt::Key_Down);
        const bool hasTarget =
            runScript(*shown.view, QStringLiteral("!!document.getElementById('hostile')")).toBool();
        QVERIFY(clickElement(*shown.view, hasTarget
                                              ? QStringLiteral("document.getElementById('hostile')")
                                              : QStringLiteral("document.getElementById('text')")));
        QTest::qWait(300);

        QCOMPARE(shown.answers(), QList<int>());
        QCOMPARE(shown.figures(), figures);
        QCOMPARE(shown.view->url(), page);
        QVERIFY(waitForAnswers(shown));
        QCOMPARE(m_web->requests.size(), webRequests);
        if (hostile.contains(QLatin1String("pe web")))
            QCOMPARE(m_services.browsed, QList<QUrl>{m_web->url(QStringLiteral("/back"))});
        else
            QCOMPARE(m_services.browsed, QList<QUrl>());
        // Idle: nothing tries to move the page any more.
        refused.clear();
        loads.clear();
        QTest::qWait(refreshes ? 1200 : 300);
        QCOMPARE(refused.count(), 0);
        QCOMPARE(loads.count(), 0);

        // The student's own click answers, here through the overlay too.
        const int first = shown.question();
        QVERIFY(clickAnswer(shown, 1));
        QTRY_COMPARE(shown.answers().size(), 1);
        QVERIFY(shown.figures() != figures);
        if (Activity(activity) == Activity::Learn)
            QCOMPARE(shown.answers(), QList<int>{1});

        // And so does the next answer key, on the next question.
        if (Activity(activity) == Activity::Learn)
            pressKey(*shown.window, Qt::Key_Right);
        if (Activity(activity) == Activity::SelfTest) {
            QTRY_VERIFY(static_cast<TfrmTestare&>(*shown.window).butInainte->hasFocus());
            pressKey(*shown.window, Qt::Key_Return);
        }
        QTRY_VERIFY(shown.question() != first);
        QVERIFY(waitForAnswers(shown));
        pressKey(*shown.window, Qt::Key_C);
        QTRY_COMPARE(shown.answers().size(), 2);
        if (Activity(activity) == Activity::Learn)
            QCOMPARE(shown.answers(), (QList<int>{1, 2}));
    }

    // Letters and digits choose an answer exactly as a click would; a run is
    // done from the first question to the end page by the keyboard alone.
    void aSelfTestDoneByKeysAlone() {
        TfrmTestare frm(m_services, m_settings, numberedSet(3));
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        // Question i is right at slot i % 3: right, wrong, right.
        const Qt::Key keys[] = {Qt::Key_A, Qt::Key_1, Qt::Key_C};
        for (int q = 0; q < 3; ++q) {
            QVERIFY(
                waitForScript(*frm.browserQuestion,
                              QStringLiteral("document.querySelectorAll('a[data-answer]').length"
                                             " == 3 && document.body.innerText.indexOf("
                                             "'Intrebarea %1') == 0")
                                  .arg(q + 1)));
            pressKey(frm, keys[q]);
            QTRY_VERIFY(frm.butInainte->isEnabled() && frm.butInainte->hasFocus());
            pressKey(frm, Qt::Key_Return);
        }
        QCOMPARE(frm.run().correctCount(), 2);
        QCOMPARE(frm.run().wrongCount(), 1);
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("6.67"));
        QTRY_VERIFY(pageText(*frm.browserQuestion).contains("Intrebari corecte: 2/3"));
    }

    void anExamDoneByKeysAlone() {
        m_settings.ExamenNumarIntrebari = 3;
        TfrmExamen frm(m_services, m_settings, numberedSet(3),
                       QStringLiteral("http://127.0.0.1:9/app_tests.php?app_clnt=x"));
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        // Right, wrong, right, by a digit, a letter and a digit.
        for (const QChar given : QStringLiteral("rwr")) {
            const int asked = frm.run().drawnCount();
            const int q = frm.run().current();
            QVERIFY(
                waitForScript(*frm.browserQuestion,
                              QStringLiteral("document.querySelectorAll('a[data-answer]').length"
                                             " == 3 && document.body.innerText.indexOf("
                                             "'Intrebarea %1') == 0")
                                  .arg(q + 1)));
            const int slot = given == u'r' ? q % 3 : wrongAnswerOf(q);
            pressKey(frm, given == u'r' ? Qt::Key(Qt::Key_1 + slot) : Qt::Key(Qt::Key_A + slot));
            QTRY_VERIFY(frm.run().finished() || frm.run().drawnCount() > asked);
        }
        QVERIFY(frm.run().finished());
        QCOMPARE(frm.run().score(), 10);
        QCOMPARE(frm.run().rightCount(), 2);
        QTRY_VERIFY(frm.windowTitle() == QStringLiteral("Examenul s-a incheiat."));
    }

    // Keys beyond the set's answers, and keys typed into a text field, choose nothing.
    void keysOutsideTheAnswersChooseNothing() {
        TfrmInvatare frm(m_services, m_settings, numberedSet(2));
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        ActivityWindow learn{
            nullptr, frm.browserQuestion, {}, {}, [&frm] { return frm.session().current(); }};
        QVERIFY(waitForAnswers(learn));
        QCOMPARE(frm.findChild<QLabel*>(QStringLiteral("lblTasteRaspuns"))->text(),
                 QStringLiteral("Poti raspunde si cu tastele A-C sau 1-3."));
        pressKey(frm, Qt::Key_D);
        pressKey(frm, Qt::Key_4);
        frm.txtCauta->setFocus();
        QTest::keyClick(frm.txtCauta, Qt::Key_B);
        QCOMPARE(frm.txtCauta->text(), QStringLiteral("b"));
        QTest::qWait(500);
        QCOMPARE(frm.session().givenAnswers(), (QList<int>{-1, -1}));
    }

    // Pictures of a set may come from the web.
    void aPictureFromTheWebShows() {
        TinyHttpServer pictures;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        pictures.handler = [png](const QByteArray&) {
            return TinyHttpServer::response(200, png, "Content-Type: image/png\r\n");
        };
        rec_grila set = numberedSet(1);
        // The rest stays closed: no style sheet from the web.
        set.questions[0].text +=
            QStringLiteral(" <link rel=\"stylesheet\" href=\"%1\"><img id=\"pic\" src=\"%2\">")
                .arg(pictures.url(QStringLiteral("/stil.css")),
                     pictures.url(QStringLiteral("/rosu.png")));
        TfrmInvatare frm(m_services, m_settings, set);
        frm.show();
        QVERIFY(waitForScript(
            *frm.browserQuestion,
            QStringLiteral("(function () { var p = document.getElementById('pic');"
                           " return !!p && p.complete && p.naturalWidth == 8; })()")));
        QTest::qWait(300);
        QCOMPARE(pictures.requests.size(), 1);
        QVERIFY(TinyHttpServer::requestLine(pictures.requests.first()).contains("/rosu.png"));
    }
};

QTEST_MAIN(TestAnswering)
#include "test_answering.moc"
