#include "calc/Movable.h"
#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "calc/SpecCalc.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"

#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr double kPi = 3.14159265358979323846;

class SampleLine : public IProviderTimeLine
{
public:
    bool GetValues(std::vector<float>& values) override
    {
        values = samples;
        return !samples.empty();
    }
    bool GetStepX(double& step) override
    {
        step = stepMs;
        return hasStep;
    }
    void GetUnitTextY(QString& text) override { text = unitY; }
    std::vector<float> samples;
    double stepMs = 0.390625; // 2560 samples per second
    bool hasStep = true;
    QString unitY = QStringLiteral("mm/s");
};

class TwoChannelLine : public IProviderKRYLLine
{
public:
    bool GetChannels(std::vector<float>& a, std::vector<float>& b) override
    {
        a = first;
        b = second;
        return true;
    }
    bool GetStepX(double& step) override
    {
        step = 1.0;
        return true;
    }
    std::vector<float> first;
    std::vector<float> second;
};

// RMS line amplitudes of the first n samples (n a power of two) with the
// unnormalised Hanning window, in double: 2|X_k| / n / sqrt 2, lines 0 and 1
// cleared when there are more than 2 bins.
std::vector<double> Reference(const std::vector<float>& samples, int n, bool hanning)
{
    const int lines = n / 2 * 100 / 128;
    std::vector<double> result(size_t(lines), 0.0);
    for (int k = 0; k < lines; ++k) {
        if (n / 2 > 2 && k < 2)
            continue;
        std::complex<double> sum = 0.0;
        for (int t = 0; t < n; ++t) {
            const double w = hanning ? 1.0 - std::cos(2.0 * kPi * t / n) : 1.0;
            sum += double(samples[size_t(t)]) * w * std::polar(1.0, -2.0 * kPi * t * k / n);
        }
        result[size_t(k)] = 2.0 * std::abs(sum) / n / std::sqrt(2.0);
    }
    return result;
}

std::vector<float> Sine(int count, double amplitude, double cyclesPerN, int n, double offset = 0.0)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = float(offset + amplitude * std::sin(2.0 * kPi * cyclesPerN * i / n));
    return samples;
}

void ExpectNear(const std::vector<float>& got, const std::vector<double>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 2e-4) << what << " line " << i;
}

TEST(ComputedSpectrum, MatchesTheReference)
{
    struct Row
    {
        const char* name;
        std::vector<float> samples;
        int n;
    };
    std::vector<float> tail = Sine(1000, 1.5, 37.0, 512);
    for (size_t i = 512; i < tail.size(); ++i)
        tail[i] = 1.0e6f; // beyond the transform size: no influence
    const Row rows[] = {
        {"sine on line 100", Sine(1024, 2.0, 100.0, 1024), 1024},
        {"DC and a sine between lines", Sine(1024, 1.0, 40.5, 1024, 5.0), 1024},
        {"1000 samples use the first 512", tail, 512},
    };
    for (const Row& row : rows) {
        SampleLine source;
        source.samples = row.samples;
        CSpecCalc<SampleLine> spectrum(&source);
        std::vector<float> values;
        ASSERT_TRUE(spectrum.GetValues(values)) << row.name;
        ExpectNear(values, Reference(row.samples, row.n, true), row.name);
        EXPECT_EQ(values[0], 0.0f) << row.name;
        EXPECT_EQ(values[1], 0.0f) << row.name;
    }
}

