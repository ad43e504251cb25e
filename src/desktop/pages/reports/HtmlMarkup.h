#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <utility>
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
// The opening tag of HtmlColorCell: the cell is this, the content and "</td>".
QString HtmlColorCellStart(int colour);
// HtmlCell and HtmlColorCell written at the end of out, for rows that grow one
// text; start comes from HtmlColorCellStart.
void AppendHtmlCell(QString& out, const QString& content);
void AppendHtmlColorCell(QString& out, const QString& start, const QString& content);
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
// GetShownUnit made once per cell unit (and speed kind) of one build: the
// user's display units do not change while a report is built.
class ShownUnitCache
{
public:
    const ShownUnit& Get(const CDataCell* cell);

private:
    struct Entry
    {
        UnitDesc unit;
        bool speed = false;
        ShownUnit shown;
    };
    std::deque<Entry> m_entries; // references handed out stay valid
};
// The first component, or the length of both when the second is not 0.0
// (-0.0 counts as 0.0).
double GetReadingMagnitude(const StatValue& value);
// Magnitude in the display unit, three digits.
QString FormatShownValue(const ShownUnit& unit, const StatValue& value);
// White, or the level's colour for an id above 0 that the database knows.
int GetReportSeverityColor(I_Db* db, int severityId);
// HtmlColorCellStart of GetReportSeverityColor, made once per id of one build.
class SeverityCellCache
{
public:
    explicit SeverityCellCache(I_Db* db) : m_db(db) {}
    const QString& Get(int severityId);
    I_Db* Db() const { return m_db; }

private:
    I_Db* m_db;
    std::deque<std::pair<int32_t, QString>> m_starts; // references handed out stay valid
};
// Change from previous to last in percent as the alarm report shows it:
// "-25%", "0%", "+12%" (locale grouping); beyond the 32-bit range clamped.
QString FormatPercentChange(double last, double previous);
