#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Engineering units: the 36-byte unit descriptor, the fixed table of 32 units,
// SI prefixes, conversion of values (also across displacement, velocity and
// acceleration by integration and derivation over 2*pi*f), amplitude detectors
// and the user's display units.
//
// Missing values: the largest double marks a missing value; the conversions
// also take the largest float as a missing input and give the largest double.

// Quantity codes of the unit table.
enum UnitQuantity : int32_t {
    UQ_None = 0,
    UQ_User = 1,
    UQ_Displacement = 2,
    UQ_Velocity = 3,
    UQ_Acceleration = 4,
    UQ_Temperature = 5,
    UQ_Voltage = 6,
    UQ_Frequency = 7,
    UQ_Mass = 8,
    UQ_Time = 9,
    UQ_Pressure = 10,
    UQ_Force = 11,
    UQ_Power = 12,
    UQ_Current = 13,
    UQ_Angle = 14,
};

// Rows of the unit table that code refers to by number.
enum UnitRowId : int32_t {
    UR_None = 0,
    UR_User = 1,
    UR_Meter = 2,
    UR_Inch = 3,
    UR_Mil = 4,
    UR_MeterPerSec = 5,
    UR_InchPerSec = 6,
    UR_MeterPerSec2 = 7,
    UR_G = 8,
    UR_InchPerSec2 = 9,
    UR_Celsius = 10,
    UR_Kelvin = 11,
    UR_Volt = 12,
    UR_Hz = 13,
    UR_RPM = 14,
    UR_RPS = 15,
    UR_OtPerSec = 16,
    UR_OtPerMin = 17,
    UR_Gram = 18,
    UR_Second = 19,
    UR_Pascal = 20,
    UR_Newton = 21,
    UR_Watt = 22,
    UR_Ampere = 23,
    UR_CPM = 24,
    UR_CPS = 25,
    UR_Ounce = 26,
    UR_Fahrenheit = 27,
    UR_Bar = 28,
    UR_Atm = 29,
    UR_PSI = 30,
    UR_Degree = 31,
    UR_Count = 32,
};

// SI prefix indexes; 4 is "no prefix".
enum UnitPrefix : int32_t {
    UP_Tera = 0,
    UP_Giga = 1,
    UP_Mega = 2,
    UP_Kilo = 3,
    UP_None = 4,
    UP_Milli = 5,
    UP_Micro = 6,
    UP_Nano = 7,
    UP_Pico = 8,
    UP_Count = 9,
};

// Unit systems: 0 metric, 1 imperial, 2 both.
enum UnitSystem : int32_t {
    US_Metric = 0,
    US_Imperial = 1,
    US_Both = 2,
};

// One row of the unit table. A value in this unit is
// (value in the quantity's base unit) * factor + offset.
struct UnitRow {
    const char* symbol;   // Windows-1252 text ("\xB5" is µ, "\xB0" is °)
    int32_t quantity;
    int32_t system;
    double factor;
    double offset;
    int32_t derivativeRow;  // row of the time derivative, 0 = none
    int32_t integralRow;    // row of the time integral, 0 = none
    int32_t legacyCode;     // unit code of databases of the previous generation
    double dbReference;     // the 0 dB level in this unit
};

// Row of the table; an index outside 0..31 gives row 0.
const UnitRow& GetUnitRow(int row);

// Factor of a prefix index; an index outside 0..8 gives 1.
double GetUnitPrefixFactor(int prefix);
// Letter of a prefix index in "TGMk mµnp" (Windows-1252); outside 0..8 a space.
char GetUnitPrefixLetter(int prefix);

// The unit descriptor, always copied whole. Stored as exactly 36 bytes,
// little-endian: int32 size (36), int32 row, int32 prefix, char[20] text,
// int32 code page.
struct UnitDesc {
    static constexpr int kStoredSize = 36;
    static constexpr int kTextSize = 20;
    static constexpr int kMaxTextLength = kTextSize - 1;

    int32_t size = kStoredSize;
    int32_t row = UR_None;
    int32_t prefix = UP_None;
    char text[kTextSize] = {};  // user-defined unit text, 8-bit, zero-terminated
    int32_t codePage = 0;       // code page of text; 0 = the ANSI code page

    constexpr UnitDesc() = default;
    constexpr UnitDesc(int32_t unitRow, int32_t unitPrefix) : row(unitRow), prefix(unitPrefix) {}

    // Quantity of the row (row outside the table: 0).
    int GetQuantity() const;
    // True when system is 2, or the row's system is 2 or equals system.
    bool IsInSystem(int system) const;
    // Same row and prefix; two user-defined units: same text bytes and code page.
    bool IsEqual(const UnitDesc& other) const;
    // The display symbol as 8-bit text: the user text, the row's symbol, or
    // the prefix letter followed by the row's symbol.
    QByteArray FillSymbol() const;
    QByteArray GetSymbol() const { return FillSymbol(); }
    // Makes the descriptor user-defined (row 1, no prefix) with the first 19
    // bytes of text; callers pass the ANSI code page.
    void SetUserUnit(const QByteArray& userText, int32_t textCodePage);
    // The row's dB reference divided by the prefix factor.
    double GetDbReference() const;
    // The user text up to its terminating zero (at most 20 bytes).
    QByteArray UserText() const;

    // Stored form: 36 bytes little-endian.
    void WriteTo(unsigned char* out) const;
    static UnitDesc ReadFrom(const unsigned char* in);
    QByteArray ToBytes() const;
    // False (and the descriptor unchanged) unless bytes holds exactly 36 bytes.
    bool FromBytes(const QByteArray& bytes);
};

static_assert(4 * sizeof(int32_t) + UnitDesc::kTextSize == UnitDesc::kStoredSize);