TEST(ComputedSpectrum, SineOnALineShowsRmsAndHalfOnTheNeighbours)
{
    SampleLine source;
    source.samples = Sine(1024, 2.0, 100.0, 1024);
    struct Row
    {
        int mode;
        double onLine;
    };
    // Peak 2: RMS 2/sqrt 2, peak 2, peak-to-peak 4; neighbours half of it.
    const Row rows[] = {{1, 2.0 / std::sqrt(2.0)}, {2, 2.0}, {3, 4.0}, {0, 2.0 / std::sqrt(2.0)}};
    for (const Row& row : rows) {
        CSpecCalc<SampleLine> spectrum(&source);
        spectrum.AmplitudeMode = row.mode;
        std::vector<float> values;
        ASSERT_TRUE(spectrum.GetValues(values));
        ASSERT_EQ(values.size(), 400u);
        EXPECT_NEAR(values[100], row.onLine, 1e-4) << row.mode;
        EXPECT_NEAR(values[99], row.onLine / 2, 1e-4) << row.mode;
        EXPECT_NEAR(values[101], row.onLine / 2, 1e-4) << row.mode;
        CScale y;
        ASSERT_TRUE(spectrum.GetRangeY(y));
        EXPECT_NEAR(y.max, row.onLine, 1e-4);
        // Index = x / step truncated.
        EXPECT_NEAR(spectrum.GetValueAtX(100.9 * 2.50125), values[100], 1e-7);
        EXPECT_EQ(spectrum.GetValueAtX(-1.0), 0.0);
        EXPECT_EQ(spectrum.GetValueAtX(400 * 2.50125), 0.0);
    }
}

TEST(ComputedSpectrum, StepRangeAndUnitTexts)
{
    SampleLine source;
    source.samples = Sine(1024, 1.0, 10.0, 1024);
    CSpecCalc<SampleLine> spectrum(&source);
    double step = 0.0;
    ASSERT_TRUE(spectrum.GetStepX(step));
    EXPECT_DOUBLE_EQ(step, 2.50125); // (1000 + 0.5) / 400
    CScale x;
    ASSERT_TRUE(spectrum.GetRangeX(x));
    EXPECT_DOUBLE_EQ(x.min, 0.0);
    EXPECT_DOUBLE_EQ(x.max, 400 * 2.50125);
    double first = -1.0;
    EXPECT_TRUE(spectrum.GetFirstX(first));
    EXPECT_EQ(first, 0.0);

    QString text;
    spectrum.GetUnitTextX(text);
    EXPECT_EQ(text, QStringLiteral("Hz"));
    spectrum.GetUnitTextY(text);
    EXPECT_EQ(text, QStringLiteral("mm/s (RMS, Hanning)"));
    spectrum.WindowType = 1;
    spectrum.AmplitudeMode = 3;
    source.unitY = QStringLiteral("%1%s");
    spectrum.GetUnitTextY(text);
    EXPECT_EQ(text, QStringLiteral("%1%s (P-P, Rectangular)"));

    double reference = 0.0;
    EXPECT_TRUE(spectrum.GetDbReference(reference));
    EXPECT_EQ(reference, 1.0);
    EXPECT_EQ(spectrum.GetSpeed(UnitDesc()), kNoValue);
    EXPECT_FALSE(spectrum.RebuildLabels());
    EXPECT_EQ(spectrum.GetKind(), kLineKindSpectrum);
}

TEST(ComputedSpectrum, TinySourcesGiveNoLine)
{
    for (int count : {1, 2, 3}) {
        SampleLine source;
        source.samples.assign(size_t(count), 1.0f);
        CSpecCalc<SampleLine> spectrum(&source);
        std::vector<float> values{9.0f};
        ASSERT_TRUE(spectrum.GetValues(values)) << count;
        EXPECT_TRUE(values.empty()) << count;
        double step = -1.0;
        ASSERT_TRUE(spectrum.GetStepX(step));
        EXPECT_EQ(step, 0.0) << count;
        CScale x(5.0, 6.0);
        ASSERT_TRUE(spectrum.GetRangeX(x));
        EXPECT_EQ(x.min, 0.0);
        EXPECT_EQ(x.max, 0.0) << count;
        EXPECT_EQ(spectrum.GetValueAtX(0.0), 0.0);
    }
}

