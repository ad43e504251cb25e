/*
 * Turns the measurement parameters of a cell selection into editable text rows and writes edited
 * text back into the cells. FillRows has AddRow build the rows that the whole selection supports;
 * CellText makes a row's text from a cell and WriteRow reverses it. Rows are rebuilt after an
 * edit, while the text entered so far lives in m_states under kind, input and AC/DC. SetText
 * corrects one edit and its partner limit, Validate checks the numbers, and ApplyChanges stores
 * what differs from the start. Cells hold frequencies in Hz, and m_freqFactor scales them for
 * display.
 */
#include "celldlg/CellParamRows.h"

#include "common/NumberText.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellRecord.h"
#include "model/dbinterface/SubTypeRec.h"
#include "platform/CodePage.h"
#include "settings/EnumTexts.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Numbers of a template are written with this many significant digits.
constexpr int kTemplateDigits = 10;
// Frequency clamps and fallbacks of the edit checks, in Hz.
constexpr double kDemodMinLow = 5.0;
constexpr double kDemodMinHigh = 12800.0;
constexpr double kDemodMaxLow = 200.0;
constexpr double kDemodMaxHigh = 25600.0;
constexpr double kBandLow = 10.0;
constexpr double kBandHigh = 200000.0;
constexpr double kBandFmaxReset = 25600.0;
// Higher typed counts are cut to this: 300 becomes 255.
constexpr int kMaxAverages = 255;
// Exclusive limit: a typed phase shift frequency must be above 0 and below this, otherwise the row
// falls back to the Speed text.
constexpr double kPhaseShiftMaxHz = 500000.0;

// Offered for both Fmax and Range; FreqText scales them to the user's unit before they are listed.
const double kFmaxChoicesHz[] = {100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 90000};

bool IsKindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

bool IsEnvelopeKind(int kind)
{
    return IsKindIn(kind, {DCK_EnvWideband, DCK_EnvSpec, DCK_EnvTime});
}

// Codes other than 1 to 3 share the last text, so an unexpected code still shows something.
// OrderCode relies on this and returns 4 for that text.
QString OrderText(int code)
{
    switch (code) {
    case 1:
        return g_strOrdaTexts.OrderOr1215;
    case 2:
        return g_strOrdaTexts.OrderOr15;
    case 3:
        return g_strOrdaTexts.OrderOr12110;
    default:
        return g_strOrdaTexts.OrderOr110;
    }
}

// Inverse of OrderText by comparing the texts themselves, so both must use the same strings. An
// unknown text also gives 4.
int OrderCode(const QString& text)
{
    for (int code = 1; code <= 3; ++code)
        if (text == OrderText(code))
            return code;
    return 4;
}

// The divisor is 2 shifted left by the code: code 1 gives 4 and code 5 gives 64. WriteRow finds
// the code again by comparing with this text, so a change of format changes both directions.
QString ResolutionText(int code)
{
    return g_strCommon.Freq + QStringLiteral(" / ") + QString::number(2 << code);
}

QString NotANumber(const QString& text)
{
    return FormatPrintf(g_strCommon.NotNumberFmt, {text});
}

// Blank text is refused here before parsing, so an emptied field counts as not a number.
bool ReadNumber(const QString& text, double& value)
{
    return !text.trimmed().isEmpty() && TryParseDouble(text, value);
}

// Decimals are cut toward zero, not rounded: "2.9" reads as 2. On failure value keeps what the
// caller put in it, which CaptureTimeText uses for its zero defaults.
bool ReadInteger(const QString& text, int& value)
{
    double number = 0.0;
    if (!ReadNumber(text, number))
        return false;
    value = int(std::trunc(number));
    return true;
}

// "50%" reads as 50.
bool ReadPercent(QString text, int& value)
{
    text = text.trimmed();
    if (text.endsWith(u'%'))
        text.chop(1);
    return ReadInteger(text, value);
}

// Holds the address of the name instead of a copy, so QuantityChoices reads the current string
// each time it runs although its entries are static.
struct QuantityEntry
{
    const QString* name;
    void (*unit)(UnitDesc&);
};

} // namespace

// Takes the common values of the selection but makes no rows. AdaptNewCellUnits, if wanted, has to
// run before the first FillRows, because AddRow fixes the starting text of the quantity row then.
CellParamRows::CellParamRows(const CDataCellSelection& cells) : m_cells(cells)
{
    m_anyData = m_cells.AnyHasData();
    m_kind = m_cells.GetCommonKind();
    // Without a common template the id is -1, which ApplyChanges takes as "leave each cell's
    // SubType as it is"; 0 means detached and is written.
    if (!m_cells.GetCommonSubType(m_templateId))
        m_templateId = -1;
    UnitDesc unit;
    if (m_cells.GetCommonUnit(unit))
        m_chosenUnit = unit;
    const UnitDesc freq = GetUserDisplayUnits().Frequency;
    double offset = 0.0;
    // The factor must stay positive, since ReadFreq divides by it. A failed conversion or a factor
    // of 0 or less falls back to 1, so the values are shown in plain Hz.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), freq, m_freqFactor, offset) || m_freqFactor <= 0.0)
        m_freqFactor = 1.0;
    // The symbol has to agree with the factor: at factor 1 the numbers are Hz values, so Hz is
    // shown even if the user's frequency unit is a different one.
    m_freqSymbol = GetUnitText(m_freqFactor == 1.0 && freq.row != UR_Hz ? UnitDesc(UR_Hz, UP_None) : freq);
}

// The text standing for "the cells differ, keep their own values". ApplyChanges skips a row whose
// state holds it, and SetText exempts it from most of the number checks.
QString CellParamRows::Marker() const
{
    return g_strCommon.PrevValues;
}

QString CellParamRows::FreqText(double hz, int digits) const
{
    return FormatNumber(hz * m_freqFactor, digits);
}

// Inverse of FreqText: with a factor of 60, a shown 6000 gives 100 Hz. hz is left alone when the
// text is no number.
bool CellParamRows::ReadFreq(const QString& text, double& hz) const
{
    double shown = 0.0;
    if (!ReadNumber(text, shown))
        return false;
    hz = shown / m_freqFactor;
    return true;
}

QString CellParamRows::FreqTitle(const QString& format) const
{
    return FormatPrintf(format, {m_freqSymbol});
}

