/*
 * Describes measuring units by a table row plus a decimal prefix and converts values, amplitudes
 * with phase, and spectra between them. Each row holds a factor and an offset from a base unit of
 * its quantity, so any two units of one quantity convert through that base. Rows also link to the
 * units reached by integrating or differentiating, which lets acceleration, velocity and
 * displacement convert into each other once a frequency is known. The unit factor and the
 * frequency-dependent part are separate steps: UnitConversion reports the number of integrations,
 * and ApplyIntegrationSteps or ConvertSpectrumByFrequency carries them out. The user's display
 * units are shared state behind a mutex and are read and replaced as a whole.
 */
#include "common/Units.h"

#include "platform/CodePage.h"

#include <QtEndian>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Marks a missing value. It must never enter arithmetic, so the converting functions test for it
// before they multiply.
constexpr double kNoValue = DBL_MAX;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;

// Base units: m, m/s, m/s^2, K, V, Hz, g (gram), s, Pa, N, W, A, degree.
const UnitRow kUnitTable[UR_Count] = {
    {"not unit", UQ_None, US_Both, 1.0, 0.0, 0, 0, 0, 1.0},
    {"user", UQ_User, US_Both, 1.0, 0.0, 0, 0, 0, 1.0},
    {"m", UQ_Displacement, US_Metric, 1.0, 0.0, UR_MeterPerSec, 0, 1, 1e-12},
    {"in", UQ_Displacement, US_Imperial, 39.37007874015748, 0.0, UR_MeterPerSec, 0, 2, 1.0},
    {"mil", UQ_Displacement, US_Imperial, 39370.07874015748, 0.0, UR_MeterPerSec, 0, 28, 1e-07},
    {"m/s", UQ_Velocity, US_Metric, 1.0, 0.0, UR_MeterPerSec2, UR_Meter, 6, 1e-09},
    {"in/s", UQ_Velocity, US_Imperial, 39.37007874015748, 0.0, UR_MeterPerSec2, UR_Meter, 7, 1e-06},
    {"m/s^2", UQ_Acceleration, US_Metric, 1.0, 0.0, 0, UR_MeterPerSec, 11, 1e-06},
    {"g", UQ_Acceleration, US_Both, 1.0 / 9.81, 0.0, 0, UR_MeterPerSec, 24, 1e-07},
    {"in/s^2", UQ_Acceleration, US_Imperial, 39.37007874015748, 0.0, 0, UR_MeterPerSec, 12, 1.0},
    {"\xB0"
     "C",
     UQ_Temperature, US_Both, 1.0, -273.15, 0, 0, 17, 1.0},
    {"K", UQ_Temperature, US_Both, 1.0, 0.0, 0, 0, 16, 1.0},
    {"V", UQ_Voltage, US_Both, 1.0, 0.0, 0, 0, 66, 1.0},
    {"Hz", UQ_Frequency, US_Both, 1.0, 0.0, 0, 0, 14, 1.0},
    {"RPM", UQ_Frequency, US_Both, 60.0, 0.0, 0, 0, 15, 1.0},
    {"RPS", UQ_Frequency, US_Both, 1.0, 0.0, 0, 0, 14, 1.0},
    {"ot/s", UQ_Frequency, US_Both, 1.0, 0.0, 0, 0, 14, 1.0},
    {"ot/min", UQ_Frequency, US_Both, 60.0, 0.0, 0, 0, 15, 1.0},
    {"g", UQ_Mass, US_Both, 1.0, 0.0, 0, 0, 20, 1.0},
    {"s", UQ_Time, US_Both, 1.0, 0.0, 0, 0, 22, 1.0},
    {"Pa", UQ_Pressure, US_Both, 1.0, 0.0, 0, 0, 40, 2e-05},
    {"N", UQ_Force, US_Both, 1.0, 0.0, 0, 0, 33, 1e-06},
    {"W", UQ_Power, US_Both, 1.0, 0.0, 0, 0, 35, 1.0},
    {"A", UQ_Current, US_Both, 1.0, 0.0, 0, 0, 65, 1.0},
    {"CPM", UQ_Frequency, US_Both, 60.0, 0.0, 0, 0, 15, 1.0},
    {"CPS", UQ_Frequency, US_Both, 1.0, 0.0, 0, 0, 14, 1.0},
    {"oz", UQ_Mass, US_Imperial, 0.03527399072294044, 0.0, 0, 0, 30, 1.0},
    {"\xB0"
     "F",
     UQ_Temperature, US_Both, 1.8, -459.67, 0, 0, 18, 1.0},
    {"bar", UQ_Pressure, US_Both, 1.0 / 100000.0, 0.0, 0, 0, 42, 2.0},
    {"atm", UQ_Pressure, US_Both, 1.0 / 101325.0, 0.0, 0, 0, 41, 1.0},
    {"PSI", UQ_Pressure, US_Imperial, 1.0 / 6894.757, 0.0, 0, 0, 44, 1.0},
    {"\xB0", UQ_Angle, US_Both, 1.0, 0.0, 0, 0, 85, 1.0},
};

