#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

// Label texts of numeric and time axes. Both formats read the user's locale when
// they are set up and may then be used on any thread (each canvas keeps its own).

// Numbers of a linear axis: fixed decimals in the user's separators, or the
// "mantissa e+XX" form when the axis has a common power of ten.
class CAxisNumberFormat
{
public:
    // decimals is clamped to 0..9; exponent 0 means plain numbers. Reads the
    // user's decimal and thousands separators.
    void Init(int decimals, int exponent, bool grouping);
    // value: the axis value; scaled: the value divided by 10^exponent.
    // With an exponent: "%.*fe%+03d" of (decimals, scaled, exponent), a point as
    // decimal mark. Otherwise scaled rounded half away from zero to the decimals,
    // digits grouped by threes when grouping is on, the negative sign in front of
    // every negative value (also when it rounds to 0).
    QString Format(double value, double scaled) const;

    int32_t decimals = 0;
    int32_t exponent = 0;
    QString decimalSeparator = QStringLiteral(".");
    QString thousandsSeparator = QStringLiteral(",");
    QString negativeSign = QStringLiteral("-");
    bool grouping = true;
};

// Texts of a time axis: the label type chosen from the span of the axis, and the
// caption that names the label pattern (e.g. "hh:mm").
class CAxisDateFormat
{
public:
    // Date order of the locale (LOCALE_IDATE): 0 month-day-year, 1 day-month-year,
    // 2 year-month-day.
    enum DateOrder { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

    // span: |max - min| of the axis in milliseconds; negative for a single point,
    // where hint picks the type (1, 3: long date; 4, 7: long date with hh:mm:ss;
    // otherwise long date with hh:mm:ss.mmm). Reads the locale's date order and
    // separators and sets the label type (0 to 10) and the caption.
    void Setup(double span, QString& caption, int hint);
    // The label text of a time value by the label type; fields of a value that
    // cannot be converted print as 0.
    QString Format(TimeValue t) const;

    int32_t type = 0;
    QString dateSeparator = QStringLiteral(".");
    QString timeSeparator = QStringLiteral(":");
    QString longPattern;  // caption of the long date, e.g. "DD.MM.YYYY"
    QString shortPattern; // caption of the short date (month and day), e.g. "DD.MM"
    // Positions (0, 1, 2) of year, month and day in the long date, of month and
    // day (0, 1) in the short date.
    int longYear = 2;
    int longMonth = 1;
    int longDay = 0;
    int shortMonth = 1;
    int shortDay = 0;

private:
    void ReadLocale();
    QString LongDate(const SYSTEMTIME& st) const;
    QString ShortDate(const SYSTEMTIME& st) const;
};