// Names the quantity with the user's preferred unit, not with the unit stored in the cell. Cells
// that hold one quantity in different units therefore get the same text, and AddRow does not see
// them as differing. User units show their own text, and a quantity not listed gives an empty
// string.
QString CellParamRows::QuantityText(const UnitDesc& unit) const
{
    UnitDesc preferred;
    QString name;
    switch (unit.GetQuantity()) {
    case UQ_User:
        return GetUnitText(unit);
    case UQ_Displacement:
        // The comma operator runs both parts: the name is assigned first, then the call fills
        // preferred.
        name = g_strCommon.Disp, GetUserDisplacementUnit(preferred);
        break;
    case UQ_Velocity:
        name = g_strCommon.Vel, GetUserVelocityUnit(preferred);
        break;
    case UQ_Acceleration:
        name = g_strCommon.Acc, GetUserAccelerationUnit(preferred);
        break;
    case UQ_Temperature:
        name = g_strCommon.Temp, GetUserTemperatureUnit(preferred);
        break;
    case UQ_Voltage:
        name = g_strCommon.Volt, GetUserVoltageUnit(preferred);
        break;
    case UQ_Frequency:
        name = g_strUnits.Speed, GetDefaultSpeedUnit(preferred);
        break;
    case UQ_Pressure:
        name = g_strCommon.Press, GetUserPressureUnit(preferred);
        break;
    case UQ_Power:
        name = g_strCommon.Pow, GetUserPowerUnit(preferred);
        break;
    case UQ_Current:
        name = g_strCommon.Curr, GetUserCurrentUnit(preferred);
        break;
    default:
        return QString();
    }
    return name + QStringLiteral(" [") + GetUnitText(preferred) + QStringLiteral("]");
}

// Appends to both lists in step, so an index found in texts also picks the unit in units; SetText
// depends on that. The lists are not cleared, so pass empty ones. The text format must match
// QuantityText, or the current value would not be found among the choices.
void CellParamRows::QuantityChoices(int kind, QStringList& texts, std::vector<UnitDesc>& units) const
{
    static const QuantityEntry kAcc{&g_strCommon.Acc, GetUserAccelerationUnit};
    static const QuantityEntry kVel{&g_strCommon.Vel, GetUserVelocityUnit};
    static const QuantityEntry kDisp{&g_strCommon.Disp, GetUserDisplacementUnit};
    static const QuantityEntry kCurr{&g_strCommon.Curr, GetUserCurrentUnit};
    static const QuantityEntry kVolt{&g_strCommon.Volt, GetUserVoltageUnit};
    static const QuantityEntry kPow{&g_strCommon.Pow, GetUserPowerUnit};
    static const QuantityEntry kPress{&g_strCommon.Press, GetUserPressureUnit};
    static const QuantityEntry kTemp{&g_strCommon.Temp, GetUserTemperatureUnit};
    std::vector<QuantityEntry> entries;
    if (kind == DCK_DC)
        entries = {kVolt, kCurr, kPow, kPress, kTemp};
    else if (IsEnvelopeKind(kind))
        entries = {kAcc, kVolt};
    else
        entries = {kAcc, kVel, kDisp, kCurr, kVolt};
    for (const QuantityEntry& entry : entries) {
        UnitDesc unit;
        entry.unit(unit);
        units.push_back(unit);
        texts << *entry.name + QStringLiteral(" [") + GetUnitText(unit) + QStringLiteral("]");
    }
}

// Tells whether a single cell has this parameter. AddRow shows a row only if it holds for the
// whole selection, and the template methods ask it of their scratch clone before reading or
// writing a value.
bool CellParamRows::Supports(const CDataCell& cell, ParamRowKind kind) const
{
    const int k = cell.GetKind();
    switch (kind) {
    case ParamRowKind::Quantity:
        return cell.HasUnit() && !IsKindIn(k, {DCK_Record, DCK_PhaseShift, DCK_Img, DCK_BinInput});
    case ParamRowKind::Input:
        return IsKindIn(k, {1, 2, 4, 7, 8, 9, 10, 13, 14, 15});
    case ParamRowKind::InputA:
    case ParamRowKind::InputB:
        return IsKindIn(k, {5, 12, 17, 18});
    case ParamRowKind::Channel:
        return k == DCK_Speed;
    case ParamRowKind::Length:
        return cell.HasLength();
    case ParamRowKind::Fmin:
        return cell.HasFmin();
    case ParamRowKind::Fmax:
        return cell.HasBandFmax();
    case ParamRowKind::Range:
        return cell.HasFmax();
    case ParamRowKind::Lines:
        return cell.HasLines();
    case ParamRowKind::WindowType:
        return cell.HasWindowType();
    case ParamRowKind::DemodFmin:
        return cell.HasDemodFmin();
    case ParamRowKind::DemodFmax:
        return cell.HasDemodFmax();
    case ParamRowKind::KRYLFs:
        return cell.HasKRYLSampleRate();
    case ParamRowKind::FS:
        return cell.HasRecordSampleRate();
    case ParamRowKind::DetectType:
        // Two kinds have a detector, each with its own getter and setter, so CellText and WriteRow
        // branch on the cell kind in the same way.
        return (k == DCK_Wideband && cell.HasDetectType()) || (k == DCK_EnvWideband && cell.HasEnvDetectType());
    case ParamRowKind::AveragingType:
        return cell.HasAveragingType();
    case ParamRowKind::Averages:
        return cell.HasAverages();
    case ParamRowKind::Overlap:
        return cell.HasOverlap();
    case ParamRowKind::Orders:
        return cell.HasOrders();
    case ParamRowKind::Frequency:
        return cell.SupportsPhaseShiftFreq();
    case ParamRowKind::Resolution:
        return cell.HasResolution();
    case ParamRowKind::Coupling:
        // The coupling flags live in the record class, so the test is on the C++ type and not on
        // the kind number.
        return dynamic_cast<const CDataCellRecord*>(&cell) != nullptr;
    case ParamRowKind::CaptureTime:
        return IsKindIn(k, {DCK_Spec, DCK_EnvSpec});
    }
    return false;
}

