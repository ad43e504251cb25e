/*
 * Turns a password into a Base64 text of nonce plus secret box and back again, with the key taken
 * from a file. Both directions go through LoadKey, but only protecting may create a missing key.
 * Text that does not open as a box is run through the older substitution instead. The folder set
 * by SetServerKeyFolder is shared by all calls and read each time the key path is built.
 */
#include "db_server/ServerPassword.h"

#include "common/DataPaths.h"
#include "platform/FileCreate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {

const char* kKeyFileName = "server.key";

QString& KeyFolderOverride()
{
    static QString folder;
    return folder;
}

QString KeyFilePath()
{
    const QString folder = KeyFolderOverride().isEmpty() ? GetDataFolder() : KeyFolderOverride();
    return QDir(folder).filePath(QString::fromLatin1(kKeyFileName));
}

// The key, made with mode 0600 on first use.
bool LoadKey(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create)
{
    if (sodium_init() < 0)
        return false;
    const QString path = KeyFilePath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A file of the wrong size is refused, not overwritten; texts boxed under its key could
        // not be opened with a new one.
        if (bytes.size() != int(crypto_secretbox_KEYBYTES))
            return false;
        memcpy(key, bytes.constData(), crypto_secretbox_KEYBYTES);
        return true;
    }
    // A fresh key cannot open an existing box, so reading does not make one.
    if (!create)
        return false;
    platform::CreateFolderPath(QFileInfo(path).absolutePath());
    crypto_secretbox_keygen(key);
    // QSaveFile puts the key under its final name only on commit, so a failed write leaves no
    // partial key there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    if (!out.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

void SetServerKeyFolder(const QString& folder) { KeyFolderOverride() = folder; }

// "Abc129" becomes "Nop870", and a second pass gives "Abc129" back.
QString LegacyPasswordSubstitution(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u'a' + (u - u'a' + 13) % 26));
        else if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u'A' + (u - u'A' + 13) % 26));
        else if (u >= u'0' && u <= u'9')
            c = QChar(char16_t(u'9' - (u - u'0')));
    }
    return out;
}

QString ProtectServerPassword(const QString& password, QString* error)
{
    if (password.isEmpty())
        return QString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true)) {
        if (error)
            *error = QStringLiteral("The key file %1 cannot be made or read.").arg(KeyFilePath());
        return QString();
    }
    QByteArray plain = password.toUtf8();
    // 24 bytes of nonce, 16 of authentication tag, then the UTF-8 text: 8 ASCII characters give 48
    // bytes, or 64 Base64 characters.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key; being random, it also makes equal passwords give
    // different texts.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          std::size_t(plain.size()), out, key);
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    sodium_memzero(key, sizeof key);
    return QString::fromLatin1(box.toBase64());
}

QString UnprotectServerPassword(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    // Without the abort flag Qt skips foreign characters, and an older text could pass as a box.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    unsigned char key[crypto_secretbox_KEYBYTES];
    // The size test keeps the subtraction below positive: 48 bytes leave 8 of text.
    if (decoded && decoded.decoded.size() > overhead && LoadKey(key, false)) {
        const QByteArray& box = decoded.decoded;
        QByteArray plain(box.size() - overhead, Qt::Uninitialized);
        const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
        const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                                       in + crypto_secretbox_NONCEBYTES,
                                                       std::size_t(box.size()) - crypto_secretbox_NONCEBYTES, in, key)
                            == 0;
        sodium_memzero(key, sizeof key);
        if (opened) {
            const QString password = QString::fromUtf8(plain);
            sodium_memzero(plain.data(), std::size_t(plain.size()));
            return password;
        }
    }
    return LegacyPasswordSubstitution(stored);
}
