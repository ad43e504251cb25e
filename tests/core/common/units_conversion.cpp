#include "common/Units.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;

UnitDesc U(int row, int prefix = UP_None)
{
    return UnitDesc(row, prefix);
}

UnitDesc User(const char* text, int codePage)
{
    UnitDesc unit;
    unit.SetUserUnit(text, codePage);
    return unit;
}

TEST(UnitConversion, ValuesBetweenUnitsOfOneQuantity)
{
    struct Case {
        UnitDesc from;
        UnitDesc to;
        double value;
        double expected;
    };
    const std::vector<Case> cases = {
        {U(UR_G), U(UR_MeterPerSec2, UP_Milli), 1.0, 9810.0},
        {U(UR_Celsius), U(UR_Fahrenheit), 20.0, 68.0},
        {U(UR_Celsius), U(UR_Kelvin), 20.0, 293.15},
        {U(UR_Fahrenheit), U(UR_Celsius), 212.0, 100.0},
        {U(UR_Kelvin), U(UR_Celsius), 0.0, -273.15},
        {U(UR_Bar), U(UR_Pascal), 1.0, 100000.0},
        {U(UR_Atm), U(UR_Pascal), 1.0, 101325.0},
        {U(UR_PSI), U(UR_Pascal, UP_Kilo), 1.0, 6.894757},
        {U(UR_Inch), U(UR_Meter, UP_Milli), 1.0, 25.4},
        {U(UR_Mil), U(UR_Meter, UP_Micro), 1.0, 25.4},
        {U(UR_RPM), U(UR_Hz), 60.0, 1.0},
        {U(UR_CPM), U(UR_CPS), 120.0, 2.0},
        {U(UR_Ounce), U(UR_Gram), 1.0, 28.3495},
        {U(UR_G), U(UR_InchPerSec2), 1.0, 386.2204724409449},
        {U(UR_Watt, UP_Mega), U(UR_Watt, UP_Kilo), 2.5, 2500.0},
        {U(UR_Volt, UP_Milli), U(UR_Volt, 11), 250.0, 0.25},  // prefix 11 acts as factor 1
    };
    for (const Case& c : cases) {
        double value = c.value;
        EXPECT_TRUE(ConvertUnitValue(value, &c.from, &c.to)) << GetUnitText(c.from).toStdString();
        EXPECT_DOUBLE_EQ(value, c.expected) << GetUnitText(c.from).toStdString() << " -> "
                                            << GetUnitText(c.to).toStdString();
    }
}

TEST(UnitConversion, RefusedConversionsLeaveTheValue)
{
    struct Case {
        UnitDesc from;
        UnitDesc to;
    };
    const std::vector<Case> cases = {
        {U(UR_Celsius), U(UR_Pascal)},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli)},  // needs integration
        {U(UR_None), U(UR_Volt)},
        {U(UR_Volt), U(40)},
        {U(UR_G), U(UR_Gram)},
        {User("rev", 0), U(UR_Hz)},
        {User("rev", 0), User("revs", 0)},
    };
    for (const Case& c : cases) {
        double value = 3.5;
        EXPECT_FALSE(ConvertUnitValue(value, &c.from, &c.to)) << c.from.row << " " << c.to.row;
        EXPECT_EQ(value, 3.5);
    }
    const UnitDesc volt = U(UR_Volt);
    double value = 3.5;
    EXPECT_FALSE(ConvertUnitValue(value, nullptr, &volt));
    EXPECT_FALSE(ConvertUnitValue(value, &volt, nullptr));
}

TEST(UnitConversion, NoValueAndUserUnits)
{
    const UnitDesc from = U(UR_Celsius);
    const UnitDesc to = U(UR_Fahrenheit);
    for (double missing : {DBL_MAX, static_cast<double>(FLT_MAX)}) {
        double value = missing;
        EXPECT_TRUE(ConvertUnitValue(value, &from, &to));
        EXPECT_EQ(value, DBL_MAX);
    }

    // Same text, other code page: not equal, yet convertible with factor 1.
    const UnitDesc a = User("rev", 1252);
    const UnitDesc b = User("rev", 1250);
    EXPECT_FALSE(a.IsEqual(b));
    double factor = 7.0;
    double offset = 7.0;
    EXPECT_TRUE(GetUnitConversion(a, b, factor, offset));
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(offset, 0.0);
    double value = 12.0;
    EXPECT_TRUE(ConvertUnitValue(value, &a, &b));
    EXPECT_EQ(value, 12.0);
}