// The text form of a parameter. It is compared between cells to find differences and with the
// edited text to find changes, so equal values must give equal text. input and ac matter only for
// Coupling.
QString CellParamRows::CellText(const CDataCell& cell, ParamRowKind kind, int input, bool ac) const
{
    switch (kind) {
    case ParamRowKind::Quantity: {
        // Speed cells show the default speed unit; their stored unit is not consulted.
        if (cell.GetKind() == DCK_Speed) {
            UnitDesc speed;
            GetDefaultSpeedUnit(speed);
            return g_strUnits.Speed + QStringLiteral(" [") + GetUnitText(speed) + QStringLiteral("]");
        }
        UnitDesc unit;
        cell.GetUnit(unit, 0);
        return QuantityText(unit);
    }
    case ParamRowKind::Input:
    case ParamRowKind::InputA:
        return GetChannelName(cell.GetChannel(0));
    case ParamRowKind::InputB:
        return GetChannelName(cell.GetChannel(1));
    case ParamRowKind::Channel:
        // Speed channels count from 0 in the cell and from 1 on screen; WriteRow subtracts the 1
        // again.
        return QString::number(cell.GetSpeedChannel() + 1);
    case ParamRowKind::Length:
        return FormatNumber(cell.GetLength(), 3);
    case ParamRowKind::Fmin:
        // A lower limit of exactly 0 stands for no limit and shows as None; WriteRow turns None
        // back into 0.
        return cell.GetFmin() == 0.0f ? g_strCommon.None : FreqText(cell.GetFmin(), kTemplateDigits);
    case ParamRowKind::Fmax:
        return FreqText(cell.GetBandFmax(), kTemplateDigits);
    case ParamRowKind::Range:
        return FreqText(cell.GetFmax(), kTemplateDigits);
    case ParamRowKind::Lines:
        return QString::number(cell.GetLines());
    case ParamRowKind::WindowType:
        return cell.GetWindowType() == kFftWindowHanning ? g_strCommon.WT_Hanning : g_strCommon.WT_Rect;
    case ParamRowKind::DemodFmin:
        return FreqText(cell.GetDemodFmin(), kTemplateDigits);
    case ParamRowKind::DemodFmax:
        return FreqText(cell.GetDemodFmax(), kTemplateDigits);
    case ParamRowKind::KRYLFs:
        return FreqText(cell.GetKRYLSampleRate(), kTemplateDigits);
    case ParamRowKind::FS:
        return FreqText(cell.GetRecordSampleRate(), kTemplateDigits);
    case ParamRowKind::DetectType:
        return GetDetectTypeName(cell.GetKind() == DCK_Wideband ? cell.GetDetectType() : cell.GetEnvDetectType());
    case ParamRowKind::AveragingType:
        return cell.GetAveragingType() == 2 ? g_strOrdaTexts.OrderAverPH : g_strOrdaTexts.OrderAverLin;
    case ParamRowKind::Averages:
        return cell.GetAverages() <= 1 ? g_strCommon.Avg_Off : QString::number(cell.GetAverages());
    case ParamRowKind::Overlap:
        // The fraction is dropped for display, so an overlap of 66.7 shows as "66%".
        return QString::number(int(cell.GetOverlap())) + QStringLiteral("%");
    case ParamRowKind::Orders:
        return OrderText(cell.GetOrders());
    case ParamRowKind::Frequency: {
        const double hz = cell.GetPhaseShiftFreq();
        // Zero, a negative value or one from the float maximum upward means that no fixed
        // frequency is set, and the row shows the Speed text. A fixed one is written in plain Hz,
        // without m_freqFactor, as the row's title says.
        const bool fixed = hz > 0.0 && hz < double(std::numeric_limits<float>::max());
        return fixed ? FormatNumber(hz, kTemplateDigits) : g_strDataType.Speed;
    }
    case ParamRowKind::Resolution:
        // A stored code outside 1 to 5 is shown as the nearest valid one, so the text is always
        // among the listed choices.
        return ResolutionText(std::clamp(cell.GetResolution(), 1, 5));
    case ParamRowKind::Coupling: {
        const auto* record = dynamic_cast<const CDataCellRecord*>(&cell);
        uint8_t flag = 0;
        if (record)
            record->GetInputFlag(input, ac, flag);
        return flag ? g_strCommon.On : g_strCommon.Off;
    }
    case ParamRowKind::CaptureTime:
        return QString();
    }
    return QString();
}

// Rows whose text has to parse as a number, apart from words such as None or Off. Validate checks
// only these, and CollectConditions uses a fallback value only for these.
bool CellParamRows::IsNumericRow(ParamRowKind kind) const
{
    switch (kind) {
    case ParamRowKind::Length:
    case ParamRowKind::Fmin:
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
    case ParamRowKind::Lines:
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
    case ParamRowKind::KRYLFs:
    case ParamRowKind::FS:
    case ParamRowKind::Averages:
    case ParamRowKind::Overlap:
    case ParamRowKind::Frequency:
    case ParamRowKind::Channel:
        return true;
    default:
        return false;
    }
}

