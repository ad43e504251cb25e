/*
 * Reads one item's data file record by record and keeps the trend points that go with it. Open
 * loads the record index, then SelectRecord checks an entry, turns the current header, parameters
 * and channels to it and runs the kind's Reserve, LoadRecord and Derive in that order; a failure
 * turns all three back to the definition's own. Trend series exist once AttachTrendSeries was
 * called: StartAppend adds to series 1, StartFill empties series 2, and the trend titles and
 * columns read series 2. The process-wide start time, the standard line counts and the two-probe
 * geometry are here too.
 */
#include "analyser/k6200/DataBuffer.h"

#include "analyser/k6200/DataBufferKinds.h"
#include "analyser/k6200/MeasItem.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace k6200 {

namespace {

std::mutex& StartTimeLock()
{
    // Function statics are built at the first call, so the lock and the time are ready even when
    // the initialiser of another source file asks for them first.
    static std::mutex lock;
    return lock;
}

FILETIME& StartTime()
{
    static FILETIME start = GetLocalFileTime();
    return start;
}

// Taken while the program starts, not at the first trend point.
[[maybe_unused]] const bool g_startTaken = [] {
    // StartTime is reached with the lock held, here and in GetProgramStartTime.
    std::lock_guard<std::mutex> guard(StartTimeLock());
    (void)StartTime();
    return true;
}();

constexpr double kDegToRad = 0.017453292519943295;

} // namespace

FILETIME GetProgramStartTime()
{
    std::lock_guard<std::mutex> guard(StartTimeLock());
    return StartTime();
}

// The block is zero-filled, so elements that an export leaves out read as 0. After a failed
// allocation count and element size are 0 as well, in step with the empty block.
uint8_t* ValueRecord::Allocate(uint32_t count, uint32_t elementSize)
{
    try {
        // Widened before the multiplication, which would otherwise be done in 32 bits.
        m_block.assign(size_t(count) * elementSize, 0);
    } catch (const std::bad_alloc&) {
        m_block.clear();
        m_count = 0;
        m_elementSize = 0;
        return nullptr;
    }
    m_count = count;
    m_elementSize = elementSize;
    return m_block.data();
}

TrendSeries::TrendSeries(unsigned channels, unsigned capacity, unsigned keep, bool withFlags)
    : ChannelCount(channels), KeepCount(keep), Capacity(capacity)
{
    PointTimes.resize(capacity);
    RelativeTimes.resize(capacity);
    Speeds.resize(capacity);
    Channels.assign(channels, std::vector<double>(capacity, kNoValue));
    // The range starts inverted, minimum at the largest double and maximum at its negative, so the
    // first valid value replaces both. A channel without valid values keeps the inverted pair.
    ChannelMin.assign(channels, kNoValue);
    ChannelMax.assign(channels, -kNoValue);
    // Without flags the vector stays empty, and the other methods test for that instead of a
    // separate switch.
    if (withFlags)
        PointFlags.resize(capacity);
    Unit = UnitDesc(UR_None, UP_None);
}

void TrendSeries::DropOldest()
{
    // Capacity 100 and keep 30 give drop 70: points 70 to 99 move to 0 to 29 and PointCount
    // becomes 30. With keep 0 the series is emptied.
    const unsigned drop = Capacity - KeepCount;
    if (drop >= PointCount) {
        PointCount = 0;
    } else {
        // Source and target overlap; a forward copy is right here because the target lies before
        // the source.
        auto shift = [&](auto& v) { std::copy(v.begin() + drop, v.begin() + PointCount, v.begin()); };
        shift(PointTimes);
        shift(RelativeTimes);
        shift(Speeds);
        for (auto& c : Channels)
            shift(c);
        if (!PointFlags.empty())
            shift(PointFlags);
        PointCount -= drop;
    }
    // The dropped points may have held the extremes, so the ranges are worked out again from the
    // points that remain.
    SpeedMin = kNoValue;
    SpeedMax = -kNoValue;
    for (unsigned i = 0; i < PointCount; ++i) {
        if (Speeds[i] < kNoValue) {
            SpeedMin = std::min(SpeedMin, Speeds[i]);
            SpeedMax = std::max(SpeedMax, Speeds[i]);
        }
    }
    for (unsigned c = 0; c < ChannelCount; ++c) {
        ChannelMin[c] = kNoValue;
        ChannelMax[c] = -kNoValue;
        for (unsigned i = 0; i < PointCount; ++i) {
            const double v = Channels[c][i];
            if (v < kNoValue) {
                ChannelMin[c] = std::min(ChannelMin[c], v);
                ChannelMax[c] = std::max(ChannelMax[c], v);
            }
        }
    }
}

