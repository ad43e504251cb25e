/*
 * Holds the rows of an export as plain numbers and turns them into texts on demand. A loader fills
 * the rows from a cell's stored values or a trend line's points, already converted into the units
 * to be shown, and picks the columns. From then on the rows, m_dataUnit and m_speedUnit must
 * change together: ApplyDataUnit and ApplySpeedUnit convert the rows in place and then store the
 * new unit. Titles and cell texts are built from this state when asked for, so they follow a
 * conversion without further steps. DBL_MAX in a row's phase or speed stands for no value.
 */
#include "graph_windows/ExportModel.h"

#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "graph/GraphUnits.h"
#include "graph_windows/GraphWnd.h"
#include "model/CellMeasDef.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// False for DBL_MAX, the mark for no value, and also for positive infinity and NaN, since neither
// compares below it.
bool IsValue(double v) { return v < DBL_MAX; }

// Equal for the combos: two user units by text and code page, else row and prefix.
bool SameUnit(const UnitDesc& a, const UnitDesc& b) { return a.IsEqual(b); }

// Sets the identity again after a failure, so that whatever the failed call wrote is not used:
// values then pass through unchanged.
void ConversionOrIdentity(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset)
{
    factor = 1.0;
    offset = 0.0;
    if (!GetUnitConversion(from, to, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
    }
}

} // namespace

QString GetRecordTypeText(int type)
{
    switch (type) {
    case 0:
        return GraphWndText("Common", "Undefined", "Undefined");
    case 1:
        return GraphWndText("Common", "RMS", "RMS");
    case 2:
        return GraphWndText("Common", "ZeroPeak", "0-P");
    case 3:
        return GraphWndText("Common", "PeakPeak", "P-P");
    case 4:
        return GraphWndText("Common", "Crest", "Crest");
    case 5:
        return GraphWndText("Common", "Kurtosis", "Kurtosis");
    case 6:
        return GraphWndText("Common", "Averages", "Avg");
    case 7:
        return GraphWndText("Common", "MAX", "MAX");
    default:
        return QStringLiteral("-");
    }
}

int ExportModel::CellRecordType(const CDataCellStatic* cell)
{
    // Wideband values carry their detector (1 RMS, 2 0-P, 3 P-P).
    if (!cell || cell->GetKind() != DCK_Wideband || !cell->HasDetectType())
        return 0;
    const int type = cell->GetDetectType();
    return type >= 0 && type <= 7 ? type : 0;
}

ExportCellFacts ExportModel::FactsOfCell(const CDataCellStatic* cell)
{
    ExportCellFacts facts;
    if (!cell)
        return facts;
    facts.unit = GetCellValueUnit(cell);
    const int kind = cell->GetKind();
    facts.phaseKind = kind == DCK_APS || kind == DCK_PhaseShift;
    facts.speedCell = kind == DCK_Speed;
    facts.recordType = CellRecordType(cell);
    return facts;
}

bool ExportModel::LoadCellValues(CDataCellStatic* cell, const UnitDesc& dataUnit, const UnitDesc& speedUnit)
{
    m_hasData = false;
    if (!cell || dataUnit.row == UR_None || speedUnit.row == UR_None)
        return false;
    StatValue* raw = nullptr;
    int count = 0;
    const bool read = cell->ReadStatValues(raw, count);
    // Takes ownership of the array before the result is tested, so it is freed on the failed path
    // too.
    std::unique_ptr<StatValue[]> values(raw);
    if (!read)
        return false;
    return FillFromValues(values.get(), count, FactsOfCell(cell), dataUnit, speedUnit, cell->GetDb());
}

