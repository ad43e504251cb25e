/*
 * Translates a data cell into the parameter record of a measurement definition and back. Going
 * out, FillMeasItemFromCell picks a builder by kind; it loads the type's default record,
 * overwrites fields at fixed byte offsets, and then the rules of the instrument type are applied.
 * Coming back, FillCellFromMeasItem reads the same offsets into the cell's setters, so an offset
 * changed in one direction must change in the other and in the layouts of MeasParams.cpp. Both
 * directions match input channels to sensor positions through the placements of the cell's branch.
 * The functions at the end are small conversions, several of them undoing each other.
 */
#include "analyser/k6200/MeasItemFromCell.h"

#include "analyser/k6200/ProjectFiles.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellRecord.h"
#include "model/SensorRec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace k6200;

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

// The six placements of the cell's point: read once from the database into the
// branch; all channels 0 when that read fails.
bool CellPlacements(CDataCell* cell, TreeSensorSet& sensors, int& branchType)
{
    branchType = 0;
    CBranch* branch = cell ? dynamic_cast<CBranch*>(cell->GetParent()) : nullptr;
    if (branch) {
        // The type is stored before the read, so callers still know the branch type when the read
        // fails and the channels are 0.
        branchType = branch->Type;
        if (branch->GetSensors(sensors, false))
            return true;
    }
    sensors.Reset();
    for (int n = 1; n <= TreeSensorSet::kCount; ++n)
        sensors.GetPos(n)->Channel = 0;
    return false;
}

bool IsOneChannelKind(int kind)
{
    switch (kind) {
    case 1: case 2: case 4: case 7: case 8: case 9: case 10: case 13: case 14: case 15:
        return true;
    default:
        return false;
    }
}

bool IsTwoChannelKind(int kind) { return kind == 5 || kind == 12 || kind == 17 || kind == 18; }

// Returns the cell's own position number, not an input channel. Two-channel kinds look at which,
// one-channel kinds use slot 0 for either value, and other kinds give 0, which GetCellChannel
// rejects under branch types 4 and 5.
int SensorPosition(CDataCell* cell, int which)
{
    const int kind = cell->GetKind();
    if (IsTwoChannelKind(kind))
        return cell->GetChannel(which == 1 ? 1 : 0);
    if (IsOneChannelKind(kind))
        return cell->GetChannel(0);
    return 0;
}

// A cell without a length counts as 0 s, which gives the minimum of 64 samples. The limit for
// kInstrumentK6100 is itself a power of two, so the count stays one.
uint32_t Samples(double f, const CDataCell* cell, int instrumentType)
{
    uint32_t n = ComputeSampleCount(f, cell->HasLength() ? cell->GetLength() : 0.0);
    if (instrumentType == kInstrumentK6100)
        n = std::min<uint32_t>(n, 65536);
    return n;
}

// The clamp comes before the cast because the field is one byte: 300 becomes 255, where a bare
// cast would give 44.
uint8_t Averages(const CDataCell* cell)
{
    return uint8_t(std::clamp(cell->GetAverages(), 1, 255));
}

// Sample rate for a highest frequency: the first step of 25, 50, 100 and so on that reaches f,
// times 2.56. For 1000 Hz the step is 1600 and the rate 4096. Above 102400 Hz the next step would
// be 204800, so the loop ends with the fixed 65536.
double RateFor(double f)
{
    double x = 25.0;
    while (x < f) {
        x *= 2;
        if (x >= 197000)
            return 65536.0;
    }
    return 2.56 * x;
}

// Undoes ComputeSampleCount as far as its rounding allows: 1.5 s at 1000 Hz needs 6144 samples, is
// stored as 8192 and comes back as 2 s. The frequency has to be the one the count was made with.
float DurationFromSamples(uint32_t samples, double f) { return float(double(samples) / RateFor(f)); }

// The builders. Each sets the type (its default record) and the listed fields.
class Builder
{
public:
    Builder(CDataCell* cell, MeasSetup& setup, int instrumentType, QString& error)
        : m_cell(cell), m_setup(setup), m_instrument(instrumentType), m_error(error), m_params(setup.GetParams())
    {
    }
    // Writes the copy back on every exit, also after a failed Build, so setup holds a complete
    // definition only when Build returned true.
    ~Builder() { m_setup.SetParams(m_params); }

