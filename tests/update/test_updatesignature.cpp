// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesignature.h"
#include "updatetestsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the array by value and toggles the lowest bit of byte at, so the copy differs in exactly
// that byte; for example, 0x41 becomes 0x40.
QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

} // namespace

class TestUpdateSignature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The version column holds the version that verification must return, or is empty when the row
    // must be refused.
    void verify_data() {
        QTest::addColumn<QList<QByteArray>>("keys");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("version"); // empty: refused
        const QByteArray key = fixture("test-update.pub");
        const QByteArray data = fixture("release.bin");
        const QByteArray signature = fixture("release.bin.sig");
        // Guards the fixtures: an empty file or a .sig without its version line would make the
        // rows below meaningless.
        QVERIFY(!key.isEmpty() && !data.isEmpty() && signature.startsWith("version: 10.0.17\n"));
        const QByteArray other = fixture("other-update.pub");
        const QString v = QStringLiteral("10.0.17");
        // The parsed fixture lets rows rebuild the .sig with one field changed, using
        // releaseSignatureFile.
        const std::optional<ReleaseSignature> read = readReleaseSignatureFile(signature);
        QVERIFY(read);

        QTest::newRow("signed") << QList{key} << data << signature << v;
        // Verification must try each key in turn, passing over an empty entry and a non-matching
        // key, and must accept when a later key matches.
        QTest::newRow("signed, among other keys")
            << QList{other, QByteArray(), key} << data << signature << v;
        QTest::newRow("one byte of the file changed")
            << QList{key} << flipped(data, 3) << signature << QString();
        QTest::newRow("file with a byte added") << QList{key} << data + '\n'
                                                << signature << QString();
        // The signature is unchanged and only the version line differs, and the row is refused, so
        // the version takes part in what was signed, along with the file.
        QTest::newRow("version changed in the .sig")
            << QList{key} << data
            << releaseSignatureFile({QStringLiteral("10.0.18"), read->signature}) << QString();
        QTest::newRow("signature changed")
            << QList{key} << data << releaseSignatureFile({v, flipped(read->signature, 40)})
            << QString();
        // Keeps 63 bytes of the signature, one fewer than read gave, to check that a truncated
        // signature is refused rather than read as short.
        QTest::newRow("signature cut short")
            << QList{key} << data << releaseSignatureFile({v, read->signature.left(63)})
            << QString();
        // A signature made with the matching private key over the file bytes alone, not in .sig
        // form, is still refused.
        QTest::newRow("bare signature of the file only")
            << QList{key} << data << sign(fixture("test-update.key"), data).value_or(QByteArray())
            << QString();
        QTest::newRow("no signature") << QList{key} << data << QByteArray() << QString();
        QTest::newRow("another key") << QList{other} << data << signature << QString();
        // A key of another algorithm must be refused even though it is a valid public key.
        QTest::newRow("not an Ed25519 key")
            << QList{fixture("p256.pub")} << data << signature << QString();
        QTest::newRow("no key") << QList<QByteArray>() << data << signature << QString();
        // PEM framing around a body too short to be a key must fail without accepting anything.
        QTest::newRow("garbage key")
            << QList{QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")}
            << data << signature << QString();
    }
    void verify() {
        QFETCH(QList<QByteArray>, keys);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, signature);
        QFETCH(QString, version);
        // value_or maps a refusal to an empty string, so one comparison covers both accepted and
        // refused rows.
        QCOMPARE(verifiedReleaseVersion(keys, data, signature).value_or(QString()), version);
    }

    // Only one exact form is read: a version line and then a signature line, each ending in a
    // newline, with a non-empty version without a bar and a base64 signature.
    void signatureFileForm_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // 64 bytes of 'x', base64-encoded, give a well-formed signature body without needing a
        // real signature.
        const QByteArray b64 = QByteArray(64, 'x').toBase64();
        QTest::newRow("as written") << "version: 1.2\nsignature: " + b64 + "\n" << true;
        QTest::newRow("no last line end") << "version: 1.2\nsignature: " + b64 << false;
        QTest::newRow("lines swapped") << "signature: " + b64 + "\nversion: 1.2\n" << false;
        QTest::newRow("a bar in the version") << "version: 1|2\nsignature: " + b64 + "\n" << false;
        QTest::newRow("empty version") << "version: \nsignature: " + b64 + "\n" << false;
        QTest::newRow("not base64") << QByteArray("version: 1.2\nsignature: *\n") << false;
        QTest::newRow("a line more") << "version: 1.2\nsignature: " + b64 + "\nx\n" << false;
    }
    // For accepted text, writing the parsed value back must reproduce the input byte for byte, so
    // reading and writing are exact inverses.
    void signatureFileForm() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const std::optional<ReleaseSignature> parsed = readReleaseSignatureFile(text);
        QCOMPARE(parsed.has_value(), read);
        if (read)
            QCOMPARE(releaseSignatureFile(*parsed), text);
    }

    // The fixture release is signed with the test key, so the built-in key must refuse it; that
    // shows it is a different key.
    void builtInKeyIsEd25519() {
        // A key OpenSSL cannot read would refuse every update, a signed one too.
        QVERIFY(!verifiedReleaseVersion({builtInUpdateKey()}, fixture("release.bin"),
                                        fixture("release.bin.sig")));
        // Only the PEM header is checked here.
        QVERIFY(builtInUpdateKey().startsWith("-----BEGIN PUBLIC KEY-----"));
        // An empty setting selects the built-in key.
        QVERIFY(updatePublicKey(QString()) == builtInUpdateKey());
    }

    // The setting may hold the key text itself or a file path; an unset setting falls back to the
    // built-in key.
    void keyFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("key");
        const QByteArray testKey = fixture("test-update.pub");
        QTest::newRow("not set") << QString() << builtInUpdateKey();
        QTest::newRow("the key itself") << QString::fromLatin1(testKey) << testKey;
        QTest::newRow("a key file") << fixturePath("test-update.pub") << testKey;
        // A path to a missing file yields no key at all, not the built-in one.
        QTest::newRow("a missing file: no key") << fixturePath("missing.pub") << QByteArray();
    }
    void keyFromSetting() {
        QFETCH(QString, setting);
        QFETCH(QByteArray, key);
        QCOMPARE(updatePublicKey(setting), key);
    }

    /// The administrator's key counts only while no one but root can change it.
    void rootOwnedKeyOnly() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("quizora"));
        const QString key = folder + QStringLiteral("/update-key.pub");
        QVERIFY(writeFile(key, fixture("test-update.pub")));
        // The folder is set to 0705 and the key to 0604, so only the owner can write either one.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadOther));
        // Without root the file belongs to the test user and must be refused; the remaining steps
        // need root to own and chown files.
        if (geteuid() != 0) {
            QCOMPARE(rootOwnedKey(key), QByteArray()); // this user's file
            return;
        }
        QCOMPARE(rootOwnedKey(key), fixture("test-update.pub"));
        // A key that anyone may write is refused, and write access is removed again before the
        // next case.
        QVERIFY(QFile::setPermissions(key, QFile::permissions(key) | QFileDevice::WriteOther));
        QCOMPARE(rootOwnedKey(key), QByteArray());
        QVERIFY(QFile::setPermissions(key, QFile::permissions(key) & ~QFileDevice::WriteOther));
        // A group-writable folder makes the key untrusted even though the file itself is closed.
        QVERIFY(
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteGroup));
        QCOMPARE(rootOwnedKey(key), QByteArray());
        QVERIFY(
            QFile::setPermissions(folder, QFile::permissions(folder) & ~QFileDevice::WriteGroup));
        QVERIFY(QFile::rename(key, key + QStringLiteral(".real")));
        // A key that is a link is refused even when its target is root's own file.
        QVERIFY(QFile::link(key + QStringLiteral(".real"), key));
        QCOMPARE(rootOwnedKey(key), QByteArray());
        // The target is given to another user, and the link is then replaced by that file, so the
        // key is back at its path but no longer root's.
        QVERIFY(chown(QFile::encodeName(key + ".real").constData(), 65534, 65534) == 0);
        QVERIFY(QFile::remove(key));
        QVERIFY(QFile::rename(key + QStringLiteral(".real"), key));
        QCOMPARE(rootOwnedKey(key), QByteArray());
    }

    /// Whoever may change a folder above the key's can put another folder in
    /// its place: every folder up to "/" must be root's alone (or sticky).
    void rootOwnedKeyNeedsRootFoldersAbove_data() {
        QTest::addColumn<uint>("aboveMode");
        QTest::addColumn<uint>("aboveOwner");
        QTest::addColumn<bool>("throughLink"); // the key's path names the folder above by a link
        QTest::addColumn<bool>("trusted");
        QTest::newRow("root's, closed") << 0755u << 0u << false << true;
        QTest::newRow("writable by all") << 0777u << 0u << false << false;
        QTest::newRow("writable by its group") << 0775u << 0u << false << false;
        // The sticky bit makes a folder writable by all acceptable.
        QTest::newRow("sticky, writable by all") << 01777u << 0u << false << true;
        QTest::newRow("another user's") << 0755u << 65534u << false << false;
        // A link above the key's folder is followed, and root's folder behind it is trusted,
        // unlike a link at the key itself.
        QTest::newRow("root's, named through a link") << 0755u << 0u << true << true;
    }
    void rootOwnedKeyNeedsRootFoldersAbove() {
        QFETCH(uint, aboveMode);
        QFETCH(uint, aboveOwner);
        QFETCH(bool, throughLink);
        QFETCH(bool, trusted);
        if (geteuid() != 0)
            QSKIP("needs root to make root's folders and files");
        QTemporaryDir dir;
        const QString above = dir.filePath(QStringLiteral("above"));
        const QString folder = above + QStringLiteral("/quizora");
        QVERIFY(writeFile(folder + QStringLiteral("/update-key.pub"), fixture("test-update.pub")));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(chmod(QFile::encodeName(above).constData(), aboveMode) == 0);
        QVERIFY(chown(QFile::encodeName(above).constData(), aboveOwner, aboveOwner) == 0);
        QString named = above;
        if (throughLink) {
            named = dir.filePath(QStringLiteral("alias"));
            QVERIFY(QFile::link(above, named));
        }
        const QString key = named + QStringLiteral("/quizora/update-key.pub");
        // rootOwnedKey and onlyRootCanChange must agree for every row.
        QCOMPARE(rootOwnedKey(key), trusted ? fixture("test-update.pub") : QByteArray());
        QCOMPARE(onlyRootCanChange(key), trusted);
    }
};

// Runs as its own test program without a GUI, unlike the menu test.
QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "test_updatesignature.moc"
