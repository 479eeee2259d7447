// SPDX-License-Identifier: GPL-3.0-or-later
// The whole way: a set downloaded from a running quizora-server, then
// Activitati > Invata, two answers and the coloured page.
#include "application.h"
#include "historystore.h"
#include "htmlview.h"
#include "learningwindow.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "pagebody.h"
#include "productserver.h"
#include "recordingservices.h"
#include "settingsfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

// Starts one server for the whole test case, with its data in m_dir. The same directory serves as
// the temporary folder and holds the history database for the test.
class TestLearningFromServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ProductServer m_server;
    FakeSecretStore m_keychain;

    /// What the learning window showed while it was open.
    struct Seen {
        QString caption;
        bool mainHidden = false;
        QStringList counters;
        QColor panel;
        QString page;
        bool done = false;
    };

    // A script condition that is true once the page has no links left and shows the green correct
    // answer, meaning the answer was revealed.
    static constexpr auto revealedPage =
        "document.body && document.querySelectorAll('a').length == 0 && "
        "document.body.innerHTML.indexOf('color:green') >= 0";

    /// Answers the first question right and the second wrong, then closes the window.
    static void answerTwo(TfrmInvatare* window, TfrmMain* main, Seen& seen) {
        // A failed check must not leave the modal window waiting.
        const auto closeAtEnd = qScopeGuard([window] { window->close(); });
        seen.caption = window->windowTitle();
        seen.mainHidden = !main->isVisible();
        HtmlView& view = *window->browserQuestion;
        const LearningSession& session = window->session();
        // Each question is waited for by its bold number with links present. The first is answered
        // right. The second gets the next slot after the correct one, wrapping around, so with
        // correct 2 of 3 answers the click goes to slot 0.
        for (int question = 0; question < 2; ++question) {
            QVERIFY(
                waitForScript(view,
                              QStringLiteral("document.querySelectorAll('a').length > 0 "
                                             "&& document.body.innerHTML.indexOf('<b>%1. ') >= 0")
                                  .arg(question + 1),
                              30000));
            const int correct = session.set().questions.at(question).correct;
            const int slot = question == 0 ? correct : (correct + 1) % session.set().answer_count;
            QVERIFY(
                clickElement(view, QStringLiteral("document.querySelectorAll('a')[%1]").arg(slot)));
            // Waits until the session has recorded the click, so the reveal check below is not run
            // against the page from before the answer.
            QTRY_COMPARE_WITH_TIMEOUT(session.givenAnswers().at(question), slot, 15000);
            QVERIFY(waitForScript(view, QLatin1String(revealedPage), 30000));
            // Moves to question 2 only after the first answer, so the counters then read one
            // correct and one wrong answer.
            if (question == 0)
                window->butGoNext->click();
        }
        // The three counters are read in the order correct, to review, not assimilated.
        seen.counters = {window->txtRaspunsuriCorecte->text(),
                         window->txtRaspunsuriIntermediare->text(),
                         window->txtRaspunsuriGresite->text()};
        seen.panel = window->panColor->palette().color(QPalette::Window);
        seen.page = bodyHtml(view);
        // QUIZORA_SCREENSHOT=file.png keeps a picture of the window for a look by eye.
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(window->grab().save(shot));
        seen.done = true;
    }

private Q_SLOTS:
    // The fake secret store is installed before the server starts. The server's address is passed
    // to the application through QUIZORA_SERVER_URL.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        setSecretStore(&m_keychain);
        QVERIFY(m_server.start(QStringLiteral(QUIZORA_SERVER_BINARY), m_dir.path()));
        qputenv("QUIZORA_SERVER_URL", m_server.url().toUtf8());
    }

    // Removes the fake store so nothing else keeps a pointer to it.
    void cleanupTestCase() { setSecretStore(nullptr); }

    void learnsADownloadedSet() {
        RecordingServices services;
        services.temp = m_dir.path();
        HistoryStore history(m_dir.filePath(QStringLiteral("istoric.db")));
        TfrmMain main(services);
        wireApplication(main, history);
        main.show();

        // Waits for a download link on the main page. The regular expression then takes the quoted
        // http address ending in get= and digits from its onclick.
        QVERIFY(waitForScript(*main.browser,
                              QStringLiteral("!!document.querySelector('a[onclick*=xdownload]')"),
                              30000));
        const QString onclick =
            runScript(*main.browser, "document.querySelector('a[onclick*=xdownload]')"
                                     ".getAttribute('onclick')")
                .toString();
        const QRegularExpressionMatch setUrl =
            QRegularExpression(QStringLiteral("\"(http[^\"]+get=\\d+)\"")).match(onclick);
        QVERIFY2(setUrl.hasMatch(), qPrintable(onclick));
        main.DownloadSet(setUrl.captured(1));
        // At least two questions are needed, since two are answered.
        QTRY_VERIFY_WITH_TIMEOUT(main.current_set.question_count > 1, 20000);
        QVERIFY(main.mnActivitatiInvata->isEnabled());

        Seen seen;
        // The handler is registered before trigger, because trigger does not return while the
        // learning window is modal.
        whenModal<TfrmInvatare>(this,
                                [&](TfrmInvatare* window) { answerTwo(window, &main, seen); });
        main.mnActivitatiInvata->trigger();

        QVERIFY(seen.done);
        QCOMPARE(seen.caption, QStringLiteral("Invata"));
        QVERIFY(seen.mainHidden);
        QVERIFY(main.isVisible());
        // After one right and one wrong answer, the counters read 1, 1 and the rest of the set.
        const QString rest = QString::number(main.current_set.question_count - 2);
        QCOMPARE(seen.counters,
                 (QStringList{"1 intrebari", "1 intrebari", rest + QStringLiteral(" intrebari")}));
        QCOMPARE(seen.panel, QColor(128, 128, 0));
        QVERIFY(seen.page.contains(QStringLiteral("color:red")));
        QVERIFY(seen.page.contains(QStringLiteral("<span style=\"color:green\">")));
        // The whole run must pass without any message to the user.
        QVERIFY(services.messages.isEmpty());
    }
};

// Registers the test with the shared test runner through a static object.
static RegisterTest registerLearningFromServer([] { return new TestLearningFromServer; });

#include "test_learningfromserver.moc"
