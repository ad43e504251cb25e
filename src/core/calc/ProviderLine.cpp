/*
 * Supplies the fallback answers of the line, trend, polar and orbit interfaces, so that a provider
 * overrides just what its kind supports. A few defaults do real work by calling other virtual
 * methods: SnapX asks GetStepX, GetConfirmText asks GetConfirmTime, GetSamples asks GetValues and
 * GetEnvelope asks GetChannels. Overriding the inner method is therefore enough to bring the outer
 * one to life. The defaults keep no state of their own, and most of those that return false leave
 * their output arguments untouched, so callers must test the result before reading an output.
 */
#include "calc/ProviderLine.h"

#include "calc/Scale.h"
#include "settings/StrCommon.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The largest finite double. GetSpeed returns it for "no speed", and GetConfirmText treats it and
// anything above it as no time.
constexpr double kNoValue = std::numeric_limits<double>::max();

} // namespace

// Rounds first and clamps second, so a result at an edge need not be a multiple of the step. With
// step 2.5, x = 7.4 gives 7.4 / 2.5 = 2.96, rounded to 3, hence 7.5; with a maximum of 7 the
// answer is 7.
double SnapToStep(double x, double step, double minimum, double maximum)
{
    // The quotient is tested, not just x: a tiny step can overflow the division to infinity, and
    // multiplying back would then lose x. In that case, as with a step of 0 or less, x goes
    // straight to the clamp.
    if (step > 0.0 && std::isfinite(x / step))
        x = RoundHalfAway(x / step) * step;
    if (x < minimum)
        x = minimum;
    // Tested last, so the maximum wins if the limits are reversed. A NaN passes both comparisons
    // and is returned as it came.
    if (x > maximum)
        x = maximum;
    return x;
}

IDataProvider::~IDataProvider() = default;
int IDataProvider::GetKind() { return kLineKindNone; }

bool IProviderLine::GetRangeX(CScale&) { return false; }
bool IProviderLine::GetRangeY(CScale&) { return false; }

// Changes x in place and returns the same scale object it was given; the scale's limits are only
// read.
CScale& IProviderLine::SnapX(CScale& scale, double& x)
{
    double step = 0.0;
    // A refused GetStepX may still have written to step, so it is reset to 0, which makes
    // SnapToStep clamp without rounding.
    if (!GetStepX(step))
        step = 0.0;
    x = SnapToStep(x, step, scale.min, scale.max);
    return scale;
}

bool IProviderLine::GetStepX(double&) { return false; }
bool IProviderLine::GetFirstX(double&) { return false; }
bool IProviderLine::GetCursorMarks(ICCursor*, std::vector<QPointF>&) { return false; }
bool IProviderLine::GetValues(std::vector<float>&) { return false; }
void IProviderLine::GetUnitTextX(QString& text) { text.clear(); }
void IProviderLine::GetUnitTextY(QString& text) { text.clear(); }
void IProviderLine::GetLegendText(QString& text) { text.clear(); }
bool IProviderLine::GetZValue(double&) { return false; }
void IProviderLine::GetInfoText(QString& text) { text.clear(); }
void IProviderLine::GetStackText(QString& text) { text.clear(); }
double IProviderLine::GetValueAtX(double) { return 0.0; }
double IProviderLine::GetValueAtCursor(ICCursor*) { return 0.0; }
CDataCell* IProviderLine::GetCell() { return nullptr; }
bool IProviderLine::IsCurrentRecord() { return false; }
int IProviderLine::GetLabelKind() { return 0; }
bool IProviderLine::MakeCurrent() { return false; }
bool IProviderLine::GetConfirmTime(double&) { return false; }

void IProviderLine::GetConfirmText(QString& text)
{
    // Cleared before the checks, so that the early return leaves an empty text and not the
    // caller's old one.
    text.clear();
    double time = 0.0;
    // The range test is written positively and then negated so that a NaN time, which fails every
    // comparison, is refused too.
    if (!GetConfirmTime(time) || !(time > 0.0 && time < kNoValue))
        return;
    text = g_strCommon.Confirmation + QLatin1Char(' ') + FormatFileTimeDate(TimeValueToFileTime(time));
}

bool IProviderLine::AddLabel(const QString&, double, double, int, int, int) { return false; }
bool IProviderLine::UpdateLabel(IMovable*, const QString&, int) { return false; }
bool IProviderLine::DeleteLabel(IMovable*) { return false; }
bool IProviderLine::DeleteAllLabels() { return false; }
bool IProviderLine::SaveLabels() { return false; }

int IProviderTimeLine::GetKind() { return kLineKindTime; }
// Goes through the virtual GetValues, so a time line that overrides only that method already
// delivers samples.
bool IProviderTimeLine::GetSamples(std::vector<float>& values) { return GetValues(values); }
double IProviderTimeLine::GetSpeed(const UnitDesc&) { return kNoValue; }
bool IProviderTimeLine::LoadLabels() { return false; }
MovableList* IProviderTimeLine::GetLabelList() { return nullptr; }
bool IProviderTimeLine::GetSpectrumLine(IProviderSpecLine*&) { return false; }

