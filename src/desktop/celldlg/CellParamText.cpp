/*
 * Turns the parameters of a data cell into row texts and writes edited texts back into the cell.
 * Supports decides whether a cell has a row at all, CellText reads the cell into a text, and
 * WriteRow takes the text back once IsStorable has accepted the numeric ones. The two directions
 * are mirror images: the same words, codes and offsets appear in CellText and WriteRow, so a
 * change to one needs the matching change in the other. The frequency factor and symbol are fixed
 * at construction and shared by the frequency conversions.
 */
#include "celldlg/CellParamText.h"

#include "common/NumberText.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellRecord.h"
#include "settings/EnumTexts.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"
#include "tree/itemdlg/TreeSensorsTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsEnvelopeKind(int kind)
{
    return CellParamText::IsKindIn(kind, {DCK_EnvWideband, DCK_EnvSpec, DCK_EnvTime});
}

// Holds pointers rather than values, so a table built once still gives the current language text
// and the user's current unit whenever it is read.
struct QuantityEntry
{
    const QString* name;
    void (*unit)(UnitDesc&);
};

} // namespace

// Takes the factor from Hz to the user's frequency unit; with kHz it is 0.001. The offset is
// required by the call but not used, since frequencies are only scaled.
CellParamText::CellParamText()
{
    const UnitDesc freq = GetUserDisplayUnits().Frequency;
    double offset = 0.0;
    // ReadFreq divides by the factor, so a failed conversion or a factor of zero or less falls
    // back to 1.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), freq, m_freqFactor, offset) || m_freqFactor <= 0.0)
        m_freqFactor = 1.0;
    // With the fallback factor the numbers are plain Hz, so the symbol must say Hz too and not
    // name a unit of another row.
    m_freqSymbol = GetUnitText(m_freqFactor == 1.0 && freq.row != UR_Hz ? UnitDesc(UR_Hz, UP_None) : freq);
}

bool CellParamText::IsKindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Codes 1 to 3 have their own text; whatever else the cell holds reads as the text of code 4.
QString CellParamText::OrderText(int code)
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

// Searches the texts of codes 1 to 3 and takes 4 for the rest, the same default as OrderText. A
// text that matches nothing therefore also gives 4 and is not reported.
int CellParamText::OrderCode(const QString& text)
{
    for (int code = 1; code <= 3; ++code)
        if (text == OrderText(code))
            return code;
    return 4;
}

// The divisor is 2 shifted left by the code: code 1 gives 4, code 2 gives 8 and code 5 gives 64.
// WriteRow finds the code again by comparing these whole texts.
QString CellParamText::ResolutionText(int code)
{
    return g_strCommon.Freq + QStringLiteral(" / ") + QString::number(2 << code);
}

QString CellParamText::InvalidValue(const QString& text, const QString& title)
{
    return FormatPrintf(g_strTreeSensorsDlg.InvalidValue_Fmt, {text, title});
}

bool CellParamText::ReadNumber(const QString& text, double& value)
{
    return TryParseFieldDouble(text, value);
}

bool CellParamText::ReadInteger(const QString& text, int& value)
{
    return TryParseFieldInt(text, value);
}

// Works on its own copy of the text, so the caller's stays as typed. The percent sign is optional
// and one is removed at most: "50" and "50%" both give 50.
bool CellParamText::ReadPercent(QString text, int& value)
{
    text = text.trimmed();
    if (text.endsWith(u'%'))
        text.chop(1);
    return ReadInteger(text, value);
}

QString CellParamText::Marker() const
{
    return g_strCommon.PrevValues;
}

// The raw text is searched for a point, and the first one is replaced by the user's decimal
// separator: 12.5 becomes "12,5" where that is a comma. A whole number has no point and passes
// unchanged.
QString CellParamText::RowNumber(double value, int digits)
{
    QString text = FormatNumberRaw(value, digits, GetSmallValuesAsExponent());
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, GetDecimalSeparator());
    return text;
}

// Scales to the user's unit before formatting: 1500 Hz with a factor of 0.001 reads as 1.5.
QString CellParamText::FreqText(double hz, int digits) const
{
    return RowNumber(hz * m_freqFactor, digits);
}