// Parses the text and stores it in the cell. False means only that a number could not be read, and
// then the cell is unchanged. An unknown name in a list row, such as an input or a detector, also
// returns true but writes nothing.
bool CellParamRows::WriteRow(CDataCell& cell, ParamRowKind kind, int input, bool ac, const QString& text) const
{
    double hz = 0.0;
    int number = 0;
    switch (kind) {
    case ParamRowKind::Quantity:
        // Takes the unit from m_chosenUnit, not from the text, because the text names a quantity
        // and cannot be turned back into a unit. An empty unit is not written.
        if (!m_chosenUnit.IsEqual(UnitDesc()))
            cell.SetUnit(m_chosenUnit);
        return true;
    case ParamRowKind::Input:
    case ParamRowKind::InputA:
    case ParamRowKind::InputB:
        number = ParseChannelName(text);
        // Only positive codes count as a known input name; otherwise the cell keeps its channel.
        if (number > 0)
            cell.SetChannel(number, kind == ParamRowKind::InputB ? 1 : 0);
        return true;
    case ParamRowKind::Channel:
        if (!ReadInteger(text, number))
            return false;
        cell.SetSpeedChannel(number - 1);
        return true;
    case ParamRowKind::Length: {
        double seconds = 0.0;
        if (!ReadNumber(text, seconds))
            return false;
        cell.SetLength(float(seconds));
        return true;
    }
    case ParamRowKind::Fmin:
        if (text == g_strCommon.None) {
            cell.SetFmin(0.0f);
            return true;
        }
        if (!ReadFreq(text, hz))
            return false;
        // Negative limits are raised to 0, which is the value for no limit.
        cell.SetFmin(float(std::max(hz, 0.0)));
        return true;
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
    case ParamRowKind::KRYLFs:
    case ParamRowKind::FS:
        // These rows share the reading, so the unit conversion happens once and the branches below
        // get Hz.
        if (!ReadFreq(text, hz))
            return false;
        if (kind == ParamRowKind::Fmax)
            cell.SetBandFmax(float(hz));
        else if (kind == ParamRowKind::Range)
            cell.SetFmax(float(hz));
        else if (kind == ParamRowKind::DemodFmin)
            cell.SetDemodFmin(float(hz));
        else if (kind == ParamRowKind::DemodFmax)
            cell.SetDemodFmax(float(hz));
        else if (kind == ParamRowKind::KRYLFs)
            cell.SetKRYLSampleRate(float(hz));
        else
            cell.SetRecordSampleRate(int(std::lround(hz)));
        return true;
    case ParamRowKind::Lines:
        if (!ReadInteger(text, number))
            return false;
        cell.SetLines(number);
        return true;
    case ParamRowKind::WindowType:
        // Any text other than the Hanning one selects window type 1.
        cell.SetWindowType(text == g_strCommon.WT_Hanning ? kFftWindowHanning : 1);
        return true;
    case ParamRowKind::DetectType:
        number = ParseDetectTypeName(text);
        if (number > 0) {
            if (cell.GetKind() == DCK_Wideband)
                cell.SetDetectType(number);
            else
                cell.SetEnvDetectType(number);
        }
        return true;
    case ParamRowKind::AveragingType:
        cell.SetAveragingType(text == g_strOrdaTexts.OrderAverPH ? 2 : 1);
        return true;
    case ParamRowKind::Averages:
        if (text == g_strCommon.Avg_Off) {
            cell.SetAverages(1);
            return true;
        }
        if (!ReadInteger(text, number))
            return false;
        // Keeps the stored count between 1 and 255, whichever path the text came by; 1 is the
        // value behind Off.
        cell.SetAverages(std::clamp(number, 1, kMaxAverages));
        return true;
    case ParamRowKind::Overlap:
        if (!ReadPercent(text, number))
            return false;
        cell.SetOverlap(float(number));
        return true;
    case ParamRowKind::Orders:
        cell.SetOrders(OrderCode(text));
        return true;
    case ParamRowKind::Frequency:
        if (text == g_strDataType.Speed) {
            cell.SetPhaseShiftFreq(0.0);
            return true;
        }
        if (!ReadNumber(text, hz))
            return false;
        // Read with ReadNumber and not ReadFreq, as this row is in Hz whatever the user's
        // frequency unit is.
        cell.SetPhaseShiftFreq(hz);
        return true;
    case ParamRowKind::Resolution:
        for (int code = 1; code <= 5; ++code)
            if (text == ResolutionText(code))
                cell.SetResolution(code);
        return true;
    case ParamRowKind::Coupling:
        // Two flags per input, AC first: input 0 uses 0 and 1, and DC of input 1 is at 1 * 2 + 1 =
        // 3.
        if (auto* record = dynamic_cast<CDataCellRecord*>(&cell))
            record->Block.inputFlags[size_t(input * 2 + (ac ? 0 : 1))] = text == g_strCommon.On ? 1 : 0;
        return true;
    case ParamRowKind::CaptureTime:
        return true;
    }
    return true;
}

// Null when the row was never added. CaptureTime has no state at all, and this is how the callers
// pass over it.
CellParamRows::RowState* CellParamRows::State(ParamRowKind kind, int input, bool ac)
{
    const auto it = m_states.find(Key(kind, input, ac));
    return it == m_states.end() ? nullptr : &it->second;
}

const CellParamRows::RowState* CellParamRows::State(ParamRowKind kind, int input, bool ac) const
{
    const auto it = m_states.find(Key(kind, input, ac));
    return it == m_states.end() ? nullptr : &it->second;
}

// Changes the partner of an edited limit. Only the state is touched, so the visible row follows at
// the next FillRows.
void CellParamRows::SetRowText(ParamRowKind kind, const QString& text)
{
    if (RowState* state = State(kind))
        state->text = text;
}

int CellParamRows::FindRow(ParamRowKind kind, int input, bool ac) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == kind && m_rows[i].input == input && m_rows[i].ac == ac)
            return int(i);
    return -1;
}

QString CellParamRows::RowText(ParamRowKind kind, int input, bool ac) const
{
    const int row = FindRow(kind, input, ac);
    return row < 0 ? QString() : m_rows[size_t(row)].text;
}

// Offers an imperial unit for selections with a new cell, when the user works in imperial units.
// It marks the unit as chosen, so ApplyChanges will write it without any edit by the user.
void CellParamRows::AdaptNewCellUnits()
{
    bool anyNew = false;
    // An ID below 1 marks a cell as new; one such cell in the selection is enough.
    for (const CDataCell* cell : m_cells)
        anyNew = anyNew || cell->ID < 1;
    UnitDesc unit;
    if (!anyNew || !m_cells.GetCommonUnit(unit) || GetUserUnitsSystem() != US_Imperial)
        return;
    // Equal answers mean that the unit belongs to both systems or to neither, so there is nothing
    // to convert.
    if (unit.IsInSystem(US_Metric) == unit.IsInSystem(US_Imperial))
        return;
    // The first known symbol of the same quantity wins, so the order is the preference: a velocity
    // gets in/s, and "in" is tried before "mil".
    for (const char* symbol : {"g", "m/s^2", "in/s", "in", "mil", "V", "mV", "mA"}) {
        UnitDesc imperial;
        if (FindUnitDescBySymbol(QString::fromLatin1(symbol), imperial) &&
            imperial.GetQuantity() == unit.GetQuantity()) {
            m_chosenUnit = imperial;
            m_unitChosen = true;
            return;
        }
    }
}

