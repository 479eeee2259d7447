// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

/// An Ed25519 key pair in PEM: PKCS #8 private key, SubjectPublicKeyInfo
/// public key.
struct KeyPair {
    QByteArray privatePem;
    QByteArray publicPem;
};

std::optional<KeyPair> generateKeyPair();

/// The public half of a private key in PEM, or nothing for a key that is not
/// an Ed25519 private key.
std::optional<QByteArray> publicKeyOf(const QByteArray& privatePem);

/// The 64-byte Ed25519 signature of `data`.
std::optional<QByteArray> sign(const QByteArray& privatePem, QByteArrayView data);

bool verify(const QByteArray& publicPem, QByteArrayView data, QByteArrayView signature);
