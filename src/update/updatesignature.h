// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

/// The message shown when a download does not carry a valid signature.
inline constexpr auto unsignedUpdateText =
    "Fisierul de actualizare nu este semnat corect. Actualizarea a fost oprita.";

/// The largest ".sig" file a release can have.
inline constexpr qint64 maxSignatureFileBytes = 1024;

/// The version `signatureFile` (a release's ".sig") vouches for, when its
/// signature over that version and `file` verifies with one of `keys`
/// (SubjectPublicKeyInfo PEM, Ed25519 only); nothing otherwise.
[[nodiscard]] std::optional<QString> verifiedReleaseVersion(const QList<QByteArray>& keys,
                                                            QByteArrayView file,
                                                            QByteArrayView signatureFile);

/// The same for a file known by its SHA-256 (32 bytes), hashed as it arrived.
[[nodiscard]] std::optional<QString> verifiedReleaseVersionOfDigest(const QList<QByteArray>& keys,
                                                                    QByteArrayView sha256,
                                                                    QByteArrayView signatureFile);

/// The product's own public key, built into the program and the updater.
QByteArray builtInUpdateKey();

/// Where an administrator puts the key of the server the machine updates
/// from; trusted only while root alone can change it.
inline constexpr auto systemUpdateKeyPath = "/etc/quizora/update-key.pub";

/// Whether `path` is a regular file, no link, that only root can change: it
/// and its folder belong to root and nobody else may write them, and so does
/// every folder above (a sticky one, like /tmp, may be writable by all).
bool onlyRootCanChange(const QString& path);

/// The key at `path` when onlyRootCanChange holds for it; empty otherwise.
QByteArray rootOwnedKey(const QString& path);

/// The key updates must be signed with, from the value of the setting
/// "UpdatePublicKey": empty gives the built-in key; a text starting with
/// "-----BEGIN" is the key itself; anything else names a PEM file (a file
/// that cannot be read gives no key, so nothing verifies).
QByteArray updatePublicKey(const QString& setting);

/// The same with the value stored in the program's settings.
QByteArray updatePublicKey();

/// The keys the program accepts: the setting's and the administrator's.
QList<QByteArray> programUpdateKeys();