// Adds one row, or none if a cell lacks the parameter or the selection rules it out. The selection
// must not be empty, as the first cell supplies the reference text; FillRows checks that.
void CellParamRows::AddRow(ParamRowKind kind, int input, bool ac)
{
    const std::vector<CDataCell*>& cells = m_cells.GetCells();
    for (const CDataCell* cell : cells)
        if (!Supports(*cell, kind))
            return;
    const QString first = CellText(*cells.front(), kind, input, ac);
    bool differ = false;
    // Compares texts and not raw values, so values that print alike count as equal.
    for (const CDataCell* cell : cells)
        differ = differ || CellText(*cell, kind, input, ac) != first;
    // A chosen unit applies to the whole selection, so the old differences no longer matter and
    // the row stays visible.
    if (kind == ParamRowKind::Quantity && m_unitChosen)
        differ = false;
    // Differing averages are not shown at all. Differing quantities or detectors are dropped only
    // when a cell has data, since those rows are read-only then and could not be made equal.
    if (differ && (kind == ParamRowKind::Averages ||
                   ((kind == ParamRowKind::Quantity || kind == ParamRowKind::DetectType) && m_anyData)))
        return;

    ParamRow row;
    row.kind = kind;
    row.input = input;
    row.ac = ac;
    auto nums = [](std::initializer_list<double> values, auto format) {
        QStringList list;
        for (double v : values)
            list << format(v);
        return list;
    };
    auto freq = [this](double hz) { return FreqText(hz, kTemplateDigits); };
    bool markerFirst = true;
    switch (kind) {
    case ParamRowKind::Quantity: {
        row.title = g_strCommon.Quantity;
        std::vector<UnitDesc> units;
        QuantityChoices(m_kind, row.choices, units);
        // With data present the unit is fixed. DC cells accept typed text because SetText can make
        // a user unit from it; the remaining kinds pick from the list.
        row.editor = m_kind == DCK_Speed ? ParamEditor::ReadOnly
                     : m_anyData         ? ParamEditor::ReadOnly
                     : m_kind == DCK_DC  ? ParamEditor::Typed
                                         : ParamEditor::List;
        break;
    }
    case ParamRowKind::Input:
    case ParamRowKind::InputA:
    case ParamRowKind::InputB: {
        int type = 0;
        const bool oneType = m_cells.GetCommonParentType(type);
        int channel = 0;
        const bool sameInput = m_cells.GetCommonChannel(kind == ParamRowKind::InputB ? 1 : 0, channel);
        // A single input row is left out when the cells share both the input and parent type 3.
        // The A and B rows below need a common parent type of 4 or 5.
        if (kind == ParamRowKind::Input && sameInput && oneType && type == 3)
            return;
        if (kind != ParamRowKind::Input && !(oneType && (type == 4 || type == 5)))
            return;
        row.title = kind == ParamRowKind::Input    ? g_strCommon.Input
                    : kind == ParamRowKind::InputA ? g_strCommon.InputA
                                                   : g_strCommon.InputB;
        // Input rows always list the marker themselves, so the general marker step near the end
        // leaves them out.
        row.choices << Marker();
        for (int code = kind == ParamRowKind::Input ? 1 : 2; code <= 6; ++code)
            row.choices << GetChannelName(code);
        // Differing inputs can only be looked at: the row is read-only, and SetText then refuses
        // the edit.
        row.editor = differ ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    }
    case ParamRowKind::Channel:
        row.title = g_strCommon.Channel;
        row.choices = QStringList{"1", "2", "3", "4"};
        row.editor = ParamEditor::List;
        markerFirst = false;
        break;
    case ParamRowKind::Length:
        row.title = g_strCommon.Length_s;
        row.choices = nums({0.1, 0.125, 0.25, 0.5, 1}, [](double v) { return FormatNumber(v, 3); });
        row.editor = ParamEditor::Typed;
        markerFirst = false;
        break;
    case ParamRowKind::Fmin:
        row.title = FreqTitle(g_strCommon.BandFmin);
        row.choices << g_strCommon.None << nums({1, 10}, freq);
        if (!IsKindIn(m_kind, {DCK_Spec, DCK_EnvSpec}))
            row.choices << nums({500, 1000, 5000}, freq);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
        row.title = FreqTitle(kind == ParamRowKind::Fmax ? g_strCommon.BandFmax : g_strCommon.Range);
        for (double hz : kFmaxChoicesHz)
            row.choices << freq(hz);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Lines:
        row.title = g_strCommon.Lines;
        // Doubles from 25 up to 1638400, which is 25 * 65536, so the last value is reached exactly
        // and 17 choices result.
        for (int lines = 25; lines <= 1638400; lines *= 2)
            row.choices << QString::number(lines);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::WindowType:
        row.title = g_strCommon.WindowType;
        row.choices = QStringList{g_strCommon.WT_Hanning, g_strCommon.WT_Rect};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
        row.title = FreqTitle(kind == ParamRowKind::DemodFmin ? g_strCommon.EnvFmin : g_strCommon.EnvFmax);
        row.editor = ParamEditor::Edit;
        break;
    case ParamRowKind::KRYLFs:
        row.title = g_strCommon.KRYLFs;
        row.choices = nums({64, 128, 256, 512, 1024, 2048, 4096, 8192}, freq);
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::FS:
        row.title = FreqTitle(g_strCommon.SamplingFrequencyFmt);
        // Doubles from 64 to 65536; 196608 is no power of two and is added by hand.
        for (int hz = 64; hz <= 65536; hz *= 2)
            row.choices << freq(hz);
        row.choices << freq(196608);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::DetectType:
        row.title = g_strCommon.DetectType;
        for (int code : m_kind == DCK_Wideband ? std::vector<int>{1, 2, 3, 5, 4, 6} : std::vector<int>{1, 2, 3})
            row.choices << GetDetectTypeName(code);
        row.editor = m_anyData ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    case ParamRowKind::AveragingType:
        row.title = g_strCommon.AveragingType;
        row.choices = QStringList{g_strOrdaTexts.OrderAverLin, g_strOrdaTexts.OrderAverPH};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Averages:
        row.title = g_strCommon.Averages;
        row.choices = QStringList{g_strCommon.Avg_Off, "2", "4", "8", "16", "32"};
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Overlap:
        row.title = g_strCommon.Overlap;
        row.choices = QStringList{"0%", "25%", "50%", "75%"};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Orders:
        row.title = g_strCommon.Orders;
        // Listed in display order, not in code order. OrderCode searches by text, so the order can
        // change without touching stored values.
        row.choices = QStringList{OrderText(3), OrderText(4), OrderText(1), OrderText(2)};
        row.editor = differ && m_anyData ? ParamEditor::ReadOnly : ParamEditor::List;
        break;
    case ParamRowKind::Frequency:
        row.title = g_strCommon.Freq + QStringLiteral(" [Hz]");
        row.choices = QStringList{g_strDataType.Speed, FormatNumber(1500, 10), FormatNumber(13.1, 10)};
        row.editor = ParamEditor::Typed;
        break;
    case ParamRowKind::Resolution:
        row.title = g_strCommon.Resolution;
        for (int code = 1; code <= 5; ++code)
            row.choices << ResolutionText(code);
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::Coupling:
        row.title = QStringLiteral("%1%2").arg(ac ? "AC" : "DC").arg(input + 1);
        row.choices = QStringList{g_strCommon.On, g_strCommon.Off};
        row.editor = ParamEditor::List;
        break;
    case ParamRowKind::CaptureTime:
        // The estimate is only given for a single cell. The row is added directly and returns
        // before a state is made, so it cannot be edited, validated or written.
        if (cells.size() != 1)
            return;
        row.title = g_strCommon.EstimDdtaCaptTm;
        row.editor = ParamEditor::ReadOnly;
        row.text = CaptureTimeText();
        m_rows.push_back(row);
        return;
    }

    // Only the first fill creates the state. Later fills find it and keep the user's text,
    // although first is computed from the unchanged cells again.
    auto [it, added] = m_states.try_emplace(Key(kind, input, ac));
    if (added) {
        it->second.text = differ ? Marker() : first;
        if (kind == ParamRowKind::Quantity && m_unitChosen)
            it->second.text = QuantityText(m_chosenUnit);
        // firstText stays the cells' original text even when a unit was chosen beforehand; it is
        // the baseline that Validate and ApplyChanges compare with.
        it->second.firstText = differ ? Marker() : first;
    }
    const bool isInput = kind == ParamRowKind::Input || kind == ParamRowKind::InputA || kind == ParamRowKind::InputB;
    const bool onlyShown = kind == ParamRowKind::Frequency || kind == ParamRowKind::Resolution;
    // The marker is offered so that the user can go back to "keep the differing values". Frequency
    // and Resolution may show it as their text but do not list it.
    if (differ && !isInput && !onlyShown && !row.choices.contains(Marker())) {
        if (markerFirst)
            row.choices.prepend(Marker());
        else
            row.choices.append(Marker());
    }
    // The row shows the state and not the cell, which is how corrections made by SetText or
    // ApplyTemplate become visible.
    row.text = it->second.text;
    m_rows.push_back(row);
}