int IProviderSpecLine::GetKind() { return kLineKindSpectrum; }
bool IProviderSpecLine::GetDbReference(double&) { return false; }
bool IProviderSpecLine::StoreBandEdges(IMovable*) { return false; }
bool IProviderSpecLine::AddBand(const BandXml&) { return false; }
bool IProviderSpecLine::UpdateBand(const QString&, const BandXml&) { return false; }
bool IProviderSpecLine::GetBand(const QString&, BandXml&) { return false; }
bool IProviderSpecLine::AddLimitPack(const LimitsPack&) { return false; }
bool IProviderSpecLine::DeleteBand(const QString&) { return false; }
double IProviderSpecLine::GetSpeed(const UnitDesc&) { return kNoValue; }
bool IProviderSpecLine::RebuildLabels() { return false; }
MovableList* IProviderSpecLine::GetLabelList() { return nullptr; }
bool IProviderSpecLine::GetOrderAtCursor(ICCursor*, double&) { return false; }
// Calls the virtual GetLegendText, so a spectrum line without range-dependent text needs to
// override only that one.
void IProviderSpecLine::GetLegendTextInRange(QString& text, const CScale*) { GetLegendText(text); }

int IProviderOrdALine::GetKind() { return kLineKindOrder; }
bool IProviderOrdALine::GetOrderPoints(std::vector<std::pair<float, float>>&) { return false; }
bool IProviderOrdALine::FindNearestOrder(double, double&, double&, int&) { return false; }
bool IProviderOrdALine::SaveLabelsAgain() { return false; }
// The default answers 0 and not x, so it cannot be used as a pass-through for lines that do not
// override it.
double IProviderOrdALine::SnapToPreviousOrder(double) { return 0.0; }
double IProviderOrdALine::SnapToNextOrder(double) { return 0.0; }

int IProviderKRYLLine::GetKind() { return kLineKindKRYL; }
bool IProviderKRYLLine::GetChannels(std::vector<float>&, std::vector<float>&) { return false; }

// Uses values as the buffer for the first channel and overwrites it with the result. Channels {-3,
// 1} and {2, -4} give {3, 4}.
bool IProviderKRYLLine::GetEnvelope(std::vector<float>& values)
{
    std::vector<float> second;
    if (!GetChannels(values, second))
        return false;
    // The loop below indexes second by the length of values, so a shorter second channel would be
    // read past its end; the half-filled output is emptied instead. A longer second channel is
    // accepted and its surplus ignored, and two empty channels succeed with an empty envelope.
    if (second.size() < values.size()) {
        values.clear();
        return false;
    }
    // std::max returns its first argument when the comparison fails, so a NaN in the first channel
    // stays in the envelope, while one in the second gives way to the first channel's value.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::max(std::fabs(values[i]), std::fabs(second[i]));
    return true;
}

bool IProviderKRYLLine::GetValuesAtX(double, double&, double&) { return false; }
bool IProviderKRYLLine::GetValuesAtCursor(ICCursor*, double&, double&) { return false; }
bool IProviderKRYLLine::LoadLabels() { return false; }
MovableList* IProviderKRYLLine::GetLabelList() { return nullptr; }
bool IProviderKRYLLine::GetSpectrumLine(IProviderSpecLine*&) { return false; }

// This interface does not derive from IDataProvider, so it needs a virtual destructor of its own,
// and there is no GetKind to ask through it.
IProviderTrendPoints::~IProviderTrendPoints() = default;
bool IProviderTrendPoints::FindNearestPoint(double, double*, double*, int*) { return false; }
bool IProviderTrendPoints::GetRangeX(CScale&) { return false; }
bool IProviderTrendPoints::GetPointAtCursor(ICCursor*, double&, double&) { return false; }

IProviderPolarData::~IProviderPolarData() = default;
bool IProviderPolarData::GetPolarPoints(std::vector<QPointF>&, const CScale*) { return false; }
bool IProviderPolarData::GetPolarPointAt(double, double&, double&) { return false; }
bool IProviderPolarData::FindTimeAt(const CScale*, double, double, double&) { return false; }
bool IProviderPolarData::GetKeyStep(double&) { return false; }

bool IProviderPolar::GetRangeX(CScale&) { return false; }
bool IProviderPolar::GetRangeY(CScale&) { return false; }
bool IProviderPolar::RebuildLabels() { return false; }
void IProviderPolar::GetUnitTextY(QString& text) { text.clear(); }
void IProviderPolar::GetLegendText(QString& text) { text.clear(); }
void IProviderPolar::GetName(QString& text) { text.clear(); }
bool IProviderPolar::GetProbeAngles(double&, double&) { return false; }
bool IProviderPolar::SaveLabels() { return false; }

bool IProviderOrbit::GetTimeRange(CScale&) { return false; }
void IProviderOrbit::GetTimeUnitText(QString& text) { text.clear(); }
bool IProviderOrbit::IsCurrentRecord() { return false; }
bool IProviderOrbit::AddLabel(const QString&, double, double, int, int, int) { return false; }
void IProviderOrbit::DeleteAllOverlays() {}
MovableList* IProviderOrbit::GetLabelList() { return nullptr; }
bool IProviderOrbit::DeleteLabel(IMovable*) { return false; }
bool IProviderOrbit::DeleteUserLabels() { return false; }
int IProviderOrbit::GetLabelLineKind() { return 0; }
bool IProviderOrbit::GetConfirmTime(double&) { return false; }

// The text starts out empty, so a null line and a line without a unit look the same to the caller.
QString LineUnitTextX(IProviderLine* line)
{
    QString text;
    if (line)
        line->GetUnitTextX(text);
    return text;
}

QString LineUnitTextY(IProviderLine* line)
{
    QString text;
    if (line)
        line->GetUnitTextY(text);
    return text;
}
