// SPDX-License-Identifier: GPL-3.0-or-later
// Answering in the three activity windows: only the student's own press on
// an answer, or an answer key, answers; a set's text never does, and never
// moves the view.
#include "examwindow.h"
#include "fakeclock.h"
#include "htmlview.h"
#include "learningwindow.h"
#include "numberedset.h"
#include "pagebody.h"
#include "random.h"
#include "recordingservices.h"
#include "selftestwindow.h"
#include "settings.h"
#include "test_net_server.h"
#include "testsupport.h"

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
    std::function<void()> next;          ///< from an answered question to the next one
    Activity activity = Activity::Learn;
    int firstRow = 0; ///< the hostile row of the set's first two questions
};

/// Draws the questions of a set of `count` in the set's order: every
/// re-seed gives a seed whose first draw is the next question.
RandomGenerator drawingInOrder(int count) {
    QList<quint32> seeds;
    for (int q = 0; q < count; ++q) {
        quint32 seed = 0;
        for (;; ++seed) {
            RandomGenerator probe([seed] { return seed; });
            probe.reseed();
            if (probe.draw(count) == q)
                break;
        }
        seeds << seed;
    }
    return RandomGenerator([seeds, next = 0]() mutable { return seeds.value(next++); });
}

ActivityWindow openActivity(Activity activity, Services& services, const rec_setari& settings,
                            const rec_grila& set, Clock& clock) {
    ActivityWindow opened;
    opened.activity = activity;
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
        opened.next = [frm] { QTest::mouseClick(frm->butGoNext, Qt::LeftButton); };
        break;
    }
    case Activity::SelfTest: {
        auto* frm =
            new TfrmTestare(services, std::make_unique<SelfTestSession>(settings, set, clock));
        opened.window.reset(frm);
        opened.view = frm->browserQuestion;
        opened.answers = [frm] {
            const SelfTest& run = frm->session().run();
            return QList<int>(run.correctCount() + run.wrongCount(), 0);
        };
        opened.figures = [frm] {
            return frm->lblTotal->text() + frm->lblRaspunsuriCorecte->text() +
                   frm->lblRaspunsuriGresite->text() + frm->lblRaspunsuriCorecteProcent->text();
        };
        opened.question = [frm] { return frm->session().run().currentQuestion(); };
        opened.next = [frm] { QTest::mouseClick(frm->butInainte, Qt::LeftButton); };
        break;
    }
    case Activity::Exam: {
        auto* frm = new TfrmExamen(
            services,
            std::make_unique<ExamSession>(
                settings, set, QStringLiteral("http://127.0.0.1:9/app_tests.php?app_clnt=x"), clock,
                nullptr, drawingInOrder(set.question_count)));
        opened.window.reset(frm);
        opened.view = frm->browserQuestion;
        opened.answers = [frm] { return QList<int>(frm->session().run().answeredCount(), 0); };
        opened.figures = [frm] {
            const ExamRun& run = frm->session().run();
            return QString::number(run.answeredCount()) + u'/' + QString::number(run.score()) +
                   u'/' + frm->windowTitle().left(22);
        };
        opened.question = [frm] { return frm->session().run().current(); };
        opened.next = [] {}; // an answer draws the next question
        break;
    }
    }
    return opened;
}

