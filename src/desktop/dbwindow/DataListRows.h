#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct DynRecordEntry;
struct RecordRow;
struct StatValue;

// One reading of the data list. Values are in the display unit, speeds in the
// user's speed unit.
struct DataListRow
{
    int32_t key = 0;           // statics: position after sorting; others: record id
    TimeValue time = 0.0;
    double value = -1.0;       // -1 when the kind has none
    double secondValue = 0.0;  // second channel or phase in degrees; no-value marker when none
    double speed = -1.0;       // negative when none
    uint8_t speedDerived = 0;  // 1: the machine's fixed speed, not the reading's
    uint32_t alarmColour = 0xFF000000; // 0x00BBGGRR; a non-zero top byte means none
    int32_t instrument = 0;    // instrument type, 0 none
};

// What a column shows.
enum DataListContent : int
{
    DLC_RowNumber = 1,
    DLC_DateTime = 2,
    DLC_Value = 3,
    DLC_Speed = 4,
    DLC_Alarm = 5,
    DLC_Instrument = 6,
};

inline constexpr int kDataListLeft = 0;
inline constexpr int kDataListCentre = 2;
inline constexpr uint32_t kDataListNoAlarm = 0xFF000000;

struct DataListColumn
{
    QString title;
    int content = DLC_RowNumber;
    int format = kDataListCentre;
};

inline bool HasAlarmColour(const DataListRow& row)
{
    return (row.alarmColour & 0xFF000000u) == 0;
}

// The colour (0x00BBGGRR) of a severity id; false when the id has none.
using SeverityColourLookup = std::function<bool(int severityId, uint32_t& colour)>;

// How stored readings become rows.
struct DataListConversion
{
    double factor = 1.0;       // value x factor + offset: cell unit to display unit
    double offset = 0.0;
    double speedFactor = 1.0;  // Hz to the user's speed unit
    double tachoFactor = 1.0;  // the parent branch's Tacho_Factor
    bool centreLine = false;   // two stored values a reading
    // The range phases are shown in, as the graphs' phase type: 1 from 0° up
    // to 360°, 2 from -180° up to 180°.
    int phaseType = 1;
    // The machine's fixed speed in Hz for readings without one; negative when
    // no branch up the tree defines one.
    double fixedSpeedHz = -1.0;
};

// Static values: sorted by time in place (oldest first), then one row each.
void BuildStaticRows(StatValue* values, int count, const DataListConversion& conversion,
                     const SeverityColourLookup& colours, std::vector<DataListRow>& rows);
// Dynamic record headers: sorted by time in place, then one row each.
void BuildDynamicRows(DynRecordEntry* entries, int count, const DataListConversion& conversion,
                      const SeverityColourLookup& colours, std::vector<DataListRow>& rows);
// Recordings of a record cell, one row each, then ordered by time (keeping
// the database's order among equal times) so that the time search finds them.
void BuildRecordRows(const RecordRow* records, int count, std::vector<DataListRow>& rows);

// The columns of a kind: "#" and date/time, then the value column (statics
// only, its unit in brackets when there is one), then speed, alarm and
// instrument only when a row has the datum.
enum class DataListKind
{
    Static,
    Dynamic,
    Record,
};
std::vector<DataListColumn> BuildDataListColumns(DataListKind kind, const std::vector<DataListRow>& rows,
                                                 const QString& valueUnit, const QString& speedUnit);

// Index of the first row in [first, first + count) with exactly that time, -1
// when none. The range must be ordered by time (the builders above see to it).
int FindDataListRowByTime(const std::vector<DataListRow>& rows, int first, int count, TimeValue time);

// The text of a cell of the list.
QString FormatDataListText(const DataListRow& row, int rowIndex, int content);

// Widths of the columns for an available width: every column but the last
// its content width scaled by available / total (truncated), the last the rest.
// When the contents are wider than a positive available width, the columns
// marked whole (record numbers, dates: a cut one says nothing) keep their
// content width and the others share the rest in the same way; when even the
// whole ones do not fit, every column keeps its width (the list scrolls).
std::vector<int> FitDataListColumns(const std::vector<int>& contentWidths, int available,
                                    const std::vector<bool>& whole = {});
