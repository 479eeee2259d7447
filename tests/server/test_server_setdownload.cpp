// SPDX-License-Identifier: GPL-3.0-or-later
// A set's download: the text the program's reader loads, sent by the
// server itself or handed to nginx, and refused for what names no set.
#include "reader.h"
#include "serverfixture.h"
#include "url.h"

#include <QCryptographicHash>
#include <QDir>

class SetDownloadTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startServer(); }

    // Two rows cover a plain name with a blank and a name with markup and non-ASCII letters, so
    // that both reach the reader unchanged. Each row gives the expected question count, answer
    // count and first question text.
    void setDownloadServesTheTextTheReaderLoads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("firstQuestion");
        QTest::newRow("blank in the name") << "Drept penal" << 3 << 3 << "1. Intrebarea 1?";
        QTest::newRow("markup in the name, letters beyond ASCII")
            << evilName << 2 << 4 << QString::fromUtf8("1. \xC8\x98tiin\xC8\x9B\xC4\x83 1?");
    }

    void setDownloadServesTheTextTheReaderLoads() {
        QFETCH(QString, name);
        QFETCH(int, questions);
        QFETCH(int, answers);
        QFETCH(QString, firstQuestion);
        // setIdByName yields a Result holding an optional id, and value() throws if the set is
        // missing, so both row names must already be stored by the fixture.
        const qint64 id = m_storage->setIdByName(name)->value();
        // The address as the archive page hands it to xdownload, encoded the
        // way the program encodes it before the GET ("+" goes out as %2B).
        const QString setUrl = m_base + wire::setDownloadPath(name, id);
        QCOMPARE(QueryParam(setUrl, wire::setDownloadIdField), QString::number(id));
        // The part after m_base is cut off by length, which holds only while EncodeUrl leaves the
        // base address itself unchanged.
        const QString path = EncodeUrl(setUrl).mid(m_base.size());
        QVERIFY2(!path.contains(u'+'), qPrintable(path));

        const Answer body = get(path);
        QCOMPARE(body.status, 200);
        QCOMPARE(body.contentType, QByteArray("text/plain; charset=utf-8"));
        QVERIFY(!body.body.startsWith("\xEF\xBB\xBF"));
        // Every line break must be CRLF. For example, "a\r\nb\r\n" counts two of each, while one
        // bare "\n" would make the first count larger.
        QCOMPARE(body.body.count('\n'), body.body.count("\r\n"));
        // The text must close with an empty line, that is, two CRLFs in a row.
        QVERIFY(body.body.endsWith("\r\n\r\n"));

        // The reader is given the original unencoded address. The set's online id is checked
        // against the id, which that address carries in its get field.
        const LoadOutcome outcome = readDownloadedSet(body.body, setUrl);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.set.name, name);
        QCOMPARE(outcome.set.online_id, QString::number(id));
        QCOMPARE(outcome.set.question_count, questions);
        QCOMPARE(outcome.set.answer_count, answers);
        QCOMPARE(outcome.set.questions[0].correct, 1);
        QCOMPARE(outcome.set.questions[0].text, firstQuestion);

        // HEAD must report the same length as the GET body but send no body of its own.
        const Answer head = send("HEAD", path);
        QCOMPARE(head.status, 200);
        QCOMPARE(head.contentLength, body.body.size());
        QVERIFY(head.body.isEmpty());
    }

    // Behind nginx a set is sent by nginx from the files folder: the server
    // leaves the text there under its SHA-256 and names it.
    void setDownloadIsHandedToNginx() {
        // A second server runs on its own free port over the same storage, so the same set is
        // known to both servers. Only this one hands files to nginx.
        WebServer server(*m_storage);
        server.setAccelRedirect(QStringLiteral("/quizora-files"));
        const Result<quint16> listening = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY2(listening, qPrintable(listening.message()));
        const quint16 port = *listening;
        // The set name is written with %2B where it has its blank. This is the form the first test
        // shows the program sending.
        const QString path = QStringLiteral("/grile/Drept%2Bpenal.txt?get=%1").arg(m_penalId);
        // The fixture's server sends the text itself. Its SHA-256 in hex is the file name the
        // nginx server is expected to leave behind.
        const QByteArray text = get(path).body;
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());

        QNetworkReply* reply = m_net.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + path)));
        // The lambda runs a local event loop until the reply finishes and only then reads the
        // header, since the header is absent before the reply completes.
        const QByteArray header = [&] {
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            return reply->rawHeader("X-Accel-Redirect");
        }();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        // The body is empty because nginx, not the server, is meant to supply it from the named
        // file.
        QVERIFY(reply->readAll().isEmpty());
        reply->deleteLater();
        QCOMPARE(header, ("/quizora-files/" + sha).toUtf8());
        // The stored file sits in the storage's files folder under the bare hex hash, without the
        // redirect prefix.
        QFile stored(QDir(m_storage->filesFolder()).filePath(sha));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), text);
        // The folder is left as it was found.
        QVERIFY(stored.remove());
    }

    void setDownloadRefusesWhatNamesNoSet_data() {
        QTest::addColumn<QString>("path");
        // The name Stricat paired with the id of Drept penal must fail, so the name and the id
        // have to agree.
        QTest::newRow("name of another set") << "/grile/Stricat.txt?get=%1";
        QTest::newRow("unknown id") << "/grile/Drept%2Bpenal.txt?get=999999";
        QTest::newRow("no id") << "/grile/Drept%2Bpenal.txt";
        // An id that is not a whole number gets the same 404 as an unknown id, not an error of
        // another kind.
        QTest::newRow("id not a number") << "/grile/Drept%2Bpenal.txt?get=1%20OR%201=1";
        QTest::newRow("id repeated text") << "/grile/Drept%2Bpenal.txt?get=%1'";
        // Slashes encoded as %2F must not let the name climb out of the sets, and neither may an
        // extra path segment or a missing .txt.
        QTest::newRow("traversal") << "/grile/..%2F..%2F..%2Fetc%2Fpasswd.txt?get=%1";
        QTest::newRow("deeper path") << "/grile/Drept%2Bpenal.txt/x.txt?get=%1";
        QTest::newRow("no .txt") << "/grile/Drept%2Bpenal?get=%1";
    }

    void setDownloadRefusesWhatNamesNoSet() {
        QFETCH(QString, path);
        // Rows containing %1 get the id of Drept penal filled in. The "unknown id" and "no id"
        // rows are sent exactly as written.
        const Answer answer = get(path.contains(QStringLiteral("%1")) ? path.arg(m_penalId) : path);
        QCOMPARE(answer.status, 404);
    }
};

QTEST_GUILESS_MAIN(SetDownloadTest)
#include "test_server_setdownload.moc"
