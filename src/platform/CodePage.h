#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Windows code-page numbers. 0 stands for the "ANSI code page", which is the
// setting AnsiCodePage (default 1252, windows-1252), never the Linux locale.
constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;

unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

// WideCharToMultiByte: characters the code page lacks become '?'.
// usedDefaultChar, when given, tells whether that happened.
QByteArray WideToMultiByte(const QString& text, unsigned codePage, bool* usedDefaultChar = nullptr);

// MultiByteToWideChar: bytes that do not decode become U+FFFD.
QString MultiByteToWide(const QByteArray& bytes, unsigned codePage);

} // namespace platform