// The inverse of FreqText: 1.5 divided by 0.001 gives 1500 Hz. On unreadable text hz keeps the
// value the caller put in.
bool CellParamText::ReadFreq(const QString& text, double& hz) const
{
    double shown = 0.0;
    if (!ReadNumber(text, shown))
        return false;
    hz = shown / m_freqFactor;
    return true;
}

QString CellParamText::FreqTitle(const QString& format) const
{
    return FormatPrintf(format, {m_freqSymbol});
}

// The argument decides just the quantity; the unit in brackets is the user's preferred one for it,
// which may differ from the argument's own. The comma expressions set the name and the preferred
// unit together. A quantity without a case gives an empty text.
QString CellParamText::QuantityText(const UnitDesc& unit) const
{
    UnitDesc preferred;
    QString name;
    switch (unit.GetQuantity()) {
    case UQ_User:
        return GetUnitText(unit);
    case UQ_Displacement:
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
    // A frequency quantity is presented as speed, with the default speed unit and not the
    // frequency unit used for the Fmin and Fmax rows.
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

// Appends to both lists in step, so the same index gives a text and its unit, provided that the
// caller passes them in with equal length. Neither list is cleared first.
void CellParamText::QuantityChoices(int kind, QStringList& texts, std::vector<UnitDesc>& units) const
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
        // The user's unit is asked for on each call, although the tables are static, so a changed
        // setting shows the next time the choices are built.
        entry.unit(unit);
        units.push_back(unit);
        texts << *entry.name + QStringLiteral(" [") + GetUnitText(unit) + QStringLiteral("]");
    }
}

// The row's kind selects the test: some rows depend on the cell's kind number, others on what the
// cell says it has. CellText and WriteRow do not repeat these tests, so callers should ask here
// first.
bool CellParamText::Supports(const CDataCell& cell, ParamRowKind kind)
{
    const int k = cell.GetKind();
    switch (kind) {
    case ParamRowKind::Quantity:
        return cell.HasUnit() && !IsKindIn(k, {DCK_Record, DCK_PhaseShift, DCK_Img, DCK_BinInput});
    case ParamRowKind::Input:
        // This list and the one for InputA and InputB have no kind in common, so a cell gets
        // either one input row or the pair, or none of them.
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
        // Two kinds keep their detector type in different fields. CellText and WriteRow choose the
        // field by the same comparison with DCK_Wideband, so all three places belong together.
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
        // Asks for the class and not the kind, because the input flags are members of the record
        // class.
        return dynamic_cast<const CDataCellRecord*>(&cell) != nullptr;
    case ParamRowKind::CaptureTime:
        return IsKindIn(k, {DCK_Spec, DCK_EnvSpec});
    }
    return false;
}

