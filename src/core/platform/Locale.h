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

// The system locale (QLocale::system(), read once per process) unless a test
// override is set. Any thread may call it.
LocaleInfo CurrentLocale();

// Tests pin the locale; nullptr restores the system one. The pointee is copied.
void SetLocaleOverride(const LocaleInfo* info);

// A Qt date or time format in Windows picture letters: Qt's "h" without an AM/PM
// marker becomes "H", "AP"/"ap" becomes "tt", milliseconds ("z") and time zones
// ("t") are dropped with the separator before them; quoted text stays.
QString QtFormatToWindowsPicture(const QString& format);

} // namespace platform
