// SPDX-License-Identifier: GPL-3.0-or-later
#include "releaseserver.h"
#include "runprogram.h"
#include "updatefolder.h"
#include "updateinstaller.h"
#include "updaterresource.h"
#include "updatesignature.h"
#include "updatetestsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests UpdateInstaller::apply() on Unix against local servers: fetching the release and its
// signature, verifying them, writing a private update folder and starting the updater. The start
// is only recorded in m_starts. installerFor builds each installer from fixtures, own version
// 10.0.16 and an offer of 10.0.17, and init empties the temporary folder before each test. That
// lets tempEntries and expectNothingLeft show that a refused, cancelled or failed update writes
// and starts nothing. Other tests plant names, cancel at each step and send redirects, endless or
// slow bodies and offers to refuse.
const QString started = QStringLiteral("started");
const QString cancelled = QStringLiteral("cancelled");

/// How apply() ended: `started`, `cancelled`, or the failure's text.
QString ended(const Result<UpdateInstaller::Outcome>& applied) {
    // A failed Result gives its message; an ok one maps Started to "started" and any other outcome
    // to "cancelled", so each test compares one string across all three ends.
    if (!applied)
        return applied.message();
    return *applied == UpdateInstaller::Outcome::Started ? started : cancelled;
}

// One recorded call of the runProgram hook.
struct Start {
    QString file;
    QStringList arguments;
    int flags = 0;
};

/// Where a test interferes with an update.
enum class Step { Before, Head, AfterHead, Download, Signature, BeforeWriting };

} // namespace

// Registered so that Step can be a QTest column.
Q_DECLARE_METATYPE(Step)