TEST(UnitConversion, SameObjectSetsIdentityEvenWithoutUnit)
{
    const UnitDesc none = U(UR_None);
    double factor = 5.0;
    double offset = 5.0;
    EXPECT_FALSE(GetUnitConversion(none, none, factor, offset));
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(offset, 0.0);
}

TEST(UnitConversion, IntegrationStepsAndFactors)
{
    struct Case {
        UnitDesc from;
        UnitDesc to;
        bool ok;
        int steps;
        double factor;
    };
    const std::vector<Case> cases = {
        {U(UR_MeterPerSec, UP_Milli), U(UR_MeterPerSec, UP_Milli), true, 0, 1.0},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), true, 1, 1000.0},
        {U(UR_MeterPerSec2), U(UR_Meter, UP_Micro), true, 2, 1e6},
        {U(UR_G), U(UR_MeterPerSec, UP_Milli), true, 1, 9810.0},
        {U(UR_MeterPerSec2), U(UR_InchPerSec), true, 1, 39.37007874015748},
        {U(UR_Meter), U(UR_MeterPerSec), true, -1, 1.0},
        {U(UR_Meter, UP_Micro), U(UR_G), true, -2, 1.019367991845056e-07},
        {U(UR_MeterPerSec, UP_Milli), U(UR_MeterPerSec2), true, -1, 1e-3},
        {U(UR_MeterPerSec, UP_Milli), U(UR_Meter, UP_Micro), true, 1, 1000.0},
        {U(UR_Hz), U(UR_MeterPerSec, UP_Milli), false, 0, 0.0},
        {U(UR_Celsius), U(UR_Volt), false, 0, 0.0},
    };
    for (const Case& c : cases) {
        double factor = 0.0;
        double offset = 0.0;
        int steps = 99;
        EXPECT_EQ(GetUnitConversionEx(c.from, c.to, factor, offset, steps), c.ok) << c.from.row << "->" << c.to.row;
        EXPECT_EQ(steps, c.steps) << c.from.row << "->" << c.to.row;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(factor, c.factor) << c.from.row << "->" << c.to.row;
            EXPECT_EQ(offset, 0.0);
        }
    }
}

TEST(UnitConversion, Compatibility)
{
    struct Case {
        UnitDesc source;
        UnitDesc target;
        bool integration;
        bool derivation;
        bool compatible;
    };
    const std::vector<Case> cases = {
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), false, false, false},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), true, false, true},
        {U(UR_MeterPerSec2), U(UR_Mil), true, false, true},
        {U(UR_MeterPerSec2), U(UR_Mil), false, true, false},
        {U(UR_Meter, UP_Milli), U(UR_G), false, true, true},
        {U(UR_Meter, UP_Milli), U(UR_G), true, false, false},
        {U(UR_Kelvin), U(UR_Fahrenheit), false, false, true},
        {U(UR_Kelvin), U(UR_Volt), true, true, false},
        {User("rev", 0), User("rev", 1250), false, false, true},
        {User("rev", 0), User("revs", 0), true, true, false},
        {U(UR_None), U(UR_None), true, true, false},
        {U(45), U(UR_Volt), true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreUnitsCompatible(&c.source, &c.target, c.integration, c.derivation), c.compatible)
            << c.source.row << "->" << c.target.row;
    const UnitDesc volt = U(UR_Volt);
    EXPECT_FALSE(AreUnitsCompatible(nullptr, &volt, true, true));
    EXPECT_FALSE(AreUnitsCompatible(&volt, nullptr, true, true));
}

