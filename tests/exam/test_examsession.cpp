// SPDX-License-Identifier: GPL-3.0-or-later
#include "examsession.h"
#include "fakeclock.h"
#include "historystore.h"
#include "net.h"
#include "numberedset.h"
#include "productserver.h"
#include "resultpublisher.h"
#include "settings.h"
#include "test_net_server.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// The client id placed in every archive address and expected back in the server's result row.
const QString clientId = QStringLiteral("0123456789abcdef0123456789abcdef0123");
// The caption once a run has ended, whether by the last answer or by the time limit.
const QString ended = QStringLiteral("Examenul s-a incheiat.");

QString caption(int question, const QString& duration) {
    return QStringLiteral("Intrebarea numarul %1").arg(question) + QString(16, u' ') +
           QStringLiteral("Durata: ") + duration;
}

// Builds the archive address on `server`, with the version-3 query and the client id.
QString archiveAt(const QString& server) {
    return server + QStringLiteral("/app_tests.php?versiune=3&app_clnt=") + clientId;
}

/// An archive address where nothing listens.
QString unreachableArchive() {
    // Nothing listens on a port from freePort(), so every report of a result fails.
    return archiveAt(QStringLiteral("http://127.0.0.1:%1").arg(freePort()));
}

/// Answers the rest of the run: right for 'r' in `pattern`, wrong for 'w'.
void answer(ExamSession& session, const QString& pattern) {
    for (const QChar c : pattern) {
        // Answers whichever question is current, so the pattern applies in draw order, not by
        // question number.
        const int q = session.run().current();
        session.answer(c == u'r' ? q % 3 : wrongAnswerOf(q));
    }
}

/// Waits for the result of the run finished last to reach the server, or not.
Result<void> publishedResult(QSignalSpy& published) {
    // A signal already caught is used without waiting; otherwise the wait lasts up to 15 s.
    // takeFirst consumes the signal, so a later call reads the next run's report.
    if (published.isEmpty() && !published.wait(15000))
        return fail(QStringLiteral("no answer"));
    // Argument 0 of published carries the Result<void>.
    return published.takeFirst().at(0).value<Result<void>>();
}

} // namespace

class TestExamSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    rec_setari m_settings;

    void setExam(int questions, int points, int minutes) {
        m_settings.ExamenNumarIntrebari = questions;
        m_settings.ExamenValoareRaspuns = points;
        m_settings.ExamenDurata = minutes;
    }