void TrendSeries::AddPoint(const RecordHeader& header)
{
    // With capacity 0 there is no slot to write; StartAppend then sees PointCount 0 and gives
    // null.
    if (Capacity == 0)
        return;
    if (PointCount >= Capacity)
        DropOldest();
    // The base is fixed at the first point and stays the same when points are dropped or the
    // series is emptied, so relative times remain comparable.
    if (BasePending) {
        BaseTime = GetProgramStartTime();
        BasePending = false;
    }
    const unsigned index = PointCount;
    const FILETIME t = header.GetTime();
    PointTimes[index] = t;
    // Ticks are 100 ns, hence the division by 10,000,000. The difference is taken as signed: a
    // record 25,000,000 ticks before the program start gets -2.5 s.
    RelativeTimes[index] =
        double(int64_t(FileTimeToTicks(t) - FileTimeToTicks(BaseTime))) / 10000000.0;
    const double speed = header.GetSpeed();
    Speeds[index] = speed;
    if (speed < kNoValue) {
        SpeedMin = std::min(SpeedMin, speed);
        SpeedMax = std::max(SpeedMax, speed);
    }
    if (!PointFlags.empty())
        PointFlags[index] = 0;
    // The slot may still hold values of a dropped point, so channels that the caller does not set
    // must read as having no value.
    for (auto& c : Channels)
        c[index] = kNoValue;
    LastIndex = index;
    PointCount = index + 1;
}

// Writes to the newest point, so AddPoint has to come first. kNoValue is stored but kept out of
// the range.
void TrendSeries::SetValue(unsigned channel, double value)
{
    if (channel >= ChannelCount || PointCount == 0)
        return;
    Channels[channel][LastIndex] = value;
    if (value < kNoValue) {
        ChannelMin[channel] = std::min(ChannelMin[channel], value);
        ChannelMax[channel] = std::max(ChannelMax[channel], value);
    }
}

void TrendSeries::SetValues(std::initializer_list<double> values)
{
    unsigned channel = 0;
    // Values beyond ChannelCount are ignored by SetValue.
    for (double v : values)
        SetValue(channel++, v);
}

// For 401 lines the steps 25, 50, 100, 200 and 400 are too small, so k = 5 gives 800 lines and FFT
// size 2048. Zero lines give 25 and 64. The FFT size for k = 17 is 8388608, equal to
// kMaxRecordValues.
void StandardLineCount(uint32_t lines, uint32_t& lineCount, uint32_t& fftSize)
{
    for (int k = 0; k <= 17; ++k) {
        if ((25u << k) >= lines) {
            lineCount = 25u << k;
            fftSize = 64u << k;
            return;
        }
    }
    lineCount = 25u << 17;
    fftSize = 64u << 17;
}

void ProbeGeometry::Compute(double a1, double a2, double A, double B, double& X, double& Y)
{
    if (!m_ready || a1 != m_a1 || a2 != m_a2) {
        // The angles are remembered as passed in, before the replacement below, so a repeated call
        // with equal angles finds the kept values.
        m_a1 = a1;
        m_a2 = a2;
        double s = std::sin((a1 - a2) * kDegToRad);
        // Equal angles would make the divisor 0. With -90 and 180 it is sin(-270°) = 1, and the
        // formulas below give X = A and Y = B.
        if (s == 0.0) {
            a1 = -90.0;
            a2 = 180.0;
            s = std::sin((a1 - a2) * kDegToRad);
        }
        m_sin1 = std::sin(a1 * kDegToRad);
        m_cos1 = std::cos(a1 * kDegToRad);
        m_sin2 = std::sin(a2 * kDegToRad);
        m_cos2 = std::cos(a2 * kDegToRad);
        m_s = s;
        m_ready = true;
    }
    X = (B * m_cos1 - A * m_cos2) / m_s;
    Y = (A * m_sin2 - B * m_sin1) / m_s;
}

