#pragma once

#include <QString>

// The stored form of an account password: PBKDF2 with HMAC-SHA-256 over the
// password's UTF-16LE bytes, a random 16-byte salt and a 32-byte result, kept as
// lower-case hex "salt:result" (32 digits, ':', 64 digits). The stored form holds no
// iteration count, so every installation that shares account files must use the
// same count.
//
// The functions take the plain password by value and wipe their copy (and the
// bytes hashed) before they return; callers move the password in and keep no copy.

inline constexpr int kDefaultPasswordIterations = 600000;

// The stored form of a new random salt and the password; empty when the random
// source or the hash fails (or iterations < 1).
QString HashPassword(QString password, int iterations);

// Whether the password hashed with the stored form's salt gives its result,
// compared in constant time. A stored form that is not "salt:result" never matches.
bool VerifyPassword(QString password, const QString& stored, int iterations);

// True for text of the stored form's shape.
bool IsPasswordHash(const QString& stored);

// Overwrites the text's characters when no other copy shares them, then empties it.
void WipeText(QString& text);