class TestUpdateInstaller : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every updater start the installer asked for; init clears it before each test.
    QList<Start> m_starts;

    QString tempFolder() const { return m_dir.filePath(QStringLiteral("temp")); }
    QString programFile() const { return m_dir.filePath(QStringLiteral("programs/quizora")); }
    // Hidden and system entries are listed too, so a dot-file left behind still fails
    // expectNothingLeft.
    QStringList tempEntries() const {
        return QDir(tempFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    /// An installer offering 10.0.17 from `server`, that records the
    /// updater's start instead of starting it.
    std::unique_ptr<UpdateInstaller> installerFor(const TinyHttpServer& server) {
        auto installer = std::make_unique<UpdateInstaller>();
        UpdateInstaller::Setup& setup = installer->setup();
        setup.programFile = programFile();
        setup.tempFolder = tempFolder();
        setup.ownVersion = QStringLiteral("10.0.16");
        // keys are what releases are checked against; updaterKey is written into the update
        // folder, where signedReleaseReachesTheUpdater reads it back as update-key.pub.
        setup.keys = {fixture("test-update.pub")};
        setup.updaterKey = fixture("test-update.pub");
        // By default no root is needed, so the updater in the update folder is started; tests of
        // the other case replace this hook.
        setup.needsRoot = [](const QString&) { return false; };
        // The start is recorded, not run, and 0 is returned as an unwaited RunProgram would on
        // success.
        setup.runProgram = [this](const QString& file, const QStringList& arguments, int flags) {
            m_starts.append({file, arguments, flags});
            return 0;
        };
        // releasePath is where serveRelease puts the release on the server.
        installer->setOffer(QStringLiteral("10.0.17"), server.url(releasePath));
        return installer;
    }

    // Each failure path must end with an empty temporary folder and no updater start.
    void expectNothingLeft() {
        QCOMPARE(tempEntries(), QStringList());
        QCOMPARE(m_starts.size(), 0);
    }

private Q_SLOTS:
    // Removing and recreating the folder gives each test an empty one, even after a test that
    // failed midway.
    void init() {
        m_starts.clear();
        QDir(tempFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(tempFolder()));
    }

    void checkKeepsOnlyAnOffer() {
        TinyHttpServer server;
        // The handler captures answer by reference, so the second check below sees the changed
        // text.
        QByteArray answer = "OK|-|10.0.17|-|http://h/q";
        server.handler = [&](const QByteArray&) { return TinyHttpServer::response(200, answer); };
        const auto installer = installerFor(server);
        QCOMPARE(installer->check(server.url(), QStringLiteral("id")).kind,
                 UpdateAnswer::Kind::NewVersion);
        QCOMPARE(installer->offeredUrl(), QStringLiteral("http://h/q"));
        // A later up-to-date answer must not clear the offer found earlier: version 10.0.17 and
        // its url stay.
        answer = "OK|-|10.0.16|-|http://h/other";
        QCOMPARE(installer->check(server.url(), QStringLiteral("id")).kind,
                 UpdateAnswer::Kind::UpToDate);
        QCOMPARE(installer->offeredUrl(), QStringLiteral("http://h/q"));
        QCOMPARE(installer->offeredVersion(), QStringLiteral("10.0.17"));
    }

    void signedReleaseReachesTheUpdater() {
        TinyHttpServer server;
        // 200 KiB of padding after the fixture gives the download some length to report progress
        // over.
        const QByteArray release = fixture("release.bin") + QByteArray(qsizetype{200} * 1024, '#');
        // signedAs ties the signature to version 10.0.17, the version on offer.
        const QByteArray signature = signedAs(QStringLiteral("10.0.17"), release);
        serveRelease(server, release, signature);
        const auto installer = installerFor(server);
        QSignalSpy status(installer.get(), &UpdateInstaller::statusChanged);
        QSignalSpy work(installer.get(), &UpdateInstaller::work);
        QSignalSpy ends(installer.get(), &UpdateInstaller::workEnd);

        QCOMPARE(ended(installer->apply()), started);
        QCOMPARE(installer->updateSize(), release.size());
        // Exactly two status texts: one as the download starts and one as the update is handed
        // over.
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(0).at(0).toString(),
                 QStringLiteral("Descarcare fisier de actualizare..."));
        QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("Actualizare aplicatie..."));
        QVERIFY(!work.isEmpty());
        // The last work signal reports the whole release.
        QCOMPARE(work.constLast().at(0).toLongLong(), release.size());
        QCOMPARE(ends.size(), 1);

        // One folder of this update, private to this user, holds it all.
        const QStringList entries = tempEntries();
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.constFirst().startsWith(QStringLiteral("quizora-update-")));
        const QString folder = QDir(tempFolder()).filePath(entries.constFirst());
        QCOMPARE(installer->folder(), folder);
        // lstat, not stat, so a link in place of the folder would be seen as a link; masking with
        // 07777 and expecting 0700 also rules out set-id and sticky bits.
        struct stat info {};
        QCOMPARE(lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        const UpdatePaths paths = updatePaths(folder, programFile());
        QCOMPARE(readFile(paths.downloadedFile), release);
        QCOMPARE(readFile(paths.signatureFile), signature);
        QCOMPARE(readFile(paths.keyFile), fixture("test-update.pub"));
        QCOMPARE(readFile(paths.updaterFile), carriedUpdater());
        // The updater written from the carried copy has to be executable to be started.
        QVERIFY(QFileInfo(paths.updaterFile).isExecutable());

        QCOMPARE(m_starts.size(), 1);
        QCOMPARE(m_starts.at(0).file, paths.updaterFile);
        // The updater receives the program's path and the update folder, runs hidden and may ask
        // for elevation.
        QCOMPARE(m_starts.at(0).arguments, QStringList({programFile(), folder}));
        QCOMPARE(m_starts.at(0).flags, int(runHidden | runElevated));
    }

    /// Started as root, the updater must be one the user cannot swap: without
    /// such a copy the update is refused, never run from the user's folder.
    void updateNeedingRootStartsTheInstalledUpdater_data() {
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<bool>("othersMayWrite"); // the installed updater's folder
        QTest::addColumn<bool>("installedStarts");
        QTest::newRow("needs root") << true << false << true;
        // For the user's own program the installed copy is passed over and the updater in the
        // update folder starts.
        QTest::newRow("the user's own program") << false << false << false;
    }
    void updateNeedingRootStartsTheInstalledUpdater() {
        QFETCH(bool, needsRoot);
        QFETCH(bool, othersMayWrite);
        QFETCH(bool, installedStarts);
        if (installedStarts && geteuid() != 0)
            QSKIP("only root can make a file that only root can change");
        const QString libexec = m_dir.filePath(QStringLiteral("libexec"));
        const QString installed = libexec + QStringLiteral("/quizora-updater");
        QVERIFY(writeFile(installed, carriedUpdater()));
        // The folder is readable and searchable by others, and writable by them only when
        // othersMayWrite is set.
        QVERIFY(QFile::setPermissions(
            libexec, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadOther | QFileDevice::ExeOther |
                         (othersMayWrite ? QFileDevice::WriteOther : QFileDevice::Permissions())));
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        const auto installer = installerFor(server);
        installer->setup().installedUpdater = installed;
        installer->setup().needsRoot = [needsRoot](const QString&) { return needsRoot; };

        QCOMPARE(ended(installer->apply()), started);
        QCOMPARE(m_starts.size(), 1);
        QCOMPARE(m_starts.at(0).file,
                 installedStarts ? installed
                                 : updatePaths(installer->folder(), programFile()).updaterFile);
        // Whichever updater starts, its second argument is the update folder.
        QCOMPARE(m_starts.at(0).arguments.value(1), installer->folder());
    }

    void updateNeedingRootWithoutASafeUpdaterIsRefused_data() {
        QTest::addColumn<bool>("installedExists");
        // A copy in a folder others may write to must be refused just as a missing one.
        QTest::newRow("installed copy others may change") << true;
        QTest::newRow("no installed copy") << false;
    }
    void updateNeedingRootWithoutASafeUpdaterIsRefused() {
        QFETCH(bool, installedExists);
        const QString libexec = m_dir.filePath(QStringLiteral("libexec"));
        const QString installed = libexec + QStringLiteral("/quizora-updater");
        if (installedExists) {
            QVERIFY(writeFile(installed, carriedUpdater()));
            QVERIFY(QFile::setPermissions(libexec,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther));
        }
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        const auto installer = installerFor(server);
        installer->setup().installedUpdater = installed;
        installer->setup().needsRoot = [](const QString&) { return true; };

        const Result<UpdateInstaller::Outcome> applied = installer->apply();
        // The refusal comes before any folder is made and before anything is started.
        QVERIFY(!applied);
        QVERIFY(applied.message().contains(QStringLiteral("administratorul de pachete")));
        QVERIFY(m_starts.isEmpty());
        QVERIFY(installer->folder().isEmpty());
    }

    void refusedUpdateLeavesNothing_data() {
        QTest::addColumn<QByteArray>("file");      // null: not found
        QTest::addColumn<QByteArray>("signature"); // null: not found
        QTest::addColumn<qint64>("declared");      // -1: the file's size
        QTest::addColumn<QString>("program");      // empty: the usual one
        QTest::addColumn<QString>("message");      // empty: the failure's own text
        const QByteArray file = fixture("release.bin");
        const QByteArray signature = fixture("release.bin.sig");
        QByteArray tampered = file;
        // One changed byte breaks the signature while keeping the size.
        tampered[12] = 'X';
        const QString unsigned_ = QLatin1String(unsignedUpdateText);
        QTest::newRow("tampered file")
            << tampered << signature << qint64(-1) << QString() << unsigned_;
        QTest::newRow("no signature")
            << file << QByteArray() << qint64(-1) << QString() << unsigned_;
        // One added byte: the signature is valid, but for another file.
        QTest::newRow("signature of another file")
            << file + "\n"
            << signature << qint64(-1) << QString() << unsigned_;
        // A signature from sign() over the file with the test key, not from signedAs, must be
        // refused as unsigned; a failed signing leaves an empty signature, refused the same way.
        QTest::newRow("signature in the old form")
            << file << sign(fixture("test-update.key"), file).value_or(QByteArray()) << qint64(-1)
            << QString() << unsigned_;
        // Validly signed, but for 9.0.1: an older release can't be passed off under the offered
        // 10.0.17.
        QTest::newRow("an older release under the offered version")
            << file << signedAs(QStringLiteral("9.0.1"), file) << qint64(-1) << QString()
            << "Fisierul descarcat este semnat pentru versiunea 9.0.1, nu pentru versiunea "
               "oferita 10.0.17. Actualizarea a fost oprita.";
        // A missing file fails with its own text, checked only to be non-empty and unlike the
        // unsigned text.
        QTest::newRow("file not found")
            << QByteArray() << signature << qint64(-1) << QString() << QString();
        // A declared 300 MiB is beyond the 256 MiB limit.
        QTest::newRow("over 256 MiB") << file << signature << qint64(300) * 1024 * 1024 << QString()
                                      << "Fisierul de actualizare depaseste 256 MiB. "
                                         "Actualizarea a fost oprita.";
        // A program path holding "%32" is refused before any request is sent, as checked below.
        QTest::newRow("program path with %32")
            << file << signature << qint64(-1) << m_dir.filePath(QStringLiteral("a%32b/quizora"))
            << "Calea programului contine \"%32\", pe care programul de actualizare l-ar citi "
               "ca spatiu si ar inlocui alt fisier. Mutati programul intr-un dosar fara \"%32\" "
               "in nume. Actualizarea a fost oprita.";
    }
    void refusedUpdateLeavesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, signature);
        QFETCH(qint64, declared);
        QFETCH(QString, program);
        QFETCH(QString, message);
        TinyHttpServer server;
        serveRelease(server, file, signature, declared);
        const auto installer = installerFor(server);
        if (!program.isEmpty())
            installer->setup().programFile = program;

        const Result<UpdateInstaller::Outcome> applied = installer->apply();
        QVERIFY(!applied);
        if (message.isEmpty())
            QVERIFY(!applied.message().isEmpty() &&
                    applied.message() != QLatin1String(unsignedUpdateText));
        else
            QCOMPARE(applied.message(), message);
        // Only the "%32" row sets a program, and it must fail before the server sees a request.
        if (!program.isEmpty())
            QCOMPARE(server.requests.size(), 0);
        QVERIFY(installer->folder().isEmpty());
        expectNothingLeft();
    }

    /// Something planted at a name the update writes: never written through.
    void plantedNamesAreNeverWritten_data() {
        QTest::addColumn<bool>("inUpdateFolder"); // else the shared temporary folder
        QTest::addColumn<QString>("name");        // "*" : the program's name with ".tmp"
        QTest::addColumn<bool>("link");           // else a file of someone else
        // For both a link and a foreign file, rows cover the four names the update writes in its
        // own folder and two names in the shared temporary folder.
        for (const bool link : {true, false}) {
            const char* kind = link ? "link" : "foreign file";
            for (const char* name : {"*", "*.sig", "update-key.pub", "update.exe"})
                QTest::addRow("%s at %s in the update's folder", kind, name)
                    << true << QString::fromLatin1(name) << link;
            for (const char* name : {"*", "update.exe"})
                QTest::addRow("%s at %s in the temporary folder", kind, name)
                    << false << QString::fromLatin1(name) << link;
        }
    }
    void plantedNamesAreNeverWritten() {
        QFETCH(bool, inUpdateFolder);
        QFETCH(QString, name);
        QFETCH(bool, link);
        // "*" becomes the downloaded file's name, the program's name with .tmp.
        name.replace(u'*', QStringLiteral("quizora.tmp"));
        const QString victim = m_dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(victim, "the victim's notes"));
        const QByteArray planted = "planted by someone else";
        // A link points at the victim's notes, so writing through it would change them; a plain
        // file stands for a file of someone else.
        auto plant = [&](const QString& folder) {
            const QString path = QDir(folder).filePath(name);
            return link ? QFile::link(victim, path) : writeFile(path, planted);
        };
        if (!inUpdateFolder)
            QVERIFY(plant(tempFolder()));
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        const auto installer = installerFor(server);
        bool planted_ = false;
        // The folder is made just before the download starts.
        connect(installer.get(), &UpdateInstaller::statusChanged, this, [&](const QString& text) {
            if (inUpdateFolder && text == QLatin1String("Descarcare fisier de actualizare..."))
                planted_ = plant(installer->folder());
        });

        const QString outcome = ended(installer->apply());
        // In every row the victim's notes stay untouched.
        QCOMPARE(readFile(victim), QByteArray("the victim's notes"));
        if (!inUpdateFolder) {
            // Names in the shared folder are none of the update's business.
            QCOMPARE(outcome, started);
            const QFileInfo left(QDir(tempFolder()).filePath(name));
            // The entry planted in the shared folder stays as it was: still a link, or still
            // holding its own text.
            QCOMPARE(left.isSymLink(), link);
            if (!link)
                QCOMPARE(readFile(left.filePath()), planted);
            return;
        }
        QVERIFY(planted_);
        QVERIFY2(outcome.startsWith(QStringLiteral("In dosarul actualizarii exista deja ")),
                 qPrintable(outcome));
        // The failure names the planted entry, and the update's folder is removed with all it
        // held.
        QVERIFY(outcome.endsWith(name + ". Actualizarea a fost oprita."));
        expectNothingLeft();
    }

    void cancelAtAnyStepLeavesNothing_data() {
        QTest::addColumn<Step>("step");
        QTest::newRow("before it starts") << Step::Before;
        QTest::newRow("during HEAD") << Step::Head;
        QTest::newRow("between HEAD and the download") << Step::AfterHead;
        QTest::newRow("during the download") << Step::Download;
        QTest::newRow("during the signature's request") << Step::Signature;
        QTest::newRow("before the files are written") << Step::BeforeWriting;
    }
    void cancelAtAnyStepLeavesNothing() {
        QFETCH(Step, step);
        TinyHttpServer server;
        // 256 KiB of padding makes the download long enough to give work signals to cancel on.
        const QByteArray release = fixture("release.bin") + QByteArray(qsizetype{256} * 1024, '#');
        serveRelease(server, release, signedAs(QStringLiteral("10.0.17"), release));
        const auto installer = installerFor(server);
        // The normal handler is kept, so requests that aren't held are answered as usual.
        const TinyHttpServer::Handler serve = server.handler;
        server.handler = [&](const QByteArray& request) {
            const QByteArray line = TinyHttpServer::requestLine(request);
            // Head holds the HEAD request and Signature the signature's; ".sig " with its blank
            // matches only the request line of the signature file.
            const bool held = (step == Step::Head && line.startsWith("HEAD")) ||
                              (step == Step::Signature && line.contains(".sig "));
            if (!held)
                return serve(request);
            // Held unanswered: only the cancel can end the request.
            QTimer::singleShot(0, installer.get(), &UpdateInstaller::cancel);
            return QByteArray();
        };
        connect(installer.get(), &UpdateInstaller::statusChanged, this, [&](const QString& text) {
            // AfterHead cancels on the download status, BeforeWriting on the status that comes
            // before the files are handed over.
            if ((step == Step::AfterHead && text.startsWith(QLatin1String("Descarcare"))) ||
                (step == Step::BeforeWriting && text.startsWith(QLatin1String("Actualizare"))))
                installer->cancel();
        });
        connect(installer.get(), &UpdateInstaller::work, this, [&] {
            // The first progress signal cancels the download.
            if (step == Step::Download)
                installer->cancel();
        });
        if (step == Step::Before)
            installer->cancel();

        // Every step ends as cancelled, not as a failure, and removes the update's folder.
        QCOMPARE(ended(installer->apply()), cancelled);
        QVERIFY(installer->folder().isEmpty());
        expectNothingLeft();
        // A cancel before apply sends no request at all.
        if (step == Step::Before)
            QCOMPARE(server.requests.size(), 0);
    }

    /// An offer the program must not take: refused before any request.
    void offerRefusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url"); // "*": the release on the test server
        QTest::addColumn<QString>("message");
        const QString older =
            QStringLiteral("Versiunea oferita %1 nu este mai noua decat versiunea "
                           "10.0.16 a programului. Actualizarea a fost oprita.");
        const QString notWeb = QStringLiteral("Adresa de descarcare oferita nu este o adresa http "
                                              "sau https. Actualizarea a fost oprita.");
        QTest::newRow("older version") << "10.0.15"
                                       << "*" << older.arg(QStringLiteral("10.0.15"));
        QTest::newRow("own version") << "10.0.16"
                                     << "*" << older.arg(QStringLiteral("10.0.16"));
        // 10.0.9 is older than 10.0.16 when compared as numbers.
        QTest::newRow("older, compared as numbers") << "10.0.9"
                                                    << "*" << older.arg(QStringLiteral("10.0.9"));
        // A version with a suffix gets the same not-newer text.
        QTest::newRow("not a version") << "10.0.17-x"
                                       << "*" << older.arg(QStringLiteral("10.0.17-x"));
        // A named pipe: opening it would block the window's thread for good.
        QTest::newRow("file:") << "10.0.17"
                               << "file:" << notWeb;
        // Only http and https addresses are taken; ftp and data addresses get the same refusal.
        QTest::newRow("ftp:") << "10.0.17"
                              << "ftp://127.0.0.1/quizora" << notWeb;
        QTest::newRow("data:") << "10.0.17"
                               << "data:application/octet-stream;base64,IyEvYmluL3NoCg==" << notWeb;
    }
    void offerRefusedBeforeAnyRequest() {
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, message);
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        QFile::remove(fifo);
        // The fifo is made fresh for each row, after removing the previous row's.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TinyHttpServer server;
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        const auto installer = installerFor(server);
        // "*" stands for the real release, so rows using it are refused on the version alone.
        if (url == QLatin1String("*"))
            url = server.url(releasePath);
        else if (url == QLatin1String("file:"))
            url = QUrl::fromLocalFile(fifo).toString();
        installer->setOffer(version, url);

        QCOMPARE(ended(installer->apply()), message);
        // No request reaches the server and nothing is written or started.
        QCOMPARE(server.requests.size(), 0);
        expectNothingLeft();
    }

    /// A redirect is followed only to another http or https address.
    void redirectsOnlyToWebAddresses_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("location"); // "*": the release elsewhere on the server
        // Each non-web scheme is tried as the redirect target of the HEAD and of the GET, with one
        // control row redirecting to another http path.
        for (const char* verb : {"HEAD", "GET"}) {
            QTest::addRow("%s to file:", verb)
                << QByteArray(verb) << QByteArray("file:///etc/passwd");
            QTest::addRow("%s to ftp:", verb)
                << QByteArray(verb) << QByteArray("ftp://127.0.0.1/quizora");
            QTest::addRow("%s to data:", verb)
                << QByteArray(verb) << QByteArray("data:application/octet-stream;base64,AAAA");
            QTest::addRow("%s to http", verb) << QByteArray(verb) << QByteArray("*");
        }
    }
    void redirectsOnlyToWebAddresses() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, location);
        const bool followed = location == "*";
        TinyHttpServer server;
        const QByteArray elsewhere = "/mirror/quizora";
        // For the control row the redirect points at a second path on the same server.
        if (followed)
            location = server.url(QString::fromLatin1(elsewhere)).toUtf8();
        serveRelease(server, fixture("release.bin"), fixture("release.bin.sig"));
        const TinyHttpServer::Handler serve = server.handler;
        server.handler = [&](const QByteArray& request) {
            const QByteArray line = TinyHttpServer::requestLine(request);
            // Only the chosen verb on the release path is redirected; every other request is
            // served.
            if (line.startsWith(verb + ' ' + releasePath.toUtf8() + ' '))
                return TinyHttpServer::response(302, "moved", "Location: " + location + "\r\n");
            QByteArray moved = request;
            // Requests for the mirror path are rewritten to the release path, so the kept handler
            // serves the release there too.
            return serve(moved.replace(elsewhere + ' ', releasePath.toUtf8() + ' '));
        };
        const auto installer = installerFor(server);

        const QString outcome = ended(installer->apply());
        if (followed) {
            QCOMPARE(outcome, started);
            return;
        }
        const QString expected =
            QStringLiteral("Serverul a trimis cererea mai departe, la o "
                           "adresa (\"%1:\")")
                .arg(QString::fromLatin1(location.left(location.indexOf(':'))));
        QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
        expectNothingLeft();
    }

    /// Whatever the server sends, the download goes to the file as it comes:
    /// the process never holds much more than when it started.
    void downloadMemoryStaysBounded_data() {
        QTest::addColumn<QByteArray>("headAnswer");
        QTest::addColumn<QByteArray>("getHead");
        QTest::addColumn<QString>("message");
        const QByteArray noLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        // 83886080 bytes is 80 MiB.
        const QByteArray big = "HTTP/1.1 200 OK\r\nContent-Length: 83886080\r\n\r\n";
        // No length anywhere: the server sends on until the 96 MiB bound set below stops the
        // download.
        QTest::newRow("endless body, no length anywhere")
            << noLength << noLength
            << "Fisierul de actualizare depaseste 96 MiB. Actualizarea a fost oprita.";
        // HEAD announces 100000 bytes, but the GET sends without end; the download stops once more
        // than the announced size has arrived.
        QTest::newRow("HEAD announces little, then no end")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") << noLength
            << "Serverul a trimis mai mult decat marimea anuntata de 100000 de octeti. "
               "Actualizarea a fost "
               "oprita.";
        // 80 MiB announced and sent in full stays under the bound, then fails on its signature.
        QTest::newRow("80 MiB as announced, unsigned")
            << big << big << QString::fromLatin1(unsignedUpdateText);
    }
    void downloadMemoryStaysBounded() {
        QFETCH(QByteArray, headAnswer);
        QFETCH(QByteArray, getHead);
        QFETCH(QString, message);
        EndlessServer server;
        server.headAnswer = headAnswer;
        server.getHead = getHead;
        // The temporary TinyHttpServer only serves to build the installer; the offer is then
        // pointed at the endless server.
        const auto installer = installerFor(TinyHttpServer());
        installer->setOffer(QStringLiteral("10.0.17"), server.url());
        // Above the bound, so that a download held in memory would break it.
        installer->setup().maxBytes = qint64{96} * 1024 * 1024;
        // Resetting the peak first makes VmHWM measure this apply alone, against VmRSS as the
        // resident size before it.
        QVERIFY(resetPeakMemory());
        const qint64 idle = memoryOfThisProcess("VmRSS");

        const QString outcome = ended(installer->apply());
        const qint64 peak = memoryOfThisProcess("VmHWM");
        QCOMPARE(outcome, message);
        // At least the announced 100000 bytes were sent, so each row really streamed.
        QVERIFY(server.sent >= qint64{100000});
        // The peak may rise less than 64 MiB above idle, below both the 80 MiB body and the 96 MiB
        // bound, so a body held in memory would fail this.
        QVERIFY2(peak - idle < qint64{64} * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MiB above idle").arg((peak - idle) >> 20)));
        expectNothingLeft();
    }

    /// A download that crawls is stopped: too few bytes in a window, or not
    /// done by the deadline its size allows.
    void slowDownloadIsStopped_data() {
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<QByteArray>("trickleBytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("one byte at a time")
            << 20 << QByteArray("x")
            << "Descarcarea a fost oprita: serverul a trimis mai putin de 1024 de octeti in 0.3 s.";
        QTest::newRow("steady, but slower than its size allows")
            << 50 << QByteArray(2048, 'x')
            << "Descarcarea a fost oprita: nu s-a terminat in 1 s, cat ajunge pentru marimea "
               "anuntata de 10485760 de octeti.";
    }
    void slowDownloadIsStopped() {
        QFETCH(int, trickleMs);
        QFETCH(QByteArray, trickleBytes);
        QFETCH(QString, message);
        EndlessServer server;
        server.headAnswer = server.getHead =
            "HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\nConnection: close\r\n\r\n";
        server.trickleMs = trickleMs;
        server.trickleBytes = trickleBytes;
        const auto installer = installerFor(TinyHttpServer());
        installer->setOffer(QStringLiteral("10.0.17"), server.url());
        // 1 KiB in every 0.3 s; done within 0.3 s plus a second per 10 MiB.
        installer->setup().limits = {300, 1024, 300, qint64{10} * 1024 * 1024};

        QCOMPARE(ended(installer->apply()), message);
        expectNothingLeft();
    }

    void leftoversOfThisUserOnly() {
        const QDir temp(tempFolder());
        // Two leftover folders of this user, with their contents, must be removed.
        QVERIFY(writeFile(temp.filePath(QStringLiteral("quizora-update-a1/update.exe")), "old"));
        QVERIFY(writeFile(temp.filePath(QStringLiteral("quizora-update-b2/quizora.tmp")), "old"));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(writeFile(elsewhere + QStringLiteral("/keep.txt"), "keep"));
        // A link named like a leftover, a plain file with the prefix and an unrelated folder must
        // all stay, and the link's target must not be emptied.
        QVERIFY(QFile::link(elsewhere, temp.filePath(QStringLiteral("quizora-update-link"))));
        QVERIFY(writeFile(temp.filePath(QStringLiteral("quizora-update-file")), "keep"));
        QVERIFY(writeFile(temp.filePath(QStringLiteral("other/quizora.tmp")), "keep"));
        QStringList kept = {QStringLiteral("other"), QStringLiteral("quizora-update-file"),
                            QStringLiteral("quizora-update-link")};
        // Only root can hand a folder to another owner; a leftover of another user must stay.
        if (geteuid() == 0) {
            const QString foreign = temp.filePath(QStringLiteral("quizora-update-c3"));
            QVERIFY(writeFile(foreign + QStringLiteral("/quizora.tmp"), "theirs"));
            QVERIFY(chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
            kept << QStringLiteral("quizora-update-c3");
        }
        // entryList sorts by name by default, so kept is sorted to compare equal.
        kept.sort();

        removeUpdateLeftovers(tempFolder());
        QCOMPARE(tempEntries(), kept);
        QCOMPARE(readFile(elsewhere + QStringLiteral("/keep.txt")), QByteArray("keep"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "test_updateinstaller.moc"
