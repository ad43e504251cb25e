#pragma once

#include <QString>

// Number text in the user's regional format: display text with a number of
// significant digits, parsing of typed text, grouped integers, and the small
// helpers with which graph axes choose tidy limits, steps and decimals.
//
// The decimal mark of every printed number is chosen here, never by the
// process locale: digits come from std::to_chars / std::from_chars, and the
// user's separators from platform::CurrentLocale().
//
// Thread safety: everything may be called from the user-interface thread and
// from graph worker threads at once.

// The user's decimal and thousands separators, read on first use and kept.
QString GetDecimalSeparator();
QString GetThousandsSeparator();
// Reads the separators again (after a locale change, or a test override).
void ReloadNumberSeparators();

// The "SmallValues" user setting (section "Other_v2", default off): values
// below 0.001 are shown in the engineering exponent form. The settings object
// sets it whenever it loads or changes the key; FormatNumber reads it at every call.
void SetSmallValuesAsExponent(bool on);
bool GetSmallValuesAsExponent();

// digits: significant digits for magnitudes of at least 1, decimals below 1.
// Eight or more integer digits switch to "mantissa e+NN" with an exponent that
// is a multiple of 3; trailing zeros are cut. Locale separators and grouping.
QString FormatNumber(double value, int digits);
QString FormatNumberF(float value, int digits);
QString FormatNumberEx(double value, int digits, bool smallValuesAsExponent);
// As FormatNumber with the locale's decimal mark and no grouping (files read
// by spreadsheets).
QString FormatNumberUngrouped(double value, int digits);
// As FormatNumberEx with a point as decimal mark and no grouping.
QString FormatNumberRaw(double value, int digits, bool smallValuesAsExponent);

// Digits grouped by threes with the thousands separator, "-" for negatives.
QString FormatInteger(int value);

// Typed text: blanks and thousands separators are removed and the decimal
// separator becomes ".". The Try variants accept only 0-9 + - . E e, refuse a
// number their type cannot hold (a real beyond its range, never infinity or
// NaN), and set the out value to 0 when they refuse; an empty text gives true
// and 0. The value is the longest leading number (like strtod / atoi).
bool TryParseDouble(const QString& text, double& value);
bool TryParseFloat(const QString& text, float& value);
double ParseDouble(const QString& text);
float ParseFloat(const QString& text);
// Without "." among the allowed characters; "1E3" reads as 1.
bool TryParseInt(const QString& text, int& value);
int ParseInt(const QString& text);

// A number typed into a field, read strictly: blanks aside, the whole text is
// one number in the user's format. A thousands separator is taken only where
// it groups three integer digits ("1,234"), so one that is no decimal mark
// here ("2,5" where "," groups thousands) refuses the text instead of being
// dropped. False, with the value 0, for an empty text, any other character or
// leftover ("12a", "1e", "1.5.3"), infinity, NaN and what the type cannot hold
// (1e400, 1e-400; 1e39 for a float; 1E3 or 3000000000 for an int).
bool TryParseFieldDouble(const QString& text, double& value);
bool TryParseFieldFloat(const QString& text, float& value);
bool TryParseFieldInt(const QString& text, int& value);

// table: ascending mantissa steps in [1, 10), e.g. {1, 2.5, 5}.
// Next: the smallest table value above x in x's decade (10x the decade when none).
// Prev: the largest table value below x in x's decade (0 when none).
double NextNiceValue(const double* table, int count, double value);
double PrevNiceValue(const double* table, int count, double value);

// Steps a positive value along 1, 2, 5 (only the first count entries, 1-3);
// past the last entry it jumps decades up. False with the value unchanged
// for value <= 0, count < 1 or decades < 1.
bool NextOneTwoFiveStep(double& value, int count, int decades);
bool PrevOneTwoFiveStep(double& value);

// Decimals that show |value| with about three significant digits (0 to 12).
int GetMagnitudeDecimals(double value);
// Decimals needed to show both ends of the range [a, b].
int GetDisplayDecimals(double a, double b);
// Common power of ten (a multiple of 3, 0 for magnitudes 1e-3 .. 1e7) for axis labels.
int GetEngineeringExponent(double a, double b);