private Q_SLOTS:
    // Later tests put their databases in this directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void aRunWhileTheServerIsDown() {
        setExam(3, 5, 0);
        FakeClock clock;
        ExamSession session(m_settings, numberedSet(5), unreachableArchive(), clock);
        QSignalSpy shown(&session, &ExamSession::questionShown);
        QSignalSpy finished(&session, &ExamSession::finished);
        QSignalSpy published(&session, &ExamSession::published);
        // start shows the first question at once, as the single questionShown signal proves.
        session.start();
        QCOMPARE(session.caption(), caption(1, "00m00s"));
        QCOMPARE(shown.count(), 1);

        // 65000 ms reads as "01m05s".
        clock.advance(65000);
        QCOMPARE(session.caption(), caption(1, "01m05s"));
        answer(session, QStringLiteral("rw"));
        QCOMPARE(session.caption(), caption(3, "01m05s"));
        QCOMPARE(shown.count(), 3);
        QCOMPARE(finished.count(), 0);
        answer(session, QStringLiteral("r"));
        QCOMPARE(finished.count(), 1);
        // The last answer ends the run without showing another question.
        QCOMPARE(shown.count(), 3);
        QCOMPARE(session.caption(), ended);
        QList<int> drawn = session.run().drawn();
        std::sort(drawn.begin(), drawn.end());
        // After sorting, any question drawn twice would leave two equal neighbours.
        QVERIFY(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end());
        const QString result = session.run().resultPage();
        QVERIFY2(result.contains("<b>Rezultat:</b> 10 puncte din 15"), qPrintable(result));
        QVERIFY(result.contains("<b>Durata:</b> 01m05s"));
        QVERIFY(result.contains("RASPUNSURI GRESITE:"));
        // A finished run leaves no ticking timer on the clock.
        QCOMPARE(clock.activeTickers(), 0);

        // The failed report changes nothing.
        const Result<void> sent = publishedResult(published);
        QVERIFY(!sent);
        QVERIFY2(sent.message().startsWith("Rezultatul nu a ajuns la server: "),
                 qPrintable(sent.message()));
        // The failed report leaves nothing pending in the publisher.
        QCOMPARE(session.publisher().pending(), 0);
        QCOMPARE(session.caption(), ended);
        QCOMPARE(finished.count(), 1);

        // A new run reads the settings as the options dialog left them.
        setExam(4, 5, 0);
        QSignalSpy started(&session, &ExamSession::runStarted);
        session.start();
        QCOMPARE(started.count(), 1);
        QCOMPARE(session.caption(), caption(1, "00m00s"));
        QCOMPARE(session.run().score(), 0);
        // The new run resets the score and has drawn its first question.
        QCOMPARE(session.run().drawnCount(), 1);
        QCOMPARE(session.run().questionCount(), 4);
        answer(session, QStringLiteral("rrrr"));
        QVERIFY(session.run().finished());
        QVERIFY(
            session.run().resultPage().contains("Bravo, ai raspuns corect la toate intrebarile !"));
    }

    void theTimeLimitEndsTheRun() {
        setExam(5, 5, 1);
        FakeClock clock;
        ExamSession session(m_settings, numberedSet(8), unreachableArchive(), clock);
        QSignalSpy finished(&session, &ExamSession::finished);
        session.start();
        answer(session, QStringLiteral("r"));
        // 59999 ms is one short of the one-minute limit, and the run is still on question 2.
        clock.advance(59999);
        QCOMPARE(finished.count(), 0);
        QVERIFY(session.caption().startsWith(QStringLiteral("Intrebarea numarul 2")));
        // The last millisecond ends the run, and the duration reads exactly "01m00s".
        clock.advance(1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(session.caption(), ended);
        QCOMPARE(session.run().durationText(), QStringLiteral("01m00s"));
        const QString result = session.run().resultPage();
        QVERIFY2(result.contains("Timpul alocat examenului s-a terminat."), qPrintable(result));
        QVERIFY(result.contains("<b>Rezultat:</b> 5 puncte din 25"));
        QCOMPARE(clock.activeTickers(), 0);

        // An answer after the end answers nothing.
        session.answer(0);
        QCOMPARE(session.run().drawnCount(), 2);
        QCOMPARE(session.run().answeredCount(), 1);
        QCOMPARE(finished.count(), 1);
    }

    void noQuestionsToAskCannotStart_data() {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the start is allowed.
        QTest::newRow("none") << 0
                              << "Numarul de intrebari pentru examen trebuie sa fie cel putin 1.";
        QTest::newRow("one") << 1 << "";
    }
    void noQuestionsToAskCannotStart() {
        QFETCH(int, questions);
        QFETCH(QString, refusal);
        setExam(questions, 5, 0);
        const Result<void> start = checkExamStart(examSettings(m_settings));
        // ok is true exactly when there is no refusal, and the message is then empty.
        QCOMPARE(start.ok(), refusal.isEmpty());
        QCOMPARE(start.message(), refusal);
    }

    // The record takes its time from the wall clock and its duration from
    // the monotonic one, which a change of the system time does not move.
    void aFinishedRunIsRecorded() {
        setExam(3, 5, 0);
        HistoryStore store(m_dir.filePath(QStringLiteral("istoric.sqlite")));
        FakeClock clock;
        const rec_grila set = numberedSet(4);
        {
            // A run left halfway leaves no trace.
            ExamSession left(m_settings, set, unreachableArchive(), clock, &store);
            left.start();
            answer(left, QStringLiteral("r"));
        }
        ExamSession session(m_settings, set, unreachableArchive(), clock, &store);
        session.start();
        // Each answer comes 20 s later on the monotonic clock while the wall clock goes back an
        // hour. The duration is therefore 3 × 20000 = 60000 ms, and the record's time is
        // clock.now() after all three jumps.
        for (const QChar given : QStringLiteral("rwr")) {
            clock.advance(20000);
            clock.jumpWallClock(-3600000);
            answer(session, given);
        }
        QVERIFY(session.run().finished());
        const QList<RunRecord> runs = *store.runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first(),
                 makeRunRecord(set, RunKind::Exam, clock.now(), {3, 2, 1, 10, 15, 60000}));
    }

    void aFinishedRunIsStoredByTheServer() {
        const quint16 port = freePort();
        const QString database = m_dir.filePath(QStringLiteral("server.sqlite"));
        QProcess server;
        // A real server process on a free port, with its database in the temporary directory.
        QVERIFY(startProductServer(server, port, database));
        const QString archive = archiveAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
        // A set the archive offers.
        const HttpResult page = httpGet(archive);
        QVERIFY(page.ok);
        // Takes the number after get= from the first matching link on the archive page, so the run
        // uses a set the server offers.
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("http[^&\"]+get=(\\d+)"))
                .match(QString::fromUtf8(page.body));
        QVERIFY(link.hasMatch());
        const rec_grila set = numberedSet(3, link.captured(1));

        setExam(3, 5, 0);
        FakeClock clock;
        ExamSession session(m_settings, set, archive, clock);
        QSignalSpy published(&session, &ExamSession::published);
        session.start();
        // 17 s of play shows up as "00m17s" in the server's row, and "rrw" gives 10 points.
        clock.advance(17000);
        answer(session, QStringLiteral("rrw"));
        const Result<void> sent = publishedResult(published);
        QVERIFY2(sent.ok(), qPrintable(sent.message()));

        QProcess results;
        // Asks the server binary to list the results stored in the same database.
        results.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                      {QStringLiteral("results"), QStringLiteral("--db"), database});
        QVERIFY(results.waitForFinished(15000));
        const QString listed = QString::fromUtf8(results.readAllStandardOutput());
        // The server names the set itself; the row carries its number, the points and the time.
        const QRegularExpression row(QStringLiteral("^\\d+\t[^\t]+\t%1\t%2 [^\t]+\t10\t00m17s$")
                                         .arg(clientId, set.online_id),
                                     QRegularExpression::MultilineOption);
        QVERIFY2(row.match(listed).hasMatch(), qPrintable(listed));
        QVERIFY(listed.contains(QStringLiteral("1 rezultat\n")));

        // The same run with the server gone ends just as well.
        server.kill();
        server.waitForFinished();
        session.start();
        answer(session, QStringLiteral("rrw"));
        QVERIFY(session.run().finished());
        // publishedResult takes the second published signal, which carries the failure.
        QVERIFY(!publishedResult(published));
        QCOMPARE(session.caption(), ended);
    }

    // A result on its way when its session ends still reaches the server.
    void aResultOutlivesItsSession() {
        setExam(1, 5, 0);
        // Answers only when told: the request is on its way when the session ends.
        TinyHttpServer archive;
        // An empty reply leaves the request waiting until answerWaiting is called.
        archive.handler = [](const QByteArray&) { return QByteArray(); };
        FakeClock clock;
        // The QPointer becomes null once the publisher is destroyed.
        QPointer<const ResultPublisher> publisher;
        {
            ExamSession session(m_settings, numberedSet(2), archiveAt(archive.url(QString())),
                                clock);
            // Taken before the session is destroyed at the end of the block.
            publisher = &session.publisher();
            session.start();
            // With one question, this answer ends the run and sends the result.
            session.answer(0);
            // Waits until the request has arrived, so it is still open when the session goes.
            QTRY_COMPARE(archive.requests.size(), 1);
        }
        // The publisher outlives its session while its request is open.
        QVERIFY(publisher);
        archive.answerWaiting(TinyHttpServer::response(200, "ok"));
        // Once the server answers, the publisher is deleted.
        QTRY_VERIFY(!publisher);
    }
};

QTEST_GUILESS_MAIN(TestExamSession)
#include "test_examsession.moc"