// The input and ac arguments matter to the coupling rows alone; the other rows ignore them.
QString CellParamText::CellText(const CDataCell& cell, ParamRowKind kind, int input, bool ac) const
{
    switch (kind) {
    case ParamRowKind::Quantity: {
        // Speed cells show the default speed unit directly, without asking the cell for its unit.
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
        // The channel is stored from 0 and shown from 1: a stored 0 reads "1", and WriteRow
        // subtracts the 1 again.
        return QString::number(cell.GetSpeedChannel() + 1);
    case ParamRowKind::Length:
        return RowNumber(cell.GetLength(), 3);
    case ParamRowKind::Fmin:
        // Exactly 0 stands for no lower limit and is shown as a word; WriteRow stores 0 for that
        // word.
        return cell.GetFmin() == 0.0f ? g_strCommon.None : FreqText(cell.GetFmin(), kDigits);
    case ParamRowKind::Fmax:
        return FreqText(cell.GetBandFmax(), kDigits);
    case ParamRowKind::Range:
        return FreqText(cell.GetFmax(), kDigits);
    case ParamRowKind::Lines:
        return QString::number(cell.GetLines());
    case ParamRowKind::WindowType:
        // Any type other than Hanning reads as rectangular, and WriteRow stores 1 for it.
        return cell.GetWindowType() == kFftWindowHanning ? g_strCommon.WT_Hanning : g_strCommon.WT_Rect;
    case ParamRowKind::DemodFmin:
        return FreqText(cell.GetDemodFmin(), kDigits);
    case ParamRowKind::DemodFmax:
        return FreqText(cell.GetDemodFmax(), kDigits);
    case ParamRowKind::KRYLFs:
        return FreqText(cell.GetKRYLSampleRate(), kDigits);
    case ParamRowKind::FS:
        return FreqText(cell.GetRecordSampleRate(), kDigits);
    case ParamRowKind::DetectType:
        return GetDetectTypeName(cell.GetKind() == DCK_Wideband ? cell.GetDetectType() : cell.GetEnvDetectType());
    case ParamRowKind::AveragingType:
        return cell.GetAveragingType() == 2 ? g_strOrdaTexts.OrderAverPH : g_strOrdaTexts.OrderAverLin;
    case ParamRowKind::Averages:
        // One average or fewer means no averaging, so 0 and 1 both read as "Off".
        return cell.GetAverages() <= 1 ? g_strCommon.Avg_Off : QString::number(cell.GetAverages());
    case ParamRowKind::Overlap:
        // Overlap is shown in whole percent with the fraction cut off, so 66.7 reads as "66%".
        return QString::number(int(cell.GetOverlap())) + QStringLiteral("%");
    case ParamRowKind::Orders:
        return OrderText(cell.GetOrders());
    case ParamRowKind::Frequency: {
        const double hz = cell.GetPhaseShiftFreq();
        // Zero, a negative value, or one at or above the largest float means that no fixed
        // frequency is set, and the row then shows the speed word. A fixed value is written in Hz,
        // without the user's factor.
        const bool fixed = hz > 0.0 && hz < double(std::numeric_limits<float>::max());
        return fixed ? RowNumber(hz, kDigits) : g_strDataType.Speed;
    }
    case ParamRowKind::Resolution:
        // Clamping gives a code outside 1 to 5 a text that the row's list knows: 0 reads like 1
        // and 9 like 5.
        return ResolutionText(std::clamp(cell.GetResolution(), 1, 5));
    case ParamRowKind::Coupling: {
        const auto* record = dynamic_cast<const CDataCellRecord*>(&cell);
        uint8_t flag = 0;
        // For a cell of another class the flag stays 0 and the row reads "Off".
        if (record)
            record->GetInputFlag(input, ac, flag);
        return flag ? g_strCommon.On : g_strCommon.Off;
    }
    case ParamRowKind::CaptureTime:
        return QString();
    }
    return QString();
}

// WriteRow calls IsStorable for these kinds alone. The list must match the cases handled there: a
// kind named only here would be accepted unchecked, and one named only there would never be
// checked while writing.
bool CellParamText::IsNumericRow(ParamRowKind kind)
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

// Tests the text without touching a cell, so a row can be checked before anything is written. The
// text is read in the same unit in which the row shows it, then tested as the cell would keep it.
bool CellParamText::IsStorable(ParamRowKind kind, const QString& text) const
{
    // What a float field of the cell holds: finite once narrowed.
    const auto positiveFloat = [](double v) { return v > 0.0 && std::isfinite(float(v)) && float(v) > 0.0f; };
    double value = 0.0;
    int number = 0;
    switch (kind) {
    case ParamRowKind::Length:
        // Testing the double is not enough: 1e39 is finite as a double but beyond the range of a
        // float, and 1e-60 is above 0 but becomes 0 when narrowed.
        return ReadNumber(text, value) && positiveFloat(value);
    case ParamRowKind::Fmin:
        // A typed 0 is accepted as well as the word; both end up as 0 in the cell and read back as
        // the word.
        return text == g_strCommon.None || (ReadFreq(text, value) && value >= 0.0 && std::isfinite(float(value)));
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
    case ParamRowKind::KRYLFs:
        return ReadFreq(text, value) && positiveFloat(value);
    // With std::lround 0.5 Hz becomes 1, while 0.4 Hz would become 0 and is refused. The upper
    // limit keeps the rounded value within an int.
    case ParamRowKind::FS:
        // Stored as a whole number of hertz: it must round to one above 0.
        return ReadFreq(text, value) && value >= 0.5 && value <= double(std::numeric_limits<int>::max());
    case ParamRowKind::Frequency:
        // Read with ReadNumber and not ReadFreq, since this row is in Hz whatever the user's
        // frequency unit is.
        return text == g_strDataType.Speed || (ReadNumber(text, value) && value > 0.0);
    case ParamRowKind::Lines:
    case ParamRowKind::Channel:
        return ReadInteger(text, number) && number > 0;
    case ParamRowKind::Averages:
        // No upper limit is tested here: a larger number is accepted and WriteRow reduces it to
        // kMaxAverages.
        return text == g_strCommon.Avg_Off || (ReadInteger(text, number) && number >= 1);
    case ParamRowKind::Overlap:
        // 99 is the highest overlap; at 100 % successive blocks would not advance.
        return ReadPercent(text, number) && number >= 0 && number < 100;
    default:
        return true;
    }
}

// Numeric texts are checked before the switch, so a refused row leaves the cell as it was. A
// return of true does not prove that something was written: an unknown channel or detector name,
// or no chosen unit, also counts as success and keeps the old value.
bool CellParamText::WriteRow(CDataCell& cell, ParamRowKind kind, int input, bool ac, const QString& text,
                             const UnitDesc& chosenUnit) const
{
    // A number no field of the cell should take is stored nowhere.
    if (IsNumericRow(kind) && !IsStorable(kind, text))
        return false;
    double hz = 0.0;
    int number = 0;
    switch (kind) {
    case ParamRowKind::Quantity:
        // A default-made unit means that no quantity was chosen. The row's text plays no part
        // here, only the unit that goes with it.
        if (!chosenUnit.IsEqual(UnitDesc()))
            cell.SetUnit(chosenUnit);
        return true;
    case ParamRowKind::Input:
    case ParamRowKind::InputA:
    case ParamRowKind::InputB:
        number = ParseChannelName(text);
        // A name that gives no number above 0 leaves the cell's channel alone. InputB goes to
        // channel slot 1, Input and InputA to slot 0, as in CellText.
        if (number > 0)
            cell.SetChannel(number, kind == ParamRowKind::InputB ? 1 : 0);
        return true;
    case ParamRowKind::Channel:
        // IsStorable answers just yes or no, so the number is parsed again here to get its value.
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
        cell.SetFmin(float(std::max(hz, 0.0)));
        return true;
    case ParamRowKind::Fmax:
    case ParamRowKind::Range:
    case ParamRowKind::DemodFmin:
    case ParamRowKind::DemodFmax:
    case ParamRowKind::KRYLFs:
    case ParamRowKind::FS:
        // These rows share one conversion from the user's unit to Hz: "2" with a factor of 0.001
        // is stored as 2000. FS differs in being kept as an int, so 25600.4 Hz is rounded to
        // 25600, while the others are narrowed to float.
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
            cell.SetRecordSampleRate(
                int(std::lround(std::clamp(hz, 0.0, double(std::numeric_limits<int>::max())))));
        return true;
    case ParamRowKind::Lines:
        if (!ReadInteger(text, number))
            return false;
        cell.SetLines(number);
        return true;
    case ParamRowKind::WindowType:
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
        // CellText treats 2 as the one special value, so whatever text is not its name is stored
        // as 1.
        cell.SetAveragingType(text == g_strOrdaTexts.OrderAverPH ? 2 : 1);
        return true;
    case ParamRowKind::Averages:
        if (text == g_strCommon.Avg_Off) {
            cell.SetAverages(1);
            return true;
        }
        if (!ReadInteger(text, number))
            return false;
        cell.SetAverages(std::clamp(number, 1, kMaxAverages));
        // Too many averages are reduced rather than refused: 300 is stored as 255.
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
            // Zero is the stored form of the speed word; CellText turns it back into that word.
            cell.SetPhaseShiftFreq(0.0);
            return true;
        }
        if (!ReadNumber(text, hz))
            return false;
        cell.SetPhaseShiftFreq(hz);
        return true;
    case ParamRowKind::Resolution:
        // The stored code is found by building the five texts again, which works as long as the
        // row's text was made in the same language. A text that matches none leaves the resolution
        // unchanged.
        for (int code = 1; code <= 5; ++code)
            if (text == ResolutionText(code))
                cell.SetResolution(code);
        return true;
    case ParamRowKind::Coupling:
        // Flags lie in pairs, AC before DC: input 0 uses places 0 and 1, and DC of input 3 is 3 *
        // 2 + 1 = 7. The input must be in the range 0 to 3 that ParamRow names.
        if (auto* record = dynamic_cast<CDataCellRecord*>(&cell))
            record->Block.inputFlags[size_t(input * 2 + (ac ? 0 : 1))] = text == g_strCommon.On ? 1 : 0;
        return true;
    case ParamRowKind::CaptureTime:
        return true;
    }
    return true;
}
