/*
 * Checks HashPassword and VerifyPassword against an independent PBKDF2 computation by OpenSSL.
 * Each case hashes a password, takes the random-looking salt out of the stored text, recomputes
 * the result with LibraryResult and compares the hex digits. The same stored text must then verify
 * only for the right password and iteration count.
 */
#include "settings/PasswordHash.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

// The stored form's result recomputed with OpenSSL's own PBKDF2 over the
// password's UTF-16LE bytes and the stored salt.
QString LibraryResult(const QString& password, const QString& stored, int iterations)
{
    // The stored form starts with 32 hex digits, which give 16 salt bytes. One separator character
    // follows at index 32, so the result starts at index 33.
    const QByteArray salt = QByteArray::fromHex(stored.left(32).toLatin1());
    QByteArray bytes;
    for (QChar c : password) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    unsigned char out[32] = {};
    // An empty password is passed as a valid pointer with length 0.
    static const char kEmpty = 0;
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(bytes.isEmpty() ? &kEmpty : bytes.constData(), int(bytes.size()),
                                reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                iterations, EVP_sha256(), 32, out),
              1);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), 32).toHex());
}

} // namespace

// The stored bytes stay those of the standard PBKDF2-HMAC-SHA-256: files written
// before keep verifying, and other installations read ours.
TEST(PasswordHashDerive, ResultIsTheStandardPbkdf2OfEveryKindOfPassword)
{
    struct Case
    {
        const char* name;
        QString password;
        int iterations;
    };
    // SHA-256 works on 64-byte blocks, and a character takes two bytes here: 32 characters fill 64
    // bytes exactly, while 33 make 66 and so take HMAC's path for overlong keys.
    const std::vector<Case> cases = {
        {"initial password", QStringLiteral("5907"), 1000},
        {"one round", QStringLiteral("5907"), 1},
        {"two rounds", QStringLiteral("secret password"), 2},
        {"empty", QString(), 17},
        {"32 characters: a key of exactly one block", QString(32, QChar(u'k')), 50},
        {"33 characters: a key longer than a block is hashed first", QString(33, QChar(u'k')), 50},
        {"long and not Latin", QString::fromUtf8("Пароль-密码-κωδικός-").repeated(5), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = HashPassword(c.password, c.iterations);
        ASSERT_TRUE(IsPasswordHash(stored));
        EXPECT_EQ(stored.mid(33).toStdString(), LibraryResult(c.password, stored, c.iterations).toStdString());
        EXPECT_TRUE(VerifyPassword(c.password, stored, c.iterations));
        EXPECT_FALSE(VerifyPassword(c.password + u'x', stored, c.iterations));
        // The iteration count comes from the caller, so one round too many must already give a
        // mismatch.
        EXPECT_FALSE(VerifyPassword(c.password, stored, c.iterations + 1));
    }
}
