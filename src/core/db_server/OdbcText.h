#pragma once

#include <QString>

#include <sqltypes.h>

#include <string>

// Texts cross the ODBC wide entry points as UTF-16 code units (SQLWCHAR is two bytes
// with unixODBC, as on Windows).
static_assert(sizeof(SQLWCHAR) == 2, "the wide ODBC entry points must take UTF-16 code units");

inline std::u16string ToSqlText(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// The null-terminated buffer of a text made by ToSqlText.
inline SQLWCHAR* SqlChars(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }
inline SQLWCHAR* SqlChars(const std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// A null-terminated wide text of at most maxChars code units.
inline QString FromSqlWchar(const SQLWCHAR* text, qsizetype maxChars = -1)
{
    qsizetype n = 0;
    while ((maxChars < 0 || n < maxChars) && text[n] != 0)
        ++n;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), n);
}
