#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class UserAccount;

// The byte layout and the text of the account file. Byte 0 is the format version
// (signed: 1 or less plain passwords, 2 stored forms, above 2 unreadable); the rest
// is the account text as UTF-16LE, every byte XOR-ed with one key byte.
//
// Text: "enableAcc=<n>;" then per account
// "{name=..;password=..;fullName=..;isAdmin=<n>;[ACCNT#<l>;DTBASE#<l>;...]};".
// A value holding one of ; { } [ ] = # or a backslash is written with a backslash
// before that character, so a name from a translation cannot break the file; a
// backslash before any other character stays as it is, so files written without
// escapes read as before.
namespace accountfile {

inline constexpr int kVersion = 2;

QByteArray Scramble(const QByteArray& bytes); // its own inverse

// Version byte and text; false for an empty file or a version above 2.
bool Decode(const QByteArray& file, int& version, QString& text);
QByteArray Encode(int version, const QString& text);

QString Escape(const QString& value);
QString Unescape(QStringView value);

QString BuildText(int enabled, const std::vector<std::unique_ptr<UserAccount>>& accounts);
// Appends the accounts it reads; false on malformed text (records read before the
// fault stay appended).
bool ParseText(const QString& text, int& enabled, std::vector<std::unique_ptr<UserAccount>>& accounts);

} // namespace accountfile
