// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing.h"

#include <QCryptographicHash>
#include <QList>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Deleters for std::unique_ptr, so each OpenSSL object is freed by its own free function on every
// return path, including the early std::nullopt returns below.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct KeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// A read-only memory BIO that reads the bytes of `pem` in place rather than copying them, so `pem`
// must outlive the returned BIO. The BIO is null when it cannot be made.
Bio memoryFor(const QByteArray& pem) {
    return Bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
}

// Copies whatever has been written into a memory BIO. `data` points into the BIO's own buffer, so
// the copy must be taken before the BIO is freed.
QByteArray drain(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

// A key that parses but belongs to another algorithm becomes null. Callers then treat it exactly
// like a PEM that could not be read.
Key ed25519(Key key) {
    if (key && EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519)
        return key;
    return nullptr;
}

// Null for a null BIO, for a PEM that does not parse as a private key, or for a key that is not
// Ed25519.
Key readPrivate(const QByteArray& pem) {
    Bio bio = memoryFor(pem);
    return ed25519(
        Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr));
}

Key readPublic(const QByteArray& pem) {
    Bio bio = memoryFor(pem);
    return ed25519(Key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr));
}

// Writes the key as a SubjectPublicKeyInfo PEM. A private key works here too, since it carries its
// public half; generateKeyPair and publicKeyOf both rely on that.
std::optional<QByteArray> publicPemOf(EVP_PKEY* key) {
    Bio out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PUBKEY(out.get(), key) != 1)
        return std::nullopt;
    return drain(out.get());
}

} // namespace

// The private key is written with no cipher, so the PEM is unencrypted. Both PEM texts come from
// the same generated key, and any failed step gives nothing rather than half a pair.
std::optional<KeyPair> generateKeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, KeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        return std::nullopt;
    Key key(raw);
    Bio out(BIO_new(BIO_s_mem()));
    if (!out ||
        PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    const std::optional<QByteArray> publicPem = publicPemOf(key.get());
    if (!publicPem)
        return std::nullopt;
    return KeyPair{drain(out.get()), *publicPem};
}

std::optional<QByteArray> publicKeyOf(const QByteArray& privatePem) {
    const Key key = readPrivate(privatePem);
    if (!key)
        return std::nullopt;
    return publicPemOf(key.get());
}

// Ed25519 signs the whole message, so no digest is named and the one-shot EVP_DigestSign is used.
// The buffer is sized by EVP_PKEY_get_size and then cut to the length actually written.
std::optional<QByteArray> sign(const QByteArray& privatePem, QByteArrayView data) {
    const Key key = readPrivate(privatePem);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    QByteArray signature(EVP_PKEY_get_size(key.get()), Qt::Uninitialized);
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()),
                       size_t(data.size())) != 1)
        return std::nullopt;
    signature.resize(qsizetype(length));
    return signature;
}

// True only when EVP_DigestVerify returns 1. An unreadable or non-Ed25519 public key, or a
// signature of the wrong size, gives false.
bool verify(const QByteArray& publicPem, QByteArrayView data, QByteArrayView signature) {
    const Key key = readPublic(publicPem);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            size_t(data.size())) == 1;
}

QByteArray releaseSignedText(const QString& version, QByteArrayView file) {
    return releaseSignedTextOfDigest(version,
                                     QCryptographicHash::hash(file, QCryptographicHash::Sha256));
}

// For example, version "2.1" gives "quizora|2.1|" followed by the 64 hex characters of the 32-byte
// digest.
QByteArray releaseSignedTextOfDigest(const QString& version, QByteArrayView sha256) {
    return "quizora|" + version.toUtf8() + '|' + sha256.toByteArray().toHex();
}

QByteArray releaseSignatureFile(const ReleaseSignature& signature) {
    return "version: " + signature.version.toUtf8() +
           "\nsignature: " + signature.signature.toBase64() + '\n';
}

// "version: 2.1\nsignature: QUJD\n" splits into three pieces, the last one empty. This means the
// final newline is required and no extra line is accepted. The offsets 9 and 11 are the lengths of
// "version: " and "signature: ".
std::optional<ReleaseSignature> readReleaseSignatureFile(QByteArrayView text) {
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    if (lines.size() != 3 || !lines.at(2).isEmpty() || !lines.at(0).startsWith("version: ") ||
        !lines.at(1).startsWith("signature: "))
        return std::nullopt;
    const QByteArray version = lines.at(0).sliced(9);
    const auto decoded = QByteArray::fromBase64Encoding(lines.at(1).sliced(11),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The signed text is split at "|": a version holding one could pass for another.
    if (version.isEmpty() || version.contains('|') || version.contains('\r') || !decoded)
        return std::nullopt;
    return ReleaseSignature{QString::fromUtf8(version), *decoded};
}

// The result is releaseSignatureFile's text, which readReleaseSignatureFile reads back into the
// same version and signature.
std::optional<QByteArray> signRelease(const QByteArray& privatePem, const QString& version,
                                      QByteArrayView file) {
    const std::optional<QByteArray> signature = sign(privatePem, releaseSignedText(version, file));
    if (!signature)
        return std::nullopt;
    return releaseSignatureFile({version, *signature});
}