// Rebuilds all rows from the cells and the states, in display order. Row indexes and references
// from before the call are no longer valid, as a row may appear or drop out.
void CellParamRows::FillRows()
{
    m_rows.clear();
    if (m_cells.IsEmpty())
        return;
    for (ParamRowKind kind :
         {ParamRowKind::Quantity, ParamRowKind::Input, ParamRowKind::InputA, ParamRowKind::InputB,
          ParamRowKind::Channel, ParamRowKind::Length, ParamRowKind::Fmin, ParamRowKind::Fmax, ParamRowKind::Range,
          ParamRowKind::Lines, ParamRowKind::WindowType, ParamRowKind::DemodFmin, ParamRowKind::DemodFmax,
          ParamRowKind::KRYLFs, ParamRowKind::FS, ParamRowKind::DetectType, ParamRowKind::AveragingType,
          ParamRowKind::Averages, ParamRowKind::Overlap, ParamRowKind::Orders, ParamRowKind::Frequency,
          ParamRowKind::Resolution}) {
        AddRow(kind);
    }
    for (int input = 0; input < 4; ++input) {
        AddRow(ParamRowKind::Coupling, input, true);
        AddRow(ParamRowKind::Coupling, input, false);
    }
    // Must come last: the estimate reads the states of Lines, Range, Averages and Overlap, and on
    // the first fill those exist only after their rows were added.
    AddRow(ParamRowKind::CaptureTime);
}

double CellParamRows::CaptureTime(int lines, double rangeHz, int averages, double overlapPercent)
{
    // Guards the division: a missing or non-positive range counts as 1 Hz. With averaging off,
    // 1600 lines over 400 Hz give 4 s.
    const double range = rangeHz <= 0.0 ? 1.0 : rangeHz;
    double time = double(lines) / range;
    if (averages > 0)
        time = double(averages - 1) * time + (100.0 - overlapPercent) / 100.0 * time;
    return time;
}

// Works on the entered texts, so the estimate follows edits that are not yet applied. A missing
// state or unreadable text leaves its value at 0, and Off leaves averages at 0, which makes
// CaptureTime return the time of one block.
QString CellParamRows::CaptureTimeText() const
{
    const RowState* lines = State(ParamRowKind::Lines);
    const RowState* range = State(ParamRowKind::Range);
    const RowState* avg = State(ParamRowKind::Averages);
    const RowState* overlap = State(ParamRowKind::Overlap);
    int l = 0;
    double f = 0.0;
    int a = 0;
    int o = 0;
    if (lines)
        ReadInteger(lines->text, l);
    if (range)
        ReadFreq(range->text, f);
    if (avg && avg->text != g_strCommon.Avg_Off)
        ReadInteger(avg->text, a);
    if (overlap)
        ReadPercent(overlap->text, o);
    return FormatNumber(CaptureTime(l, f, a, o), 3) + QStringLiteral(" s");
}

