// SPDX-License-Identifier: GPL-3.0-or-later
// Release signatures: what the update download's ".sig" carries.
#include "signing.h"

#include <QTest>

class SigningTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signatureVerifiesOnlyTheSignedBytesWithTheSigningKey() {
        const std::optional<KeyPair> pair = generateKeyPair();
        const std::optional<KeyPair> other = generateKeyPair();
        QVERIFY(pair && other);
        QCOMPARE(publicKeyOf(pair->privatePem), std::optional<QByteArray>(pair->publicPem));

        const QByteArray program = QByteArray("MZ program bytes ").repeated(1000);
        const std::optional<QByteArray> signature = sign(pair->privatePem, program);
        QVERIFY(signature);
        QCOMPARE(signature->size(), 64);
        QVERIFY(verify(pair->publicPem, program, *signature));

        QByteArray tampered = program;
        tampered[500] = 'X';
        QVERIFY(!verify(pair->publicPem, tampered, *signature));
        QVERIFY(!verify(other->publicPem, program, *signature));
        QVERIFY(!verify(pair->publicPem, program, signature->first(63)));
    }

    void keysThatAreNotEd25519PrivateKeysAreRefused() {
        const std::optional<KeyPair> pair = generateKeyPair();
        QVERIFY(pair);
        QVERIFY(!sign(pair->publicPem, "data"));
        QVERIFY(!sign("-----BEGIN PRIVATE KEY-----\ngarbage\n-----END PRIVATE KEY-----\n", "data"));
        QVERIFY(!publicKeyOf(QByteArray()));
        QVERIFY(!verify(pair->privatePem, "data", QByteArray(64, 0)));
    }
};

QTEST_GUILESS_MAIN(SigningTest)
#include "test_signing.moc"
