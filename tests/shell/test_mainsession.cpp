// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportdocuments.h"
#include "fakeclock.h"
#include "files.h"
#include "loadingsession.h"
#include "mainsession.h"
#include "reader.h"
#include "settingsfixture.h"
#include "test_net_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString sampleSet() {
    // The path is built at compile time from QUIZORA_SOURCE_DIR and points at a set stored in the
    // source tree.
    return QStringLiteral(QUIZORA_SOURCE_DIR "/data/sets/Drept constitutional.txt");
}

// initTestCase exports this address as QUIZORA_SERVER_URL, and session.server() must report it
// back.
const QString serverAddress = QStringLiteral("http://127.0.0.1:9");

} // namespace

/// The main window's course, driven by a fake clock.
class TestMainSession : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    // Installed with setSecretStore for the whole class and removed again in cleanupTestCase.
    FakeSecretStore m_secrets;
    QTemporaryDir m_dir;

    /// A started session with the sample set loaded.
    std::unique_ptr<MainSession> withSample(FakeClock& clock) {
        // Returns nullptr when the start or the sample load fails. The caller's QVERIFY(session)
        // then fails instead of dereferencing null.
        auto session = std::make_unique<MainSession>(clock);
        if (!session->start(m_dir.path()))
            return nullptr;
        const LoadOutcome sample = LoadFromFile(sampleSet());
        if (!sample.ok)
            return nullptr;
        session->publishSet(sample.set);
        return session;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The settings must be redirected before any session reads or writes them.
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        qputenv("QUIZORA_SERVER_URL", serverAddress.toUtf8());
    }

    void cleanupTestCase() { setSecretStore(nullptr); }

    void startClearsUpdateLeftoversAndLoadsTheSettings() {
        // The executable's base name plus ".tmp".
        const QString ownTmp =
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".tmp";
        // An earlier update's folder goes; what merely resembles it stays.
        const QString earlier = m_dir.filePath(QStringLiteral("quizora-update-a1B2c3"));
        QVERIFY(QDir().mkpath(earlier));
        // "../x.tmp" resolves to a file directly in m_dir, outside the update folder. Removing the
        // folder must not delete it.
        for (const QString& leftover :
             {QStringLiteral("update.exe"), ownTmp, QString("../x.tmp")}) {
            QFile file(QDir(earlier).filePath(leftover));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeClock clock;
        MainSession session(clock);
        QVERIFY(session.start(m_dir.path()).ok());

        QVERIFY(!QFile::exists(earlier));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("x.tmp"))));
        // The first start creates a client id of 36 characters, and archiveUrl carries it.
        QCOMPARE(session.settings().ClientId.size(), 36);
        QCOMPARE(session.server(), serverAddress);
        QCOMPARE(session.archiveUrl(), serverAddress + "/app_tests.php?versiune=3&app_clnt=" +
                                           session.settings().ClientId);
        QVERIFY(!session.hasLoadedSet());
    }

    void updateCheckRunsOnceThreeSecondsAfterTheStart_data() {
        QTest::addColumn<bool>("wanted");
        QTest::newRow("no update") << false;
        QTest::newRow("the user wants the update") << true;
    }
    void updateCheckRunsOnceThreeSecondsAfterTheStart() {
        QFETCH(bool, wanted);
        FakeClock clock;
        MainSession session(clock);
        QVERIFY(session.start(m_dir.path()).ok());
        // Installed after the start, as the program does.
        int checks = 0;
        // Installed after start(), yet the check that start() scheduled still calls this function
        // when it falls due.
        session.setUpdateCheck([&] {
            ++checks;
            return wanted;
        });
        QSignalSpy opened(&session, &MainSession::updateWanted);

        // 2999 ms is one millisecond short of the three seconds, so the check is still pending.
        clock.advance(2999);
        QCOMPARE(checks, 0);
        QVERIFY(session.updateCheckPending());
        clock.advance(1);
        QCOMPARE(checks, 1);
        QVERIFY(!session.updateCheckPending());
        clock.advance(60000);
        QCOMPARE(checks, 1);
        // updateWanted is emitted only when the check returns true.
        QCOMPARE(opened.size(), wanted ? 1 : 0);
    }

    void scriptErrorShowsForTenSeconds() {
        FakeClock clock;
        MainSession session(clock);
        QSignalSpy shown(&session, &MainSession::scriptErrorChanged);
        session.showScriptError(QStringLiteral("TypeError: a"));
        QCOMPARE(session.scriptError(), QStringLiteral("TypeError: a"));
        // Error b is shown at 4000 ms, so it lasts until 14000 ms. At 10000 ms a's end passes
        // without hiding it, at 13999 ms b is still shown, and at 14000 ms the error is cleared.
        clock.advance(4000);
        // A later error has its own 10 s; the earlier one's end hides nothing.
        session.showScriptError(QStringLiteral("TypeError: b"));
        clock.advance(6000);
        QCOMPARE(session.scriptError(), QStringLiteral("TypeError: b"));
        clock.advance(3999);
        QCOMPARE(session.scriptError(), QStringLiteral("TypeError: b"));
        clock.advance(1);
        QVERIFY(session.scriptError().isEmpty());
        // Three changes: a, b, and the final empty text.
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.constLast().at(0).toString().isEmpty());
    }

    void publishedSetIsACopy() {
        FakeClock clock;
        const auto session = withSample(clock);
        QVERIFY(session);
        QSignalSpy published(session.get(), &MainSession::setPublished);
        LoadOutcome other = LoadFromFile(sampleSet());
        other.set.name = QStringLiteral("Altul");
        session->publishSet(other.set);
        // The name is changed after publishing, yet the session still reports "Altul". It keeps
        // its own copy of the set.
        other.set.name = QStringLiteral("Schimbat dupa");
        QCOMPARE(session->currentSet().name, QStringLiteral("Altul"));
        QCOMPARE(published.size(), 1);
        QVERIFY(session->hasLoadedSet());
    }

    void exportWritesTheLoadedSet() {
        FakeClock clock;
        MainSession empty(clock);
        const QString path = m_dir.filePath(QStringLiteral("export.INVATARE.html"));
        // Without a loaded set, the export is refused with this message and no file is written.
        QCOMPARE(empty.exportToFile(ExportKind::Learning, path).message(),
                 QStringLiteral("Nu s-a incarcat nicio grila."));
        QVERIFY(!QFile::exists(path));

        const auto session = withSample(clock);
        QVERIFY(session);
        QVERIFY(session->exportToFile(ExportKind::Learning, path).ok());
        // The learning export starts with HTML tags separated by CR LF.
        QVERIFY(readFile(path).startsWith("<html>\r\n<body>\r\n<b>1. "));

        // A folder where the file should go: the writer's own reason.
        const Result<void> refused = session->exportToFile(ExportKind::Testing, m_dir.path());
        QVERIFY(!refused.ok());
        QVERIFY(!refused.message().isEmpty());
    }

    void loadFromComputer_data() {
        QTest::addColumn<QString>("chosen"); // "sample": the sample set
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("requested");
        QTest::newRow("dialog cancelled") << QString() << QString() << false;
        QTest::newRow("file gone")
            << m_dir.filePath(QStringLiteral("lipsa.txt"))
            << "Fisierul pe care doresti sa il incarci nu a fost gasit." << false;
        QTest::newRow("existing file") << "sample" << QString() << true;
    }
    void loadFromComputer() {
        QFETCH(QString, chosen);
        QFETCH(QString, failure);
        QFETCH(bool, requested);
        // "sample" in the data row stands for the sample set's path.
        const QString path = chosen == QLatin1String("sample") ? sampleSet() : chosen;
        FakeClock clock;
        MainSession session(clock);
        QSignalSpy loads(&session, &MainSession::loadRequested);
        // An empty message means success. The current source is set to the chosen path even when
        // the dialog was cancelled or the file is missing.
        QCOMPARE(session.loadFromComputer(path).message(), failure);
        QCOMPARE(session.currentSource(), path);
        QCOMPARE(loads.size(), requested ? 1 : 0);
        if (requested)
            QCOMPARE(loads.constFirst().at(0).toString(), path);
    }

    // A double click on a set link sends the command again while the first
    // one waits for the server: the second one is dropped.
    void downloadTakesNoSecondCommandWhileItWaits() {
        FakeClock clock;
        MainSession session(clock);
        QVERIFY(session.start(m_dir.path()).ok());
        TinyHttpServer sets;
        const QString url = sets.url(QStringLiteral("/grile/Drept+constitutional.txt?get=17"));
        QList<bool> checking;
        connect(&session, &MainSession::checkingChanged, this, [&](bool now) { checking << now; });
        QSignalSpy loads(&session, &MainSession::loadRequested);
        bool waiting = false;
        bool secondOk = false;
        sets.handler = [&](const QByteArray&) {
            // Runs while the first download waits for its answer. The second call reports ok but
            // sends no new request.
            waiting = session.isDownloading();
            secondOk = session.downloadSet(url).ok();
            return TinyHttpServer::response(200, readFile(sampleSet()));
        };
        QVERIFY(session.downloadSet(url).ok());
        QVERIFY(waiting);
        QVERIFY(secondOk);
        QCOMPARE(sets.requests.size(), 1);
        // Checking is turned on once and off once, for the single download.
        QCOMPARE(checking, (QList<bool>{true, false}));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.constFirst().at(0).toString(), url);
        QCOMPARE(session.currentSource(), url);
        QVERIFY(!session.isDownloading());
        // An empty URL is accepted and sends nothing.
        QVERIFY(session.downloadSet(QString()).ok());
        QCOMPARE(sets.requests.size(), 1);
    }

    void failedCheckRequestSaysWhy_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer") << TinyHttpServer::response(500, "eroare")
                                   << "Nu s-a putut contacta serverul pentru descarcarea setului "
                                      "grila.";
        // The limit and its text are the same as LoadingSession's.
        QTest::newRow("over 64 MiB")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n1. Q\r\n")
            << LoadingSession::tooLargeText();
    }
    void failedCheckRequestSaysWhy() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        FakeClock clock;
        MainSession session(clock);
        TinyHttpServer sets;
        sets.handler = [&](const QByteArray&) { return answer; };
        QSignalSpy loads(&session, &MainSession::loadRequested);
        QCOMPARE(session.downloadSet(sets.url(QStringLiteral("/grile/Mare.txt?get=5"))).message(),
                 message);
        QCOMPARE(sets.requests.size(), 1);
        // After a failed check no load is requested, no source is kept and the download state is
        // cleared.
        QVERIFY(loads.isEmpty()); // no loading window
        QVERIFY(session.currentSource().isEmpty());
        QVERIFY(!session.isDownloading());
    }
};

QTEST_GUILESS_MAIN(TestMainSession)
#include "test_mainsession.moc"
