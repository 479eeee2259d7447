// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeclock.h"
#include "loadingsession.h"
#include "sampleblock.h"
#include "test_net_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Everything a session tells, in order of kind.
struct Told {
    explicit Told(LoadingSession& session) {
        // The session is the connection context, so the handlers end with the session.
        QObject::connect(&session, &LoadingSession::setLoaded, &session,
                         [this](const rec_grila& set) { sets.append(CopySet(set)); });
        QObject::connect(&session, &LoadingSession::progress, &session,
                         [this](int position, const QString& text) {
                             lastPosition = position;
                             lastText = text;
                             // Every progress signal counts as a step. Only the last position and
                             // text are kept.
                             ++steps;
                         });
        QObject::connect(&session, &LoadingSession::loadFailed, &session,
                         [this](const QString& text) { loadFailures << text; });
        QObject::connect(&session, &LoadingSession::downloadFailed, &session,
                         [this](const QString& text) { downloadFailures << text; });
        QObject::connect(&session, &LoadingSession::closeNow, &session,
                         [this](bool accepted) { closes << accepted; });
    }
    QList<rec_grila> sets;
    // Starts at -1, so a test can tell "no progress yet" from position 0.
    int lastPosition = -1;
    QString lastText;
    int steps = 0;
    QStringList loadFailures;
    QStringList downloadFailures;
    QList<bool> closes;
};

} // namespace