// The buffer keeps the definition as a plain pointer and uses it again in Open and the summary
// methods, so the definition must outlive the buffer.
std::unique_ptr<DataBuffer> DataBuffer::CreateDataBuffer(MeasItem* definition)
{
    if (!definition || definition->GetLevel() != 3)
        return nullptr;
    std::unique_ptr<DataBuffer> buffer;
    switch (definition->GetParams().GetType()) {
    case Stat: case Speed: case EStat: case Dc: case SMax: case LevelFraction: case LevelFractionTimed:
        buffer.reset(new DataBufferStatic(definition));
        break;
    case Time: case ETime:
        buffer.reset(new DataBufferTime(definition));
        break;
    case Orbit:
        buffer.reset(new DataBufferOrbit(definition));
        break;
    case Spectrum: case ESpec:
        buffer.reset(new DataBufferSpec(definition));
        break;
    case Kryl:
        buffer.reset(new DataBufferKryl(definition));
        break;
    case Orda:
        buffer.reset(new DataBufferOrda(definition));
        break;
    case Aps:
        buffer.reset(new DataBufferAps(definition));
        break;
    case Fresp:
        buffer.reset(new DataBufferFresp(definition));
        break;
    case CenterLine:
        buffer.reset(new DataBufferGaps(definition));
        break;
    case Binary:
        buffer.reset(new DataBufferBinary(definition));
        break;
    case Octave:
        buffer.reset(new DataBufferOctave(definition));
        break;
    case Ceps:
        buffer.reset(new DataBufferCeps(definition));
        break;
    case Tharn:
        buffer.reset(new DataBufferTharn(definition));
        break;
    case PhaseShift:
        buffer.reset(new DataBufferPhaseShift(definition));
        break;
    case Record:
        buffer.reset(new DataBufferRecord(definition));
        break;
    default:
        return nullptr;
    }
    buffer->ResetState();
    // Called here and not in the base constructor, where a virtual call would not reach the
    // derived class.
    buffer->Reset();
    return buffer;
}

// One of these bits is enough: flags 0x90 are invalid because of 0x80, while 0x70 contains none of
// them.
bool DataBuffer::IsRecordInvalid(const RecordHeader& header)
{
    return (header.GetFlags() & (0x1u | 0x2u | 0x4u | 0x8u | 0x80u | 0x100u)) != 0;
}

DataBuffer::DataBuffer(MeasItem* definition) : m_definition(definition)
{
    // A copy, so later changes to the definition show up here at the next Open, which fetches the
    // parameters again.
    m_definitionParams = definition->GetParams();
    m_currentHeader = &m_ownHeader;
    m_currentParams = &m_definitionParams;
    m_currentChannels = m_ownChannels.data();
    m_ownHeader.SetU32(53, m_definitionParams.GetValueCount());
    // The four bytes from offset 36 start as -1, the rest of the state as 0. ResetToDefinition
    // leaves the state alone.
    PutI32(m_stateBlock.data() + 36, -1);
}

DataBuffer::~DataBuffer() = default;

void DataBuffer::ResetState()
{
    m_selected = false;
    if (m_trend1 && m_resetTrend)
        m_trend1->PointCount = 0;
}

// The current pointers may lead into the index entries cleared here, so they have to return to the
// buffer's own members before anything reads them.
void DataBuffer::ResetToDefinition()
{
    ClearRecordIndex(m_index);
    m_stream.Close();
    m_selected = false;
    m_definitionParams = m_definition->GetParams();
    m_currentHeader = &m_ownHeader;
    m_currentParams = &m_definitionParams;
    m_currentChannels = m_ownChannels.data();
    m_ownHeader.SetU32(53, m_definitionParams.GetValueCount());
}

