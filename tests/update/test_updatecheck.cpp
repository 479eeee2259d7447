// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatecheck.h"
#include "updatefolder.h"

#include <QTest>

// Table-driven checks of the pure helpers behind the update check: reading the service's answer
// against the program's own version, the form field sent, the paths of an update's folder, the
// argument given to the updater and the download percentage. Each _data slot lists rows that the
// slot of the same name fetches and compares, so a new case needs only a new row.
// UpdateAnswer::Kind is registered as a metatype so that it can be a QTest column.
Q_DECLARE_METATYPE(UpdateAnswer::Kind)

class TestUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readUpdateAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("own");
        QTest::addColumn<UpdateAnswer::Kind>("kind");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        using Kind = UpdateAnswer::Kind;
        // Every row is read against this own version, so each expected kind follows from comparing
        // with 10.0.16.
        const QString own = QStringLiteral("10.0.16");
        // An answer has three parts split by "|-|": a status, a version and an address. A version
        // equal to the own one gives UpToDate with empty version and url, whatever address
        // follows, even an empty one.
        QTest::newRow("own version") << "OK|-|10.0.16|-|x" << own << Kind::UpToDate << ""
                                     << "";
        QTest::newRow("own version, no address") << "OK|-|10.0.16|-|" << own << Kind::UpToDate << ""
                                                 << "";
        QTest::newRow("newer") << "OK|-|10.0.17|-|http://h/u/quizora" << own << Kind::NewVersion
                               << "10.0.17"
                               << "http://h/u/quizora";
        // A man in the middle must not roll the program back to a signed older release.
        QTest::newRow("older is no update")
            << "OK|-|9.1|-|http://h/old" << own << Kind::UpToDate << ""
            << "";
        // Versions compare part by part as numbers: 9 is below 16 in the third part, although
        // "10.0.9" sorts after "10.0.16" as text.
        QTest::newRow("numbers, not text")
            << "OK|-|10.0.9|-|http://h/old" << own << Kind::UpToDate << ""
            << "";
        // 100 beats 16 as a number even though it is longer by one digit.
        QTest::newRow("a number higher by one digit")
            << "OK|-|10.0.100|-|http://h/n" << own << Kind::NewVersion << "10.0.100"
            << "http://h/n";
        // A trailing zero part leaves the versions equal, so nothing is offered.
        QTest::newRow("same version with a zero more")
            << "OK|-|10.0.16.0|-|http://h/x" << own << Kind::UpToDate << ""
            << "";
        // Only digits and dots count as a version; a suffix or a leading letter gives UpToDate,
        // not an error.
        QTest::newRow("not a dotted version")
            << "OK|-|10.0.17-RC|-|http://h/x" << own << Kind::UpToDate << ""
            << "";
        QTest::newRow("a letter before the version")
            << "OK|-|V10.0.17|-|http://h/x" << own << Kind::UpToDate << ""
            << "";
        // The address is kept exactly as received, with its leading, inner and trailing blanks.
        QTest::newRow("address as received")
            << "OK|-|10.1|-| http://h/a b?x=1 " << own << Kind::NewVersion << "10.1"
            << " http://h/a b?x=1 ";
        // Too few or too many parts, a status other than exactly "OK", a transport error text or
        // an empty answer each give ConnectionError with empty version and url.
        QTest::newRow("two parts") << "OK|-|10.0.17" << own << Kind::ConnectionError << ""
                                   << "";
        QTest::newRow("four parts") << "OK|-|10.0.17|-|u|-|v" << own << Kind::ConnectionError << ""
                                    << "";
        QTest::newRow("refusal") << "NU|-|10.0.17|-|u" << own << Kind::ConnectionError << ""
                                 << "";
        QTest::newRow("lower-case ok") << "ok|-|10.0.17|-|u" << own << Kind::ConnectionError << ""
                                       << "";
        QTest::newRow("unreachable") << "Internet:ConnectionRefusedError - Connection refused"
                                     << own << Kind::ConnectionError << ""
                                     << "";
        QTest::newRow("empty") << "" << own << Kind::ConnectionError << ""
                               << "";
    }
    void readUpdateAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, own);
        QFETCH(UpdateAnswer::Kind, kind);
        QFETCH(QString, version);
        QFETCH(QString, url);
        const UpdateAnswer read = ::readUpdateAnswer(answer, own);
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.version, version);
        QCOMPARE(read.url, url);
    }

    void fields() {
        // The client id is sent as the form field app_clnt.
        QCOMPARE(updateCheckFields(QStringLiteral("abc")), QStringLiteral("app_clnt=abc"));
    }

    void paths_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("downloaded");
        // The downloaded file keeps the program's base name with its last extension replaced by
        // .tmp, or .tmp added when there is none; the signature adds .sig, and key, updater and
        // log have fixed names in the folder.
        QTest::newRow("with extension") << "/opt/Quizora/Quizora.exe"
                                        << "/tmp/t/Quizora.tmp";
        QTest::newRow("without extension") << "/opt/quizora/quizora"
                                           << "/tmp/t/quizora.tmp";
        // Only the last extension is dropped: my.prog.bin becomes my.prog.tmp.
        QTest::newRow("only the last extension") << "/a/b/my.prog.bin"
                                                 << "/tmp/t/my.prog.tmp";
    }
    void paths() {
        QFETCH(QString, program);
        QFETCH(QString, downloaded);
        const UpdatePaths paths = updatePaths(QStringLiteral("/tmp/t"), program);
        QCOMPARE(paths.folder, QStringLiteral("/tmp/t"));
        QCOMPARE(paths.downloadedFile, downloaded);
        QCOMPARE(paths.signatureFile, downloaded + ".sig");
        QCOMPARE(paths.keyFile, QStringLiteral("/tmp/t/update-key.pub"));
        QCOMPARE(paths.updaterFile, QStringLiteral("/tmp/t/update.exe"));
        QCOMPARE(paths.updaterLog, QStringLiteral("/tmp/t/update.log"));
    }

    void updaterParameter_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("no blanks") << "/opt/q/quizora"
                                   << "/opt/q/quizora";
        // Each blank becomes "%32", two blanks "%32%32", while "%20", quotes and every other
        // character stay as they are.
        QTest::newRow("blanks, nothing else changed") << "/home/a b/My  Programs/q%20z\"x'"
                                                      << "/home/a%32b/My%32%32Programs/q%20z\"x'";
    }
    void updaterParameter() {
        QFETCH(QString, program);
        QFETCH(QString, parameter);
        QCOMPARE(::updaterParameter(program), parameter);
        QVERIFY(updaterCanName(program));
    }

    /// A "%32" in the path itself would come back as a blank: another file.
    void pathWithPercent32CannotBeNamed() {
        // A path that already holds "%32" could not be told apart from an encoded blank, so it is
        // refused; "%3b" carries no such risk.
        QVERIFY(!updaterCanName(QStringLiteral("/home/a%32b/quizora")));
        QVERIFY(updaterCanName(QStringLiteral("/home/a%3b/quizora")));
    }

    void progressPercent_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << qint64(0) << qint64(1000) << 0;
        QTest::newRow("42") << qint64(420) << qint64(1000) << 42;
        // 42.49 % rounds down to 42 and 42.51 % up to 43.
        QTest::newRow("below half") << qint64(4249) << qint64(10000) << 42;
        QTest::newRow("above half") << qint64(4251) << qint64(10000) << 43;
        // 85 of 200 is exactly 42.5 and must give the even 42; 87 of 200 is 43.5 and gives 44.
        // Rounding halves up would give 43 in the first row.
        QTest::newRow("42.5 to even") << qint64(85) << qint64(200) << 42;
        QTest::newRow("43.5 to even") << qint64(87) << qint64(200) << 44;
        // 1 of 40 is 2.5 and 7 of 200 is 3.5: a half goes to the even neighbour, 2 and 4.
        QTest::newRow("half to even, 2.5") << qint64(1) << qint64(40) << 2;
        QTest::newRow("half to even, 3.5") << qint64(7) << qint64(200) << 4;
        // More bytes than declared stop at 100, and a size of 0 gives 0.
        QTest::newRow("more than declared") << qint64(3000) << qint64(1000) << 100;
        QTest::newRow("unknown size") << qint64(500) << qint64(0) << 0;
        // 200 MiB of 256 MiB is 78.125 %, so 78; bytes times 100 here is about 21 billion, beyond
        // a 32-bit int, so this row fails if that product is computed in int.
        QTest::newRow("large file") << qint64(200) * 1024 * 1024 << qint64(256) * 1024 * 1024 << 78;
    }
    void progressPercent() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, size);
        QFETCH(int, percent);
        QCOMPARE(::progressPercent(bytes, size), percent);
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_updatecheck.moc"
