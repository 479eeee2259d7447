// SPDX-License-Identifier: GPL-3.0-or-later
#include "productserver.h"
#include "programrun.h"
#include "recordingservices.h"
#include "releaseserver.h"
#include "settingsfixture.h"
#include "testsupport.h"
#include "updatefolder.h"
#include "updateinstaller.h"
#include "updaterresource.h"
#include "updatesignature.h"
#include "updatetestsupport.h"
#include "updatewindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

/// A release server that sends the start of a large file, then nothing more.
class SlowReleaseServer {
public:
    // 10 MiB (10 × 1024 × 1024 = 10485760 bytes) is announced as Content-Length on both HEAD and
    // GET, but only 64 KiB of body is ever sent, so the download can never finish by itself and
    // the window's reported size can be compared with this value.
    static constexpr qint64 declared = qint64{10} * 1024 * 1024;

    // Listens on a port the system picks (port 0), so parallel runs do not collide; every
    // readyRead on an accepted socket is answered by answer(), which may run more than once per
    // socket if a request arrives in pieces.
    SlowReleaseServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains them all until nextPendingConnection returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(releasePath);
    }
    /// The socket of the download, while it lasts.
    QPointer<QTcpSocket> download;

private:
    // Takes whatever bytes have arrived as the whole request; any request that does not start with
    // HEAD, whatever its path, is treated as the download.
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(declared) + "\r\n\r\n";
        // HEAD gets only the head with the declared length; the socket is left open and no body
        // follows.
        if (request.startsWith("HEAD")) {
            socket->write(head);
            return;
        }
        // Kept so the test can later see whether the window broke the transfer off; the QPointer
        // turns null if the socket object is deleted.
        download = socket;
        // 65536 of the 10485760 announced bytes is well under 1%, enough for the client to report
        // some progress and then wait forever for the rest.
        socket->write(head + QByteArray(qsizetype{64} * 1024, 'x'));
    }

    QTcpServer m_server;
};

/// One of the window's buttons.
using Button = QPushButton* TfrmRegisterUpdate::*;

} // namespace

// Lets QTest data columns carry a pointer to one of the window's button members, so each row names
// which button to click.
Q_DECLARE_METATYPE(Button)

class TestRegisterUpdate : public QObject {
    Q_OBJECT

    TemporarySettings m_settings;
    // Loaded once in initTestCase and passed to every window that makeWindow builds.
    rec_setari m_stored; ///< the settings as the program loads them
    // Installed as the secret store in initTestCase and unset in cleanupTestCase, before the
    // member itself is destroyed.
    FakeSecretStore m_secrets;
    QTemporaryDir m_dir;
    ProductServer m_product;
    // A short shell script followed by 3 MiB of '#', published as 10.0.17; the updater's result is
    // compared with it byte for byte.
    QByteArray m_release; ///< the version the product server publishes
    // Incremented by the window's end-program callback instead of ending the test process; reset
    // by init, so 0 means the update was never handed over.
    int m_programEnds = 0;