bool DataBuffer::Open(const QString& folder)
{
    ResetToDefinition();
    const QString path = DataFilePath(m_definition->GetItemNumber(), folder);
    if (!QFileInfo::exists(path)) {
        // The missing file is noted in the stream's error, though the result is true: an item
        // without records is a normal case.
        m_stream.SetError(ErrOpen);
        return true;
    }
    // Read-only: the disc may be write-protected, and nothing here writes.
    if (!QFileInfo(path).isFile() || !m_stream.OpenRead(path))
        return false;
    if (!LoadRecordIndex(m_stream, m_definitionParams, m_ownChannels, m_definition->GetItemNumber(), m_index)) {
        // Entries read before the failure are dropped, so GetRecordCount gives 0 after a damaged
        // index.
        ClearRecordIndex(m_index);
        return false;
    }
    return true;
}

// Runs before memory is reserved, so a damaged count cannot ask for a huge block. Kinds that did
// not call SetBlockRule are checked for the count alone.
bool DataBuffer::CheckRecord(const RecordIndexEntry& entry)
{
    const uint32_t count = entry.Header.GetValueCount();
    if (count > kMaxRecordValues)
        return false;
    if (!m_blockKind)
        return true;
    const uint64_t length = entry.Header.GetDataLength();
    // With 8 bytes per value and 16 fixed, 1024 values need at least 8208 bytes. The product is
    // taken in 64 bits, since 8388608 values of 512 bytes already reach 2^32.
    if (length < uint64_t(m_blockPerValue) * count + m_blockFixed)
        return false;
    const int64_t position = entry.DataPosition();
    const int64_t size = m_stream.Size();
    // The size is compared with the position first; otherwise the difference could be negative and
    // turn into a huge unsigned number.
    return position >= 0 && size >= position && length <= uint64_t(size - position);
}

bool DataBuffer::SelectRecord(unsigned index)
{
    m_selected = false;
    bool ok = index < GetRecordCount() && CheckRecord(m_index.Entries[index]);
    if (ok) {
        const RecordIndexEntry& entry = m_index.Entries[index];
        // Set before the three calls below, so that code reading the current header, parameters or
        // channels gets those of this entry.
        m_currentHeader = &entry.Header;
        m_currentParams = &entry.Params;
        m_currentChannels = entry.Channels.data();
        try {
            Reserve(entry.Header.GetValueCount());
            ok = LoadRecord(index);
            if (ok)
                Derive();
        } catch (const std::bad_alloc&) {
            // A count within the limit can still be too large for the free memory; that ends like
            // an unreadable record.
            ok = false;
        }
    }
    if (!ok) {
        m_currentHeader = &m_ownHeader;
        m_currentParams = &m_definitionParams;
        m_currentChannels = m_ownChannels.data();
        return false;
    }
    m_selected = true;
    return true;
}

// The index is not checked here; SelectRecord has done so before LoadRecord runs. Lengths over 32
// bits are refused because the read takes a 32-bit count. The scratch bytes grow but do not
// shrink, so bytes beyond length may come from an earlier record.
bool DataBuffer::ReadBlock(unsigned index, uint64_t length)
{
    const RecordIndexEntry& entry = m_index.Entries[index];
    if (length > 0xFFFFFFFFull || !m_stream.Seek(entry.DataPosition()))
        return false;
    if (m_scratch.size() < length)
        m_scratch.resize(size_t(length));
    return length == 0 || m_stream.Read(m_scratch.data(), uint32_t(length));
}

// Replaces both series, so pointers obtained from the earlier ones become invalid. Keep is limited
// to the capacity because DropOldest subtracts it in unsigned arithmetic.
void DataBuffer::AttachTrendSeries(unsigned capacity, unsigned keep, bool withFlags)
{
    const unsigned channels = unsigned(std::max(0, TrendChannels()));
    m_trend1 = std::make_unique<TrendSeries>(channels, capacity, std::min(keep, capacity), withFlags);
    m_trend2 = std::make_unique<TrendSeries>(channels, capacity, std::min(keep, capacity), withFlags);
}

TrendSeries* DataBuffer::StartAppend()
{
    if (!m_trend1)
        return nullptr;
    m_trend1->AddPoint(*m_currentHeader);
    return m_trend1->PointCount ? m_trend1.get() : nullptr;
}