// Takes an edit of the row at index, corrects it, adjusts a conflicting partner and rebuilds the
// rows. A bad index, a read-only row or a row without state returns an empty result and changes
// nothing. The caller gets messages to show and learns whether the template link was dropped.
CellParamRows::EditResult CellParamRows::SetText(int index, const QString& typed)
{
    EditResult result;
    if (index < 0 || index >= int(m_rows.size()))
        return result;
    // A copy, because FillRows clears m_rows later.
    const ParamRow row = m_rows[size_t(index)];
    RowState* state = State(row.kind, row.input, row.ac);
    if (!state || row.editor == ParamEditor::ReadOnly)
        return result;
    // An edited selection no longer matches its template, so the id becomes 0. Frequency and
    // Resolution are not among kTemplateRows and leave the link alone.
    if (row.kind != ParamRowKind::Frequency && row.kind != ParamRowKind::Resolution) {
        m_templateId = 0;
        result.detach = true;
    }
    QString text = typed;
    const bool marker = text == Marker();
    auto titleOf = [this](ParamRowKind kind) {
        const int i = FindRow(kind);
        return i < 0 ? QString() : m_rows[size_t(i)].title;
    };
    // Fails when the partner has no row state, shows the marker or is unreadable; the limits are
    // then not compared.
    auto otherHz = [this](ParamRowKind kind, double& hz) {
        const RowState* other = State(kind);
        return other && other->text != Marker() && ReadFreq(other->text, hz);
    };
    double hz = 0.0;
    double other = 0.0;
    switch (row.kind) {
    case ParamRowKind::Quantity: {
        QStringList texts;
        std::vector<UnitDesc> units;
        QuantityChoices(m_kind, texts, units);
        const int chosen = int(texts.indexOf(text));
        // A listed text gives its unit by index. For DC cells any other non-empty text becomes a
        // user unit, encoded in the system code page.
        if (chosen >= 0) {
            m_chosenUnit = units[size_t(chosen)];
            m_unitChosen = true;
        } else if (m_kind == DCK_DC && !marker && !text.isEmpty()) {
            UnitDesc user;
            user.SetUserUnit(platform::WideToMultiByte(text, platform::CP_ACP), 0);
            m_chosenUnit = user;
            m_unitChosen = true;
        }
        break;
    }
    case ParamRowKind::DemodFmin:
        if (marker)
            break;
        if (!ReadFreq(text, hz)) {
            result.messages << NotANumber(text);
            hz = kDemodMinLow;
        }
        // Clamped in Hz and only then turned into display text, so the limits hold in any unit. An
        // entry of 3 Hz becomes 5 Hz.
        hz = std::clamp(hz, kDemodMinLow, kDemodMinHigh);
        text = FreqText(hz, 3);
        if (otherHz(ParamRowKind::DemodFmax, other) && hz >= other) {
            result.messages << QStringLiteral("%1 >= %2 !").arg(row.title, titleOf(ParamRowKind::DemodFmax));
            // The upper limit moves to its maximum of 25600 Hz, which lies above the highest
            // possible lower limit of 12800 Hz. Entering 2000 against an upper limit of 1000 thus
            // ends as 2000 to 25600.
            SetRowText(ParamRowKind::DemodFmax, FreqText(kDemodMaxHigh, 3));
        }
        break;
    case ParamRowKind::DemodFmax:
        if (marker)
            break;
        if (!ReadFreq(text, hz)) {
            result.messages << NotANumber(text);
            hz = kDemodMaxHigh;
        }
        hz = std::clamp(hz, kDemodMaxLow, kDemodMaxHigh);
        text = FreqText(hz, 3);
        if (otherHz(ParamRowKind::DemodFmin, other) && other >= hz) {
            // The titles are passed in the other order here, so the message reads as lower limit
            // >= upper limit in both cases.
            result.messages << QStringLiteral("%1 >= %2 !").arg(titleOf(ParamRowKind::DemodFmin), row.title);
            SetRowText(ParamRowKind::DemodFmin, FreqText(kDemodMaxLow, 3));
        }
        break;
    case ParamRowKind::Fmax:
        if (marker)
            break;
        if (!ReadFreq(text, hz)) {
            result.messages << NotANumber(text);
            hz = kBandLow;
        }
        hz = std::clamp(hz, kBandLow, kBandHigh);
        // Cut to a whole number in the shown unit, not in Hz: 1234.7 becomes 1234.
        text = FormatNumber(std::trunc(hz * m_freqFactor), kTemplateDigits);
        // Unlike the envelope limits, the band limits are adjusted without a message: Fmax 500
        // against Fmin 1000 sets Fmin to 10 Hz.
        if (otherHz(ParamRowKind::Fmin, other) && other >= hz)
            SetRowText(ParamRowKind::Fmin, FreqText(kBandLow, kTemplateDigits));
        break;
    case ParamRowKind::Fmin: {
        if (marker)
            break;
        // The value to test against Fmax. It stays 0 for None, for unreadable text and for a typed
        // 0, and the partner check is skipped then.
        double compare = 0.0;
        if (text == g_strCommon.None) {
            compare = 0.0;
        } else if (!ReadFreq(text, hz)) {
            result.messages << NotANumber(text);
            text = g_strCommon.None;
        } else if (hz == 0.0) {
            text = g_strCommon.None;
        } else if (hz < 0.0) {
            text = FormatNumber(0.0, kTemplateDigits);
            compare = kBandLow;
        } else {
            hz = std::min(hz, kBandHigh);
            text = FormatNumber(std::trunc(hz * m_freqFactor), kTemplateDigits);
            compare = hz;
        }
        // Fmin 2000 against Fmax 1000 moves Fmax to 25600 Hz.
        if (compare > 0.0 && otherHz(ParamRowKind::Fmax, other) && compare >= other)
            SetRowText(ParamRowKind::Fmax, FreqText(kBandFmaxReset, kTemplateDigits));
        break;
    }
    case ParamRowKind::Averages: {
        if (marker || text == g_strCommon.Avg_Off)
            break;
        int number = 0;
        if (!ReadInteger(text, number)) {
            result.messages << NotANumber(text);
            number = 1;
        }
        number = std::min(number, kMaxAverages);
        // One average or fewer is the same as none, so 1, 0 and unreadable text all end as Off.
        text = number <= 1 ? g_strCommon.Avg_Off : QString::number(number);
        break;
    }
    case ParamRowKind::Frequency: {
        double value = 0.0;
        // Anything outside the open range from 0 to 500000 Hz, or no number, silently becomes
        // Speed.
        if (text != g_strDataType.Speed && !(ReadNumber(text, value) && value > 0.0 && value < kPhaseShiftMaxHz))
            text = g_strDataType.Speed;
        break;
    }
    default:
        break;
    }
    // Stored before the rebuild, since FillRows copies the text from the state into the new row
    // and works out the capture time from it.
    state->text = text;
    FillRows();
    return result;
}

