// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// The message shown when a download does not carry a valid signature.
inline constexpr auto unsignedUpdateText =
    "Fisierul de actualizare nu este semnat corect. Actualizarea a fost oprita.";

/// Whether `signature` is the Ed25519 signature of `data` by the key in
/// `publicPem` (SubjectPublicKeyInfo PEM). Anything that is not an Ed25519
/// public key verifies nothing.
bool verifyUpdateSignature(const QByteArray& publicPem, QByteArrayView data,
                           QByteArrayView signature);

/// The product's own public key, built into the program.
QByteArray builtInUpdateKey();

/// The key updates must be signed with, from the value of the setting
/// "UpdatePublicKey": empty gives the built-in key; a text starting with
/// "-----BEGIN" is the key itself; anything else names a PEM file (a file
/// that cannot be read gives no key, so nothing verifies).
QByteArray updatePublicKey(const QString& setting);

/// The same with the value stored in the program's settings.
QByteArray updatePublicKey();