TrendSeries* DataBuffer::StartFill()
{
    if (!m_trend2)
        return nullptr;
    TrendSeries& t = *m_trend2;
    t.PointCount = 0;
    t.SpeedMin = kNoValue;
    t.SpeedMax = -kNoValue;
    std::fill(t.ChannelMin.begin(), t.ChannelMin.end(), kNoValue);
    std::fill(t.ChannelMax.begin(), t.ChannelMax.end(), -kNoValue);
    // The unit is captured at fill time; the trend titles use it until the next fill, even when
    // another record is selected.
    UnitDesc unit;
    t.Unit = m_currentParams->GetUnit(unit) ? unit : UnitDesc(UR_None, UP_None);
    return &t;
}

void DataBuffer::CopyState(const DataBuffer* other)
{
    // The state passes between buffers whose current types are equal; otherwise this buffer keeps
    // its own.
    if (other && other->m_currentParams->GetType() == m_currentParams->GetType())
        m_stateBlock = other->m_stateBlock;
}

bool DataBuffer::OpenReference(const QString& folder, StreamFile& file)
{
    // Dropped before the file is tried, so a missing file leaves no reference instead of the one
    // from another folder.
    m_reference.reset();
    return file.OpenRead(RefFilePath(m_definition->GetItemNumber(), folder));
}

bool DataBuffer::LoadReference(const QString& folder)
{
    StreamFile file;
    if (!OpenReference(folder, file))
        return true;
    auto ref = std::make_unique<ReferenceValue>();
    uint8_t bytes[8];
    // The value follows the part that Read consumes. The reference is kept once both reads
    // succeed; a short file leaves none, and the result is still true.
    if (ref->Read(file, &m_definitionParams) && file.Read(bytes, 8)) {
        ref->Value = GetF64(bytes);
        m_reference = std::move(ref);
    }
    return true;
}

void DataBuffer::WriteSummary(MeasItem* definition, const RecordHeader& header, double v1, double v2, double v3)
{
    // Changed as a copy and put back as a whole. The offsets count from the state's start, and the
    // five 8-byte fields lie back to back from 5 to 44.
    MeasSetup setup = definition->GetSetup();
    const int s = MeasSetup::kState;
    setup.SetU8(s + 4, 3); // known, has data
    setup.SetU64(s + 5, header.U64(4));
    setup.SetF64(s + 13, header.GetSpeed());
    setup.SetF64(s + 21, v1);
    setup.SetF64(s + 29, v2);
    setup.SetF64(s + 37, v3);
    definition->SetSetup(setup);
    definition->SetLastRecordFlags(header.GetFlags());
}

// Both modes include the threshold itself. A NaN value fulfils neither comparison.
bool DataBuffer::DecideTrigger(const TriggerCondition& trigger, double value)
{
    switch (trigger.Mode) {
    case 1:
        return value <= trigger.Threshold;
    case 2:
        return value >= trigger.Threshold;
    default:
        return false;
    }
}

void DataBuffer::StoreSummaryOf(const RecordIndexEntry& entry)
{
    WriteSummary(m_definition, entry.Header, kNoValue, kNoValue, kNoValue);
}

void DataBuffer::StoreSummary()
{
    // Takes the buffer's own header, not that of the selected record.
    WriteSummary(m_definition, m_ownHeader, kNoValue, kNoValue, kNoValue);
}

QByteArray DataBuffer::UnitText() const
{
    UnitDesc unit;
    return m_currentParams->GetUnit(unit) ? unit.FillSymbol() : QByteArray("");
}

QByteArray DataBuffer::TrendUnitText() const
{
    return m_trend2 ? m_trend2->Unit.FillSymbol() : QByteArray("");
}

QByteArray DataBuffer::ColumnTitle(const char* name, bool rms)
{
    const QByteArray unit = UnitText();
    return FormatTitle(name, &unit, rms);
}

QByteArray DataBuffer::TrendTitle(const char* name, bool rms)
{
    const QByteArray unit = TrendUnitText();
    return FormatTitle(name, &unit, rms);
}

bool DataBuffer::AcceptTrigger(const TriggerCondition* condition)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The pointer is kept, not a copy, so the condition must live until another one or null
    // replaces it.
    m_trigger = condition;
    return true;
}