/// The course of a load, driven by a fake clock.
class TestLoadingSession : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        QString path = m_dir.filePath(name);
        QFile file(path);
        // Returns an empty path when the file cannot be opened or fully written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    /// Nothing is left that could close the window by itself.
    static bool waitsForTheUser(const LoadingSession& session) {
        // Unlike the window test's version, this checks no visibility, only that neither a start
        // nor a close is pending.
        return !session.isStarting() && !session.isClosing();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileLoadPublishesAndCloses() {
        const QString path = writeFile("Drept penal.txt", threeQuestions());
        // The fake clock replaces real timers. advance() fires whatever falls due at once, so the
        // tests can check exact millisecond limits.
        FakeClock clock;
        LoadingSession session(clock, path);
        Told told(session);
        QVERIFY(!session.isStarting());
        session.start();

        // The start is due 250 ms after start(). At 249 ms not a single progress step has
        // happened.
        clock.advance(249);
        QCOMPARE(told.steps, 0);
        // The whole load runs in the one tick that reaches 250 ms: every step, the final progress
        // and the set.
        clock.advance(1);
        QCOMPARE(told.sets.size(), 1);
        const rec_grila& set = told.sets.first();
        QCOMPARE(set.name, QString("Drept penal"));
        QCOMPARE(set.source, path);
        QCOMPARE(set.question_count, 3);
        QCOMPARE(set.questions[1].correct, 1);
        QCOMPARE(set.questions[2].correct, 2);
        QCOMPARE(told.lastPosition, 100);
        QCOMPARE(told.lastText, QString("Se proceseaza raspunsurile corecte..."));

        // The close comes 250 ms after the set, once.
        QVERIFY(told.closes.isEmpty());
        clock.advance(249);
        QVERIFY(told.closes.isEmpty());
        clock.advance(1);
        QCOMPARE(told.closes, QList<bool>{true});
        // Ten more seconds bring no second close and no second set, so the close timer fires once.
        clock.advance(10000);
        QCOMPARE(told.closes, QList<bool>{true});
        QCOMPARE(told.sets.size(), 1);
        QVERIFY(told.loadFailures.isEmpty() && told.downloadFailures.isEmpty());
    }

    void failedLoadStopsAtTheFailingStep_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");

        // Position 40 is where the load stops when answer 2 of question 2 is empty, with the
        // status naming that question and answer.
        QTest::newRow("empty answer of question 2")
            << "bad.txt"
            << questionBlock(1, "A") + questionBlock(2, "A", "") + questionBlock(3, "A") << 40
            << "Se proceseaza intrebarea numarul 2, raspunsul numarul 2..."
            << "S-a gasit o eroare la intrebarea numarul 2.";
        QTest::newRow("blank key of question 3")
            << "bad.txt" << questionBlock(1, "A") + questionBlock(2, "A") + questionBlock(3, "")
            << 70 << "Se proceseaza raspunsul intrebarii numarul 3..."
            << "S-a gasit o eroare la intrebarea numarul 3.";
        // Seven zero bytes, each replaced by "\r\n", append seven CR LF line ends. The extra empty
        // lines are counted as a fourth question, which fails at its first answer at position 78.
        QTest::newRow("seven extra empty lines add a question")
            << "bad.txt" << threeQuestions() + QByteArray(7, '\0').replace('\0', "\r\n") << 78
            << "Se proceseaza intrebarea numarul 4, raspunsul numarul 1..."
            << "S-a gasit o eroare la intrebarea numarul 4.";
        // The expected text comes from LoadOutcome::errorText with noQuestions set, so the test
        // does not copy the refusal text.
        LoadOutcome refusal;
        refusal.noQuestions = true;
        QTest::newRow("no question block")
            << "scurt.txt" << QByteArray("1. Q\r\na. x\r\n") << 8
            << "Se calculeaza numarul de intrebari..." << refusal.errorText();
        // "HTTP" in capitals does not count as a URL. The path is never written, so the load fails
        // at position 4 on question 1.
        QTest::newRow("HTTP in capitals is a file name")
            << "HTTP://127.0.0.1/a.txt" << QByteArray() << 4
            << "Se calculeaza numarul de variante..."
            << "S-a gasit o eroare la intrebarea numarul 1.";
    }
    void failedLoadStopsAtTheFailingStep() {
        QFETCH(QString, source);
        QFETCH(QByteArray, content);
        QFETCH(int, position);
        QFETCH(QString, status);
        QFETCH(QString, error);
        const QString path = source.startsWith("HTTP") ? source : writeFile(source, content);
        FakeClock clock;
        LoadingSession session(clock, path);
        Told told(session);
        session.start();
        // One timer interval runs the load up to the failing step.
        clock.advance(LoadingSession::timerIntervalMs);

        QCOMPARE(told.loadFailures, QStringList{error});
        QCOMPARE(told.lastPosition, position);
        QCOMPARE(told.lastText, status);
        QVERIFY(told.sets.isEmpty());
        // The session waits for the user, and nothing else closes it.
        QVERIFY(waitsForTheUser(session));
        // A minute later nothing has closed the session. requestClose() then returns true, because
        // no start or download is pending.
        clock.advance(60000);
        QVERIFY(told.closes.isEmpty());
        QVERIFY(session.requestClose());
        // Parse failures use loadFailed only, never downloadFailed.
        QVERIFY(told.downloadFailures.isEmpty());
    }

    void downloadParsesEveryLineBreak_data() {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void downloadParsesEveryLineBreak() {
        QFETCH(QByteArray, lineBreak);
        TinyHttpServer server;
        // Every CR LF of the sample is replaced with the row's line break. The parsed set must
        // come out the same for all three.
        const QByteArray body = threeQuestions().replace("\r\n", lineBreak);
        server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, body); };
        const QString url = server.url("/sets/Drept+penal.txt?get=17");
        FakeClock clock;
        LoadingSession session(clock, url);
        Told told(session);
        session.start();
        clock.advance(LoadingSession::timerIntervalMs);

        QCOMPARE(told.sets.size(), 1);
        const rec_grila& set = told.sets.first();
        QCOMPARE(set.source, url);
        QCOMPARE(set.name, QString("Drept penal"));
        // The "get" query value becomes the set's online id: get=17 gives "17".
        QCOMPARE(set.online_id, QString("17"));
        QCOMPARE(set.question_count, 3);
        QCOMPARE(set.answer_count, 3);
        QCOMPARE(set.questions[0].text, QString("1. Intrebarea 1?"));
        QCOMPARE(set.questions[2].answers[2], QString("C) trei"));
        QCOMPARE(set.questions[1].correct, 1);
        // The close follows one interval after the set, the same as for a file.
        clock.advance(LoadingSession::timerIntervalMs);
        QCOMPARE(told.closes, QList<bool>{true});
        QVERIFY(told.downloadFailures.isEmpty());

        // value(0) gives an empty request if the server saw none, so the comparison fails instead
        // of crashing.
        const QByteArray request = server.requests.value(0);
        // The '+' in the URL path is sent percent-encoded as %2B. The set's name above still reads
        // it as a space, "Drept penal".
        QCOMPARE(TinyHttpServer::requestLine(request),
                 QByteArray("GET /sets/Drept%2Bpenal.txt?get=17 HTTP/1.1"));
        QCOMPARE(TinyHttpServer::header(request, "User-Agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    }

    /// A close asked for during the download waits for its end: after a
    /// set the usual close follows, after a failure the window closes at once.
    void closeWaitsForTheDownload_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<bool>>("closes"); // right after the load
        QTest::newRow("set arrives")
            << TinyHttpServer::response(200, threeQuestions()) << QList<bool>{};
        QTest::newRow("not found") << TinyHttpServer::response(404, "lipsa") << QList<bool>{false};
    }
    void closeWaitsForTheDownload() {
        QFETCH(QByteArray, answer);
        QFETCH(QList<bool>, closes);
        TinyHttpServer server;
        FakeClock clock;
        LoadingSession session(clock, server.url("/a.txt"));
        Told told(session);
        // Starts true, so the false checked below proves the handler ran.
        bool closedAtOnce = true;
        // requestClose() is called from inside the download. It must return false, which defers
        // the close until the download ends.
        server.handler = [&](const QByteArray&) {
            closedAtOnce = session.requestClose();
            return answer;
        };
        session.start();
        clock.advance(LoadingSession::timerIntervalMs);

        QVERIFY(!closedAtOnce);
        // A successful download brings no close right away. A 404 brings closeNow(false) at once.
        QCOMPARE(told.closes, closes);
        clock.advance(LoadingSession::timerIntervalMs);
        // One interval later both rows have exactly one close: the delayed accepted close for the
        // set, or nothing more after the failure.
        QCOMPARE(told.closes.size(), 1);
    }

    /// A close before the start timer ran stops it: nothing loads.
    void closeBeforeTheStartLoadsNothing() {
        FakeClock clock;
        LoadingSession session(clock, writeFile("a.txt", threeQuestions()));
        Told told(session);
        session.start();
        // requestClose() returns true before the start timer fires and stops that timer. Even a
        // minute later no step runs.
        QVERIFY(session.requestClose());
        clock.advance(60000);
        QCOMPARE(told.steps, 0);
        QVERIFY(told.sets.isEmpty());
    }

    void failedDownloadStaysAtTheDownloadStep_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        const QString failed =
            "Setul de grila nu s-a putut descarca de pe net.\n\nVerificati conexiunea "
            "de internet si incercati din nou.\n\nDaca problema persista, "
            "contactati echipa de suport tehnic.";
        QTest::newRow("not found") << TinyHttpServer::response(404, "lipsa") << failed;
        // A single "x" is not an HTTP answer. The session reports it the same way as a 404.
        QTest::newRow("connection closed without answer") << QByteArray("x") << failed;
        // 67108865 is 64 × 1024 × 1024 + 1, one byte over 64 MiB. The declared length alone
        // triggers the size limit, though the body sent is short.
        QTest::newRow("over 64 MiB")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n1. Q\r\n")
            << LoadingSession::tooLargeText();
    }
    void failedDownloadStaysAtTheDownloadStep() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        TinyHttpServer server;
        server.handler = [&](const QByteArray&) { return answer; };
        FakeClock clock;
        LoadingSession session(clock, server.url("/sets/a.txt?get=3"));
        Told told(session);
        session.start();
        clock.advance(LoadingSession::timerIntervalMs);

        QCOMPARE(told.downloadFailures, QStringList{message});
        // The bar stays at 6 with the download text. The failure happens before any parsing step.
        QCOMPARE(told.lastPosition, 6);
        QCOMPARE(told.lastText, QString("Se descarca fisierul de pe internet..."));
        QVERIFY(told.loadFailures.isEmpty());
        QVERIFY(told.sets.isEmpty());
        QVERIFY(waitsForTheUser(session));
        // A failed download leaves the session waiting too. A minute later there is still no
        // close.
        clock.advance(60000);
        QVERIFY(told.closes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoadingSession)
#include "test_loadingsession.moc"
