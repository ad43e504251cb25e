#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class I_Db;
struct StatValue;

// The markup helpers of the reports. Every element of a report is made here;
// the blanks and quotes of the formats are part of the output.
QString HtmlTagWithAttrs(const QString& tag, const QString& attrs, const QString& content);
QString HtmlTag(const QString& tag, const QString& content);
QString HtmlCell(const QString& content);
QString HtmlCellWithAttrs(const QString& attrs, const QString& content);
// colour: COLORREF (red in the lowest byte). On a dark colour the text is white.
QString HtmlColorCell(int colour, const QString& content);
QString HtmlHeaderCell(const QString& content, const QString& attrs);
QString HtmlRow(const QString& cells);
// level 1 to 3.
QString HtmlHeading(int level, const QString& text);
QString HtmlLineBreak();

// Every text from the database or an analyser disc goes through this before
// it enters a fragment: & < > " ' become entities, all else stays as it is.
QString HtmlEscape(const QString& text);

// One entry of a report's severity abbreviations.
struct SeverityAbbrev
{
    int32_t severityId = 0;
    QString name;
    QString abbrev;
};
using SeverityAbbrevs = std::vector<SeverityAbbrev>;

// The shortest prefix length that tells every two different names apart,
// ignoring case; after 1001 passes the search gives up (names equal but for
// case never differ) and answers the length reached.
int GetAbbrevLength(const std::vector<QString>& names);
// False (and the list empty) without a database or without severities.
bool BuildSeverityAbbrevs(SeverityAbbrevs& abbrevs, I_Db* db);
// Empty when the id has no entry.
QString GetSeverityAbbrev(const SeverityAbbrevs& abbrevs, int severityId);
// False, out untouched, for an empty list. Names and abbreviations escaped.
bool BuildSeverityLegend(const SeverityAbbrevs& abbrevs, QString& out);

// How a cell's readings are shown: the user's display unit for the cell's
// unit (the cell's own when the user has none for it) and the conversion
// into it (factor 1, offset 0 when the two do not convert).
struct ShownUnit
{
    int32_t row = 0;
    QString text;     // unit text of the display unit
    double factor = 1.0;
    double offset = 0.0;
};
ShownUnit GetShownUnit(const CDataCell* cell);
// The first component, or the length of both when the second is not 0.0
// (-0.0 counts as 0.0).
double GetReadingMagnitude(const StatValue& value);
// Magnitude in the display unit, three digits.
QString FormatShownValue(const ShownUnit& unit, const StatValue& value);
// White, or the level's colour for an id above 0 that the database knows.
int GetReportSeverityColor(I_Db* db, int severityId);
// Change from previous to last in percent as the alarm report shows it:
// "-25%", "0%", "+12%" (locale grouping); beyond the 32-bit range clamped.
QString FormatPercentChange(double last, double previous);