// A null unit becomes an empty text, not a null one, so the title still ends in "[]".
QByteArray DataBuffer::TitleWithUnit(const char* name, const UnitDesc* unit, bool rms)
{
    const QByteArray text = unit ? unit->FillSymbol() : QByteArray("");
    return FormatTitle(name, &text, rms);
}

// "a" with unit "mm" and rms gives "a[mm RMS]"; a null unitText gives the plain "a".
QByteArray DataBuffer::FormatTitle(const char* name, const QByteArray* unitText, bool rms)
{
    QByteArray out(name);
    if (unitText)
        out += '[' + *unitText + (rms ? QByteArray(" RMS") : QByteArray()) + ']';
    return out;
}

// The second unit is the numerator: A = "N" and B = "mm" give "name[mm/N]". A null unit leaves its
// side of the slash empty.
QByteArray DataBuffer::RatioTitle(const char* name, const UnitDesc* unitA, const UnitDesc* unitB)
{
    return QByteArray(name) + '[' + (unitB ? unitB->FillSymbol() : QByteArray()) + '/' +
           (unitA ? unitA->FillSymbol() : QByteArray()) + ']';
}

// A title is added when its column has data at this moment, so call it with the record selected
// whose table is written. Without column 2 the result is X;1;3.
QByteArray DataBuffer::GetTableHeader()
{
    QByteArray out = GetXTitle();
    if (GetColumn1())
        out += ';' + GetColumnTitle1();
    if (GetColumn2())
        out += ';' + GetColumnTitle2();
    if (GetColumn3())
        out += ';' + GetColumnTitle3();
    if (GetColumn4())
        out += ';' + GetColumnTitle4();
    if (GetColumn5())
        out += ';' + GetColumnTitle5();
    return out;
}

const double* DataBuffer::GetTrendSpeeds()
{
    return m_trend2 && TrendHasSpeed() ? m_trend2->Speeds.data() : nullptr;
}

// Checked against the series too, because its channel count was fixed when it was attached. The
// array spans the whole capacity; GetTrendPointCount tells how many values count.
const double* DataBuffer::GetTrendChannel(int i)
{
    if (!m_trend2 || i < 0 || i >= GetTrendChannels() || unsigned(i) >= m_trend2->ChannelCount)
        return nullptr;
    return m_trend2->Channels[size_t(i)].data();
}

QByteArray DataBuffer::GetTrendHeader()
{
    QByteArray out = GetTrendTimeTitle();
    if (TrendHasSpeed())
        out += ';' + GetTrendSpeedTitle();
    const int channels = GetTrendChannels();
    // Calls through these member pointers are still virtual, so a derived class's titles are used.
    // There are six, so a seventh channel gets no title.
    QByteArray (DataBuffer::*titles[])() = {&DataBuffer::GetTrendTitle1, &DataBuffer::GetTrendTitle2,
                                            &DataBuffer::GetTrendTitle3, &DataBuffer::GetTrendTitle4,
                                            &DataBuffer::GetTrendTitle5, &DataBuffer::GetTrendTitle6};
    for (int i = 1; i <= 6 && i <= channels; ++i)
        out += ';' + (this->*titles[i - 1])();
    return out;
}

double DataBuffer::GetBlockDuration() { return m_currentParams->GetDuration(); }

// The first block counts in full, each further one by the part that does not overlap: 2 s, 4
// averages and 50 % give 2 × 0.5 × 3 + 2 = 5 s. Zero or negative averages count as one, and a
// negative overlap offset means no overlap.
double DataBuffer::GetMeasurementDuration(bool withOverlap)
{
    const double d = m_currentParams->GetDuration();
    const int averages = m_currentParams->GetAverages();
    const double n = averages <= 0 ? 1.0 : double(averages);
    const int overlapOffset = m_currentParams->OverlapOffset();
    const double o = withOverlap && overlapOffset >= 0 ? double(m_currentParams->P8(overlapOffset)) : 0.0;
    return d * (100.0 - o) / 100.0 * (n - 1.0) + d;
}

// The step from one block's start to the next: 1 s at 75 % overlap gives 0.25 s.
double DataBuffer::GetBlockAdvance(double overlapPercent)
{
    return m_currentParams->GetDuration() * (100.0 - overlapPercent) / 100.0;
}

} // namespace k6200