TEST(UnitDetectors, FactorTable)
{
    struct Case {
        int from;
        int to;
        double factor;
    };
    const std::vector<Case> cases = {
        {AD_RMS, AD_RMS, 1.0},
        {AD_RMS, AD_Peak, kSqrt2},
        {AD_RMS, AD_PeakPeak, 2.0 * kSqrt2},
        {AD_Peak, AD_RMS, 1.0 / kSqrt2},
        {AD_Peak, AD_Peak, 1.0},
        {AD_Peak, AD_PeakPeak, 2.0},
        {AD_PeakPeak, AD_RMS, 1.0 / (2.0 * kSqrt2)},
        {AD_PeakPeak, AD_Peak, 0.5},
        {AD_PeakPeak, AD_PeakPeak, 1.0},
        {3, AD_Peak, 1.0},
        {AD_RMS, -1, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetAmplitudeDetectorFactor(c.from, c.to), c.factor) << c.from << "->" << c.to;
}

TEST(UnitDetectors, ApplyConversion)
{
    const int peak = AD_Peak;
    const int peakPeak = AD_PeakPeak;
    double value = 1.5;
    EXPECT_TRUE(ApplyDetectorConversion(value, &peak, &peakPeak));
    EXPECT_EQ(value, 3.0);
    EXPECT_FALSE(ApplyDetectorConversion(value, nullptr, &peakPeak));
    EXPECT_EQ(value, 3.0);
    value = static_cast<double>(FLT_MAX);
    EXPECT_TRUE(ApplyDetectorConversion(value, nullptr, nullptr));
    EXPECT_EQ(value, DBL_MAX);
}

TEST(UnitIntegration, StepsOnAmplitudeAndPhase)
{
    struct Case {
        int steps;
        double phase;
        double amplitude;
        double expectedPhase;
        double expectedAmplitude;
    };
    // omega = 10 rad/s, amplitude 2.
    const std::vector<Case> cases = {
        {0, 33.0, 2.0, 33.0, 2.0},
        {1, -90.0, 2.0, 180.0, 0.2},
        {1, 100.0, 2.0, 10.0, 0.2},
        {1, -120.0, 2.0, 150.0, 0.2},
        {2, 0.0, 2.0, 180.0, 0.02},
        {2, 90.0, 2.0, -90.0, 0.02},
        {-1, 90.0, 2.0, 180.0, 20.0},
        {-1, 100.0, 2.0, -170.0, 20.0},
        {-2, -10.0, 2.0, 170.0, 200.0},
        {-2, 180.0, 2.0, 0.0, 200.0},
        {1, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        double amplitude = c.amplitude;
        double phase = c.phase;
        EXPECT_TRUE(ApplyIntegrationSteps(amplitude, phase, 10.0, c.steps)) << c.steps << " " << c.phase;
        EXPECT_DOUBLE_EQ(amplitude, c.expectedAmplitude) << c.steps << " " << c.phase;
        EXPECT_DOUBLE_EQ(phase, c.expectedPhase) << c.steps << " " << c.phase;
    }
}

TEST(UnitIntegration, BadOmegaOrStepsFail)
{
    for (double omega : {0.0, 1e-310, -1e-310, DBL_MAX}) {
        double amplitude = 2.0;
        double phase = 10.0;
        EXPECT_FALSE(ApplyIntegrationSteps(amplitude, phase, omega, 1)) << omega;
        EXPECT_EQ(amplitude, DBL_MAX);
        EXPECT_EQ(phase, DBL_MAX);
    }
    double amplitude = 2.0;
    double phase = 10.0;
    EXPECT_FALSE(ApplyIntegrationSteps(amplitude, phase, 10.0, 3));
    EXPECT_EQ(amplitude, 2.0);
    EXPECT_EQ(phase, 10.0);
}

TEST(UnitIntegration, ConvertAmplitudePhase)
{
    const int rms = AD_RMS;
    const int peak = AD_Peak;
    const int peakPeak = AD_PeakPeak;
    struct Case {
        UnitDesc from;
        UnitDesc to;
        const int* fromDetector;
        const int* toDetector;
        double amplitude;
        double phase;
        double frequency;
        bool ok;
        double expectedAmplitude;
        double expectedPhase;
        double expectedFrequency;
    };
    const std::vector<Case> cases = {
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), &rms, &rms, 1.0, 0.0, 100.0, true,
         1000.0 / (kTwoPi * 100.0), -90.0, 100.0},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), &rms, &peak, 1.0, 0.0, 100.0, true,
         1000.0 * kSqrt2 / (kTwoPi * 100.0), -90.0, 100.0},
        {U(UR_G), U(UR_Meter, UP_Micro), &rms, &rms, 1.0, 45.0, 10.0, true,
         9.81e6 / ((kTwoPi * 10.0) * (kTwoPi * 10.0)), -135.0, 10.0},
        {U(UR_Meter, UP_Micro), U(UR_MeterPerSec, UP_Milli), &peakPeak, &peakPeak, 50.0, 100.0, 20.0, true,
         50.0e-3 * kTwoPi * 20.0, -170.0, 20.0},
        {U(UR_G), U(UR_G), &peak, &peakPeak, 1.5, 30.0, 5.0, true, 3.0, 30.0, 5.0},
        {U(UR_G), U(UR_G), &peak, &peak, 1.5, 30.0, 5.0, true, 1.5, 30.0, 5.0},
        // Amplitudes are differences: no offset.
        {U(UR_Celsius), U(UR_Fahrenheit), &rms, &rms, 10.0, 0.0, 5.0, true, 18.0, 0.0, 5.0},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), &rms, &rms, 1.0, 0.0, 0.0, false, DBL_MAX, DBL_MAX,
         DBL_MAX},
        {U(UR_MeterPerSec2), U(UR_MeterPerSec, UP_Milli), &rms, &rms, 1.0, 0.0, DBL_MAX, false, DBL_MAX,
         DBL_MAX, DBL_MAX},
        {U(UR_Celsius), U(UR_Volt), &rms, &rms, 1.0, 0.0, 10.0, false, DBL_MAX, DBL_MAX, DBL_MAX},
        {U(UR_G), U(UR_G), nullptr, &rms, 1.0, 2.0, 3.0, false, 1.0, 2.0, 3.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        double amplitude = -1.0;
        double phase = -1.0;
        double frequency = -1.0;
        EXPECT_EQ(ConvertAmplitudePhase(amplitude, phase, frequency, &c.from, &c.to, c.fromDetector,
                                        c.toDetector, c.amplitude, c.phase, c.frequency),
                  c.ok)
            << "case " << i;
        EXPECT_DOUBLE_EQ(amplitude, c.expectedAmplitude) << "case " << i;
        EXPECT_DOUBLE_EQ(phase, c.expectedPhase) << "case " << i;
        EXPECT_DOUBLE_EQ(frequency, c.expectedFrequency) << "case " << i;
    }
}