// Indexed by prefix, like the letters below, so both lists must keep the same order and length.
const double kPrefixFactors[UP_Count] = {1e12, 1e9, 1e6, 1e3, 1.0, 1e-3, 1e-6, 1e-9, 1e-12};
// "TGMk mµnp" in Windows-1252.
const char kPrefixLetters[UP_Count + 1] = "TGMk m\xB5np";

// Accepts the float marker too, as a missing value kept in a float arrives here as FLT_MAX.
// Widening a float is exact, so comparing with == works. Callers then store kNoValue, leaving one
// marker for later steps.
bool IsNoValue(double value)
{
    return value == DBL_MAX || value == static_cast<double>(FLT_MAX);
}

// Compares the bytes up to the first zero, so leftovers behind it do not count. The code page is
// not considered; IsEqual checks it separately.
bool SameUserText(const UnitDesc& a, const UnitDesc& b)
{
    return a.UserText() == b.UserText();
}

// A row number outside the table is read as "not unit", so descriptors with such a row can be
// passed to any function that looks up its row here.
const UnitRow& RowOf(const UnitDesc& unit)
{
    return GetUnitRow(unit.row);
}

std::mutex& DisplayUnitsMutex()
{
    // Created on first use, so the display units can be read or set from other static
    // initialisers.
    static std::mutex mutex;
    return mutex;
}

// Callers must hold DisplayUnitsMutex for as long as they use the returned reference.
UserDisplayUnits& DisplayUnitsStore()
{
    static UserDisplayUnits units;
    return units;
}

} // namespace

const UnitRow& GetUnitRow(int row)
{
    // Rows can come straight from stored bytes through ReadFrom, which does not check them, so the
    // range is checked here.
    if (row < 0 || row >= UR_Count)
        return kUnitTable[UR_None];
    return kUnitTable[row];
}

double GetUnitPrefixFactor(int prefix)
{
    // An unknown prefix scales by 1, which leaves the value in the plain unit.
    if (prefix < 0 || prefix >= UP_Count)
        return 1.0;
    return kPrefixFactors[prefix];
}

char GetUnitPrefixLetter(int prefix)
{
    if (prefix < 0 || prefix >= UP_Count)
        return ' ';
    return kPrefixLetters[prefix];
}

int UnitDesc::GetQuantity() const
{
    return RowOf(*this).quantity;
}

// US_Both matches everything on either side: asking for it accepts every unit, and a row marked
// with it belongs to both systems.
bool UnitDesc::IsInSystem(int system) const
{
    const int rowSystem = RowOf(*this).system;
    return system == US_Both || rowSystem == US_Both || rowSystem == system;
}

// User units are compared by text and code page, table units by row and prefix. RPM and CPM are
// therefore different units although their factors are equal.
bool UnitDesc::IsEqual(const UnitDesc& other) const
{
    if (row == UR_User && other.row == UR_User)
        return SameUserText(*this, other) && codePage == other.codePage;
    return row == other.row && prefix == other.prefix;
}

