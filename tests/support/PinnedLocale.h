#pragma once

// Pins the number separators while it lives, whatever the machine's locale, so
// tests compare number texts as a user with that locale sees them.
#include "common/NumberText.h"
#include "platform/Locale.h"

#include <QString>

class PinnedLocale
{
public:
    explicit PinnedLocale(const QString& decimal = QStringLiteral("."), const QString& thousands = QStringLiteral(","))
    {
        platform::LocaleInfo info;
        info.decimalSeparator = decimal;
        info.thousandSeparator = thousands;
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }
    ~PinnedLocale()
    {
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;
};
