#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Windows code-page numbers. 0 stands for the "ANSI code page", which is the
// setting AnsiCodePage (default 1252, windows-1252), never the Linux locale.
constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;

// The setting AnsiCodePage; any thread may read it. Setting 0 restores 1252.
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

// Conversions go through glibc iconv: 125x, 874, 932, 936, 949, 950, the DOS pages
// (437, 850, ...), 20127 (ASCII), 28591-28606 (ISO-8859-n), 20866/21866 (KOI8),
// 54936 (GB18030), 65001 (UTF-8). An unknown code page keeps ASCII only.

// WideCharToMultiByte: characters the code page lacks become '?'.
// usedDefaultChar, when given, tells whether that happened.
QByteArray WideToMultiByte(const QString& text, unsigned codePage, bool* usedDefaultChar = nullptr);

// MultiByteToWideChar: bytes that do not decode become U+FFFD.
QString MultiByteToWide(const QByteArray& bytes, unsigned codePage);

} // namespace platform