bool ExportModel::FillFromValues(const StatValue* values, int count, const ExportCellFacts& facts,
                                 const UnitDesc& dataUnit, const UnitDesc& speedUnit, I_Db* db)
{
    m_hasData = false;
    if (dataUnit.row == UR_None || speedUnit.row == UR_None)
        return false;
    m_db = db;
    m_speedUnit = speedUnit;
    // A unit the cell's values cannot be converted into would show numbers
    // under a wrong unit: the cell's own unit is shown instead.
    double factor = 1.0;
    double offset = 0.0;
    m_dataUnit = dataUnit;
    // When the cell has no unit either, the numbers stay as they are and dataUnit is kept as their
    // label.
    if (!GetUnitConversion(facts.unit, dataUnit, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
        if (facts.unit.row != UR_None)
            m_dataUnit = facts.unit;
    }
    double speedFactor = 1.0;
    double speedOffset = 0.0;
    // Stored speeds are in Hz. With a factor of 60 and no offset, 25 Hz becomes 1500 in the rows.
    ConversionOrIdentity(UnitDesc(UR_Hz, UP_None), speedUnit, speedFactor, speedOffset);
    m_recordType = facts.recordType;
    bool speedPresent = false;
    bool alarmPresent = false;
    bool instrumentPresent = false;
    m_rows.clear();
    // A negative count would turn into a huge size_t, so it is raised to 0; the loop below then
    // does not run.
    m_rows.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const StatValue& v = values[i];
        ExportRow row;
        row.number = i;
        row.time = v.Time;
        // A phasor's amplitude is its length, whatever the sign of its real
        // part; other kinds keep their sign (a negative DC value).
        const double magnitude = facts.phaseKind ? std::hypot(v.Value, v.Value2)
                                                 : GetComplexMagnitude(v.Value, v.Value2);
        row.amplitude = magnitude * factor + offset;
        // Value and Value2 are the real and imaginary parts. A pair (0, -2) gives amplitude 2
        // before conversion and phase -90 degrees; cells of other kinds get the no-value mark.
        row.phase = facts.phaseKind ? std::atan2(v.Value2, v.Value) * kRadToDeg : DBL_MAX;
        row.speed = IsValue(v.SpeedHz) ? v.SpeedHz * speedFactor + speedOffset : DBL_MAX;
        row.alarmState = v.AlarmId;
        row.instrumentType = v.Mark;
        // A speed cell's values are speeds already, so it gets no separate speed column. For other
        // cells a single row with a speed of 0 or more is enough to call for one.
        if (!facts.speedCell && row.speed >= 0.0 && IsValue(row.speed))
            speedPresent = true;
        if (row.alarmState > 0)
            alarmPresent = true;
        if (row.instrumentType >= 1 && row.instrumentType <= 8)
            instrumentPresent = true;
        m_rows.push_back(row);
    }
    // Columns are chosen on the first fill only; a later load keeps the set, its order and its
    // widths even if the new rows would call for others.
    if (m_columns.empty()) {
        AddColumn(ECK_Number);
        AddColumn(ECK_DateTime);
        AddColumn(ECK_Amplitude);
        if (facts.phaseKind)
            AddColumn(ECK_Phase);
        if (speedPresent)
            AddColumn(ECK_Speed);
        if (alarmPresent)
            AddColumn(ECK_Alarm);
        if (instrumentPresent)
            AddColumn(ECK_Instrument);
    }
    // True means the load succeeded, not that rows exist: a count of 0 gives a table with columns
    // and no rows.
    m_hasData = true;
    return true;
}

