/*
 * Supplies the number and date conventions, either from an override or from the system locale,
 * whose Qt formats are rewritten as Windows pictures. The override is guarded by a mutex and
 * handed out as a copy, so a caller's result does not change when the override does. The system
 * values are built at the first call that finds no override and are then kept.
 */
#include "platform/Locale.h"

#include <QLocale>

#include <mutex>
#include <optional>

namespace platform {

namespace {

// A function-local static exists from its first use, so the lock also works while other static
// objects are being set up.
std::mutex& LocaleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<LocaleInfo>& LocaleOverride()
{
    static std::optional<LocaleInfo> info;
    return info;
}

// Declared ahead of its definition because CurrentLocale, which comes first, calls it.
LocaleInfo SystemLocale();

bool HasAmPm(const QString& format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // A doubled apostrophe flips the state twice and so leaves it as it was.
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
            return true;
    }
    return false;
}

} // namespace

// Qt and Windows share d/M/y/m/s and quoting with ''.
QString QtFormatToWindowsPicture(const QString& format)
{
    // The whole format is scanned first, since the marker may follow the hour: "h:mm AP" becomes
    // "h:mm tt", while "h:mm" becomes "H:mm".
    const bool twelveHour = HasAmPm(format);
    QString out;
    out.reserve(format.size());
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Copy a quoted run (or '' for one apostrophe) unchanged.
            qsizetype j = i + 1;
            while (j < format.size()) {
                if (format[j] == QLatin1Char('\'')) {
                    if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j ends at the size of the text, and qMin keeps the copied
            // length within it.
            out += format.mid(i, qMin(j + 1, format.size()) - i);
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        switch (c.unicode()) {
        case 'd':
            out += QString(qMin<qsizetype>(run, 4), QLatin1Char('d'));
            break;
        case 'M':
            out += QString(qMin<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'y':
            out += run >= 3 ? QStringLiteral("yyyy") : QString(run, QLatin1Char('y'));
            break;
        case 'H':
            out += QString(qMin<qsizetype>(run, 2), QLatin1Char('H'));
            break;
        case 'h':
            out += QString(qMin<qsizetype>(run, 2), twelveHour ? QLatin1Char('h') : QLatin1Char('H'));
            break;
        case 'm':
            out += QString(qMin<qsizetype>(run, 2), QLatin1Char('m'));
            break;
        case 's':
            out += QString(qMin<qsizetype>(run, 2), QLatin1Char('s'));
            break;
        case 'A':
        case 'a':
            // "AP", "ap", "A", "a" are all the AM/PM marker.
            if (i + run < format.size()
                && (format[i + run] == QLatin1Char('P') || format[i + run] == QLatin1Char('p')))
                ++run;
            out += QStringLiteral("tt");
            break;
        // A letter, a digit or an apostrophe stops the removal: "HH:mm:ss.zzz" becomes "HH:mm:ss",
        // and quoted text before the field survives.
        case 'z':
        case 't':
            // Drop a separator written just before the dropped field (":zzz", " t").
            while (!out.isEmpty() && !out.back().isLetterOrNumber() && out.back() != QLatin1Char('\''))
                out.chop(1);
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    // A dropped field at the start leaves the space after it: "t HH:mm" arrives here as " HH:mm".
    return out.trimmed();
}

LocaleInfo CurrentLocale()
{
    {
        std::lock_guard lock(LocaleMutex());
        if (LocaleOverride())
            return *LocaleOverride();
    }
    static const LocaleInfo system = SystemLocale();
    return system;
}

void SetLocaleOverride(const LocaleInfo* info)
{
    std::lock_guard lock(LocaleMutex());
    if (info)
        LocaleOverride() = *info;
    else
        LocaleOverride().reset();
}

namespace {

LocaleInfo SystemLocale()
{
    const QLocale system = QLocale::system();
    LocaleInfo info;
    info.decimalSeparator = system.decimalPoint();
    info.thousandSeparator = system.groupSeparator();
    info.shortDatePattern = QtFormatToWindowsPicture(system.dateFormat(QLocale::ShortFormat));
    // The long format is taken for its seconds; a time zone in it is dropped by the conversion.
    info.timePattern = QtFormatToWindowsPicture(system.timeFormat(QLocale::LongFormat));
    // Only the decimal separator gets a fallback; an empty thousand separator is kept.
    if (info.decimalSeparator.isEmpty())
        info.decimalSeparator = QStringLiteral(".");
    return info;
}

} // namespace

} // namespace platform
