// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesignature.h"

#include <QFile>
#include <QSettings>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// The maker keeps the private half offline and signs every release with it.
constexpr char productKey[] = "-----BEGIN PUBLIC KEY-----\n"
                              "MCowBQYDK2VwAyEAOQqdRXeGgeVcK4oH5BOkcRnKPszNYAqRtHFzlqGMofQ=\n"
                              "-----END PUBLIC KEY-----\n";

constexpr qsizetype ed25519SignatureSize = 64;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key readEd25519PublicKey(const QByteArray& pem) {
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

bool verifyUpdateSignature(const QByteArray& publicPem, QByteArrayView data,
                           QByteArrayView signature) {
    if (signature.size() != ed25519SignatureSize)
        return false;
    const Key key = readEd25519PublicKey(publicPem);
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            size_t(data.size())) == 1;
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