// A line gives only times and values, so the phase, speed, alarm and instrument fields get their
// empty marks and just three columns are made. Without a database GetAlarmText returns a dash.
bool ExportModel::LoadTrendLine(IProviderTrend* line, const UnitDesc& dataUnit, const UnitDesc& speedUnit)
{
    m_hasData = false;
    std::vector<TrendPoint> points;
    if (!line || !line->GetPoints(points))
        return false;
    m_db = nullptr;
    m_speedUnit = speedUnit;
    m_dataUnit = dataUnit;
    const UnitDesc source = line->GetUnit();
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(source, dataUnit, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
        if (source.row != UR_None)
            m_dataUnit = source;
    }
    m_recordType = 0;
    m_rows.clear();
    m_rows.reserve(points.size());
    // Point times count milliseconds from 2000. Adding the epoch offset and multiplying by 10000
    // gives the 100 ns ticks that KindText formats, so points 5 ms apart end up 50000 ticks apart.
    for (size_t i = 0; i < points.size(); ++i) {
        ExportRow row;
        row.number = int32_t(i);
        // Whole milliseconds in integers: the time keeps its exact ms.
        row.time = (static_cast<int64_t>(points[i].time) + kFileTimeEpoch2000Ms) * 10000;
        row.amplitude = points[i].value * factor + offset;
        row.phase = DBL_MAX;
        row.speed = DBL_MAX;
        row.alarmState = -1;
        row.instrumentType = 0;
        m_rows.push_back(row);
    }
    if (m_columns.empty()) {
        AddColumn(ECK_Number);
        AddColumn(ECK_DateTime);
        AddColumn(ECK_Amplitude);
    }
    m_hasData = true;
    return true;
}

void ExportModel::AddColumn(int kind)
{
    ExportColumn column;
    column.kind = kind;
    switch (kind) {
    case ECK_Number:
        column.title = QStringLiteral("#");
        break;
    case ECK_DateTime:
        column.title = GraphWndText("Common", "DateTime", "Date/Time");
        break;
    case ECK_Amplitude:
        column.title = AmplitudeTitle();
        break;
    case ECK_Phase:
        column.title = PhaseTitle();
        break;
    case ECK_Speed:
        column.title = SpeedTitle();
        break;
    case ECK_Alarm:
        column.title = GraphWndText("Common", "Alarm", "Alarm");
        break;
    case ECK_Instrument:
        column.title = GraphWndText("Common", "Instrument", "Instrument");
        break;
    default:
        break;
    }
    m_columns.push_back(column);
}

bool ExportModel::HasColumn(int kind) const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [kind](const ExportColumn& c) { return c.kind == kind; });
}

void ExportModel::CreateColumns(double listWidth, double scrollBarWidth)
{
    double remaining = listWidth - scrollBarWidth - 4.0;
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i) {
        const double share = remaining / double(n - i);
        ExportColumn& column = m_columns[size_t(i)];
        switch (column.kind) {
        case ECK_Number:
            column.width = 50.0;
            break;
        case ECK_DateTime:
        case ECK_Amplitude:
            column.width = std::max(130.0, share);
            break;
        default:
            column.width = share;
            break;
        }
        remaining -= column.width;
    }
}

QString ExportModel::AmplitudeTitle() const
{
    QString title = GraphWndText("Common", "Amplitude", "Amplitude") + QLatin1Char('[') + GetUnitText(m_dataUnit);
    if (m_recordType >= 1 && m_recordType <= 7)
        title += QLatin1Char(' ') + GetRecordTypeText(m_recordType);
    return title + QLatin1Char(']');
}

QString ExportModel::SpeedTitle() const
{
    return GraphWndText("Units", "Speed", "Speed") + QLatin1Char('[') + GetUnitText(m_speedUnit) + QLatin1Char(']');
}

QString ExportModel::PhaseTitle() { return GraphWndText("Common", "Phase", "Phase") + QStringLiteral("[\u00B0]"); }

QString ExportModel::ColumnTitle(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return QString();
    const ExportColumn& c = m_columns[size_t(column)];
    // These two titles carry a unit, so they are built anew from the current one; the text stored
    // by AddColumn would still show the unit of the first load.
    if (c.kind == ECK_Amplitude)
        return AmplitudeTitle();
    if (c.kind == ECK_Speed)
        return SpeedTitle();
    return c.title;
}

