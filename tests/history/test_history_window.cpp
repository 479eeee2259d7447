// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"
#include "fakeclock.h"
#include "files.h"
#include "fingerprint.h"
#include "historystore.h"
#include "historytable.h"
#include "historywindow.h"
#include "htmlview.h"
#include "learningwindow.h"
#include "mainwindow.h"
#include "modalwindow.h"
#include "numberedset.h"
#include "pagebody.h"
#include "recordingservices.h"
#include "selftestwindow.h"
#include "settings.h"
#include "testsupport.h"

#include <QChart>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Twelve questions, so the last index is 11 and the learning test's "9 intrebari" is 12 minus the
// 2 and 1 questions it marks.
constexpr int setSize = 12;

// The three counter labels of the learning window, in the order the learning test compares them.
QStringList counters(const TfrmInvatare& window) {
    return {window.txtRaspunsuriCorecte->text(), window.txtRaspunsuriIntermediare->text(),
            window.txtRaspunsuriGresite->text()};
}

/// Waits until the view shows a page whose text starts with `text` and has
/// `links` answers to click.
bool waitForQuestion(HtmlView& view, const QString& text, int links) {
    // Builds a JavaScript condition that the view polls. It holds only when the page has exactly
    // `links` anchors and its visible text begins at `text`. `text` goes inside a single-quoted
    // script string, so it must not contain a single quote.
    return waitForScript(view, QStringLiteral("document.querySelectorAll('a').length == %1 && "
                                              "document.body.innerText.indexOf('%2') == 0")
                                   .arg(links)
                                   .arg(text));
}

// Clicks the anchor at index `slot` in document order, so slot 0 is the first answer link on the
// page.
void clickSlot(HtmlView& view, int slot) {
    QVERIFY(clickElement(view, QStringLiteral("document.querySelectorAll('a')[%1]").arg(slot)));
}

/// The row a finished run of `set` should have left, with the time and
/// duration of `actual`, which the test checks on their own.
RunRecord recorded(const rec_grila& set, RunKind kind, RunCounts counts, const RunRecord& actual) {
    // Duration and finish time come from the stored row itself, so the comparison checks only the
    // fields the test can predict; the caller checks time and duration separately.
    counts.durationMs = actual.durationMs;
    return makeRunRecord(set, kind, actual.finishedAt, counts);
}

// A stored run of the fixed set name, `daysAgo` days before now, with 20 questions. For example,
// pastRun(fp, RunKind::Exam, 1, 80) is yesterday's exam scored 80 of 100, and a self-test has a
// maximum of 10.
RunRecord pastRun(const QString& fingerprint, RunKind kind, int daysAgo, double score) {
    RunRecord run;
    run.fingerprint = fingerprint;
    run.setName = QStringLiteral("Numerotat");
    run.kind = kind;
    run.finishedAt = QDateTime::currentDateTime().addDays(-daysAgo);
    run.asked = 20;
    run.score = score;
    run.maximum = kind == RunKind::Exam ? 100 : 10;
    return run;
}

} // namespace