// Stops at the first numeric row that cannot be read and names its text in message. It tests only
// whether the text is readable, not its range, which SetText has handled.
bool CellParamRows::Validate(QString& message) const
{
    message.clear();
    for (const ParamRow& row : m_rows) {
        const RowState* state = State(row.kind, row.input, row.ac);
        if (!state || !IsNumericRow(row.kind) || row.text == Marker())
            continue;
        // Text that came unchanged from the cells is not checked, so the user is not stopped by
        // something not entered here.
        if (state->text == state->firstText && !state->fromTemplate)
            continue;
        const QString& text = row.text;
        double value = 0.0;
        int number = 0;
        bool ok = true;
        switch (row.kind) {
        case ParamRowKind::Fmin:
            // The words None, Off and Speed are valid entries of their rows although they are no
            // numbers; WriteRow knows the same words.
            ok = text == g_strCommon.None || ReadNumber(text, value);
            break;
        case ParamRowKind::Averages:
            ok = text == g_strCommon.Avg_Off || ReadInteger(text, number);
            break;
        case ParamRowKind::Frequency:
            ok = text == g_strDataType.Speed || ReadNumber(text, value);
            break;
        case ParamRowKind::Overlap:
            ok = ReadPercent(text, number);
            break;
        default:
            ok = ReadNumber(text, value);
            break;
        }
        if (!ok) {
            message = NotANumber(text);
            return false;
        }
    }
    return true;
}

namespace {

// The parameters a template carries, in the order they are loaded.
const ParamRowKind kTemplateRows[] = {
    ParamRowKind::AveragingType, ParamRowKind::Averages,  ParamRowKind::Input,     ParamRowKind::InputA,
    ParamRowKind::InputB,        ParamRowKind::DetectType, ParamRowKind::DemodFmin, ParamRowKind::DemodFmax,
    ParamRowKind::Fmax,          ParamRowKind::Fmin,       ParamRowKind::Length,    ParamRowKind::Lines,
    ParamRowKind::Orders,        ParamRowKind::Overlap,    ParamRowKind::Range,     ParamRowKind::Quantity,
    ParamRowKind::WindowType,
};

} // namespace

// Loads a template into the row texts; the cells change only with ApplyChanges. It needs a
// FillRows beforehand, because only rows that already have a state are filled. Without a record or
// cells the template link is cleared; if the conditions do not fit the cell, false is returned and
// the states stay as they were.
bool CellParamRows::ApplyTemplate(const SubTypeRec* rec)
{
    if (!rec || m_cells.IsEmpty()) {
        m_templateId = 0;
        return false;
    }
    const CDataCell* first = m_cells.GetCells().front();
    // A scratch copy of the first cell takes the conditions, so CellText can format them while the
    // selection itself is untouched. It is freed on return.
    std::unique_ptr<CDataCell> probe(first->Clone(first->GetDb(), nullptr));
    CellMeasDef def;
    def.ReadFrom(rec->Data.data());
    if (!probe || !probe->SetMeasConditions(def))
        return false;
    for (ParamRowKind kind : kTemplateRows) {
        RowState* state = State(kind);
        if (!state || !Supports(*probe, kind))
            continue;
        if (kind == ParamRowKind::Quantity) {
            UnitDesc unit;
            probe->GetUnit(unit, 0);
            // The unit goes into m_chosenUnit as well, since WriteRow and ApplyChanges use that
            // and not the text.
            m_chosenUnit = unit;
            m_unitChosen = true;
        }
        state->text = CellText(*probe, kind, 0, false);
        // Makes ApplyChanges write the value even if it equals firstText, and makes Validate check
        // it.
        state->fromTemplate = true;
    }
    m_templateId = rec->ID;
    FillRows();
    return true;
}

// Gathers the entered texts into one set of conditions, as a template stores them, without
// changing the cells. def is reset first, so an empty selection leaves it empty. Unreadable
// numbers are reported in messages and replaced by fallback values instead of ending the run.
void CellParamRows::CollectConditions(CellMeasDef& def, QStringList& messages) const
{
    def = CellMeasDef();
    if (m_cells.IsEmpty())
        return;
    const CDataCell* first = m_cells.GetCells().front();
    std::unique_ptr<CDataCell> probe(first->Clone(first->GetDb(), nullptr));
    if (!probe)
        return;
    CellMeasDef empty;
    // The clone is given empty conditions of the common kind before the texts are written, instead
    // of starting from those of the first cell.
    empty.kind = m_kind;
    probe->SetMeasConditions(empty);
    for (ParamRowKind kind : kTemplateRows) {
        const RowState* state = State(kind);
        // A state outlives its row, so the row itself must also be present.
        if (!state || FindRow(kind) < 0 || !Supports(*probe, kind))
            continue;
        // WriteRow goes first because it does the work; only an unreadable numeric row gets past
        // this line.
        if (WriteRow(*probe, kind, 0, false, state->text) || !IsNumericRow(kind))
            continue;
        messages << NotANumber(state->text);
        // Length falls back to 1 s, Range to 25600 Hz in the shown unit, and the others to 0.
        const QString fallback = kind == ParamRowKind::Length                                 ? QStringLiteral("1")
                                 : kind == ParamRowKind::Lines || kind == ParamRowKind::Range ? FreqText(25600, 10)
                                                                                              : QStringLiteral("0");
        // Lines is a plain count and must not pass through FreqText: with a factor of 60 it would
        // become 1536000 instead of 25600.
        WriteRow(*probe, kind, 0, false, kind == ParamRowKind::Lines ? QStringLiteral("25600") : fallback);
    }
    probe->GetMeasConditions(def);
    def.kind = m_kind;
}

// Writes the changed rows into each cell. Call Validate first: the result of WriteRow is ignored
// here, so an unreadable number would leave the old value without notice.
void CellParamRows::ApplyChanges()
{
    for (CDataCell* cell : m_cells) {
        for (const ParamRow& row : m_rows) {
            const RowState* state = State(row.kind, row.input, row.ac);
            // The marker keeps each cell's own value, so editing one row of a mixed selection does
            // not level the others.
            if (!state || state->text == Marker())
                continue;
            // The quantity goes by m_unitChosen, as equal texts can hide different stored units;
            // picking the shown quantity again still writes its unit.
            const bool changed = row.kind == ParamRowKind::Quantity
                                     ? m_unitChosen
                                     : state->text != state->firstText || state->fromTemplate;
            if (changed)
                WriteRow(*cell, row.kind, row.input, row.ac, state->text);
        }
        // An id of -1 means the cells had no common template and none was chosen or detached, so
        // their links stay. Otherwise 0 or the template's id is stored in each cell.
        if (m_templateId != -1)
            cell->SubType = m_templateId;
    }
}