QString ExportModel::KindText(const ExportRow& row, int kind, bool grouped) const
{
    const auto number = [grouped](double value) {
        return grouped ? FormatNumber(value, 4) : FormatNumberUngrouped(value, 4);
    };
    switch (kind) {
    case ECK_Number:
        return FormatInteger(row.number + 1);
    case ECK_DateTime:
        return FormatFileTimeMs(TicksToFileTime(static_cast<uint64_t>(row.time)));
    case ECK_Amplitude:
        return number(row.amplitude);
    case ECK_Phase:
        return IsValue(row.phase) ? number(row.phase) : QStringLiteral("-");
    case ECK_Speed:
        return IsValue(row.speed) ? number(row.speed) : QStringLiteral("-");
    case ECK_Alarm:
        return GetAlarmText(row.alarmState);
    case ECK_Instrument:
        return GetInstrumentTypeName(row.instrumentType);
    default:
        return QString();
    }
}

QString ExportModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return QString();
    return KindText(m_rows[size_t(row)], m_columns[size_t(column)].kind);
}

// A dash means no alarm or no database, an empty text that the database gave no name for the
// state. The name is looked up at each call, so the database must stay usable as long as texts are
// asked for.
QString ExportModel::GetAlarmText(int state) const
{
    if (!m_db || state <= 0)
        return QStringLiteral("-");
    QString name;
    if (!m_db->GetSeverityName(state, name))
        return QString();
    return name;
}

bool ExportModel::GetAlarmColorText(int state, QString& text) const
{
    int colour = 0;
    if (!m_db || state <= 0 || !m_db->GetSeverityColor(state, colour))
        return false;
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 gives rgb(0,128,255).
    text = QStringLiteral("rgb(%1,%2,%3)").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
    return true;
}

void ExportModel::OfferedDataUnits(std::vector<UnitDesc>& units, int& index) const
{
    units.clear();
    FilterUnitsByQuantity(m_dataUnit.GetQuantity(), units);
    index = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        if (SameUnit(units[i], m_dataUnit)) {
            index = int(i);
            break;
        }
    }
    // The unit the rows are in is always offered, so the combo never shows a
    // unit the values are not in.
    if (index < 0) {
        units.push_back(m_dataUnit);
        index = int(units.size()) - 1;
    }
}

void ExportModel::OfferedSpeedUnits(std::vector<UnitDesc>& units, int& index) const
{
    units = {UnitDesc(UR_CPS, UP_None), UnitDesc(UR_Hz, UP_None), UnitDesc(UR_CPM, UP_None),
             UnitDesc(UR_RPM, UP_None)};
    index = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        if (SameUnit(units[i], m_speedUnit)) {
            index = int(i);
            break;
        }
    }
    if (index < 0) {
        units.push_back(m_speedUnit);
        index = int(units.size()) - 1;
    }
}

// Converts from the unit the rows are in now, not from the one first loaded, so m_dataUnit is
// replaced only after the rows are done. With a factor of 1000 and no offset, 1.5 becomes 1500.
// False means that nothing was changed.
bool ExportModel::ApplyDataUnit(const UnitDesc& unit)
{
    if (SameUnit(unit, m_dataUnit))
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(m_dataUnit, unit, factor, offset))
        return false;
    for (ExportRow& row : m_rows) {
        if (IsValue(row.amplitude))
            row.amplitude = row.amplitude * factor + offset;
    }
    m_dataUnit = unit;
    return true;
}

bool ExportModel::ApplySpeedUnit(const UnitDesc& unit)
{
    if (SameUnit(unit, m_speedUnit))
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(m_speedUnit, unit, factor, offset))
        return false;
    for (ExportRow& row : m_rows) {
        // A missing speed must keep its DBL_MAX mark: multiplied by a factor below 1 it would pass
        // IsValue and show as a number instead of a dash.
        if (row.speed > 0.0 && IsValue(row.speed))
            row.speed = row.speed * factor + offset;
    }
    m_speedUnit = unit;
    return true;
}

std::vector<int> ExportModel::ExportedRows(const std::vector<int>& selected) const
{
    std::vector<int> rows;
    for (int index : selected) {
        if (index >= 0 && index < RowCount())
            rows.push_back(index);
    }
    // Tests the selection as passed, not the result: an empty one means all rows, while {7} in a
    // list of 5 rows gives no rows rather than all.
    if (selected.empty()) {
        rows.resize(m_rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
    }
    return rows;
}