QByteArray UnitDesc::FillSymbol() const
{
    if (row == UR_User)
        return UserText();
    const QByteArray symbol(RowOf(*this).symbol);
    // Returns early because the letter list has a blank for "no prefix", which would end up in
    // front of the symbol. With the milli prefix "m/s" becomes "mm/s".
    if (prefix == UP_None)
        return symbol;
    return GetUnitPrefixLetter(prefix) + symbol;
}

void UnitDesc::SetUserUnit(const QByteArray& userText, int32_t textCodePage)
{
    size = kStoredSize;
    row = UR_User;
    prefix = UP_None;
    // The whole field is cleared first, because WriteTo stores all of it and the end of a longer
    // earlier text would be stored along.
    std::memset(text, 0, sizeof text);
    // The text ends at its first zero byte or at kMaxTextLength, whichever comes first; longer
    // texts are cut without notice.
    const qsizetype length = std::min<qsizetype>(qstrnlen(userText.constData(), userText.size()), kMaxTextLength);
    std::memcpy(text, userText.constData(), static_cast<size_t>(length));
    codePage = textCodePage;
}

// Expresses the reference in the prefixed unit: 1e-9 m/s is 1e-6 mm/s, which is 1e-9 / 1e-3.
double UnitDesc::GetDbReference() const
{
    return RowOf(*this).dbReference / GetUnitPrefixFactor(prefix);
}

QByteArray UnitDesc::UserText() const
{
    // The length is bounded by the field size, so a stored text without a closing zero does not
    // run on into the next member.
    return QByteArray(text, static_cast<qsizetype>(qstrnlen(text, kTextSize)));
}

// Stored layout, little-endian on every platform: size at 0, row at 4, prefix at 8, text from 12,
// code page at 32. out must have room for 36 bytes. Moving a member would make existing records
// unreadable.
void UnitDesc::WriteTo(unsigned char* out) const
{
    qToLittleEndian<qint32>(size, out);
    qToLittleEndian<qint32>(row, out + 4);
    qToLittleEndian<qint32>(prefix, out + 8);
    std::memcpy(out + 12, text, kTextSize);
    qToLittleEndian<qint32>(codePage, out + 32);
}

// Takes the numbers as they are, including size, row and prefix; the lookups handle values outside
// their tables. in must provide the 36 bytes that WriteTo writes.
UnitDesc UnitDesc::ReadFrom(const unsigned char* in)
{
    UnitDesc unit;
    unit.size = qFromLittleEndian<qint32>(in);
    unit.row = qFromLittleEndian<qint32>(in + 4);
    unit.prefix = qFromLittleEndian<qint32>(in + 8);
    std::memcpy(unit.text, in + 12, kTextSize);
    unit.codePage = qFromLittleEndian<qint32>(in + 32);
    return unit;
}