// Each test runs against its own history database inside one temporary directory. The recording
// services answer every question the windows ask and keep what was asked, warned and proposed, so
// the tests can check it.
class TestHistoryWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reset in init. Tests set `answer` and `fileToSave` before a click, then read `questions`,
    // `questionButtons`, `questionDefaults`, `warnings` and `proposedNames`.
    RecordingServices m_services;
    rec_setari m_settings;
    // Held by pointer so cleanup can close the database before the next init opens a new one.
    std::unique_ptr<HistoryStore> m_store;

    // Sends the store's error reports into the recorded warnings, so a test that expects no
    // warnings also fails when the store reports an error.
    HistoryStore::Reporter toServices() {
        return [this](const QString& text) { m_services.warning(nullptr, text); };
    }

    /// The learning window on numberedSet(setSize) over the test's store,
    /// shown, its question page written.
    std::unique_ptr<TfrmInvatare> openLearning() {
        // The session writes to and reads from the test's store, which is how progress survives
        // closing the window.
        auto window = std::make_unique<TfrmInvatare>(
            m_services,
            std::make_unique<LearningSession>(numberedSet(setSize), m_settings, m_store.get()));
        window->show();
        // Returns null if the window never shows; callers check this with QVERIFY.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void init() {
        // The counter survives across tests and data rows, so each call opens a fresh file (run1,
        // run2, ...). No test sees runs left by an earlier one, although m_dir lives as long as
        // the test object.
        static int n = 0;
        // Drops the answers, questions and warnings recorded by the previous test.
        m_services = RecordingServices();
        m_store = std::make_unique<HistoryStore>(
            m_dir.filePath(QStringLiteral("run%1/istoric.sqlite").arg(++n)), toServices());
        // Tests change settings such as the exam size, so each one starts from defaults.
        m_settings = {};
    }
    void cleanup() { m_store.reset(); }

    void learningProgressComesBackWithDa() {
        {
            const auto window = openLearning();
            QVERIFY(window);
            QCOMPARE(m_services.questions, QStringList());
            // Two questions answered with but0 and one with but1 come back below as 2 assimilated
            // and 1 to review. butGoNextFast then jumps to the last question.
            QTest::mouseClick(window->but0, Qt::LeftButton);
            QTest::mouseClick(window->butGoNext, Qt::LeftButton);
            QTest::mouseClick(window->but0, Qt::LeftButton);
            QTest::mouseClick(window->butGoNext, Qt::LeftButton);
            QTest::mouseClick(window->but1, Qt::LeftButton);
            QTest::mouseClick(window->butGoNextFast, Qt::LeftButton);
            QCOMPARE(window->session().current(), 11);
            // The inner scope destroys this window before the second one opens on the same store.
            window->close();
        }
        // Answers "Da" to the resume question, so the saved position and answers are restored.
        m_services.answer = true;
        const auto window = openLearning();
        QVERIFY(window);
        QCOMPARE(m_services.questions, QStringList{QStringLiteral(
                                           "Ati mai invatat acest set: 2 intrebari asimilate, 1 de "
                                           "revizuit. Continuati de unde ati ramas?")});
        QCOMPARE(m_services.questionButtons, (QList<QStringList>{{"Da", "Nu"}}));
        QCOMPARE(counters(*window), (QStringList{"2 intrebari", "1 intrebari", "9 intrebari"}));
        // The progress bar counts only the 2 assimilated questions.
        QCOMPARE(window->progresBar->value(), 2);
        QCOMPARE(window->session().current(), 11);
        QVERIFY(waitForText(*window->browserQuestion, QStringLiteral("12. Intrebarea 12")));
        // Going back to the first question must show the answer saved for it.
        QTest::mouseClick(window->butGoFirst, Qt::LeftButton);
        QVERIFY(window->but0->isChecked());
        QVERIFY(m_services.warnings.isEmpty());
    }

    void finishedSelfTestIsRecorded() {
        // Two questions: the loop below answers the first right and the second wrong.
        const rec_grila set = numberedSet(2);
        {
            // A run closed halfway leaves no trace.
            TfrmTestare frm(m_services, std::make_unique<SelfTestSession>(m_settings, set,
                                                                          SystemClock::instance(),
                                                                          m_store.get()));
            // Shown and closed before any answer. The single row expected later shows that this
            // run added nothing.
            frm.show();
            frm.close();
        }
        TfrmTestare frm(m_services, std::make_unique<SelfTestSession>(
                                        m_settings, set, SystemClock::instance(), m_store.get()));
        frm.show();
        for (const bool right : {true, false}) {
            const int q = frm.session().run().currentQuestion();
            QVERIFY(waitForQuestion(*frm.browserQuestion,
                                    QStringLiteral("Intrebarea %1").arg(q + 1), 3));
            // In numberedSet the right answer of question q sits in slot q % 3; wrongAnswerOf
            // gives a slot that is not right.
            clickSlot(*frm.browserQuestion, right ? q % 3 : wrongAnswerOf(q));
            // The next button enables only after the answer has been handled, so the click must
            // wait for it.
            QTRY_VERIFY(frm.butInainte->isEnabled());
            QTest::mouseClick(frm.butInainte, Qt::LeftButton);
        }
        // After the last question the next button hides, and the run is then stored.
        QVERIFY(frm.butInainte->isHidden());
        const QList<RunRecord> runs = *m_store->runs();
        QCOMPARE(runs.size(), 1);
        QVERIFY(runs.first().durationMs > 0);
        // Uses the real clock, so the finish time only has to fall within a minute of now.
        QVERIFY(qAbs(runs.first().finishedAt.secsTo(QDateTime::currentDateTime())) < 60);
        // The expected counts {2, 1, 1, 5, 10} agree with one right answer of two earning 5 of 10
        // points.
        QCOMPARE(runs.first(), recorded(set, RunKind::SelfTest, {2, 1, 1, 5, 10}, runs.first()));
    }

    // Another program holds the database while the last answer is given: the
    // window waits no longer than the store's short wait, says nothing, and
    // the run is in the database once the file is free.
    void selfTestEndingOnABusyFileIsKept() {
        const rec_grila set = numberedSet(1);
        QVERIFY(m_store->runs()->isEmpty()); // the file exists
        TfrmTestare frm(m_services, std::make_unique<SelfTestSession>(
                                        m_settings, set, SystemClock::instance(), m_store.get()));
        frm.show();
        QVERIFY(waitForQuestion(*frm.browserQuestion, QStringLiteral("Intrebarea 1"), 3));
        clickSlot(*frm.browserQuestion, 0);
        QTRY_VERIFY(frm.butInainte->isEnabled());
        const QString locker = QStringLiteral("locker");
        {
            // A separately named connection, so the lock does not touch the store's own
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), locker);
            db.setDatabaseName(m_store->path());
            QVERIFY(db.open());
            // An exclusive SQLite transaction blocks every other connection from reading or
            // writing the file until COMMIT.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(frm.butInainte, Qt::LeftButton);
            // The click must return within four times the store's busy wait, so the window does
            // not block on the lock.
            QVERIFY(timer.elapsed() < qint64{4} * HistoryStore::busyWaitMs);
            QVERIFY(frm.butInainte->isHidden());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("COMMIT")));
            db.close();
        }
        // Runs after the inner scope has destroyed `db`; Qt warns when a connection is removed
        // while still in use.
        QSqlDatabase::removeDatabase(locker);
        // The store keeps the run pending while the file is locked. An empty pending list means it
        // has been written, and the test allows 5 s for that.
        QTRY_VERIFY_WITH_TIMEOUT(m_store->pendingFiles().isEmpty(), 5000);
        const QList<RunRecord> runs = *m_store->runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first(), recorded(set, RunKind::SelfTest, {1, 1, 0, 10, 10}, runs.first()));
        QVERIFY(m_services.warnings.isEmpty());
    }

    void finishedExamIsRecorded() {
        // Three questions at 5 points each give the 15-point maximum expected below.
        m_settings.ExamenNumarIntrebari = 3;
        m_settings.ExamenValoareRaspuns = 5;
        m_settings.ExamenDurata = 0;
        // A fake clock makes the duration exact: three 20 000 ms advances total 60 000 ms.
        FakeClock clock;
        // Nothing listens on the discard port: publishing fails quietly.
        TfrmExamen frm(m_services,
                       std::make_unique<ExamSession>(
                           m_settings, numberedSet(4),
                           QStringLiteral("http://127.0.0.1:9/app_tests.php?versiune=3&app_clnt=x"),
                           clock, m_store.get()));
        frm.show();
        // One character per question: 'r' clicks the right slot, anything else a wrong one.
        for (const QChar answer : QStringLiteral("rwr")) {
            const int q = frm.session().run().current();
            QVERIFY(waitForQuestion(*frm.browserQuestion,
                                    QStringLiteral("Intrebarea %1").arg(q + 1), 3));
            clock.advance(20'000);
            // The exam has no next button; a click moves on by itself. So the test waits until
            // another question is drawn or the run ends.
            const int asked = frm.session().run().drawnCount();
            clickSlot(*frm.browserQuestion, answer == u'r' ? q % 3 : wrongAnswerOf(q));
            QTRY_VERIFY(frm.session().run().finished() || frm.session().run().drawnCount() > asked);
        }
        QVERIFY(frm.session().run().finished());
        const QList<RunRecord> runs = *m_store->runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().durationMs, 60'000);
        QCOMPARE(runs.first(),
                 recorded(numberedSet(4), RunKind::Exam, {3, 2, 1, 10, 15}, runs.first()));
    }

    void mainMenuOpensTheHistoryOfTheLoadedSet() {
        TfrmMain frm(m_services);
        frm.show();
        // The history entry must be the last item of the activities menu.
        QCOMPARE(frm.mnActivitati->actions().constLast(), frm.mnActivitatiIstoric);
        QCOMPARE(frm.mnActivitatiIstoric->text(), QStringLiteral("Istoric rezultate"));
        // The menu stays disabled until a set is published.
        QVERIFY(!frm.mnActivitati->isEnabled());

        QString openedOn;
        bool mainShownMeanwhile = true;
        // The factory is replaced so the test can read the dialog's set label and close it without
        // user input.
        frm.setWindowFactory(TfrmMain::Window::History, [&](TfrmMain& owner) {
            auto window = std::make_unique<TfrmIstoric>(
                owner.services(), std::make_unique<SetHistory>(*m_store, owner.current_set),
                &owner);
            openedOn = window->lblSet->text();
            // A zero-delay timer fires only once the dialog's event loop runs. At that moment it
            // records whether the main window is showing, then rejects the dialog so trigger()
            // returns.
            QTimer::singleShot(0, window.get(), [&, dialog = window.get()] {
                mainShownMeanwhile = owner.isVisible();
                dialog->reject();
            });
            return window;
        });
        frm.publishSet(numberedSet(3));
        QVERIFY(frm.mnActivitati->isEnabled());
        frm.mnActivitatiIstoric->trigger();
        QCOMPARE(openedOn, QStringLiteral("Set: Numerotat"));
        // The main window hides while the history dialog is open and shows again after it closes.
        QVERIFY(!mainShownMeanwhile);
        QVERIFY(frm.isVisible());
    }

    void historyWindowShowsDeletesAndSavesTheSetsRuns() {
        const rec_grila set = numberedSet(3);
        const QString fingerprint = setFingerprint(set);
        const RunRecord test = pastRun(fingerprint, RunKind::SelfTest, 3, 6.5);
        const RunRecord exam = pastRun(fingerprint, RunKind::Exam, 1, 80);
        // A run under another fingerprint must not appear in this set's window and must survive
        // its delete.
        const RunRecord otherSet = pastRun(QStringLiteral("altul"), RunKind::Exam, 0, 40);
        for (const RunRecord& run : {test, exam, otherSet})
            QVERIFY(m_store->addRun(run));

        TfrmIstoric window(m_services, std::make_unique<SetHistory>(*m_store, set));
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Istoric rezultate"));
        // Newest first: the exam from 1 day ago comes before the self-test from 3 days ago.
        QCOMPARE(window.runs(), (QList<RunRecord>{exam, test}));
        QCOMPARE(window.grdRezultate->rowCount(), 2);
        QCOMPARE(window.grdRezultate->item(0, 1)->text(), QStringLiteral("Examen"));
        // Column 5 shows the score with two decimals, so 6.5 appears as "6.50".
        QCOMPARE(window.grdRezultate->item(1, 5)->text(), QStringLiteral("6.50"));
        const QList<QAbstractSeries*> lines = window.chart()->series();
        QCOMPARE(lines.size(), 2);
        // One line per run kind; the series order puts the self-test line first and the exam line
        // second.
        QCOMPARE(static_cast<QLineSeries*>(lines.at(0))->points().constFirst().y(), 6.5);
        QCOMPARE(static_cast<QLineSeries*>(lines.at(1))->points().constFirst().y(), 80.0);

        const QString csv = m_dir.filePath(QStringLiteral("Numerotat - istoric.csv"));
        m_services.fileToSave = csv;
        QTest::mouseClick(window.butSalveazaCsv, Qt::LeftButton);
        // The proposed file name is the set name followed by " - istoric.csv".
        QCOMPARE(m_services.proposedNames, QStringList{"Numerotat - istoric.csv"});
        // The saved file holds the runs in the order the window shows them. A new file raises no
        // question.
        QCOMPARE(readFile(csv), historyCsv({exam, test}));
        QCOMPARE(m_services.questions, QStringList());

        // Answering "Nu" must leave both rows in place.
        m_services.answer = false;
        QTest::mouseClick(window.butSterge, Qt::LeftButton);
        QCOMPARE(m_services.questions.size(), 1);
        QCOMPARE(m_services.questionButtons.constLast(), (QStringList{"Da", "Nu"}));
        QCOMPARE(m_services.questionDefaults, QList<DefaultAnswer>{DefaultAnswer::No});
        QCOMPARE(window.grdRezultate->rowCount(), 2);
        m_services.answer = true;
        QTest::mouseClick(window.butSterge, Qt::LeftButton);
        QCOMPARE(window.grdRezultate->rowCount(), 0);
        // With no rows left there is nothing to delete, so the button disables.
        QVERIFY(!window.butSterge->isEnabled());
        // Deleting removes only this set's runs from the store.
        QCOMPARE(*m_store->runs(), QList<RunRecord>{otherSet});
    }

    // "Salveaza CSV" over a file that exists asks first, in Romanian, and
    // "Nu" (also Enter) leaves the file as it was.
    void csvAsksBeforeReplacing_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        QTest::newRow("new file, not asked") << false << true;
        QTest::newRow("existing file, Da") << true << true;
        QTest::newRow("existing file, Nu") << true << false;
    }
    void csvAsksBeforeReplacing() {
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        const rec_grila set = numberedSet(3);
        const RunRecord exam = pastRun(setFingerprint(set), RunKind::Exam, 1, 80);
        QVERIFY(m_store->addRun(exam));
        // Each data row writes a file named after its tag, because m_dir is shared by all rows.
        const QString csv = m_dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
        if (exists)
            QVERIFY(writeFile(csv, "ale mele"));
        m_services.fileToSave = csv;
        m_services.answer = replace;
        TfrmIstoric window(m_services, std::make_unique<SetHistory>(*m_store, set));
        QTest::mouseClick(window.butSalveazaCsv, Qt::LeftButton);
        if (exists) {
            QCOMPARE(m_services.questions,
                     QStringList{QStringLiteral("Fisierul %1 exista deja. Il inlocuiti?")
                                     .arg(QDir::toNativeSeparators(csv))});
            QCOMPARE(m_services.questionButtons, (QList<QStringList>{{"Da", "Nu"}}));
            QCOMPARE(m_services.questionDefaults, QList<DefaultAnswer>{DefaultAnswer::No});
        } else {
            QCOMPARE(m_services.questions, QStringList());
        }
        QCOMPARE(readFile(csv), replace ? historyCsv({exam}) : QByteArray("ale mele"));
    }

    // The real question box of "Sterge istoricul": Enter, pressed once more
    // after the button, and Esc both answer "Nu".
    void deleteQuestionDefaultsToNu_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void deleteQuestionDefaultsToNu() {
        QFETCH(int, key);
        const rec_grila set = numberedSet(3);
        QVERIFY(m_store->addRun(pastRun(setFingerprint(set), RunKind::Exam, 1, 80)));
        // Plain Services, so a real QMessageBox opens and its default button can be checked.
        Services services;
        TfrmIstoric window(services, std::make_unique<SetHistory>(*m_store, set));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString defaultText;
        // Handles the next modal message box: it reads the default button's text, then presses the
        // row's key in it.
        whenModal<QMessageBox>(this, [&](QMessageBox* box) {
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key(key));
        });
        window.butSterge->setFocus();
        // Space on the focused button clicks it, which opens the modal question.
        QTest::keyClick(window.butSterge, Qt::Key_Space);
        QCOMPARE(defaultText, QStringLiteral("Nu"));
        // Both keys answer "Nu", so the row stays in the window and in the store.
        QCOMPARE(window.grdRezultate->rowCount(), 1);
        QCOMPARE(m_store->runs()->size(), 1);
    }
};

// Hands the test runner a factory for this test object.
static RegisterTest registerHistoryWindows([] { return new TestHistoryWindows; });

#include "test_history_window.moc"
