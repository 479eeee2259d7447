// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

/// An Ed25519 key pair in PEM: PKCS #8 private key, SubjectPublicKeyInfo
/// public key.
struct KeyPair {
    QByteArray privatePem;
    QByteArray publicPem;
};

[[nodiscard]] std::optional<KeyPair> generateKeyPair();

/// The public half of a private key in PEM, or nothing for a key that is not
/// an Ed25519 private key.
[[nodiscard]] std::optional<QByteArray> publicKeyOf(const QByteArray& privatePem);

/// The 64-byte Ed25519 signature of `data`.
[[nodiscard]] std::optional<QByteArray> sign(const QByteArray& privatePem, QByteArrayView data);

[[nodiscard]] bool verify(const QByteArray& publicPem, QByteArrayView data,
                          QByteArrayView signature);

/// The text a release signature covers: "quizora|VERSION|" and the file's
/// SHA-256 in lower-case hex, so a signature vouches for the version too.
QByteArray releaseSignedText(const QString& version, QByteArrayView file);

/// The same from the file's SHA-256 (its 32 bytes), for a file hashed as it
/// was written and never held in memory.
QByteArray releaseSignedTextOfDigest(const QString& version, QByteArrayView sha256);

/// What a release's ".sig" file carries besides the file itself.
struct ReleaseSignature {
    QString version;
    QByteArray signature; ///< Ed25519 over releaseSignedText(version, file)
};

/// The ".sig" file: the lines "version: VERSION" and "signature: BASE64".
QByteArray releaseSignatureFile(const ReleaseSignature& signature);

/// Reads a ".sig" file; nothing for anything not in exactly that form.
[[nodiscard]] std::optional<ReleaseSignature> readReleaseSignatureFile(QByteArrayView text);

/// Signs `file` as the release `version`: the ".sig" file's contents.
[[nodiscard]] std::optional<QByteArray> signRelease(const QByteArray& privatePem,
                                                    const QString& version, QByteArrayView file);