TEST(ComputedSpectrum, FailuresLeaveItUncomputed)
{
    SampleLine empty;
    CSpecCalc<SampleLine> none(&empty);
    std::vector<float> values;
    EXPECT_FALSE(none.GetValues(values));
    QString text = QStringLiteral("x");
    none.GetUnitTextX(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(none.IsCalculated());

    SampleLine noStep;
    noStep.samples = Sine(64, 1.0, 4.0, 64);
    noStep.stepMs = 0.0;
    CSpecCalc<SampleLine> zeroStep(&noStep);
    EXPECT_FALSE(zeroStep.GetValues(values));
    // Tried again on the next request.
    noStep.stepMs = 1.0;
    EXPECT_TRUE(zeroStep.GetValues(values));
    EXPECT_EQ(values.size(), 25u);
}

TEST(ComputedSpectrum, KrylSourceUsesTheEnvelope)
{
    TwoChannelLine source;
    source.first = Sine(256, 1.0, 16.0, 256);
    source.second = Sine(256, 3.0, 8.0, 256);
    std::vector<float> envelope(256);
    for (size_t i = 0; i < 256; ++i)
        envelope[i] = std::max(std::fabs(source.first[i]), std::fabs(source.second[i]));
    CSpecCalc<TwoChannelLine> spectrum(&source);
    std::vector<float> values;
    ASSERT_TRUE(spectrum.GetValues(values));
    ExpectNear(values, Reference(envelope, 256, true), "envelope");
}

TEST(LineDefaults, SnapXRoundsHalvesAwayAndClamps)
{
    class Stepped : public IProviderTimeLine
    {
    public:
        bool GetStepX(double& s) override
        {
            s = step;
            return step != 0.0;
        }
        double step = 1.0;
    };
    struct Row
    {
        double step, x, expected;
    };
    const Row rows[] = {{1.0, -1.5, -2.0}, {1.0, 2.5, 3.0}, {1.0, 0.4, 0.0}, {1.0, -0.5, -1.0},
                        {0.5, 0.25, 0.5}, {1.0, 12.3, 10.0}, {1.0, -12.0, -10.0}, {0.0, 3.3, 3.3},
                        {0.0, 11.0, 10.0}};
    for (const Row& row : rows) {
        Stepped line;
        line.step = row.step;
        CScale scale(-10.0, 10.0);
        double x = row.x;
        EXPECT_EQ(&line.SnapX(scale, x), &scale);
        EXPECT_DOUBLE_EQ(x, row.expected) << row.step << " " << row.x;
    }
}

TEST(LineDefaults, UnsupportedOperationsAnswerTheDefaults)
{
    class Time : public IProviderTimeLine
    {
    };
    class Spectrum : public IProviderSpecLine
    {
    };
    class Order : public IProviderOrdALine
    {
    };
    class Kryl : public IProviderKRYLLine
    {
    };
    IDataProvider root;
    Time time;
    Spectrum spectrum;
    Order order;
    Kryl kryl;
    EXPECT_EQ(root.GetKind(), kLineKindNone);
    EXPECT_EQ(time.GetKind(), kLineKindTime);
    EXPECT_EQ(spectrum.GetKind(), kLineKindSpectrum);
    EXPECT_EQ(order.GetKind(), kLineKindOrder);
    EXPECT_EQ(kryl.GetKind(), kLineKindKRYL);

    for (IProviderLine* line : std::vector<IProviderLine*>{&time, &spectrum, &order, &kryl}) {
        CScale scale(1.0, 2.0);
        double value = 7.0;
        std::vector<float> values;
        std::vector<QPointF> marks;
        QString text = QStringLiteral("x");
        EXPECT_FALSE(line->GetRangeX(scale));
        EXPECT_FALSE(line->GetRangeY(scale));
        EXPECT_EQ(scale.min, 1.0);
        EXPECT_FALSE(line->GetStepX(value));
        EXPECT_FALSE(line->GetFirstX(value));
        EXPECT_FALSE(line->GetValues(values));
        EXPECT_FALSE(line->GetCursorMarks(nullptr, marks));
        line->GetUnitTextX(text);
        EXPECT_TRUE(text.isEmpty());
        text = QStringLiteral("x");
        line->GetConfirmText(text);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_FALSE(line->GetZValue(value));
        EXPECT_EQ(line->GetValueAtX(1.0), 0.0);
        EXPECT_EQ(line->GetValueAtCursor(nullptr), 0.0);
        EXPECT_EQ(line->GetCell(), nullptr);
        EXPECT_FALSE(line->IsCurrentRecord());
        EXPECT_EQ(line->GetLabelKind(), 0);
        EXPECT_FALSE(line->MakeCurrent());
        EXPECT_FALSE(line->AddLabel(QStringLiteral("a"), 1, 2, 0, 0, 0));
        EXPECT_FALSE(line->DeleteAllLabels());
        EXPECT_FALSE(line->SaveLabels());
        EXPECT_EQ(value, 7.0);
    }
    EXPECT_EQ(time.GetSpeed(UnitDesc()), kNoValue);
    EXPECT_EQ(spectrum.GetSpeed(UnitDesc()), kNoValue);
    EXPECT_EQ(time.GetLabelList(), nullptr);
    IProviderSpecLine* computed = nullptr;
    EXPECT_FALSE(time.GetSpectrumLine(computed));
    EXPECT_EQ(order.SnapToNextOrder(2.0), 0.0);
    std::vector<float> samples;
    EXPECT_FALSE(time.GetSamples(samples));
    EXPECT_FALSE(kryl.GetEnvelope(samples));
}

TEST(LineDefaults, ConfirmTextAndSamplesAreBuiltIn)
{
    class Confirmed : public IProviderTimeLine
    {
    public:
        bool GetConfirmTime(double& t) override
        {
            t = time;
            return true;
        }
        bool GetValues(std::vector<float>& v) override
        {
            v = {1.0f, 2.0f};
            return true;
        }
        double time = 0.0;
    };
    Confirmed line;
    line.time = TimestampToTimeValue(DbTimestamp{2024, 3, 5, 10, 0, 0, 0});
    QString text;
    line.GetConfirmText(text);
    EXPECT_EQ(text, QStringLiteral("Confirmation ") +
                        FormatFileTimeDate(TimeValueToFileTime(line.time)));
    line.time = kNoValue; // claimed but not a time
    line.GetConfirmText(text);
    EXPECT_TRUE(text.isEmpty());
    std::vector<float> samples;
    ASSERT_TRUE(line.GetSamples(samples));
    EXPECT_EQ(samples, (std::vector<float>{1.0f, 2.0f}));
}

TEST(LineDefaults, EnvelopeIsTheLargerMagnitude)
{
    TwoChannelLine line;
    line.first = {1.0f, -3.0f, 0.5f, -0.0f};
    line.second = {-2.0f, 2.0f, -0.25f, 0.0f};
    std::vector<float> envelope;
    ASSERT_TRUE(line.GetEnvelope(envelope));
    EXPECT_EQ(envelope, (std::vector<float>{2.0f, 3.0f, 0.5f, 0.0f}));
    line.second.pop_back();
    EXPECT_FALSE(line.GetEnvelope(envelope));
}

TEST(MovableBase, FlagsAndPointerMode)
{
    IMovable item;
    const QRect plot(0, 0, 100, 50);
    const QPoint point(3, 4);
    EXPECT_EQ(item.GetKind(), IMovable::kKindNone);
    item.SetHot(1);
    item.Select();
    EXPECT_EQ(item.IsHot(), 1);
    EXPECT_EQ(item.IsSelected(), 1);
    EXPECT_EQ(item.HitTest(nullptr, nullptr, plot, point), 0);
    item.Commit(nullptr);
    EXPECT_EQ(item.IsSelected(), 0);
    EXPECT_EQ(item.IsHot(), 1);
    item.Press(nullptr, nullptr, plot, point);
    EXPECT_EQ(item.GetDragPart(), 0);
    EXPECT_EQ(item.GetPointerMode(nullptr, nullptr, plot, point), IMovable::kPointerOpenHand);
    SetKeyStateHook([](ModifierKey key) { return key == ModifierKey::LeftButton; });
    EXPECT_EQ(item.GetPointerMode(nullptr, nullptr, plot, point), IMovable::kPointerClosedHand);
    SetKeyStateHook(nullptr);
}

} // namespace