QByteArray UnitDesc::ToBytes() const
{
    QByteArray bytes(kStoredSize, '\0');
    WriteTo(reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

bool UnitDesc::FromBytes(const QByteArray& bytes)
{
    // Only the exact stored length is accepted; otherwise the unit keeps its present content.
    if (bytes.size() != kStoredSize)
        return false;
    *this = ReadFrom(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return true;
}

QString GetUnitText(UnitDesc unit)
{
    return platform::MultiByteToWide(unit.FillSymbol(), static_cast<unsigned>(unit.codePage));
}

// Several rows share a code and the first one in the table wins: 14 gives Hz, not RPS or CPS, and
// 15 gives RPM, not CPM. An unknown code gives the empty unit, and the prefix is then dropped.
UnitDesc MakeUnitDescFromLegacyId(int legacyCode, int prefix)
{
    for (int row = 0; row < UR_Count; ++row) {
        if (kUnitTable[row].legacyCode == legacyCode)
            return UnitDesc(row, prefix);
    }
    return EmptyUnitDesc();
}

// Tells whether a conversion can exist, without computing it. Integration and differentiation are
// followed for at most two steps, which is enough to get from acceleration to displacement or
// back.
bool AreUnitsCompatible(const UnitDesc* source, const UnitDesc* target, bool allowIntegration,
                        bool allowDerivation)
{
    if (!source || !target)
        return false;
    const int qs = source->GetQuantity();
    const int qt = target->GetQuantity();
    if (qs == UQ_None || qt == UQ_None)
        return false;
    // Two user units have the same quantity but nothing else in common, so they must be told apart
    // by text before the quantities are compared.
    if (source->row == UR_User && target->row == UR_User)
        return SameUserText(*source, *target);
    if (qs == qt)
        return true;
    const UnitRow& s = RowOf(*source);
    // A link of 0 means there is none. It must be tested before the lookup, because row 0 is
    // itself a valid entry.
    if (allowIntegration && s.integralRow != 0) {
        const UnitRow& once = GetUnitRow(s.integralRow);
        if (qt == once.quantity)
            return true;
        if (once.integralRow != 0 && qt == GetUnitRow(once.integralRow).quantity)
            return true;
    }
    if (allowDerivation && s.derivativeRow != 0) {
        const UnitRow& once = GetUnitRow(s.derivativeRow);
        if (qt == once.quantity)
            return true;
        if (once.derivativeRow != 0 && qt == GetUnitRow(once.derivativeRow).quantity)
            return true;
    }
    return false;
}

namespace {

// Yields to = from * factor + offset. From °C to °F the factor is 1.8 and the offset -459.67 +
// 273.15 * 1.8 = 32, so 100 becomes 212.
void RowConversion(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset)
{
    const UnitRow& a = RowOf(from);
    const UnitRow& b = RowOf(to);
    const double pa = GetUnitPrefixFactor(from.prefix);
    const double pb = GetUnitPrefixFactor(to.prefix);
    // Goes through the base unit: dividing by a.factor reaches it, multiplying by b.factor leaves
    // it. From mm/s to in/s this is 39.37 * 0.001 = 0.03937, so 25.4 mm/s are 1 in/s.
    factor = (b.factor / a.factor) * (pa / pb);
    // Offsets belong to the units without prefix. factor already contains pa, so dividing by pa
    // leaves the source offset scaled for the target alone.
    offset = b.offset / pb - a.offset * factor / pa;
}

// Shared by both conversion entries; steps stays 0 unless the quantities differ.
bool UnitConversion(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset, int* steps)
{
    if (steps)
        *steps = 0;
    // Compares addresses, not contents. It only presets the outputs; the checks that follow still
    // decide the result.
    if (&from == &to) {
        factor = 1.0;
        offset = 0.0;
    }
    const int qa = from.GetQuantity();
    const int qb = to.GetQuantity();
    if (qa == UQ_None || qb == UQ_None)
        return false;
    // User units carry no scale, so they convert only to a unit of the same text, and then one to
    // one.
    if (from.row == UR_User && to.row == UR_User) {
        factor = 1.0;
        offset = 0.0;
        return SameUserText(from, to);
    }
    if (qa == qb) {
        RowConversion(from, to, factor, offset);
        return true;
    }
    // A caller that passes no steps could not learn that an integration is still due, so a factor
    // between different quantities is refused.
    if (!steps)
        return false;
    const UnitRow& a = RowOf(from);
    const UnitRow& integral = GetUnitRow(a.integralRow);
    const UnitRow& derivative = GetUnitRow(a.derivativeRow);
    // Positive counts are integrations, negative ones differentiations; one step is tried before
    // two.
    int found = 0;
    if (a.integralRow != 0 && qb == integral.quantity)
        found = 1;
    else if (a.derivativeRow != 0 && qb == derivative.quantity)
        found = -1;
    else if (a.integralRow != 0 && integral.integralRow != 0 && qb == GetUnitRow(integral.integralRow).quantity)
        found = 2;
    else if (a.derivativeRow != 0 && derivative.derivativeRow != 0
             && qb == GetUnitRow(derivative.derivativeRow).quantity)
        found = -2;
    if (found == 0)
        return false;
    // This is just the unit part. From g to mm/s it is 9.81 * 1000 = 9810, which gives mm/s²; the
    // division by omega is left to the caller, as told by steps.
    RowConversion(from, to, factor, offset);
    *steps = found;
    return true;
}

} // namespace

bool GetUnitConversion(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset)
{
    return UnitConversion(from, to, factor, offset, nullptr);
}

bool GetUnitConversionEx(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset,
                         int& steps)
{
    return UnitConversion(from, to, factor, offset, &steps);
}

bool ConvertUnitValue(double& value, const UnitDesc* from, const UnitDesc* to)
{
    if (!from || !to)
        return false;
    // A missing value counts as converted whatever the units are, and it leaves as kNoValue even
    // if it came in as FLT_MAX.
    if (IsNoValue(value)) {
        value = kNoValue;
        return true;
    }
    // Equal units succeed before any quantity check, so even two units without a quantity
    // "convert" here, with the value unchanged.
    if (from->IsEqual(*to))
        return true;
    double factor = 1.0;
    double offset = 0.0;
    int steps = 0;
    // A single value has no frequency, so conversions that need integration or differentiation are
    // refused and the value stays as it was.
    if (GetUnitConversionEx(*from, *to, factor, offset, steps) && steps == 0) {
        value = value * factor + offset;
        return true;
    }
    return false;
}

// The ratios hold for a sine wave: peak is RMS times the square root of 2, and peak-to-peak is
// twice the peak. 10 peak-to-peak give about 3.54 RMS. Equal or unknown detectors give 1.
double GetAmplitudeDetectorFactor(int fromDetector, int toDetector)
{
    switch (fromDetector) {
    case AD_RMS:
        if (toDetector == AD_Peak)
            return kSqrt2;
        if (toDetector == AD_PeakPeak)
            return 2.0 * kSqrt2;
        break;
    case AD_Peak:
        if (toDetector == AD_RMS)
            return 1.0 / kSqrt2;
        if (toDetector == AD_PeakPeak)
            return 2.0;
        break;
    case AD_PeakPeak:
        if (toDetector == AD_RMS)
            return 1.0 / (2.0 * kSqrt2);
        if (toDetector == AD_Peak)
            return 0.5;
        break;
    default:
        break;
    }
    return 1.0;
}

bool ApplyDetectorConversion(double& value, const int* fromDetector, const int* toDetector)
{
    // Checked before the pointers, so a missing value succeeds even without detectors.
    if (IsNoValue(value)) {
        value = kNoValue;
        return true;
    }
    if (!fromDetector || !toDetector)
        return false;
    value *= GetAmplitudeDetectorFactor(*fromDetector, *toDetector);
    return true;
}

// Integrating a sine divides its amplitude by omega and shifts its phase by -90 degrees;
// differentiating does the opposite. Phases are expected above -180 and up to 180 degrees, and
// each branch keeps them there.
bool ApplyIntegrationSteps(double& amplitude, double& phase, double omega, int steps)
{
    if (steps == 0)
        return true;
    // Without a usable angular frequency the result is undefined, so both outputs become missing,
    // whichever direction was asked for.
    if (std::fabs(omega) <= DBL_MIN || omega >= DBL_MAX) {
        amplitude = kNoValue;
        phase = kNoValue;
        return false;
    }
    // Amplitude and phase are tracked separately, so one can be converted while the other stays
    // missing. Only kNoValue counts as missing here.
    const bool ampMissing = amplitude == kNoValue;
    const bool phaseMissing = phase == kNoValue;
    switch (steps) {
    case 1:
        if (!ampMissing)
            amplitude /= omega;
        // -90 becomes 180 and -91 becomes 179, where a plain subtraction would reach -180 or less.
        if (!phaseMissing)
            phase = phase <= -90.0 ? phase + 270.0 : phase - 90.0;
        return true;
    case 2:
        if (!ampMissing)
            amplitude /= omega * omega;
        // Two integrations reverse the sign, a shift by 180 degrees: 0 becomes 180 and 10 becomes
        // -170. Two differentiations do the same, hence the equal formula in that case.
        if (!phaseMissing)
            phase = phase <= 0.0 ? phase + 180.0 : phase - 180.0;
        return true;
    case -1:
        if (!ampMissing)
            amplitude *= omega;
        // 90 becomes 180, and 100 becomes -170 instead of 190.
        if (!phaseMissing)
            phase = phase <= 90.0 ? phase + 90.0 : phase - 270.0;
        return true;
    case -2:
        if (!ampMissing)
            amplitude *= omega * omega;
        if (!phaseMissing)
            phase = phase <= 0.0 ? phase + 180.0 : phase - 180.0;
        return true;
    // Other step counts change nothing and report failure.
    default:
        return false;
    }
}

bool ConvertAmplitudePhase(double& outAmplitude, double& outPhase, double& outFrequency,
                           const UnitDesc* fromUnit, const UnitDesc* toUnit, const int* fromDetector,
                           const int* toDetector, double amplitude, double phase, double frequency)
{
    // The inputs are copied first, so without units or detectors the caller gets them back
    // unchanged together with false. A conversion that fails later sets all three outputs to
    // kNoValue instead.
    outAmplitude = amplitude;
    outPhase = phase;
    outFrequency = frequency;
    if (!fromUnit || !toUnit || !fromDetector || !toDetector)
        return false;
    const bool sameUnit = fromUnit->IsEqual(*toUnit);
    if (sameUnit && *fromDetector == *toDetector)
        return true;
    if (IsNoValue(frequency))
        outFrequency = kNoValue;
    // With equal units only the detector differs, so phase and frequency are not touched.
    if (sameUnit)
        return ApplyDetectorConversion(outAmplitude, fromDetector, toDetector);

    double factor = 1.0;
    double offset = 0.0;
    int steps = 0;
    if (GetUnitConversionEx(*fromUnit, *toUnit, factor, offset, steps)) {
        // Amplitudes are differences: the offset does not apply to them.
        if (IsNoValue(outAmplitude))
            outAmplitude = kNoValue;
        else
            outAmplitude *= factor;
        // Runs after the unit factor; both are plain multiplications, and a missing amplitude
        // passes through as missing.
        ApplyDetectorConversion(outAmplitude, fromDetector, toDetector);
        if (steps == 0)
            return true;
        // Integration needs the line's own frequency, so a missing one makes the conversion fail.
        // 1 g at 50 Hz with phase 0 becomes 9810 / 314.16 = 31.2 mm/s with phase -90.
        if (outFrequency < kNoValue && ApplyIntegrationSteps(outAmplitude, outPhase, kTwoPi * outFrequency, steps))
            return true;
    }
    outAmplitude = kNoValue;
    outPhase = kNoValue;
    outFrequency = kNoValue;
    return false;
}

// Replaces the list. The order is the one GetCompatibleUnits keeps and FindUnitDescBySymbol
// searches in.
void GetAllUnitDescs(std::vector<UnitDesc>& list)
{
    list = {
        {UR_CPS, UP_None},        {UR_Hz, UP_None},          {UR_CPM, UP_None},
        {UR_RPM, UP_None},        {UR_G, UP_None},           {UR_MeterPerSec2, UP_None},
        {UR_MeterPerSec, UP_Milli}, {UR_InchPerSec, UP_None},  {UR_Meter, UP_Milli},
        {UR_Meter, UP_Micro},     {UR_Inch, UP_None},        {UR_Mil, UP_None},
        {UR_Volt, UP_None},       {UR_Volt, UP_Milli},       {UR_Ampere, UP_None},
        {UR_Ampere, UP_Milli},    {UR_Watt, UP_Mega},        {UR_Watt, UP_Kilo},
        {UR_Watt, UP_None},       {UR_Pascal, UP_Kilo},      {UR_Pascal, UP_None},
        {UR_Bar, UP_None},        {UR_Atm, UP_None},         {UR_PSI, UP_None},
        {UR_Celsius, UP_None},    {UR_Kelvin, UP_None},      {UR_Fahrenheit, UP_None},
    };
}

// A subset of GetAllUnitDescs, so a sensor unit's symbol can be found again by
// FindUnitDescBySymbol.
void GetSensorUnitDescs(std::vector<UnitDesc>& list)
{
    list = {
        {UR_G, UP_None},       {UR_MeterPerSec2, UP_None}, {UR_MeterPerSec, UP_Milli},
        {UR_InchPerSec, UP_None}, {UR_Meter, UP_Micro},    {UR_Mil, UP_None},
        {UR_Volt, UP_None},    {UR_Volt, UP_Milli},        {UR_Ampere, UP_None},
        {UR_Ampere, UP_Milli}, {UR_Watt, UP_None},         {UR_Pascal, UP_None},
        {UR_Celsius, UP_None}, {UR_Kelvin, UP_None},       {UR_Fahrenheit, UP_None},
    };
}

// Compares the full text including the prefix letter, with case. Only units listed by
// GetAllUnitDescs are found, so "N" or "RPS" gives false although the table has them; unit is then
// unchanged.
bool FindUnitDescBySymbol(const QString& text, UnitDesc& unit)
{
    std::vector<UnitDesc> all;
    GetAllUnitDescs(all);
    for (const UnitDesc& candidate : all) {
        if (GetUnitText(candidate) == text) {
            unit = candidate;
            return true;
        }
    }
    return false;
}

void GetCompatibleUnits(const UnitDesc& unit, int system, std::vector<UnitDesc>& list,
                        bool allowIntegration, bool allowDerivation)
{
    GetAllUnitDescs(list);
    // Walks backwards, so erasing an entry moves only those already checked. The decrement inside
    // the condition lets the unsigned index stop after 0.
    for (auto i = list.size(); i-- > 0;) {
        const bool inSystem = system == US_Both || list[i].IsInSystem(system);
        // A unit without a quantity, or a user unit, matches none of the entries and so leaves the
        // list empty.
        if (!inSystem || !AreUnitsCompatible(&unit, &list[i], allowIntegration, allowDerivation))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Returns a copy made under the lock. Code that needs several units from one consistent setting
// should take this copy once, as each getter below locks anew and a change may fall between two
// calls.
UserDisplayUnits GetUserDisplayUnits()
{
    std::lock_guard lock(DisplayUnitsMutex());
    return DisplayUnitsStore();
}

void SetUserDisplayUnits(const UserDisplayUnits& units)
{
    std::lock_guard lock(DisplayUnitsMutex());
    DisplayUnitsStore() = units;
}

void GetUserAccelerationUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Acceleration; }
void GetUserVelocityUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Velocity; }
void GetUserDisplacementUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Displacement; }
void GetUserCurrentUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Current; }
void GetUserVoltageUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Voltage; }
void GetUserPowerUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Power; }
void GetUserPressureUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Press; }
void GetUserTemperatureUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Temperature; }
void GetDefaultSpeedUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Speed; }
void GetDefaultFrequencyUnit(UnitDesc& unit) { unit = GetUserDisplayUnits().Frequency; }
int GetUserUnitsSystem() { return GetUserDisplayUnits().UnitsSystem; }

