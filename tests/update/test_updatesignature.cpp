// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesignature.h"
#include "updatetestsupport.h"

#include <QTest>

namespace {

QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

} // namespace

class TestUpdateSignature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verify_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<bool>("valid");
        const QByteArray key = fixture("test-update.pub");
        const QByteArray data = fixture("release.bin");
        const QByteArray signature = fixture("release.bin.sig");
        QVERIFY(!key.isEmpty() && !data.isEmpty() && signature.size() == 64);

        QTest::newRow("signed") << key << data << signature << true;
        QTest::newRow("one byte of the file changed")
            << key << flipped(data, 3) << signature << false;
        QTest::newRow("file with a byte added") << key << data + '\n' << signature << false;
        QTest::newRow("signature changed") << key << data << flipped(signature, 40) << false;
        QTest::newRow("signature cut short") << key << data << signature.left(63) << false;
        QTest::newRow("signature with a byte more") << key << data << signature + '\0' << false;
        QTest::newRow("no signature") << key << data << QByteArray() << false;
        QTest::newRow("another key") << fixture("other-update.pub") << data << signature << false;
        QTest::newRow("not an Ed25519 key") << fixture("p256.pub") << data << signature << false;
        QTest::newRow("no key") << QByteArray() << data << signature << false;
        QTest::newRow("garbage key")
            << QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n") << data
            << signature << false;
    }
    void verify() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, signature);
        QFETCH(bool, valid);
        QCOMPARE(verifyUpdateSignature(key, data, signature), valid);
    }

    void builtInKeyIsEd25519() {
        // A key OpenSSL cannot read would refuse every update, a signed one too.
        const QByteArray data = fixture("release.bin");
        const QByteArray signature = fixture("release.bin.sig");
        QVERIFY(!verifyUpdateSignature(builtInUpdateKey(), data, signature));
        QVERIFY(builtInUpdateKey().startsWith("-----BEGIN PUBLIC KEY-----"));
        QVERIFY(updatePublicKey(QString()) == builtInUpdateKey());
    }

    void keyFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("key");
        const QByteArray testKey = fixture("test-update.pub");
        QTest::newRow("not set") << QString() << builtInUpdateKey();
        QTest::newRow("the key itself") << QString::fromLatin1(testKey) << testKey;
        QTest::newRow("a key file") << fixturePath("test-update.pub") << testKey;
        QTest::newRow("a missing file: no key") << fixturePath("missing.pub") << QByteArray();
    }
    void keyFromSetting() {
        QFETCH(QString, setting);
        QFETCH(QByteArray, key);
        QCOMPARE(updatePublicKey(setting), key);
    }
};

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "test_updatesignature.moc"
