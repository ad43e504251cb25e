#pragma once

#include "common/TimeValue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <utility>
#include <vector>


// The rules of the one-value dialogs, without windows.
namespace OneValueRules {

// OK of the name dialog is enabled exactly while the text is not empty.
inline bool OkEnabled(const QString& text) { return !text.isEmpty(); }

// The entry selected at opening of the text-and-number choice: the last whose number
// equals value, else the first; -1 for an empty list.
int PreselectedIndex(const std::vector<std::pair<QString, int>>& pairs, int value);

// The editable choice accepts a proposal as it stands (case-sensitive); any other
// text must be a number (user's separators) with minimum <= value < maximum.
bool AcceptEditComboText(const QString& text, const QStringList& proposals, bool numericCheck, double minimum,
                         double maximum);

// The date and the time of day of a time value, and back; false / 0.0 when the
// value or the fields cannot be converted.
bool SplitTimeValue(TimeValue value, QDate& date, QTime& time);
TimeValue CombineDateTime(const QDate& date, const QTime& time);

// The open ends of an interval.
inline constexpr double kOpenFrom = -1.7976931348623157e308;
inline constexpr double kOpenTo = 1.7976931348623157e308;

// The interval of the date-interval dialog: from the start of the first day (open
// when not ticked) to the start of the day after the last day, so that the last day
// is included. False when the last day lies before the first.
bool MakeDateInterval(bool fromTicked, const QDate& fromDay, bool toTicked, const QDate& toDay, double& from,
                      double& to);
// The days the pickers show for a stored interval (the last day is the day before an
// end at midnight); false for an open end.
bool FirstDayOf(double from, QDate& day);
bool LastDayOf(double to, QDate& day);

// The limited text input: a longer text is cut to maximum characters; true when cut.
bool CutToMaxLength(QString& text, int maximum);

} // namespace OneValueRules