void GetUserDisplayUnit(const UnitDesc* unit, bool speedCell, const UnitDesc* cellUnit, UnitDesc& out)
{
    if (!unit) {
        out = EmptyUnitDesc();
        return;
    }
    switch (unit->GetQuantity()) {
    // A user unit has no counterpart in the settings and is shown as it is.
    case UQ_User: out = *unit; break;
    case UQ_Displacement: GetUserDisplacementUnit(out); break;
    case UQ_Velocity: GetUserVelocityUnit(out); break;
    case UQ_Acceleration: GetUserAccelerationUnit(out); break;
    case UQ_Temperature: GetUserTemperatureUnit(out); break;
    case UQ_Voltage: GetUserVoltageUnit(out); break;
    // Rotational speed and signal frequency are the same quantity but have separate display units,
    // so the caller must say which one is meant.
    case UQ_Frequency:
        if (speedCell)
            GetDefaultSpeedUnit(out);
        else
            GetDefaultFrequencyUnit(out);
        break;
    case UQ_Pressure: GetUserPressureUnit(out); break;
    case UQ_Power: GetUserPowerUnit(out); break;
    case UQ_Current: GetUserCurrentUnit(out); break;
    // Mass, time, force and angle, among others, have no user setting and take the cell's own
    // unit, or the empty one if there is none.
    default: out = cellUnit ? *cellUnit : EmptyUnitDesc(); break;
    }
}

