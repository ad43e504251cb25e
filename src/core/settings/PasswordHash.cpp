#include "settings/PasswordHash.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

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

bool Derive(const QString& password, const QByteArray& salt, int iterations, QByteArray& out)
{
    if (iterations < 1)
        return false;
    QByteArray bytes = Utf16LeBytes(password);
    out.resize(kHashBytes);
    // An empty password still needs a valid pointer.
    static const char kEmpty = 0;
    const char* data = bytes.isEmpty() ? &kEmpty : bytes.constData();
    const int ok = PKCS5_PBKDF2_HMAC(data, static_cast<int>(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    WipeBytes(bytes);
    return ok == 1;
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