    // kind: the kind id whose builder runs.
    bool Build(int kind);

private:
    // Has to come before the other field writes of a build, since SetType replaces the whole
    // parameter record with defaults. The sub-type lies outside that record and keeps its value.
    void Type(uint32_t type) { m_params.SetType(type); }
    UnitDesc DisplayUnit() const { return m_cell->GetDisplayUnit(true); }
    UnitDesc CellUnit() const
    {
        UnitDesc unit;
        m_cell->GetUnit(unit);
        return unit;
    }
    void Detection() { m_setup.SetDetectionCode(DisplayDetectionCode(m_cell->GetViewDetectType(true))); }
    // Looks the channel up into offset o; suffix picks the message of the channel.
    bool Channel(int o, int which, const char* suffix)
    {
        uint8_t channel = 0;
        if (GetCellChannel(m_cell, which, channel)) {
            m_params.SetP8(o, channel);
            return true;
        }
        m_error = QStringLiteral("Err GetChanelNumber %1%2 - %3")
                      .arg(m_cell->GetPath(true), QLatin1String(suffix))
                      .arg(m_params.P8(o));
        return false;
    }
    bool One(int o) { return Channel(o, 0, ""); }
    bool First(int o) { return Channel(o, 0, " 1"); }
    bool Second(int o) { return Channel(o, 1, " 2"); }
    uint32_t SamplesOf(double f) const { return Samples(f, m_cell, m_instrument); }
    // A negative line count becomes 0 before the unsigned cast, which would otherwise turn it into
    // a huge number.
    uint32_t Lines() const
    {
        const int lines = std::max(m_cell->GetLines(), 0);
        return m_instrument == kInstrumentK6100 ? uint32_t(std::min(lines, 25600)) : uint32_t(lines);
    }
    bool ValueKind(int detectType)
    {
        uint32_t kind = 0;
        if (!DetectorFromDetectType(detectType, kind))
            return false;
        m_params.SetP32(4, kind);
        return true;
    }

    CDataCell* m_cell;
    MeasSetup& m_setup;
    int m_instrument;
    QString& m_error;
    MeasParams m_params;
};