UnitDesc GetAxisModeUnit(int axisMode)
{
    switch (axisMode) {
    case FAM_Hz: return UnitDesc(UR_Hz, UP_None);
    case FAM_RPM: return UnitDesc(UR_RPM, UP_None);
    case FAM_CPS: return UnitDesc(UR_CPS, UP_None);
    case FAM_CPM: return UnitDesc(UR_CPM, UP_None);
    // Orders are multiples of the running speed, not a unit, so they land here;
    // ConvertFrequencyMode handles them itself.
    default: return EmptyUnitDesc();
    }
}

bool ConvertFrequencyMode(double& value, int fromMode, double runningSpeedHz, int toMode)
{
    // Modes of 0 or below are refused, and the value then stays unchanged.
    if (toMode > FAM_Orders || fromMode <= 0 || toMode <= 0)
        return false;
    if (fromMode == toMode)
        return true;
    const UnitDesc hz(UR_Hz, UP_None);
    double factor = 1.0;
    double offset = 0.0;
    if (fromMode == FAM_Orders) {
        // Orders times running speed gives Hz, which is then converted: 2 orders at 25 Hz are 50
        // Hz, or 3000 RPM.
        value *= runningSpeedHz;
        GetUnitConversion(hz, GetAxisModeUnit(toMode), factor, offset);
        value = value * factor + offset;
    } else if (toMode == FAM_Orders) {
        GetUnitConversion(GetAxisModeUnit(fromMode), hz, factor, offset);
        // The reverse way: 3000 CPM are 50 Hz, and divided by 25 Hz they give 2 orders.
        // runningSpeedHz must not be 0 here.
        value = (value * factor + offset) / runningSpeedHz;
    } else {
        GetUnitConversion(GetAxisModeUnit(fromMode), GetAxisModeUnit(toMode), factor, offset);
        value = value * factor + offset;
    }
    return true;
}

