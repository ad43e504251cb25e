#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCellStatic;
class I_Db;
class IProviderTrend;
struct StatValue;

// The rows and columns of the data export: every stored value of one static
// cell (amplitude, phase, speed, alarm state, instrument) or the points of one
// trend line (time and amplitude), shown and written in a data unit and a speed
// unit the user picks among the units of the same quantity. Widget-free: the
// export dialog shows it through a virtual table model, the CSV and HTML
// writers read it. User-interface thread only.
//
// Values: amplitudes in the data unit, phases in degrees (-180..180), speeds in
// the speed unit; the no-value marker (DBL_MAX) stands for "none" and is never
// converted.

enum ExportColumnKind : int
{
    ECK_Number = 1,
    ECK_DateTime = 2,
    ECK_Amplitude = 3,
    ECK_Phase = 4,
    ECK_Speed = 5,
    ECK_Alarm = 6,
    ECK_Instrument = 7,
};

struct ExportRow
{
    int32_t number = 0;     // 0-based position in the source; shown as number + 1
    int64_t time = 0;       // FILETIME ticks, local time
    double amplitude = 0.0; // data unit
    double phase = 0.0;     // degrees, or the no-value marker
    double speed = 0.0;     // speed unit, or the no-value marker
    int32_t alarmState = 0; // severity id above 0; 0 none; -1 trend-line point
    int32_t instrumentType = 0;
};

struct ExportColumn
{
    QString title;
    int kind = 0;
    double width = 0.0; // pixels
};

// What the fill of a cell needs to know about the cell besides its values.
struct ExportCellFacts
{
    UnitDesc unit;          // the cell's measurement unit
    bool phaseKind = false; // APS and phase-shift cells: values are phasors
    bool speedCell = false; // a speed cell never gets a speed column
    int recordType = 0;     // 1..7 for wideband cells, else 0
};

class ExportModel
{
public:
    // The record type of a wideband cell's values (its detector), else 0.
    static int CellRecordType(const CDataCellStatic* cell);
    static ExportCellFacts FactsOfCell(const CDataCellStatic* cell);

    // Cell form: reads every stored value of the cell. speedUnit is usually
    // the user setting Unit_v2/Speed. False (no rows, no columns) for a null
    // cell, a data or speed unit without unit row, or a failed read.
    bool LoadCellValues(CDataCellStatic* cell, const UnitDesc& dataUnit, const UnitDesc& speedUnit);
    // The fill from values already read (db: for severity names; may be null).
    bool FillFromValues(const StatValue* values, int count, const ExportCellFacts& facts, const UnitDesc& dataUnit,
                        const UnitDesc& speedUnit, I_Db* db);
    // Trend-line form: the line's points; false when it gives none.
    bool LoadTrendLine(IProviderTrend* line, const UnitDesc& dataUnit, const UnitDesc& speedUnit);

    bool HasData() const { return m_hasData; }
    const std::vector<ExportRow>& Rows() const { return m_rows; }
    int RowCount() const { return int(m_rows.size()); }
    const std::vector<ExportColumn>& Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    bool HasColumn(int kind) const;
    const UnitDesc& DataUnit() const { return m_dataUnit; }
    const UnitDesc& SpeedUnit() const { return m_speedUnit; }
    int RecordType() const { return m_recordType; }
    I_Db* Db() const { return m_db; }

    // Widths of the columns for a list whose window is listWidth wide.
    void CreateColumns(double listWidth, double scrollBarWidth);

    // Titles built from the current units.
    QString AmplitudeTitle() const;
    QString SpeedTitle() const;
    static QString PhaseTitle();
    // The header text of a column as it reads now (amplitude and speed
    // titles follow the units).
    QString ColumnTitle(int column) const;
    // The text of the list cell (row, column); empty outside the table.
    QString CellText(int row, int column) const;
    // The same by column kind. The files' numbers (grouped false) carry no
    // thousands grouping: "1,500" in a ';'-separated file reads as 1.5 where
    // the decimal mark is a comma.
    QString KindText(const ExportRow& row, int kind, bool grouped = true) const;

    // The severity name for a state above 0 (empty when the database does
    // not know it) with a database; "-" otherwise.
    QString GetAlarmText(int state) const;
    // "rgb(r,g,b)" of the severity colour (a COLORREF); false when none.
    bool GetAlarmColorText(int state, QString& text) const;

    // The combo entries: the units of the current unit's quantity in the
    // user's unit system; the current unit is added when missing. index is
    // the entry to select.
    void OfferedDataUnits(std::vector<UnitDesc>& units, int& index) const;
    // CPS, Hz, CPM and RPM whatever the unit system, plus the current unit
    // when it is none of them.
    void OfferedSpeedUnits(std::vector<UnitDesc>& units, int& index) const;
    // The rows converted into the new unit; false when it is the same, or the
    // conversion is not possible (nothing changes then).
    bool ApplyDataUnit(const UnitDesc& unit);
    bool ApplySpeedUnit(const UnitDesc& unit);

    // The rows to write: the valid selected indices in the given order, or
    // every row when none is selected.
    std::vector<int> ExportedRows(const std::vector<int>& selected) const;

private:
    void AddColumn(int kind);

    std::vector<ExportRow> m_rows;
    std::vector<ExportColumn> m_columns;
    UnitDesc m_dataUnit;
    UnitDesc m_speedUnit;
    int m_recordType = 0;
    I_Db* m_db = nullptr;
    bool m_hasData = false;
};

// 0 "Undefined", 1 "RMS", 2 "0-P", 3 "P-P", 4 "Crest", 5 "Kurtosis", 6 "Avg",
// 7 "MAX"; any other "-".
QString GetRecordTypeText(int type);
