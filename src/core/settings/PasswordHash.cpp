#include "settings/PasswordHash.h"

#include <QByteArray>
#include <QtEndian>

// The hash rounds below use the SHA-256 state functions, which OpenSSL 3 keeps
// but marks deprecated in favour of the EVP interface (twice as slow here).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray Utf16LeBytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return bytes;
}

void WipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

// PBKDF2-HMAC-SHA-256 giving one 32-byte block, the same bytes as OpenSSL's
// PKCS5_PBKDF2_HMAC. The hash states of the two padded keys are made once and
// copied for every round, so a round is two compressions; the library's PBKDF2
// sets its HMAC up anew each round and takes about four times as long, which a
// first start (three accounts at 600 000 rounds) waits for.
bool Pbkdf2Sha256(const unsigned char* key, size_t keyLength, const unsigned char* salt, size_t saltLength,
                  int iterations, unsigned char* out)
{
    unsigned char block[SHA256_CBLOCK] = {};
    bool ok = true;
    if (keyLength > sizeof block)
        ok = SHA256(key, keyLength, block) != nullptr;
    else if (keyLength > 0)
        std::memcpy(block, key, keyLength);
    unsigned char pad[SHA256_CBLOCK];
    SHA256_CTX inner;
    SHA256_CTX outer;
    SHA256_CTX work;
    for (size_t i = 0; i < sizeof pad; ++i)
        pad[i] = static_cast<unsigned char>(block[i] ^ 0x36);
    ok = ok && SHA256_Init(&inner) == 1 && SHA256_Update(&inner, pad, sizeof pad) == 1;
    for (size_t i = 0; i < sizeof pad; ++i)
        pad[i] = static_cast<unsigned char>(block[i] ^ 0x5c);
    ok = ok && SHA256_Init(&outer) == 1 && SHA256_Update(&outer, pad, sizeof pad) == 1;

    unsigned char u[SHA256_DIGEST_LENGTH];
    static const unsigned char kFirstBlock[4] = {0, 0, 0, 1};
    work = inner;
    ok = ok && SHA256_Update(&work, salt, saltLength) == 1 && SHA256_Update(&work, kFirstBlock, 4) == 1
        && SHA256_Final(u, &work) == 1;
    work = outer;
    ok = ok && SHA256_Update(&work, u, sizeof u) == 1 && SHA256_Final(u, &work) == 1;
    std::memcpy(out, u, sizeof u);
    // Every later round hashes one digest after a padded key: a single block
    // (the digest, the end mark and the length of 64 + 32 bytes in bits),
    // compressed straight from the key's state without the buffering of
    // Update and Final.
    unsigned char message[SHA256_CBLOCK] = {};
    message[SHA256_DIGEST_LENGTH] = 0x80;
    message[SHA256_CBLOCK - 2] = static_cast<unsigned char>(((SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8) >> 8);
    message[SHA256_CBLOCK - 1] = static_cast<unsigned char>((SHA256_CBLOCK + SHA256_DIGEST_LENGTH) * 8);
    // Whole words into the block, which the next compression reads in wide
    // loads: single-byte stores could not be forwarded to those loads, and
    // every round waited for them to reach the cache.
    const auto digestInto = [](const SHA_LONG* state, unsigned char* digest) {
        quint32 words[8];
        for (int i = 0; i < 8; ++i)
            words[i] = qToBigEndian<quint32>(state[i]);
        std::memcpy(digest, words, sizeof words);
    };
    std::memcpy(message, u, sizeof u);
    // The sum of the rounds is kept in the state's own words (the bytes are
    // those words in big-endian order), and a round starts from the key's
    // hash words alone: the compression reads nothing else of the state.
    SHA_LONG sum[8];
    for (int i = 0; i < 8; ++i)
        sum[i] = qFromBigEndian<quint32>(u + 4 * i);
    work = inner;
    for (int round = 1; ok && round < iterations; ++round) {
        std::memcpy(work.h, inner.h, sizeof work.h);
        SHA256_Transform(&work, message);
        digestInto(work.h, message);
        std::memcpy(work.h, outer.h, sizeof work.h);
        SHA256_Transform(&work, message);
        digestInto(work.h, message);
        for (int i = 0; i < 8; ++i)
            sum[i] ^= work.h[i];
    }
    if (ok)
        digestInto(sum, out);
    OPENSSL_cleanse(sum, sizeof sum);
    OPENSSL_cleanse(message, sizeof message);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&work, sizeof work);
    return ok;
}

bool Derive(const QString& password, const QByteArray& salt, int iterations, QByteArray& out)
{
    if (iterations < 1)
        return false;
    static_assert(kHashBytes == SHA256_DIGEST_LENGTH, "one PBKDF2 block");
    QByteArray bytes = Utf16LeBytes(password);
    out.resize(kHashBytes);
    const bool ok = Pbkdf2Sha256(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                                 reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()),
                                 iterations, reinterpret_cast<unsigned char*>(out.data()));
    WipeBytes(bytes);
    return ok;
}

bool IsLowerHex(QStringView text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

void WipeText(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

bool IsPasswordHash(const QString& stored)
{
    return stored.size() == 2 * kSaltBytes + 1 + 2 * kHashBytes && stored[2 * kSaltBytes] == u':'
        && IsLowerHex(QStringView(stored).left(2 * kSaltBytes))
        && IsLowerHex(QStringView(stored).mid(2 * kSaltBytes + 1));
}

QString HashPassword(QString password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QByteArray hash;
    QString stored;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) == 1
        && Derive(password, salt, iterations, hash))
        stored = QString::fromLatin1(salt.toHex()) + u':' + QString::fromLatin1(hash.toHex());
    WipeText(password);
    WipeBytes(hash);
    return stored;
}

bool VerifyPassword(QString password, const QString& stored, int iterations)
{
    bool match = false;
    if (IsPasswordHash(stored)) {
        const QByteArray salt = QByteArray::fromHex(stored.left(2 * kSaltBytes).toLatin1());
        const QByteArray expected = QByteArray::fromHex(stored.mid(2 * kSaltBytes + 1).toLatin1());
        QByteArray hash;
        match = Derive(password, salt, iterations, hash) && hash.size() == expected.size()
            && CRYPTO_memcmp(hash.constData(), expected.constData(), static_cast<size_t>(hash.size())) == 0;
        WipeBytes(hash);
    }
    WipeText(password);
    return match;
}