TEST(UnitFrequencyModes, AxisUnitsAndConversion)
{
    EXPECT_EQ(GetAxisModeUnit(FAM_Hz).row, UR_Hz);
    EXPECT_EQ(GetAxisModeUnit(FAM_RPM).row, UR_RPM);
    EXPECT_EQ(GetAxisModeUnit(FAM_CPS).row, UR_CPS);
    EXPECT_EQ(GetAxisModeUnit(FAM_CPM).row, UR_CPM);
    EXPECT_EQ(GetAxisModeUnit(FAM_Orders).row, UR_None);
    EXPECT_EQ(GetAxisModeUnit(0).row, UR_None);

    struct Case {
        double value;
        int from;
        double speed;
        int to;
        bool ok;
        double expected;
    };
    const std::vector<Case> cases = {
        {30.0, FAM_Hz, 25.0, FAM_Orders, true, 1.2},
        {1.2, FAM_Orders, 25.0, FAM_RPM, true, 1800.0},
        {2.0, FAM_Orders, 25.0, FAM_Hz, true, 50.0},
        {3000.0, FAM_CPM, 25.0, FAM_Orders, true, 2.0},
        {1.0, FAM_Hz, 0.0, FAM_CPM, true, 60.0},
        {90.0, FAM_RPM, 0.0, FAM_CPS, true, 1.5},
        {7.0, FAM_CPS, 0.0, FAM_CPS, true, 7.0},
        {7.0, 8, 0.0, FAM_Hz, true, 7.0},  // unknown from-mode passes unchanged
        {7.0, FAM_Hz, 0.0, 6, false, 7.0},
        {7.0, 0, 0.0, FAM_Hz, false, 7.0},
        {7.0, FAM_Hz, 0.0, -1, false, 7.0},
    };
    for (const Case& c : cases) {
        double value = c.value;
        EXPECT_EQ(ConvertFrequencyMode(value, c.from, c.speed, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.from << "->" << c.to;
    }
}

TEST(UnitSpectrum, StepsToConversionType)
{
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {2, 2}, {-1, 3}, {-2, 4}, {0, 0}, {3, 0}, {-3, 0}};
    for (const auto& [steps, type] : cases)
        EXPECT_EQ(StepsToSpectrumConversion(steps), type) << steps;
}

TEST(UnitSpectrum, LinesConvertedByTheirFrequency)
{
    // Lines at 0, 1/(2 pi), 2/(2 pi), 3/(2 pi) Hz: omega 0, 1, 2, 3.
    struct Case {
        int type;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {1, {0.0f, 2.0f, 1.0f, 2.0f / 3.0f}},
        {2, {0.0f, 2.0f, 0.5f, 2.0f / 9.0f}},
        {3, {0.0f, 2.0f, 4.0f, 6.0f}},
        {4, {0.0f, 2.0f, 8.0f, 18.0f}},
        {0, {2.0f, 2.0f, 2.0f, 2.0f}},
        {5, {2.0f, 2.0f, 2.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> lines(4, 2.0f);
        ConvertSpectrumByFrequency(c.type, 4, 0.0, lines.data(), 1.0 / kTwoPi);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_FLOAT_EQ(lines[i], c.expected[i]) << "type " << c.type << " line " << i;
    }

    std::vector<float> below(2, 2.0f);  // negative frequencies: omega <= 0
    ConvertSpectrumByFrequency(1, 2, -1.0, below.data(), 0.5);
    EXPECT_EQ(below[0], 0.0f);
    EXPECT_EQ(below[1], 0.0f);
}

} // namespace
