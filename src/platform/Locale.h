#pragma once

#include <QString>

namespace platform {

// The user's number and date conventions, as the Windows locale reported them.
// Patterns use the Windows picture letters (d, M, y, H, h, m, s, t).
struct LocaleInfo
{
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    QString shortDatePattern = QStringLiteral("dd.MM.yyyy");
    QString timePattern = QStringLiteral("HH:mm:ss");
};

// The system locale (QLocale::system()) unless a test override is set.
LocaleInfo CurrentLocale();

// Tests pin the locale; nullptr restores the system one. The pointee is copied.
void SetLocaleOverride(const LocaleInfo* info);

} // namespace platform