// The empty descriptor {36, row 0, prefix 4, empty text, code page 0}.
inline UnitDesc EmptyUnitDesc() { return UnitDesc(); }

// The symbol as wide text, decoded with the descriptor's code page.
QString GetUnitText(UnitDesc unit);

// The first row (in row order) with that legacy code, with the given prefix;
// the empty descriptor when none has it.
UnitDesc MakeUnitDescFromLegacyId(int legacyCode, int prefix);

bool AreUnitsCompatible(const UnitDesc* source, const UnitDesc* target, bool allowIntegration,
                        bool allowDerivation);

// value_to = value_from * factor + offset. False for no unit or different
// quantities (factor and offset then left as they were, except for
// from == to, which sets 1 and 0 first).
bool GetUnitConversion(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset);
// As GetUnitConversion, and also the integration steps from -> to: +1 velocity
// from acceleration, +2 displacement from acceleration, -1 and -2 the other
// way. With steps other than 0 the caller divides (+) or multiplies (-) by
// 2*pi*f once per step after applying factor.
bool GetUnitConversionEx(const UnitDesc& from, const UnitDesc& to, double& factor, double& offset,
                         int& steps);
// Converts in place between units of one quantity; false and value unchanged
// when a descriptor is missing or integration would be needed.
bool ConvertUnitValue(double& value, const UnitDesc* from, const UnitDesc* to);

// Amplitude detectors here: 0 RMS, 1 peak, 2 peak-to-peak.
enum AmplitudeDetector : int {
    AD_RMS = 0,
    AD_Peak = 1,
    AD_PeakPeak = 2,
};
double GetAmplitudeDetectorFactor(int fromDetector, int toDetector);
bool ApplyDetectorConversion(double& value, const int* fromDetector, const int* toDetector);

// Integrates (steps > 0) or derives (steps < 0) one spectral value at angular
// frequency omega (rad/s); phase in degrees, kept in (-180, 180].
bool ApplyIntegrationSteps(double& amplitude, double& phase, double omega, int steps);

// Converts one spectral value (amplitude, phase in degrees, frequency in Hz)
// between units and detectors.
bool ConvertAmplitudePhase(double& outAmplitude, double& outPhase, double& outFrequency,
                           const UnitDesc* fromUnit, const UnitDesc* toUnit, const int* fromDetector,
                           const int* toDetector, double amplitude, double phase, double frequency);

// The 27 predefined descriptors in display order.
void GetAllUnitDescs(std::vector<UnitDesc>& list);
// The 15 descriptors offered for sensors.
void GetSensorUnitDescs(std::vector<UnitDesc>& list);
// First predefined descriptor whose GetUnitText equals text exactly.
bool FindUnitDescBySymbol(const QString& text, UnitDesc& unit);
// The predefined descriptors in the unit system that unit converts into.
void GetCompatibleUnits(const UnitDesc& unit, int system, std::vector<UnitDesc>& list,
                        bool allowIntegration, bool allowDerivation);

// The user's display units. The settings object sets them when it loads its
// file; until then they hold the defaults. Any thread may read them.
struct UserDisplayUnits {
    UnitDesc Speed{UR_RPM, UP_None};
    UnitDesc Frequency{UR_Hz, UP_None};
    UnitDesc Acceleration{UR_G, UP_None};
    UnitDesc Velocity{UR_MeterPerSec, UP_Milli};
    UnitDesc Displacement{UR_Meter, UP_Micro};
    UnitDesc Current{UR_Ampere, UP_Milli};
    UnitDesc Voltage{UR_Volt, UP_Milli};
    UnitDesc Power{UR_Watt, UP_None};
    UnitDesc Press{UR_Pascal, UP_None};
    UnitDesc Temperature{UR_Celsius, UP_None};
    int32_t UnitsSystem = US_Metric;  // 0 metric, 1 imperial, 2 both
};
UserDisplayUnits GetUserDisplayUnits();
void SetUserDisplayUnits(const UserDisplayUnits& units);

void GetUserAccelerationUnit(UnitDesc& unit);
void GetUserVelocityUnit(UnitDesc& unit);
void GetUserDisplacementUnit(UnitDesc& unit);
void GetUserCurrentUnit(UnitDesc& unit);
void GetUserVoltageUnit(UnitDesc& unit);
void GetUserPowerUnit(UnitDesc& unit);
void GetUserPressureUnit(UnitDesc& unit);
void GetUserTemperatureUnit(UnitDesc& unit);
void GetDefaultSpeedUnit(UnitDesc& unit);
void GetDefaultFrequencyUnit(UnitDesc& unit);
int GetUserUnitsSystem();

// The display unit of unit's quantity. The data-cell form lives with the data
// cell; it passes whether the cell is a speed cell and the cell's own unit
// (null without a cell), which quantities without a display unit fall back to.
void GetUserDisplayUnit(const UnitDesc* unit, bool speedCell, const UnitDesc* cellUnit, UnitDesc& out);

// Frequency-axis modes: 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders of the running speed.
enum FrequencyAxisMode : int {
    FAM_Hz = 1,
    FAM_RPM = 2,
    FAM_CPS = 3,
    FAM_CPM = 4,
    FAM_Orders = 5,
};
UnitDesc GetAxisModeUnit(int axisMode);
// runningSpeedHz must be above zero when either mode is orders.
bool ConvertFrequencyMode(double& value, int fromMode, double runningSpeedHz, int toMode);

// Spectrum conversion types: 1 times 1/w, 2 times 1/w^2, 3 times w, 4 times w^2.
int StepsToSpectrumConversion(int steps);
// Line i is at f0 + i * df Hz; lines are converted in place.
void ConvertSpectrumByFrequency(int conversionType, int lineCount, double f0, float* lines, double df);
