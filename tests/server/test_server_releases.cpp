// SPDX-License-Identifier: GPL-3.0-or-later
// The update service: the newest signed release offered, its download
// streamed, and a download never cut by other connections.
#include "boundedtcpserver.h"
#include "rawhttp.h"
#include "serverfixture.h"
#include "signing.h"
#include "text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTcpSocket>
#include <algorithm>
#include <vector>

namespace {

// The request line's start for the 16 MiB release the streaming tests publish.
const QByteArray bigReleaseGet =
    "GET " + QByteArray(wire::releasePrefix.latin1()) + "9.0.0/Mare.exe";

} // namespace

class ReleasesTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startServer(); }

    void updateCheckOffersTheNewestSignedRelease() {
        // Before any release the answer names the server's own version, so
        // the program reports itself up to date.
        const Answer none = postUpdateCheck();
        QCOMPARE(none.status, 200);
        QCOMPARE(none.body, QByteArray("OK|-|10.0.16|-|"));

        const QString keys = m_dir.filePath(QStringLiteral("keys"));
        QVERIFY(writeKeyPair(keys));
        QVERIFY(!writeKeyPair(keys)); // an existing key is never replaced
        QCOMPARE(QFile::permissions(keys + QStringLiteral("/quizora-update.key")) & 0x0077, 0);
        QFile publicKey(keys + QStringLiteral("/quizora-update.pub"));
        QVERIFY(publicKey.open(QIODevice::ReadOnly));
        const QByteArray publicPem = publicKey.readAll();

        QByteArray program(300000, Qt::Uninitialized);
        for (qsizetype i = 0; i < program.size(); ++i)
            program[i] = char((i * 7919) >> 3);
        const QString file = m_dir.filePath(QStringLiteral("Quizora.exe"));
        QVERIFY(writeBytes(file, program));
        const QString key = keys + QStringLiteral("/quizora-update.key");
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.17"), file, key));
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("10.0.17"), file, key));
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("10.0.19"), file,
                                keys + QStringLiteral("/quizora-update.pub")));
        QVERIFY(!publishRelease(*m_storage, QStringLiteral("../x"), file, key));
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.18"), file, key));

        const Answer check = postUpdateCheck();
        QCOMPARE(check.status, 200);
        const QStringList parts = splitBy(QStringLiteral("|-|"), QString::fromUtf8(check.body));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], QStringLiteral("OK"));
        QCOMPARE(parts[1], QStringLiteral("10.0.18"));
        QVERIFY(parts[2].startsWith(m_base + u'/'));

        const QString path = parts[2].mid(m_base.size());
        const Answer head = send("HEAD", path);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.contentLength, program.size());
        QVERIFY(head.body.isEmpty());
        const Answer download = get(path);
        QCOMPARE(download.body, program);
        const Answer signature = get(path + QStringLiteral(".sig"));
        QCOMPARE(signature.status, 200);
        // The signature vouches for the version and the file together.
        const std::optional<ReleaseSignature> read = readReleaseSignatureFile(signature.body);
        QVERIFY(read);
        QCOMPARE(read->version, QStringLiteral("10.0.18"));
        QVERIFY(
            verify(publicPem, releaseSignedText(read->version, download.body), read->signature));
        QVERIFY(!verify(publicPem, releaseSignedText(QStringLiteral("10.0.19"), download.body),
                        read->signature));
        QCOMPARE(get(path + QStringLiteral(".old")).status, 404);

        // The file is kept once on disk, named by its SHA-256.
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
        QCOMPARE(QDir(m_storage->filesFolder()).entryList(QDir::Files), QStringList{sha});

        // The highest version is offered, not the one published last; taking
        // it back offers the one below.
        const auto offered = [this] {
            return splitBy(QStringLiteral("|-|"), QString::fromUtf8(postUpdateCheck().body))
                .value(1);
        };
        QVERIFY(publishRelease(*m_storage, QStringLiteral("10.0.5"), file, key));
        QCOMPARE(offered(), QStringLiteral("10.0.18"));
        const Result<bool> removed = m_storage->removeRelease(QStringLiteral("10.0.18"));
        QVERIFY(removed);
        QCOMPARE(*removed, true);
        QCOMPARE(offered(), QStringLiteral("10.0.17"));
        const Result<bool> removedAgain = m_storage->removeRelease(QStringLiteral("10.0.18"));
        QVERIFY(removedAgain);
        QCOMPARE(*removedAgain, false);
        QCOMPARE(get(path).status, 404);
    }

    // Slow readers of a large release: each download must cost a bounded
    // amount of the server's memory, not the whole file.
    void releaseDownloadsAreStreamed() {
        QByteArray program(qsizetype{16} * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < program.size(); ++i)
            program[i] = char((i * 31) >> 5);
        const QString file = m_dir.filePath(QStringLiteral("Mare.exe"));
        QVERIFY(writeBytes(file, program));
        QVERIFY(publishRelease(*m_storage, QStringLiteral("9.0.0"), file,
                               m_dir.filePath(QStringLiteral("keys/quizora-update.key"))));
        program.clear();
        const qint64 before = residentBytes();
        std::vector<std::unique_ptr<QTcpSocket>> readers;
        for (int i = 0; i < 8; ++i) {
            readers.push_back(std::make_unique<QTcpSocket>());
            readers.back()->setReadBufferSize(qint64{64} * 1024);
            readers.back()->connectToHost(QHostAddress::LocalHost, m_port);
            readers.back()->write(bigReleaseGet + " HTTP/1.1\r\n"
                                                  "Host: 127.0.0.1\r\n\r\n");
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(readers.begin(), readers.end(),
                        [](const auto& reader) { return reader->peek(12) == "HTTP/1.1 200"; }),
            10000);
        const qint64 grown = residentBytes() - before;
        QVERIFY2(grown < qint64{48} * 1024 * 1024, qPrintable(QString::number(grown)));
        // Others are still served meanwhile.
        QCOMPARE(get(QStringLiteral("/forum")).status, 200);

        // A client that asks to close after the answer gets all of it first.
        QTcpSocket closing;
        closing.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(closing.waitForConnected(5000));
        closing.write(bigReleaseGet + " HTTP/1.0\r\n\r\n");
        QByteArray buffer;
        const QByteArray answer = readAnswer(closing, buffer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(300).constData());
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, 16 * 1024 * 1024);
        QVERIFY(closedByPeer(closing));

        // A request pipelined behind the download must not land inside the
        // file: the file comes whole, then the connection ends.
        QTcpSocket pipelined;
        pipelined.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(pipelined.waitForConnected(5000));
        pipelined.write(bigReleaseGet +
                        " HTTP/1.1\r\n"
                        "Host: 127.0.0.1\r\n\r\nGET /forum HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        buffer.clear();
        const QByteArray first = readAnswer(pipelined, buffer);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QVERIFY(first.sliced(first.indexOf("\r\n\r\n") + 4) == original.readAll());
        QVERIFY(closedByPeer(pipelined));
        buffer += pipelined.readAll();
        QVERIFY2(buffer.isEmpty() || buffer.startsWith("HTTP/1.1 200"),
                 buffer.left(100).constData());
    }

    // Connections that never complete a head fill the server at its cap: the
    // download under way goes on whole, and they make room for each other.
    void newcomersAtTheCapNeverCutADownload() {
        WebServer server(*m_storage);
        BoundedTcpServer::Limits limits;
        limits.maxDescriptors = 8;
        server.setConnectionLimits(limits);
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        QTcpSocket download;
        download.setReadBufferSize(qint64{64} * 1024);
        download.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(download.waitForConnected(5000));
        download.write(bigReleaseGet + " HTTP/1.1\r\n"
                                       "Host: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY(download.bytesAvailable() > 0);
        std::vector<std::unique_ptr<QTcpSocket>> halfOpen;
        for (int i = 0; i < 30; ++i) {
            halfOpen.push_back(std::make_unique<QTcpSocket>());
            halfOpen.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(halfOpen.back()->waitForConnected(5000));
            QTest::qWait(5);
        }
        download.setReadBufferSize(0);
        QByteArray buffer;
        const QByteArray answer = readAnswer(download, buffer);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, 16 * 1024 * 1024);
    }

    void oversizedBodyIsRefusedAndServingGoesOn() {
        const Answer big =
            send("POST", wire::updateCheckPath, QByteArray(qsizetype{2} * 1024 * 1024, 'x'),
                 "application/octet-stream");
        // The refusal may race the upload; either way nothing is accepted.
        QVERIFY2(big.status == 413 || (big.status == 0 && big.error != QNetworkReply::NoError),
                 qPrintable(QString::number(big.status)));
        QCOMPARE(get(QStringLiteral("/")).status, 200);
        QCOMPARE(postUpdateCheck().status, 200);
    }
};

QTEST_GUILESS_MAIN(ReleasesTest)
#include "test_server_releases.moc"