// Translates the signed step count from GetUnitConversionEx into the type
// ConvertSpectrumByFrequency takes. 0 means no conversion, which that function answers by leaving
// the lines alone.
int StepsToSpectrumConversion(int steps)
{
    switch (steps) {
    case 1: return 1;
    case 2: return 2;
    case -1: return 3;
    case -2: return 4;
    default: return 0;
    }
}

// Changes the lines in place and applies only the frequency part; the unit factor has to be
// applied separately. Line i lies at f0 + i * df, both in Hz.
void ConvertSpectrumByFrequency(int conversionType, int lineCount, double f0, float* lines, double df)
{
    if (!lines || conversionType < 1 || conversionType > 4)
        return;
    for (int i = 0; i < lineCount; ++i) {
        // Computed from the index for each line rather than by adding df repeatedly, so rounding
        // errors do not build up over long spectra.
        const double omega = kTwoPi * (f0 + i * df);
        const double line = lines[i];
        double result = line;
        switch (conversionType) {
        // The line at 0 Hz cannot be integrated, as it would divide by zero, so it is set to 0.
        // When differentiating, the product makes it 0 without a special case.
        case 1: result = omega <= 0.0 ? 0.0 : line * (1.0 / omega); break;
        case 2: result = omega <= 0.0 ? 0.0 : line * (1.0 / (omega * omega)); break;
        case 3: result = line * omega; break;
        case 4: result = line * (omega * omega); break;
        }
        lines[i] = static_cast<float>(result);
    }
}
