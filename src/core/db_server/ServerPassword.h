#pragma once

#include <QString>

// The stored form of a server password in db.ini. New values are a libsodium secret
// box (XSalsa20-Poly1305) under a per-user key file in the data folder (mode 0600,
// made on first use), nonce and box together as Base64. Both programs run as the
// same user, so each reads what the other wrote.
//
// The older stored form is a character substitution that is its own inverse: ROT13
// on the letters A-Z and a-z, each digit d becomes 9 - d, every other character
// stays. It is read, never written.

// The stored text of a password; empty for an empty password, and empty (with
// error set) when the key file cannot be made or read.
QString ProtectServerPassword(const QString& password, QString* error = nullptr);
// The password of a stored text: the secret-box form when it decodes and opens
// under the key, otherwise the older substitution.
QString UnprotectServerPassword(const QString& stored);
// The older substitution (also its own inverse).
QString LegacyPasswordSubstitution(const QString& text);
// Where the key lives; tests point it at a folder of their own (empty: data folder).
void SetServerKeyFolder(const QString& folder);