    // Emptied and recreated by init before each test, and given to each window through log.temp.
    QString tempFolder() const { return m_dir.filePath(QStringLiteral("temp folder")); }
    // Created by standIn in initTestCase, and again in updateFromTheProductServer, at this same
    // path.
    QString programFile() const {
        return m_dir.filePath(QStringLiteral("program folder/quizora stand in"));
    }
    // Hidden and system entries are listed too, so an empty list shows that nothing at all was
    // left behind.
    QStringList tempEntries() const {
        return QDir(tempFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // log.temp is set before the window is built, so the window sees the test's temp folder from
    // its constructor on; the end-program callback only counts, and the window is shown because
    // tests check isVisible.
    std::unique_ptr<TfrmRegisterUpdate> makeWindow(RecordingServices& log) {
        log.temp = tempFolder();
        auto frm = std::make_unique<TfrmRegisterUpdate>(log, m_stored);
        frm->setProgramFile(programFile());
        frm->setEndProgram([this] { ++m_programEnds; });
        frm->show();
        return frm;
    }

    /// A window on tabExistaUpdate that will download `url`.
    std::unique_ptr<TfrmRegisterUpdate> offering(RecordingServices& log, const QString& url) {
        // The offer is set directly, as if a check had found it, so clicking butContinua2
        // downloads without any check request.
        auto frm = makeWindow(log);
        frm->installer->setOffer(QStringLiteral("10.0.17"), url);
        frm->pagina->setCurrentWidget(frm->tabExistaUpdate);
        return frm;
    }

    // The three signs that a download ended without effect: no leftover in the temp folder, no
    // program end, and the window still open.
    void expectNothingApplied(const TfrmRegisterUpdate& frm) {
        QCOMPARE(tempEntries(), QStringList());
        QCOMPARE(m_programEnds, 0);
        QVERIFY(frm.isVisible());
    }

private Q_SLOTS:
    // Settings are redirected and the secret store is set before LoadSettings, so loading never
    // touches the user's real settings or secrets; the ClientId it yields must be 36 characters
    // long.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_settings.redirect());
        setSecretStore(&m_secrets);
        QVERIFY(LoadSettings(m_stored));
        QCOMPARE(m_stored.ClientId.size(), 36);

        // A release of the real server, signed by a key of its own.
        const QString serverFolder = m_dir.filePath(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(serverFolder));
        // The product server gets its own folder and key; later tests use its URL and publicKey().
        QVERIFY(m_product.start(serverFolder));
        QVERIFY(m_product.keygen());
        // 3 × 1024 × 1024 = 3145728 padding bytes after the script, so the download produces more
        // than one progress value (updateFromTheProductServer requires that).
        m_release =
            "#!/bin/sh\necho 10.0.17\nexit 0\n" + QByteArray(qsizetype{3} * 1024 * 1024, '#');
        const QString releaseFile = m_dir.filePath(QStringLiteral("release/quizora"));
        QVERIFY(writeFile(releaseFile, m_release));
        // Published as 10.0.17, the version the window is expected to offer over the local
        // 10.0.16.
        QVERIFY(m_product.publish(QStringLiteral("10.0.17"), releaseFile));
        // The user's own program, in a folder of theirs: its update needs no root.
        QCOMPARE(standIn(QFileInfo(programFile()).absolutePath()), programFile());
    }

    // Clears the global pointer so nothing is left pointing at m_secrets once the test object goes
    // away.
    void cleanupTestCase() { setSecretStore(nullptr); }

    // Tests that change the key setting (wrongKeySettingRefusesASignedFile,
    // updateFromTheProductServer) are undone here, since every test starts from test-update.pub.
    void init() {
        m_programEnds = 0;
        QDir(tempFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(tempFolder()));
        useUpdateKey(fixturePath("test-update.pub"));
    }

    // Checks the state before any click: five pages starting at tabStart, every page carrying the
    // same heading label, and a size of 0 before any offer.
    void windowShape() {
        RecordingServices log;
        const auto frm = makeWindow(log);
        QCOMPARE(frm->windowTitle(), QStringLiteral(" Actualizare"));
        QCOMPARE(frm->size(), QSize(568, 371));
        QCOMPARE(frm->pagina->count(), 5);
        QCOMPARE(frm->pagina->currentWidget(), frm->tabStart);
        QCOMPARE(frm->installer->updateSize(), 0);
        for (int i = 0; i < frm->pagina->count(); ++i) {
            const QList<QLabel*> labels = frm->pagina->widget(i)->findChildren<QLabel*>();
            QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->text() == QStringLiteral("Actualizarea programului");
            }));
        }
        QCOMPARE(frm->txtMesaj->text(), QStringLiteral("Initializare..."));
        QCOMPARE(frm->progres->maximum(), 100);
    }

    // Each row gives the server's status and body, then the page and the offered URL expected
    // after the check. "earlier" is preset with setOffer, so a row that expects it shows that the
    // check left the offer alone.
    void checkShowsItsPage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer"); // null: nobody answers
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("url");
        QTest::newRow("own version")
            << 200 << QByteArray("OK|-|10.0.16|-|http://h/x") << "tabNuExistaUpdate"
            << "earlier";
        QTest::newRow("own version, no release")
            << 200 << QByteArray("OK|-|10.0.16|-|") << "tabNuExistaUpdate"
            << "earlier";
        QTest::newRow("another version")
            << 200 << QByteArray("OK|-|10.0.17|-|http://h/q") << "tabExistaUpdate"
            << "http://h/q";
        // Only two "|-|"-separated fields, one short of the version-and-URL form, so the answer
        // counts as a failed check.
        QTest::newRow("two parts") << 200 << QByteArray("OK|-|10.0.17") << "tabEroareConectare"
                                   << "earlier";
        QTest::newRow("refusal") << 404 << QByteArray("NU|-|Nicio versiune publicata")
                                 << "tabEroareConectare"
                                 << "earlier";
        // Status 0 is never used: with a null answer the window is pointed at port 1, where no
        // test server listens.
        QTest::newRow("unreachable") << 0 << QByteArray() << "tabEroareConectare"
                                     << "earlier";
    }
    void checkShowsItsPage() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, page);
        QFETCH(QString, url);
        TinyHttpServer server;
        server.handler = [&](const QByteArray&) {
            return TinyHttpServer::response(status, answer);
        };
        useServer(answer.isNull() ? QStringLiteral("http://127.0.0.1:1") : server.url(QString()));
        RecordingServices log;
        const auto frm = makeWindow(log);
        // An empty version with the URL "earlier" makes any change by the check visible through
        // offeredUrl().
        frm->installer->setOffer(QString(), QStringLiteral("earlier"));

        frm->butContinua1->click();
        QCOMPARE(frm->pagina->currentWidget()->objectName(), page);
        QCOMPARE(frm->installer->offeredUrl(), url);
        if (page == QLatin1String("tabExistaUpdate")) {
            QCOMPARE(frm->lblVersiuneLocala->text(), QStringLiteral("10.0.16"));
            QCOMPARE(frm->lblVersiuneServer->text(), QStringLiteral("10.0.17"));
        }
        // The request itself is the checker's (test_updatechecker).
        QCOMPARE(server.requests.size(), answer.isNull() ? 0 : 1);
    }

    // A null answer means no check happens and the window stays on tabStart; "NU" leads to the
    // failed-check page. Only Button2 returns to tabStart instead of closing.
    void buttonsCloseOrGoBack_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Button>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Renunta at the start")
            << QByteArray() << &TfrmRegisterUpdate::butRenunta1 << true;
        QTest::newRow("Renunta on another version")
            << QByteArray("OK|-|10.0.17|-|u") << &TfrmRegisterUpdate::butRenunta2 << true;
        QTest::newRow("Inchide when up to date")
            << QByteArray("OK|-|10.0.16|-|u") << &TfrmRegisterUpdate::butInchide << true;
        QTest::newRow("Renunta after a failed check")
            << QByteArray("NU") << &TfrmRegisterUpdate::butRenunta5 << true;
        QTest::newRow("Incearca din nou")
            << QByteArray("NU") << &TfrmRegisterUpdate::Button2 << false;
    }
    void buttonsCloseOrGoBack() {
        QFETCH(QByteArray, answer);
        QFETCH(Button, button);
        QFETCH(bool, closes);
        TinyHttpServer server;
        server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, answer); };
        useServer(server.url(QString()));
        RecordingServices log;
        const auto frm = makeWindow(log);
        if (!answer.isNull())
            frm->butContinua1->click();
        // Counted after the optional check, so the comparison below shows that the button itself
        // sent nothing, not even Button2, which returns without checking again.
        const qsizetype requests = server.requests.size();

        ((*frm).*button)->click();
        QCOMPARE(frm->isVisible(), !closes);
        if (!closes)
            QCOMPARE(frm->pagina->currentWidget(), frm->tabStart);
        QCOMPARE(server.requests.size(), requests);
        QVERIFY(log.messages.isEmpty());
    }

    /// Every refusal is the installer's (tested there); the window shows its
    /// text and stays on the progress page.
    void refusedDownloadLeavesNothing_data() {
        QTest::addColumn<QByteArray>("file");      // null: not found
        QTest::addColumn<QByteArray>("signature"); // null: not found
        QTest::addColumn<qint64>("declared");      // -1: the file's size
        QTest::addColumn<QString>("message");      // empty: the failure's own text
        const QByteArray file = fixture("release.bin");
        // The signature is valid for the test key, but it names 10.0.15 while 10.0.17 is offered,
        // so the version mismatch alone must stop the update.
        QTest::newRow("another version signed")
            << file << signedAs(QStringLiteral("10.0.15"), file) << qint64(-1)
            << "Fisierul descarcat este semnat pentru versiunea 10.0.15, nu pentru versiunea "
               "oferita 10.0.17. Actualizarea a fost oprita.";
        // The signature exists, but the release itself answers 404.
        QTest::newRow("file not found")
            << QByteArray() << fixture("release.bin.sig") << qint64(-1) << QString();
    }
    void refusedDownloadLeavesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, signature);
        QFETCH(qint64, declared);
        QFETCH(QString, message);
        TinyHttpServer server;
        serveRelease(server, file, signature, declared);
        RecordingServices log;
        const auto frm = offering(log, server.url(releasePath));

        // The checks right after the click assume that it returns only once the download has ended
        // or been refused.
        frm->butContinua2->click();
        QCOMPARE(log.messages.size(), 1);
        if (message.isEmpty())
            QVERIFY(log.messages.constFirst() != QLatin1String(unsignedUpdateText));
        else
            QCOMPARE(log.messages.constFirst(), message);
        QCOMPARE(frm->pagina->currentWidget(), frm->tabDownloadProgress);
        expectNothingApplied(*frm);
    }

    // release.bin.sig verifies against test-update.pub; with the setting pointing at
    // other-update.pub, the result must be exactly the unsigned-update text.
    void wrongKeySettingRefusesASignedFile() {
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        useUpdateKey(fixturePath("other-update.pub"));
        RecordingServices log;
        const auto frm = offering(log, server.url(releasePath));
        frm->butContinua2->click();
        QCOMPARE(log.messages, QStringList{QLatin1String(unsignedUpdateText)});
        expectNothingApplied(*frm);
    }

    // HEAD is answered with no Content-Length (HTTP/1.0, head only), while GET is served as
    // before, so the size stays 0, the bar stays at 0 through every work signal, and it jumps to
    // 100 only at the end.
    void unknownLengthLeavesTheBarAtZeroUntilTheEnd() {
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        // The handler is copied and captured by value; capturing server.handler by reference would
        // make the new handler call itself.
        const TinyHttpServer::Handler release = server.handler;
        server.handler = [release](const QByteArray& request) {
            return request.startsWith("HEAD") ? QByteArray("HTTP/1.0 200 OK\r\n\r\n")
                                              : release(request);
        };
        RecordingServices log;
        const auto frm = offering(log, server.url(releasePath));
        QList<int> percents;
        QStringList texts;
        // Samples the bar and the text at each work signal, the moments the installer reports
        // progress.
        connect(frm->installer, &UpdateInstaller::work, frm.get(), [&] {
            percents << frm->progres->value();
            texts << frm->txtMesaj->text();
        });

        frm->butContinua2->click();
        QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(u'\n')));
        QCOMPARE(frm->installer->updateSize(), 0);
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents, QList<int>(percents.size(), 0));
        QCOMPARE(texts.constFirst(), QStringLiteral("Descarcare fisiere de actualizare... 0%"));
        QCOMPARE(frm->progres->value(), 100);
        const UpdatePaths paths = updatePaths(frm->installer->folder(), programFile());
        QCOMPARE(readFile(paths.downloadedFile), fixture("release.bin"));
        // The window handed over to the updater exactly once.
        QCOMPARE(m_programEnds, 1);
        // The updater ran for this program and is done before the next test starts.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(paths.updaterLog).contains("a fost inlocuit"), 15000);
        QCOMPARE(readFile(programFile()), fixture("release.bin"));
    }

    // The first work signal queues a click on butRenuntaDescarcare through a zero timer, so the
    // cancel runs from the event loop after the signal handler has returned.
    void renuntaDuringADownloadLeavesNoFile() {
        SlowReleaseServer server;
        RecordingServices log;
        const auto frm = offering(log, server.url());
        QStringList shown;
        connect(frm->installer, &UpdateInstaller::work, frm.get(), [&] {
            shown << frm->txtMesaj->text();
            if (shown.size() == 1)
                QTimer::singleShot(0, frm->butRenuntaDescarcare, &QPushButton::click);
        });

        frm->butContinua2->click();
        QVERIFY(!shown.isEmpty());
        // \A and \z anchor the whole text, so e.g. "Descarcare fisiere de actualizare... 0%"
        // matches, but the same text with anything after the '%' does not.
        QVERIFY(QRegularExpression(QStringLiteral("\\ADescarcare fisiere de actualizare\\.\\.\\. "
                                                  "[0-9]+%\\z"))
                    .match(shown.constFirst())
                    .hasMatch());
        // The 10 MiB comes from the HEAD answer, even though only 64 KiB ever arrived.
        QCOMPARE(frm->installer->updateSize(), SlowReleaseServer::declared);
        QVERIFY(!frm->isVisible());
        QVERIFY(frm->installer->isCancelled());
        QVERIFY(log.messages.isEmpty());
        QCOMPARE(tempEntries(), QStringList());
        QCOMPARE(m_programEnds, 0);
        // The transfer was broken off, not left running.
        QTRY_VERIFY(!server.download ||
                    server.download->state() == QAbstractSocket::UnconnectedState);
    }

    /// The close box or Esc, at any step of the download: nothing stays,
    /// nothing starts, the program goes on.
    void closingAtAnyStepStartsNothing_data() {
        // "Descarcare" and "Actualizare" match the start of status texts, "download" closes at the
        // first work signal, and "HEAD" closes while the HEAD request is still pending; 2 × 4 = 8
        // rows in all.
        QTest::addColumn<QString>("when"); // a status text's start, "HEAD" or "download"
        QTest::addColumn<bool>("escape");  // else the close box
        for (const bool escape : {false, true})
            for (const char* when : {"HEAD", "Descarcare", "download", "Actualizare"})
                QTest::addRow("%s, %s", escape ? "Esc" : "close box", when)
                    << QString::fromLatin1(when) << escape;
    }
    void closingAtAnyStepStartsNothing() {
        QFETCH(QString, when);
        QFETCH(bool, escape);
        TinyHttpServer server;
        // 256 KiB of padding changes the file, so it is signed afresh for 10.0.17 with the test
        // key that init selects.
        const QByteArray release = fixture("release.bin") + QByteArray(qsizetype{256} * 1024, '#');
        serveRelease(server, release, signedAs(QStringLiteral("10.0.17"), release));
        RecordingServices log;
        const auto frm = offering(log, server.url(releasePath));
        auto closeWindow = [&] {
            if (escape)
                QTest::keyClick(frm.get(), Qt::Key_Escape);
            else
                frm->close();
        };
        // The handler is copied before it is replaced, so the wrapper can still serve every
        // request except the HEAD it intercepts.
        const TinyHttpServer::Handler serve = server.handler;
        server.handler = [&](const QByteArray& request) {
            if (when != QLatin1String("HEAD") || !request.startsWith("HEAD"))
                return serve(request);
            QTimer::singleShot(0, frm.get(), closeWindow); // while HEAD waits for its answer
            return QByteArray();
        };
        connect(frm->installer, &UpdateInstaller::statusChanged, frm.get(),
                [&](const QString& text) {
                    if (text.startsWith(when))
                        closeWindow();
                });
        connect(frm->installer, &UpdateInstaller::work, frm.get(), [&] {
            if (when == QLatin1String("download"))
                closeWindow();
        });

        // Whichever step the close comes at, the outcome must be the same: hidden, cancelled, no
        // message, nothing left in the temp folder, and the program not ended.
        frm->butContinua2->click();
        QVERIFY(!frm->isVisible());
        QVERIFY(frm->installer->isCancelled());
        QVERIFY(log.messages.isEmpty());
        QCOMPARE(tempEntries(), QStringList());
        QCOMPARE(m_programEnds, 0);
    }

    /// Against a server that sends without end, the window's download holds
    /// no more than a little of it at any time.
    void endlessBodyKeepsMemoryBounded() {
        EndlessServer server;
        RecordingServices log;
        const auto frm = offering(log, server.url());
        // Above the bound, so that a download held in memory would break it.
        frm->installer->setup().maxBytes = qint64{96} * 1024 * 1024;
        // Writing "5" to /proc/self/clear_refs restarts VmHWM from the current resident memory;
        // the test fails outright where that file cannot be written.
        QVERIFY(resetPeakMemory());
        // The baseline that the peak after the download is measured against.
        const qint64 idle = memoryOfThisProcess("VmRSS");

        frm->butContinua2->click();
        const qint64 peak = memoryOfThisProcess("VmHWM");
        QCOMPARE(log.messages,
                 QStringList{QStringLiteral("Fisierul de actualizare depaseste 96 MiB. "
                                            "Actualizarea a fost oprita.")});
        // The server sent more than 96 MiB, so the limit was hit by bytes actually received;
        // EndlessServer's head declares no length.
        QVERIFY(server.sent > qint64{96} * 1024 * 1024);
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer's allocator keeps freed blocks in its quarantine, so
        // only the plain build shows the peak of the download itself.
        QVERIFY2(peak - idle < qint64{64} * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MiB above idle").arg((peak - idle) >> 20)));
#else
        // Keeps both measurements used in builds where the check is skipped.
        Q_UNUSED(peak);
        Q_UNUSED(idle);
#endif
        expectNothingApplied(*frm);
    }

    /// The operator publishes an older release next to the newer one: a check
    /// that names it (a man in the middle) finds no update, and handed to the
    /// updater validly signed, it is refused and the program stays.
    void olderReleaseOfTheOperatorIsRefused() {
        // The operator's older release, published as 10.0.15 on the same product server as the
        // newer one.
        const QByteArray older = "#!/bin/sh\necho 10.0.15\nexit 0\n";
        const QString olderFile = m_dir.filePath(QStringLiteral("older/quizora"));
        QVERIFY(writeFile(olderFile, older));
        QVERIFY(m_product.publish(QStringLiteral("10.0.15"), olderFile));
        const QString olderUrl = m_product.url() + "/orbitdesk/online/descarcare/10.0.15/quizora";
        // Answers every check with an offer of 10.0.15 at the product server's real download URL
        // for it.
        TinyHttpServer middle;
        middle.handler = [&](const QByteArray&) {
            return TinyHttpServer::response(200, "OK|-|10.0.15|-|" + olderUrl.toUtf8());
        };
        useServer(middle.url(QString()));
        RecordingServices log;
        const auto frm = makeWindow(log);
        frm->butContinua1->click();
        // 10.0.15 is older than the local 10.0.16, so the window shows no update and stores no
        // URL.
        QCOMPARE(frm->pagina->currentWidget(), frm->tabNuExistaUpdate);
        QVERIFY(frm->installer->offeredUrl().isEmpty());

        // The folder as the program would leave it, with the older release.
        const HttpResult file = httpGet(olderUrl);
        const HttpResult signature = httpGet(olderUrl + QStringLiteral(".sig"));
        QVERIFY(file.ok && signature.ok);
        QCOMPARE(file.body, older);
        const QString folder = m_dir.filePath(QStringLiteral("older update"));
        const UpdatePaths paths = updatePaths(folder, programFile());
        QVERIFY(writeFile(paths.downloadedFile, file.body));
        QVERIFY(writeFile(paths.signatureFile, signature.body));
        QVERIFY(writeFile(paths.keyFile, readFile(m_product.publicKey())));
        QVERIFY(writeFile(paths.updaterFile, carriedUpdater()));
        // The updater gets mode 0500 (owner read and execute) and the folder 0700 (owner only).
        QVERIFY(QFile::setPermissions(paths.updaterFile,
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
        const QByteArray program = readFile(programFile());

        // The signature is valid, so only the version comparison inside the updater can refuse;
        // exit code 4 and the unchanged program file show that it did.
        const Run run = runProgram(paths.updaterFile, {updaterParameter(programFile()), folder});
        QCOMPARE(run.exitCode, 4); // refused
        QVERIFY2(run.err.contains(QStringLiteral("Versiunea noua 10.0.15 este mai veche decat "
                                                 "versiunea 10.0.16")),
                 qPrintable(run.err));
        QCOMPARE(readFile(programFile()), program);
    }

    /// Check, download, signature, updater: against the real server, which
    /// publishes an older release too by now; the later one installs, and
    /// the updater then replaces a stand-in program once it has ended.
    void updateFromTheProductServer() {
        // The real server and its own key replace the test fixtures; standIn is called again
        // because unknownLengthLeavesTheBarAtZeroUntilTheEnd left release.bin at the program path.
        useServer(m_product.url());
        useUpdateKey(m_product.publicKey());
        QCOMPARE(standIn(QFileInfo(programFile()).absolutePath()), programFile());
        const QByteArray oldProgram = readFile(programFile());
        // From here on, standIn names this process, not the helper function. It runs the file
        // copied from /bin/sleep for 120 seconds, so the program is still running when the updater
        // starts.
        QProcess standIn;
        standIn.start(programFile(), {QStringLiteral("120")});
        QVERIFY(standIn.waitForStarted());

        RecordingServices log;
        const auto frm = makeWindow(log);
        frm->butContinua1->click();
        QCOMPARE(frm->pagina->currentWidget(), frm->tabExistaUpdate);
        QCOMPARE(frm->lblVersiuneServer->text(), QStringLiteral("10.0.17"));
        // The offered URL is the product server's download path for 10.0.17.
        QCOMPARE(frm->installer->offeredUrl(),
                 m_product.url() + "/orbitdesk/online/descarcare/10.0.17/quizora");

        QList<int> percents;
        connect(frm->installer, &UpdateInstaller::work, frm.get(),
                [&] { percents << frm->progres->value(); });
        frm->butContinua2->click();
        QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(u'\n')));
        // The size comes from the HEAD answer's Content-Length, the exact length of m_release.
        QCOMPARE(frm->installer->updateSize(), qint64(m_release.size()));
        QVERIFY(percents.size() > 1);
        // The percentages never go down during the download.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        QCOMPARE(frm->progres->value(), 100);
        QCOMPARE(frm->txtMesaj->text(), QStringLiteral("Actualizare aplicatie..."));
        QCOMPARE(m_programEnds, 1);
        QVERIFY(!frm->isVisible());
        const UpdatePaths paths = updatePaths(frm->installer->folder(), programFile());
        QCOMPARE(readFile(paths.downloadedFile), m_release);
        QVERIFY(QFileInfo(paths.updaterFile).isExecutable());

        // The updater waits for the program to end before it touches it.
        const QString updaterLog = paths.updaterLog;
        // While the standIn process runs, the updater only logs that it is waiting and leaves the
        // program file unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(updaterLog).contains("astept inchiderea programului"),
                                 15000);
        QCOMPARE(readFile(programFile()), oldProgram);
        // Ending the process lets the updater go on and replace the file.
        standIn.kill();
        QVERIFY(standIn.waitForFinished());
        // The log's last line comes after the replacement.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(updaterLog).contains("a fost inlocuit"), 15000);
        QCOMPARE(readFile(programFile()), m_release);
        // standInMode is 0751 (owner rwx, group rx, other x); the replacement must keep those
        // bits.
        QCOMPARE(modeOf(programFile()), standInMode);
    }
};

// Registers a factory for this test object; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
static RegisterTest registerTestRegisterUpdate([] { return new TestRegisterUpdate; });
#include "test_registerupdate.moc"