/// A set's question texts that try to answer or to move the view, by row name.
QList<std::pair<const char*, QString>> hostileTexts(const QString& web) {
    return {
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
}

/// numberedSet with two questions for each hostile text from `firstRow` on:
/// questions 2k and 2k + 1 carry the text of row firstRow + k.
rec_grila hostileSet(const QList<std::pair<const char*, QString>>& texts, int firstRow) {
    rec_grila set = numberedSet(2 * int(texts.size() - firstRow));
    for (int i = 0; i < set.question_count; ++i)
        set.questions[i].text +=
            QStringLiteral(" <b id=\"text\">de ales</b>") + texts.at(firstRow + i / 2).second;
    return set;
}

/// Waits until the view shows the clickable page of the question on screen.
/// A page being replaced never answers a script: each look gives up soon, so
/// a look at the leaving page costs little.
bool waitForAnswers(ActivityWindow& activity) {
    const QString condition =
        QStringLiteral("document.querySelectorAll('a[data-answer]').length == 3 && "
                       "document.body.innerText.indexOf('Intrebarea %1') >= 0")
            .arg(activity.question() + 1);
    return QTest::qWaitFor([&] { return runScript(*activity.view, condition, 200).toBool(); },
                           10000);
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
    FakeClock m_clock;

    std::unique_ptr<TinyHttpServer> m_web; ///< a web page that goes back at once
    rec_setari m_rowSettings;              ///< what the windows of the hostile rows read
    /// One window an activity serves all hostile rows with, one question pair each.
    ActivityWindow m_rowWindow;

    QString webPage() const { return m_web->url(QStringLiteral("/back")); }

    /// The window of `activity` on the first question of hostile `row`: the
    /// one of the previous row moved on, or a new one.
    ActivityWindow& rowWindow(Activity activity, int row) {
        if (m_rowWindow.window && m_rowWindow.activity == activity) {
            m_rowWindow.next();
            return m_rowWindow;
        }
        const rec_grila set = hostileSet(hostileTexts(webPage()), row);
        m_rowSettings.ExamenNumarIntrebari = set.question_count;
        m_rowWindow = openActivity(activity, m_services, m_rowSettings, set, m_clock);
        m_rowWindow.firstRow = row;
        m_rowWindow.window->show();
        m_rowWindow.window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(m_rowWindow.window.get()));
        return m_rowWindow;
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
        m_rowSettings.TestareOrdineAleatoare = 0;
        m_rowSettings.ExamenValoareRaspuns = 5;
        m_rowSettings.ExamenDurata = 0;
    }

    void init() {
        m_services = RecordingServices();
        m_settings = rec_setari();
        m_settings.TestareOrdineAleatoare = 0;
        m_settings.ExamenNumarIntrebari = 2;
        m_settings.ExamenValoareRaspuns = 5;
        m_settings.ExamenDurata = 0;
        // The hostile rows' window stays open for their rows only.
        if (qstrcmp(QTest::currentTestFunction(), "aSetNeverAnswersNorMovesTheView") != 0)
            m_rowWindow = {};
    }

    void cleanup() {
        // A failed row has left the window anywhere: the next row starts afresh.
        if (QTest::currentTestFailed())
            m_rowWindow = {};
    }
    void cleanupTestCase() { m_rowWindow = {}; }

    // A set's question text that tries to answer or to move the view. The
    // test waits for what the page does by itself, presses keys in the view
    // and clicks the element "hostile" (else the question's text) as the
    // student would; nothing of it may answer or leave the question.
    void aSetNeverAnswersNorMovesTheView_data() {
        QTest::addColumn<int>("activity");
        QTest::addColumn<int>("row");
        const auto texts = hostileTexts(webPage());
        const std::pair<Activity, const char*> activities[] = {{Activity::Learn, "Invata"},
                                                               {Activity::SelfTest, "Testeaza-te"},
                                                               {Activity::Exam, "Examen"}};
        for (const auto& [activity, name] : activities) {
            for (int row = 0; row < texts.size(); ++row)
                QTest::addRow("%s: %s", name, texts.at(row).first) << int(activity) << row;
        }
    }
    void aSetNeverAnswersNorMovesTheView() {
        QFETCH(int, activity);
        QFETCH(int, row);
        const QString hostile = hostileTexts(webPage()).at(row).second;
        const int webRequests = int(m_web->requests.size());
        ActivityWindow& shown = rowWindow(Activity(activity), row);
        QCOMPARE(shown.question(), 2 * (row - shown.firstRow));
        QSignalSpy refused(shown.view->htmlPage(), &HtmlPage::navigationRefused);
        QSignalSpy loads(shown.view, &QWebEngineView::loadStarted);
        QVERIFY(waitForAnswers(shown));
        const QList<int> answers = shown.answers();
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

        QCOMPARE(shown.answers(), answers);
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
        QTRY_COMPARE(shown.answers().size(), answers.size() + 1);
        QVERIFY(shown.figures() != figures);
        if (Activity(activity) == Activity::Learn)
            QCOMPARE(shown.answers(), answers + QList<int>{1});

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
        QTRY_COMPARE(shown.answers().size(), answers.size() + 2);
        if (Activity(activity) == Activity::Learn)
            QCOMPARE(shown.answers(), answers + QList<int>({1, 2}));
    }

    // Letters and digits choose an answer exactly as a click would; a run is
    // done from the first question to the end page by the keyboard alone.
    void aSelfTestDoneByKeysAlone() {
        TfrmTestare frm(m_services,
                        std::make_unique<SelfTestSession>(m_settings, numberedSet(3), m_clock));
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
        QCOMPARE(frm.session().run().correctCount(), 2);
        QCOMPARE(frm.session().run().wrongCount(), 1);
        QCOMPARE(frm.lblRaspunsuriCorecteProcent->text(), QStringLiteral("6.67"));
        QTRY_VERIFY(pageText(*frm.browserQuestion).contains("Intrebari corecte: 2/3"));
    }

    void anExamDoneByKeysAlone() {
        m_settings.ExamenNumarIntrebari = 3;
        TfrmExamen frm(m_services,
                       std::make_unique<ExamSession>(
                           m_settings, numberedSet(3),
                           QStringLiteral("http://127.0.0.1:9/app_tests.php?app_clnt=x"), m_clock));
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        // Right, wrong, right, by a digit, a letter and a digit.
        for (const QChar given : QStringLiteral("rwr")) {
            const int asked = frm.session().run().drawnCount();
            const int q = frm.session().run().current();
            QVERIFY(
                waitForScript(*frm.browserQuestion,
                              QStringLiteral("document.querySelectorAll('a[data-answer]').length"
                                             " == 3 && document.body.innerText.indexOf("
                                             "'Intrebarea %1') == 0")
                                  .arg(q + 1)));
            const int slot = given == u'r' ? q % 3 : wrongAnswerOf(q);
            pressKey(frm, given == u'r' ? Qt::Key(Qt::Key_1 + slot) : Qt::Key(Qt::Key_A + slot));
            QTRY_VERIFY(frm.session().run().finished() || frm.session().run().drawnCount() > asked);
        }
        QVERIFY(frm.session().run().finished());
        QCOMPARE(frm.session().run().score(), 10);
        QCOMPARE(frm.session().run().rightCount(), 2);
        QTRY_VERIFY(frm.windowTitle() == QStringLiteral("Examenul s-a incheiat."));
    }

    // Keys beyond the set's answers, and keys typed into a text field, choose nothing.
    void keysOutsideTheAnswersChooseNothing() {
        TfrmInvatare frm(m_services, m_settings, numberedSet(2));
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        ActivityWindow learn;
        learn.view = frm.browserQuestion;
        learn.question = [&frm] { return frm.session().current(); };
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
