// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesignature.h"

#include "signing.h"

#include <QFile>
#include <QSettings>

namespace {

// The maker keeps the private half offline and signs every release with it.
constexpr char productKey[] = "-----BEGIN PUBLIC KEY-----\n"
                              "MCowBQYDK2VwAyEAOQqdRXeGgeVcK4oH5BOkcRnKPszNYAqRtHFzlqGMofQ=\n"
                              "-----END PUBLIC KEY-----\n";

constexpr qsizetype ed25519SignatureSize = 64;

} // namespace

bool verifyUpdateSignature(const QByteArray& publicPem, QByteArrayView data,
                           QByteArrayView signature) {
    return signature.size() == ed25519SignatureSize && verify(publicPem, data, signature);
}

QByteArray builtInUpdateKey() {
    return QByteArray(productKey);
}

QByteArray updatePublicKey(const QString& setting) {
    if (setting.isEmpty())
        return builtInUpdateKey();
    if (setting.startsWith(QLatin1String("-----BEGIN")))
        return setting.toUtf8();
    QFile file(setting);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray updatePublicKey() {
    const QSettings store(QStringLiteral("Corvant"), QStringLiteral("Quizora"));
    return updatePublicKey(store.value(QStringLiteral("UpdatePublicKey")).toString());
}