// The cases load the defaults with Type, look up the channels they need, and fill offsets of that
// type's layout; fields a case does not name keep their defaults. The case number is the cell's
// kind, not the stored type handed to Type.
bool Builder::Build(int kind)
{
    CDataCell* c = m_cell;
    MeasParams& p = m_params;
    switch (kind) {
    case 1:
        Type(Stat);
        p.SetP8(21, Averages(c));
        p.SetPUnit(22, DisplayUnit());
        // A hand-entered cell needs no channel, detector or band, so the build ends here with
        // averages and unit set and the rest at defaults. Without this exit a missing sensor
        // position would fail it.
        if (c->IsStatic() && c->RouteEntry == 3)
            return true;
        if (!One(16) || !ValueKind(c->GetDetectType()))
            return false;
        p.SetPF32(8, c->GetFmin());
        p.SetPF32(12, c->GetBandFmax());
        p.SetP32(17, SamplesOf(c->GetBandFmax()));
        return true;
    case 2:
        Type(EStat);
        p.SetP8(57, Averages(c));
        if (!One(16) || !ValueKind(c->GetEnvDetectType()))
            return false;
        p.SetPF32(8, c->GetDemodFmin());
        p.SetPF32(12, c->GetDemodFmax());
        p.SetP32(17, SamplesOf(c->GetDemodFmax()));
        p.SetPUnit(21, DisplayUnit());
        return true;
    case 3:
        Type(Stat);
        p.SetSubType(kSubTypeManual);
        p.SetPUnit(22, DisplayUnit());
        return true;
    case 4:
        Type(Dc);
        p.SetP8(5, Averages(c));
        if (!One(4))
            return false;
        p.SetPUnit(6, DisplayUnit());
        return true;
    case 5:
    case 12:
        Type(kind == 5 ? SMax : Orbit);
        p.SetP8(51, 0);
        p.SetP8(14, Averages(c));
        if (!First(8) || !Second(9))
            return false;
        // Kind 5 needs two different inputs and fails when both positions lead to the same
        // channel; kind 12 accepts that.
        if (kind == 5 && p.P8(8) == p.P8(9))
            return false;
        p.SetPF32(4, std::min(c->GetBandFmax(), 12800.0f));
        p.SetP32(10, SamplesOf(c->GetBandFmax()));
        p.SetPUnit(15, DisplayUnit());
        return true;
    case 6:
        Type(Speed);
        p.SetP8(5, Averages(c));
        p.SetP8(4, m_instrument == kInstrumentOnline ? uint8_t(c->GetSpeedChannel() & 0xFF) : 0);
        p.SetPUnit(6, DisplayUnit());
        return true;
    case 7:
        Type(Spectrum);
        p.SetP8(17, Averages(c));
        if (!One(12))
            return false;
        p.SetPF32(4, c->GetFmin());
        p.SetP32(13, Lines());
        p.SetPF32(8, SpectrumRangeFor(c->GetFmax()));
        p.SetP8(18, OverlapCode(c->GetOverlap()));
        p.SetPUnit(39, DisplayUnit());
        Detection();
        return true;
    case 8:
        Type(ESpec);
        p.SetP8(81, Averages(c));
        if (!One(20))
            return false;
        p.SetPF32(4, c->GetDemodFmin());
        p.SetPF32(8, c->GetDemodFmax());
        p.SetP32(21, Lines());
        p.SetP8(82, OverlapCode(c->GetOverlap()));
        p.SetPF32(12, 0.0f);
        p.SetPF32(16, SpectrumRangeFor(c->GetFmax()));
        p.SetPUnit(45, DisplayUnit());
        Detection();
        return true;
    case 9:
        Type(Time);
        p.SetP8(54, 0);
        p.SetP8(17, Averages(c));
        if (!One(12))
            return false;
        p.SetPF32(4, c->GetFmin());
        p.SetPF32(8, c->GetBandFmax());
        p.SetP32(13, SamplesOf(c->GetBandFmax()));
        p.SetPUnit(18, DisplayUnit());
        return true;
    case 10:
        Type(ETime);
        if (!One(12))
            return false;
        p.SetPF32(4, c->GetDemodFmin());
        p.SetPF32(8, c->GetDemodFmax());
        p.SetP32(13, SamplesOf(c->GetDemodFmax()));
        p.SetPUnit(17, DisplayUnit());
        return true;
    case 13: {
        Type(Orda);
        p.SetP8(9, Averages(c));
        p.SetP32(52, 0);
        if (!One(8))
            return false;
        uint8_t option = 0, count = 0;
        if (!OrdersFromRange(c->GetOrders(), option, count))
            return false;
        p.SetP8(14, option);
        p.SetP8(15, count);
        p.SetPUnit(16, DisplayUnit());
        Detection();
        return true;
    }
    case 14:
        Type(Aps);
        p.SetP8(9, Averages(c));
        p.SetP32(47, 0);
        if (!One(8))
            return false;
        p.SetPUnit(10, DisplayUnit());
        Detection();
        return true;
    case 15: {
        Type(Kryl);
        if (!One(12))
            return false;
        const float rate = c->GetKRYLSampleRate();
        p.SetPF32(8, rate);
        const double samples = double(c->GetLength()) * double(rate);
        // Length times rate is stored without rounding to a power of two: 3 s at 1024 Hz gives
        // 3072. The range test guards the cast, because converting a negative or too large double
        // to uint32_t is undefined; such values are stored as 0.
        p.SetP32(13, samples > 0 && samples < 4294967295.0 ? uint32_t(samples) : 0);
        p.SetPF32(4, c->GetFmin());
        p.SetPUnit(17, DisplayUnit());
        return true;
    }
    case 16: {
        Type(Record);
        const auto* record = dynamic_cast<const CDataCellRecord*>(c);
        // The recorder parameters are a nested record that starts here with its own byte size; 34
        // equals the size asserted for kRecorderParamsLayoutC. Its first field therefore sits at
        // offset 8.
        p.SetP32(4, 34);
        p.SetP32(8, uint32_t(c->GetRecordSampleRate()));
        p.SetP32(13, 4);
        p.SetP32(17, 4);
        for (int i = 0; i < 4; ++i) {
            uint8_t ac = 0, dc = 0;
            if (record) {
                record->GetInputFlag(i, true, ac);
                record->GetInputFlag(i, false, dc);
            }
            p.SetP8(25 + i, ac);
            p.SetP8(29 + i, dc);
        }
        // The second nested record starts at 38, and the 4 skips its size word. The length is
        // stored in minutes: 90 s becomes 1.5.
        p.SetPF32(38 + 4, c->GetLength() / 60.0f);
        return true;
    }
    case 17:
        Type(CenterLine);
        if (!First(4) || !Second(5))
            return false;
        p.SetP8(6, Averages(c));
        p.SetPUnit(7, CellUnit());
        return true;
    case 18:
        Type(PhaseShift);
        if (!First(4) || !Second(5))
            return false;
        p.SetP8(6, Averages(c));
        p.SetPF64(8, c->GetPhaseShiftFreq());
        p.SetP8(7, uint8_t(PhaseDividerCode(c->GetResolution())));
        return true;
    case 20: {
        Type(Binary);
        const int input = c->GetBinInputParam();
        if (input < 0 || input > 7) {
            m_error = QStringLiteral("Bin input %1 err channel (%2 - %3)").arg(input).arg(0).arg(8);
            return false;
        }
        p.SetP8(4, uint8_t(input));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// kindIndex plus 1 selects the builder, while the channel lookup asks the cell for its own kind,
// so the two have to agree. Kinds 11 and 19 have no builder and are turned away before setup is
// touched.
bool FillMeasItemFromCell(CDataCell* cell, MeasSetup& setup, int instrumentType, QString& error, int kindIndex)
{
    if (!cell || kindIndex < 0 || kindIndex > 19)
        return false;
    const int kind = kindIndex + 1;
    if (kind == 11 || kind == 19)
        return false;
    if (kind == 20 && instrumentType != kInstrumentOnline) {
        error = QStringLiteral("Bin input only for K2300");
        return false;
    }
    {
        // The extra block makes the builder's destructor run first; GetParams below would
        // otherwise return the parameters from before the build.
        Builder builder(cell, setup, instrumentType, error);
        if (!builder.Build(kind))
            return false;
    }
    const bool handEntered = cell->IsStatic() && cell->RouteEntry == 3;
    MeasParams params = setup.GetParams();
    // For kInstrumentK6200 a hand-entered cell becomes a manual Stat value, whatever kind was
    // built. SetType wipes the record just built, so the unit is written after it.
    if (instrumentType == kInstrumentK6200 && handEntered) {
        UnitDesc unit;
        cell->GetUnit(unit);
        params.SetType(Stat);
        params.SetSubType(kSubTypeManual);
        params.SetPUnit(22, unit);
        setup.SetParams(params);
    } else if (instrumentType == kInstrumentOnline) {
        // The online unit refuses hand-entered cells and works in the cell's own unit, so a
        // differing display unit is replaced. Definitions without a unit field make GetUnit return
        // false and pass unchanged.
        if (handEntered)
            return false;
        UnitDesc unit;
        cell->GetUnit(unit);
        UnitDesc current;
        if (params.GetUnit(current) && !current.IsEqual(unit)) {
            params.SetUnit(unit);
            setup.SetParams(params);
        }
    }
    return true;
}

namespace {

int Position(CDataCell* cell, uint8_t channel) { return GetChannelPosition(cell, channel); }

void SetUnitOf(CDataCell* cell, const MeasParams& p, int o) { cell->SetUnit(p.PUnit(o)); }

} // namespace

// The reverse of Builder::Build, chosen by the cell's kind and checked against the stored type, so
// a type mismatch returns false before a setter is called. The parent branch must be in place
// because Position searches its placements. Kind 20 has no case and gives false.
bool FillCellFromMeasItem(CDataCell* cell, MeasParams p)
{
    if (!cell)
        return false;
    const uint32_t type = p.GetType();
    switch (cell->GetKind()) {
    case 3:
        if (type != Stat || p.GetSubType() != kSubTypeManual)
            return false;
        SetUnitOf(cell, p, 22);
        return true;
    case 1: {
        if (type != Stat || p.GetSubType() == kSubTypeManual)
            return false;
        cell->SetAverages(p.P8(21));
        cell->SetChannel(Position(cell, p.P8(16)), 0);
        int detect = 0;
        if (!DetectTypeFromDetector(p.P32(4), detect))
            return false;
        cell->SetDetectType(detect);
        cell->SetFmin(p.PF32(8));
        cell->SetBandFmax(p.PF32(12));
        cell->SetLength(DurationFromSamples(p.P32(17), p.PF32(12)));
        SetUnitOf(cell, p, 22);
        return true;
    }
    case 2: {
        if (type != EStat)
            return false;
        cell->SetAverages(p.P8(57));
        cell->SetChannel(Position(cell, p.P8(16)), 0);
        int detect = 0;
        if (!DetectTypeFromDetector(p.P32(4), detect))
            return false;
        cell->SetEnvDetectType(detect);
        cell->SetDemodFmin(p.PF32(8));
        cell->SetDemodFmax(p.PF32(12));
        cell->SetLength(DurationFromSamples(p.P32(17), p.PF32(12)));
        SetUnitOf(cell, p, 21);
        return true;
    }
    case 4:
        if (type != Dc)
            return false;
        cell->SetAverages(p.P8(5));
        cell->SetChannel(Position(cell, p.P8(4)), 0);
        SetUnitOf(cell, p, 6);
        return true;
    case 5:
    case 12:
        if (type != (cell->GetKind() == 5 ? SMax : Orbit))
            return false;
        cell->SetAverages(p.P8(14));
        cell->SetChannel(Position(cell, p.P8(8)), 0);
        cell->SetChannel(Position(cell, p.P8(9)), 1);
        cell->SetBandFmax(p.PF32(4));
        cell->SetLength(DurationFromSamples(p.P32(10), p.PF32(4)));
        SetUnitOf(cell, p, 15);
        return true;
    case 6:
        if (type != Speed)
            return false;
        cell->SetAverages(p.P8(5));
        SetUnitOf(cell, p, 6);
        cell->SetSpeedChannel(p.P8(4));
        return true;
    case 7:
        if (type != Spectrum)
            return false;
        cell->SetAverages(p.P8(17));
        cell->SetChannel(Position(cell, p.P8(12)), 0);
        cell->SetLines(int(p.P32(13)));
        cell->SetFmin(p.PF32(4));
        cell->SetFmax(p.PF32(8));
        cell->SetOverlap(float(p.P8(18)));
        SetUnitOf(cell, p, 39);
        return true;
    case 8:
        if (type != ESpec)
            return false;
        cell->SetAverages(p.P8(81));
        cell->SetChannel(Position(cell, p.P8(20)), 0);
        cell->SetLines(int(p.P32(21)));
        cell->SetDemodFmin(p.PF32(4));
        cell->SetDemodFmax(p.PF32(8));
        cell->SetFmax(p.PF32(16));
        cell->SetOverlap(float(p.P8(82)));
        SetUnitOf(cell, p, 45);
        return true;
    case 9:
        if (type != Time)
            return false;
        cell->SetAverages(p.P8(17));
        cell->SetChannel(Position(cell, p.P8(12)), 0);
        cell->SetFmin(p.PF32(4));
        cell->SetBandFmax(p.PF32(8));
        cell->SetLength(DurationFromSamples(p.P32(13), p.PF32(8)));
        SetUnitOf(cell, p, 18);
        return true;
    case 10:
        if (type != ETime)
            return false;
        cell->SetChannel(Position(cell, p.P8(12)), 0);
        cell->SetDemodFmin(p.PF32(4));
        cell->SetDemodFmax(p.PF32(8));
        cell->SetLength(DurationFromSamples(p.P32(13), p.PF32(8)));
        SetUnitOf(cell, p, 17);
        return true;
    case 13:
        if (type != Orda)
            return false;
        cell->SetAverages(p.P8(9));
        cell->SetChannel(Position(cell, p.P8(8)), 0);
        // Averaging type has no field in the record; kinds 13, 14 and 17 are given 1.
        cell->SetAveragingType(1);
        cell->SetOrders(RangeFromOrders(p.P8(14), p.P8(15)));
        SetUnitOf(cell, p, 16);
        return true;
    case 14:
        if (type != Aps)
            return false;
        cell->SetAverages(p.P8(9));
        cell->SetChannel(Position(cell, p.P8(8)), 0);
        SetUnitOf(cell, p, 10);
        cell->SetAveragingType(1);
        return true;
    case 15: {
        if (type != Kryl)
            return false;
        cell->SetChannel(Position(cell, p.P8(12)), 0);
        SetUnitOf(cell, p, 17);
        const float rate = p.PF32(8);
        cell->SetKRYLSampleRate(rate);
        // Samples divided by rate gives seconds, 3072 at 1024 Hz being 3 s; a rate of 0 gives
        // length 0 instead of a division by zero.
        cell->SetLength(rate != 0 ? float(p.P32(13)) / rate : 0.0f);
        return true;
    }
    case 16: {
        if (type != Record)
            return false;
        cell->SetRecordSampleRate(int(p.P32(8)));
        if (auto* record = dynamic_cast<CDataCellRecord*>(cell))
            for (int i = 0; i < 4; ++i) {
                // The cell keeps the two flags of an input side by side, while the record keeps
                // four of the first sort and then four of the second: input 1 goes from offsets 26
                // and 30 to indices 2 and 3.
                record->Block.inputFlags[size_t(2 * i)] = p.P8(25 + i);
                record->Block.inputFlags[size_t(2 * i + 1)] = p.P8(29 + i);
            }
        cell->SetLength(p.PF32(42) * 60.0f);
        return true;
    }
    case 17:
        if (type != CenterLine)
            return false;
        cell->SetAverages(p.P8(6));
        cell->SetAveragingType(1);
        cell->SetChannel(Position(cell, p.P8(4)), 0);
        cell->SetChannel(Position(cell, p.P8(5)), 1);
        SetUnitOf(cell, p, 7);
        return true;
    case 18:
        if (type != PhaseShift)
            return false;
        cell->SetChannel(Position(cell, p.P8(4)), 0);
        cell->SetChannel(Position(cell, p.P8(5)), 1);
        cell->SetAverages(p.P8(6));
        cell->SetPhaseShiftFreq(p.PF64(8));
        cell->SetResolution(PhaseDividerFromCode(p.P8(7)));
        return true;
    default:
        return false;
    }
}

void SetMeasItemChannelSensor(MeasPlace& place, int rows, const TreeSensorRec& placement)
{
    if (rows <= 0)
        return;
    // Adding rows makes the remainder non-negative: with 4 rows, channel 5 gives row 1 and channel
    // -1 gives row 3. Rows above 3 are skipped.
    const int r = ((placement.Channel % rows) + rows) % rows;
    if (r > 3)
        return;
    const float angle = placement.Angle == kNoValue ? FLT_MAX : float(placement.Angle);
    const int s = MeasPlace::SensorOffset(r);
    place.SetU8(s + 8, placement.Sensor.Powering == 1 ? 1 : 0);
    place.SetF32(s + 9, float(placement.Sensor.K));
    place.SetF32(s + 13, angle);
    UnitToBytes(placement.Sensor.Unit, place.data() + s + 17);
    const int i = MeasPlace::InputOffset(r);
    place.SetF32(i + 4, float(placement.Sensor.K));
    place.SetF32(i + 8, placement.Sensor.Q == kNoValue ? 0.0f : float(placement.Sensor.Q));
    place.SetF32(i + 12, angle);
    UnitToBytes(placement.Sensor.Unit, place.data() + i + 16);
}

// Goes from the cell's position to the placement of that number and returns its channel. Branch
// type 4 accepts positions 2 and 3, type 5 positions 4 to 6; with other types, or no branch,
// placement 1 is used whatever the cell says. A failed read of the placements is not an error
// here: the channel is then 0.
bool GetCellChannel(CDataCell* cell, int which, uint8_t& channel)
{
    if (!cell)
        return false;
    TreeSensorSet sensors;
    int branchType = 0;
    CellPlacements(cell, sensors, branchType);
    const int position = SensorPosition(cell, which);
    int placement = 1;
    if (branchType == 4) {
        if (position != 2 && position != 3)
            return false;
        placement = position;
    } else if (branchType == 5) {
        if (position < 4 || position > 6)
            return false;
        placement = position;
    }
    channel = uint8_t(sensors.GetPos(placement)->Channel);
    return true;
}

// Searches the placements in ascending order, so when two share a channel the lower position wins.
// Branch type 3 answers 1 without comparing channels, and types other than 3, 4 and 5 answer 0.
int GetChannelPosition(CDataCell* cell, int channel)
{
    TreeSensorSet sensors;
    int branchType = 0;
    CellPlacements(cell, sensors, branchType);
    auto has = [&](int n) { return sensors.GetPos(n)->Channel == channel; };
    switch (branchType) {
    case 3:
        return 1;
    case 4:
        return has(2) ? 2 : has(3) ? 3 : 0;
    case 5:
        return has(4) ? 4 : has(5) ? 5 : has(6) ? 6 : 0;
    default:
        return 0;
    }
}

// Doubling from 64 keeps the count a power of two. At 1000 Hz and 1 s the need is exactly 4096 and
// that is returned; a duration of 0 gives 64.
uint32_t ComputeSampleCount(double f, double d)
{
    const double rate = RateFor(f);
    uint32_t n = 64;
    while (double(n) < rate * d && n < 2097152)
        n *= 2;
    return n;
}

// Uses the same steps as RateFor without the factor 2.56, so the two loops have to change
// together. 800 Hz stays 800, 801 Hz becomes 1600.
float SpectrumRangeFor(double f)
{
    double x = 25.0;
    while (x < f) {
        x *= 2;
        if (x >= 197000)
            return 65536.0f;
    }
    return float(x);
}

// A recorded rate of 0 falls back to GetSampleRate, which replaces 0 by 65536, so neither division
// is by zero.
double GetSampleInterval(const RecordIndexEntry& entry)
{
    const uint32_t rate = entry.Params.GetRatePair();
    return rate > 0 ? 1.0 / rate : 1.0 / entry.Params.GetSampleRate();
}

int GetMeasWindowType(const MeasParams& params)
{
    // The offset points at the nested analysis record; adding 4 skips its size word to reach the
    // window code. Unknown codes give 0, the same as no analysis record.
    const int o = params.AnalysisOffset();
    if (o < 0)
        return 0;
    switch (params.P32(o + 4)) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
    }
}

bool DetectorFromDetectType(int detectType, uint32_t& valueKind)
{
    if (detectType < 1 || detectType > 6)
        return false;
    valueKind = uint32_t(detectType - 1);
    return true;
}

bool DetectTypeFromDetector(uint32_t valueKind, int& detectType)
{
    if (valueKind > 5)
        return false;
    detectType = int(valueKind) + 1;
    return true;
}

// Dividers 1 to 5 are stored as codes 0 to 4; outside that range both directions fall back to
// divider 1, code 0.
int PhaseDividerFromCode(int code) { return code >= 0 && code <= 4 ? code + 1 : 1; }

int PhaseDividerCode(int divider) { return divider >= 1 && divider <= 5 ? divider - 1 : 0; }

uint32_t DisplayDetectionCode(int detectType) { return detectType == 2 ? 1 : detectType == 3 ? 2 : 0; }

// Rounds down to a multiple of 25, so 74 gives 50; negative values give 0 and large ones 75.
uint8_t OverlapCode(double percent)
{
    if (percent < 25)
        return 0;
    if (percent < 50)
        return 25;
    if (percent < 75)
        return 50;
    return 75;
}

// Odd ranges set option 1, even ones option 0; ranges 1 and 2 mean count 5, ranges 3 and 4 count
// 10. RangeFromOrders undoes this, treating a count other than 5 as 10.
bool OrdersFromRange(int range, uint8_t& option, uint8_t& count)
{
    switch (range) {
    case 1: option = 1; count = 5; return true;
    case 2: option = 0; count = 5; return true;
    case 3: option = 1; count = 10; return true;
    case 4: option = 0; count = 10; return true;
    default: return false;
    }
}

int RangeFromOrders(uint8_t option, uint8_t count)
{
    if (option != 0)
        return count == 5 ? 1 : 3;
    return count == 5 ? 2 : 4;
}
