/*
 * Turns one row of the old cell table into a data cell of the target database. ConvertCellRow
 * looks up the row's converted branch, picks a Make function by instrument type and gets back an
 * unsaved cell whose measurement block was decoded from the row's raw bytes. A Make function may
 * also leave a channel number in the row, which decides whether the cell goes to the branch or to
 * a per-channel copy of it. The row gets its cell pointer only once the cell is stored, and bands
 * and static limits are converted after that. The first record headers must have been read before,
 * since they decide the kind of waveform cells.
 */
#include "db_admin/OldDbConverter.h"

#include "db_admin/ConversionLog.h"
#include "db_admin/PvxDb.h"
#include "db_server/ServerBind.h"
#include "common/NumericHelpers.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>

using namespace olddb;

namespace {

constexpr UnitDesc kMmPerSec{UR_MeterPerSec, UP_Milli};
constexpr UnitDesc kG{UR_G, UP_None};
constexpr UnitDesc kMPerSec2{UR_MeterPerSec2, UP_None};
constexpr UnitDesc kMicroMeter{UR_Meter, UP_Micro};
constexpr UnitDesc kVolt{UR_Volt, UP_None};

// Record header bits of the second word: the record holds KRYL or orbit data.
constexpr uint32_t kRecordKRYL = 1u << 16;
constexpr uint32_t kRecordOrbit = 1u << 17;

// Changes the kind's block of the cell's definition in place.
template <class Block, class Change>
void Edit(CDataCell& cell, Change change)
{
    // The definition is a local copy, so the change takes effect only through the
    // SetMeasConditions at the end. Fields the change does not touch keep what the new cell was
    // created with.
    CellMeasDef def;
    cell.GetMeasConditions(def);
    Block block = ReadMeasBlock<Block>(def);
    change(block);
    WriteMeasBlock(block, def);
    cell.SetMeasConditions(def);
}

// The sampling rate for an upper frequency: the smallest power of two from 32
// that is not below 2.56 x upper, at most 65536.
double RateOf(double upper)
{
    // An upper frequency of 1000 needs 2560, so the doubling stops at 4096; 30000 would need 76800
    // and stops at 65536. Zero or a negative frequency gives 32.
    double rate = 32.0;
    while (rate < 2.56 * upper && rate < 65536.0)
        rate *= 2.0;
    return rate;
}

// The first of 25 x 2^k that is not below limit, stopping once at 65535 or more.
double SpectrumRangeOf(double limit)
{
    // A limit of 1000 gives 1600, as 800 is still below it. The result can pass 65535: a limit of
    // 60000 doubles 51200 once more and gives 102400.
    double range = 25.0;
    while (range < limit && range < 65535.0)
        range *= 2.0;
    return range;
}

// An unlisted code gives the same window as code 1, so an odd row still converts.
int K6200Window(int32_t code)
{
    switch (code) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return 1;
    }
}

// Code 4 has no entry and falls back to 1, while 5 and 6 move down to 4 and 5; the numbers cannot
// be passed through as they are.
int K6200Detection(int32_t code)
{
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 1;
    }
}

// 0 for detection bytes the old analyser did not have.
int K6100Detection(int code)
{
    // The whole byte must match one of these values. A byte such as 3 gives 0, upon which
    // MakeK6100Cell logs the cell and drops it.
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 32: return 4;
    case 64: return 5;
    default: return 0;
    }
}

int K6001Lines(int code)
{
    // The codes 0 to 7 index the table, those up to 100 fall back to 400, and larger ones hold the
    // line count plus one: 801 gives 800.
    static constexpr int kLines[] = {400, 100, 200, 800, 1600, 3200, 6400, 12800};
    if (code >= 0 && code <= 7)
        return kLines[code];
    return code <= 100 ? 400 : code - 1;
}

int K6001Samples(int code)
{
    // Each entry is 2.56 times the line count of the same code in K6001Lines, such as 1024 samples
    // for 400 lines. A code above 7 is itself the number of samples.
    static constexpr int kSamples[] = {1024, 256, 512, 2048, 4096, 8192, 16384, 32768};
    return code >= 0 && code <= 7 ? kSamples[code] : code;
}

// count / rate, or the kind's default when the rate gives no duration.
float DurationOr(double count, double rate, float fallback)
{
    // 1024 samples at a rate of 2560 last 0.4. A rate that is zero, negative, NaN or infinite
    // takes the fallback, so the block never gets an infinite or zero duration from a bad rate.
    return rate > 0.0 && std::isfinite(rate) ? DoubleToFloat(count / rate) : fallback;
}

// What every spectrum kind takes alike from a preset or a K6200 row; the band
// fields differ per kind (frequencies or envelope filter) and stay with the caller.
template <class Block>
void SetSpectrumShape(Block& b, int averages, int lines, float overlap, int window)
{
    b.averages = averages;
    b.channel = 0;
    b.lines = lines;
    b.overlap = overlap;
    b.window = window;
}

// The detection presets of the wideband kinds: {detection 1, detection 2}.
int DetectionPreset(const CDataCell& cell, int rms, int peak)
{
    // The detect type is read back from the cell, so the measurement block must be written before
    // this is called. Types other than 1 and 2 give 0, no preset.
    const int detection = cell.GetDetectType();
    return detection == 1 ? rms : detection == 2 ? peak : 0;
}

} // namespace

// Maps a preset number to the ID of the target's sub-type with the same name, or 0 when either is
// not found. Misses are cached like hits, so the target's sub-types must exist before the first
// lookup of a preset.
int COldDbConverter::SubTypeOfPreset(int preset)
{
    std::map<int, int>& cache = m_reader.SubTypeCache();
    const auto cached = cache.find(preset);
    if (cached != cache.end())
        return cached->second;
    int id = 0;
    CellMeasDef def;
    QString name;
    if (GetCellMeasDefPreset(preset, def, name)) {
        if (SubTypeRec* found = m_target.FindSubTypeByName(name))
            id = found->ID;
    }
    cache[preset] = id;
    return id;
}

// Data type 4 covers time, orbit and KRYL cells alike, and only the records tell them apart.
// ReadDataKeys must have filled the first headers by now. A cell without any record becomes a time
// cell, and KRYL wins should both bits be set.
int COldDbConverter::DynamicKindOfRow(const CellRow& row)
{
    // The first record of the cell as the table gave them.
    const auto first = m_firstHeaders.find(row.Ident);
    if (first == m_firstHeaders.end())
        return DCK_Time;
    const unsigned char* header = first->second.data();
    const uint32_t word = U32(header + 4);
    if (word & kRecordKRYL)
        return DCK_KRYL;
    if (word & kRecordOrbit)
        return DCK_Orbit;
    return DCK_Time;
}

// For this instrument the select type alone fixes kind, band and unit through the table below; the
// condition bytes only add averages and the number of lines or samples. A select type without a
// table row gives null, and the row is not converted.
CDataCell* COldDbConverter::MakeK6001Cell(CellRow& row, CBranch* branch)
{
    struct Setting
    {
        int st;
        int kind;
        // The frequency band, or the edges of the envelope filter for the envelope kinds. For a
        // plain spectrum the upper value becomes its range.
        float low, high;
        UnitDesc unit;
        int detection; // 0: the kind's default
        int preset;    // by detection 1 and 2 for wideband rows
        int presetPeak;
    };
    // Select type 2, for example, makes a wideband cell from 10 to 1000 in mm/s with detector 2.
    // If the cell then reports detect type 2, it takes the sub-type of preset 6.
    static const Setting kSettings[] = {
        {1, DCK_Wideband, 10, 1000, kMmPerSec, 1, 2, 6},    {2, DCK_Wideband, 10, 1000, kMmPerSec, 2, 2, 6},
        {5, DCK_Wideband, 5000, 16000, kG, 1, 3, 7},        {6, DCK_Wideband, 5000, 16000, kG, 2, 3, 7},
        {9, DCK_Wideband, 0, 16000, kMPerSec2, 1, 5, 0},    {10, DCK_Wideband, 0, 16000, kMPerSec2, 2, 0, 0},
        {13, DCK_EnvWideband, 5000, 16000, kMPerSec2, 0, 0, 0},
        {26, DCK_Spec, 10, 800, kMmPerSec, 0, 14, 14},      {27, DCK_Spec, 10, 12800, kG, 0, 0, 0},
        {28, DCK_Spec, 0, 12800, kMPerSec2, 0, 15, 15},     {29, DCK_EnvSpec, 5000, 12800, kMPerSec2, 0, 0, 0},
        {30, DCK_Time, 10, 1000, kMmPerSec, 0, 10, 10},     {31, DCK_Time, 5000, 16000, kG, 0, 11, 11},
        {32, DCK_Time, 0, 16000, kMPerSec2, 0, 13, 13},     {33, DCK_EnvTime, 5000, 16000, kMPerSec2, 0, 0, 0},
    };
    const Setting* s = nullptr;
    for (const Setting& candidate : kSettings) {
        if (candidate.st == row.SelectType)
            s = &candidate;
    }
    if (!s)
        return nullptr;
    CDataCell* cell = CreateDataCell(s->kind, &m_target, branch);
    if (!cell)
        return nullptr;
    // The averages at byte 16 count only when bit 0 of byte 51 is set; otherwise one average is
    // assumed.
    const bool averagesValid = row.Cond[51] & 1;
    const int averages = averagesValid ? U16(row.Cond + 16) : 1;
    switch (s->kind) {
    case DCK_Wideband:
        Edit<MeasWideband>(*cell, [&](MeasWideband& b) {
            b.averages = 1;
            b.duration = 1.0f;
            b.channel = 0;
            b.freqMin = s->low;
            b.freqMax = s->high;
            b.unit = s->unit;
            b.detector = s->detection;
        });
        row.channel = 0;
        break;
    case DCK_EnvWideband:
        Edit<MeasEnvWideband>(*cell, [&](MeasEnvWideband& b) {
            b.averages = 1;
            b.duration = 1.0f;
            b.channel = 0;
            b.envFilterLow = s->low;
            b.envFilterHigh = s->high;
            b.unit = s->unit;
        });
        break;
    case DCK_Spec:
        Edit<MeasSpec>(*cell, [&](MeasSpec& b) {
            b.freqMin = s->low;
            b.freqRange = s->high;
            b.unit = s->unit;
            SetSpectrumShape(b, averages, K6001Lines(U16(row.Cond + 22)), 0.0f, kFftWindowHanning);
        });
        break;
    case DCK_EnvSpec:
        Edit<MeasEnvSpec>(*cell, [&](MeasEnvSpec& b) {
            b.envFilterLow = s->low;
            b.envFilterHigh = s->high;
            b.unit = s->unit;
            SetSpectrumShape(b, averages, K6001Lines(U16(row.Cond + 22)), 0.0f, kFftWindowHanning);
        });
        break;
    case DCK_Time:
        Edit<MeasTime>(*cell, [&](MeasTime& b) {
            b.freqMin = s->low;
            b.freqMax = s->high;
            b.unit = s->unit;
            b.averages = averages;
            b.channel = 0;
            // The sampling rate is not in the row and is taken as 2.56 times the upper frequency:
            // code 0 with an upper edge of 1000 gives 1024 / 2560 = 0.4.
            b.duration = DurationOr(K6001Samples(U16(row.Cond + 22)), s->high * 2.56, b.duration);
        });
        break;
    case DCK_EnvTime:
        // Envelope waveforms have no upper frequency: the envelope's upper edge
        // takes its place, so the duration never divides by zero.
        Edit<MeasEnvTime>(*cell, [&](MeasEnvTime& b) {
            b.envFilterLow = s->low;
            b.envFilterHigh = s->high;
            b.unit = s->unit;
            b.channel = 0;
            b.duration = DurationOr(K6001Samples(U16(row.Cond + 22)), s->high * 2.56, b.duration);
        });
        break;
    default:
        break;
    }
    // Only wideband rows choose by detection. The other kinds use their single preset directly, as
    // DetectionPreset would lose it for a cell that reports neither detect type 1 nor 2.
    const int preset = s->kind == DCK_Wideband ? DetectionPreset(*cell, s->preset, s->presetPeak) : s->preset;
    if (preset > 0)
        cell->SubType = SubTypeOfPreset(preset);
    return cell;
}

// Here the data type and the signal byte choose the kind: signals 2 to 6 are plain ones, 7 is the
// envelope, and any other signal gives null for data types 1 and 2. The band comes either from the
// stored edges or from the sampling rate.
CDataCell* COldDbConverter::MakeK6100Cell(CellRow& row, CBranch* branch)
{
    const int signal = row.Cond[0];
    // Sampling rate and sample count. Dividing by 2.56 turns the rate into the highest frequency
    // and the count into spectrum lines, so 1024 samples give 400 lines.
    const double fs = F32(row.Cond + 2);
    const double samples = I32(row.Cond + 6);
    const float storedUpper = F32(row.Cond + 10);
    const float storedLower = F32(row.Cond + 14);
    const int averages = row.Cond[26];
    const int detectionByte = row.Cond[27];
    const uint32_t flags = U32(row.Cond + 28);
    // With bit 2 of the flags clear the stored edges replace the derived ones in both wideband
    // kinds.
    const bool storedLimits = !(flags & 4);
    const bool isSignal = signal >= 2 && signal <= 6;
    int kind = 0;
    // The top bit of the detection byte is tested first, so it makes a speed cell whatever the
    // signal is.
    if (row.DataType == 1)
        kind = (detectionByte & 0x80) ? DCK_Speed : isSignal ? DCK_Wideband : signal == 7 ? DCK_EnvWideband : 0;
    else if (row.DataType == 2)
        kind = isSignal ? DCK_Spec : signal == 7 ? DCK_EnvSpec : 0;
    else if (row.DataType == 4)
        kind = DynamicKindOfRow(row);
    else if (row.DataType == 8)
        kind = DCK_APS;
    CDataCell* cell = kind ? CreateDataCell(kind, &m_target, branch) : nullptr;
    if (!cell)
        return nullptr;
    cell->Name = row.Name;
    UnitDesc unit;
    const bool hasUnit = UnitOfCellHeader(row.Header, unit);

    if (kind == DCK_Wideband || kind == DCK_EnvWideband) {
        const int detection = K6100Detection(detectionByte);
        // Only the wideband kinds depend on the detection byte. Nothing else holds the new cell
        // yet, so it is deleted here, and ConvertCellRow skips the row on null.
        if (detection == 0) {
            AppendConversionLog(QStringLiteral("%1 - Unknown detect type ZR7").arg(cell->GetPath(false)));
            delete cell;
            return nullptr;
        }
        if (kind == DCK_Wideband) {
            Edit<MeasWideband>(*cell, [&](MeasWideband& b) {
                // Starts from an empty block rather than the kind's defaults, so a field not set
                // below has the block's own initial value.
                b = MeasWideband{};
                b.detector = detection;
                b.averagingType = 1;
                b.unit = hasUnit ? unit : kMmPerSec;
                b.channel = 0;
                // This lower edge survives only with bit 2 of the flags set, as stored limits
                // overwrite it below. Signal 2 with flags 6 gives 10, with flags 7 it gives 1.
                b.freqMin = (signal == 2 && (flags & 2) && !(flags & 1)) || signal == 4 || signal == 6 ? 10.0f : 1.0f;
                b.freqMax = DoubleToFloat(fs / 2.56);
                if (storedLimits) {
                    b.freqMin = storedLower;
                    b.freqMax = storedUpper;
                }
                b.averages = averages;
                b.duration = DurationOr(samples, fs, 1.0f);
            });
        } else {
            Edit<MeasEnvWideband>(*cell, [&](MeasEnvWideband& b) {
                b = MeasEnvWideband{};
                b.detector = detection;
                b.channel = 0;
                b.averagingType = 1;
                b.envFilterLow = 0.0f;
                b.envFilterHigh = DoubleToFloat(fs / 2.56);
                if (storedLimits) {
                    b.envFilterLow = storedLower;
                    b.envFilterHigh = storedUpper;
                    // Stored edges of 50 and 80 end as 100 and 200: raising the lower edge moves
                    // it past the upper one, which then has to move too.
                    if (b.envFilterLow < 100.0f)
                        b.envFilterLow = 100.0f;
                    if (b.envFilterLow >= b.envFilterHigh)
                        b.envFilterHigh = 200.0f;
                }
                b.unit = hasUnit ? unit : kG;
                b.averages = averages;
                b.duration = DurationOr(samples, fs, 1.0f);
            });
        }
    } else if (kind == DCK_Spec) {
        Edit<MeasSpec>(*cell, [&](MeasSpec& b) {
            if (hasUnit)
                b.unit = unit;
            b.freqMin = 1.0f;
            // A sampling rate of 2560 means an upper frequency of 1000, and the range becomes
            // 1600, the next step of the 25 x 2^k series.
            b.freqRange = float(SpectrumRangeOf(fs / 2.56));
            b.channel = 0;
            b.lines = int(samples / 2.56);
            b.overlap = 0.0f;
            b.window = kFftWindowHanning;
        });
    } else if (kind == DCK_EnvSpec) {
        Edit<MeasEnvSpec>(*cell, [&](MeasEnvSpec& b) {
            if (hasUnit)
                b.unit = unit;
            // The envelope range is smaller by another 2.56 and capped: a rate of 2560 gives 1600
            // / 2.56 = 625, while 65536 gives 10000 and is held at 6400.
            b.freqRange = std::min(DoubleToFloat(SpectrumRangeOf(fs / 2.56) / 2.56), 6400.0f);
            b.envFilterLow = storedLower;
            float high = 25600.0f;
            // Takes the first listed edge that is not below the stored one, so 5000 becomes 6400.
            // Anything above 25600 keeps the initial 25600.
            for (float edge : {1600.0f, 3200.0f, 6400.0f, 12800.0f, 25600.0f}) {
                if (edge >= storedUpper) {
                    high = edge;
                    break;
                }
            }
            b.envFilterHigh = high;
            b.overlap = 0.0f;
            b.window = kFftWindowHanning;
            b.lines = int(samples / 2.56);
        });
    } else {
        if (hasUnit)
            cell->SetUnit(unit);
        if (row.DataType == 4)
            cell->SetLength(1.0f);
        if (kind == DCK_Speed)
            cell->SubType = SubTypeOfPreset(1);
    }

    // This has to follow the blocks above because DetectionPreset asks the cell for its detect
    // type. A select type that sets a sub-type here replaces the one a speed cell was just given.
    switch (row.SelectType) {
    case 177: cell->SubType = SubTypeOfPreset(DetectionPreset(*cell, 2, 6)); break;
    case 178: cell->SubType = SubTypeOfPreset(DetectionPreset(*cell, 3, 7)); break;
    case 179: cell->SubType = SubTypeOfPreset(DetectionPreset(*cell, 4, 8)); break;
    case 181:
        if (cell->HasRouteEntry())
            cell->RouteEntry = 3;
        break;
    case 182: cell->SubType = SubTypeOfPreset(1); break;
    default: break;
    }
    return cell;
}

// The number at the start of the condition bytes names the kind, and the layout of the bytes after
// it depends on that kind. The channel goes to the row and not into the block, where it stays 0;
// ChannelBranch later puts it on a sensor.
CDataCell* COldDbConverter::MakeK6200Cell(CellRow& row, CBranch* branch)
{
    const unsigned char* c = row.Cond;
    const int type = I32(c);
    // Indexed by the type number. 0, 5, 8 and 11 have no kind, and like numbers outside 1 to 16
    // they give null.
    static constexpr int kKinds[17] = {0,        DCK_Wideband, DCK_Time, DCK_Orbit, DCK_Spec,  0,
                                       DCK_Speed, DCK_KRYL,    0,        DCK_Order, DCK_APS,   0,
                                       DCK_EnvWideband, DCK_EnvSpec, DCK_EnvTime, DCK_DC, DCK_CL};
    const int kind = type >= 1 && type <= 16 ? kKinds[type] : 0;
    CDataCell* cell = kind ? CreateDataCell(kind, &m_target, branch) : nullptr;
    if (!cell)
        return nullptr;
    UnitDesc unit;
    bool hasUnit = true;
    // The unit has three sources: 0 means the cell header, 1 a free text in that header, and any
    // other value is itself the unit's first number with the second one at offset 9.
    const int32_t unitRow = I32(c + 5);
    if (unitRow == 0) {
        hasUnit = UnitOfCellHeader(row.Header, unit);
    } else if (unitRow == 1) {
        const char* text = reinterpret_cast<const char*>(row.Header + 26);
        // The search for the end stops at the maximum text length, so a text that fills its field
        // without a terminator is not read beyond it.
        unit.SetUserUnit(QByteArray(text, int(std::find(text, text + UnitDesc::kMaxTextLength, '\0') - text)),
                         platform::CP_ACP);
    } else {
        unit = UnitDesc(unitRow, I32(c + 9));
    }
    // These are decoded for every type but mean this only where a case uses them. Orbit cells have
    // their samples at 35, and envelope spectra their lines at 42 and channel at 41.
    const int averages = c[4];
    const float low = F32(c + 25);
    const float high = F32(c + 29);
    const double samples = I32(c + 34);
    auto useUnit = [&](UnitDesc& target) {
        if (hasUnit)
            target = unit;
    };
    switch (kind) {
    case DCK_Wideband:
    case DCK_EnvWideband:
        if (kind == DCK_Wideband) {
            Edit<MeasWideband>(*cell, [&](MeasWideband& b) {
                // The values are positional and must follow the field order of the block's type.
                b = MeasWideband{1, 0, averages, 1, low, high, 1.0f, kMmPerSec};
                useUnit(b.unit);
                // 4096 samples with an upper frequency of 1000 were taken at 4096, which gives a
                // duration of 1.
                b.duration = DurationOr(samples, RateOf(high), 1.0f);
                b.detector = K6200Detection(I32(c + 13));
            });
        } else {
            Edit<MeasEnvWideband>(*cell, [&](MeasEnvWideband& b) {
                b = MeasEnvWideband{1, 0, averages, 1, low, high, 1.0f, kG};
                useUnit(b.unit);
                // Envelope measurements use a fixed rate of 65536 instead of one derived from the
                // band, so 32768 samples give 0.5.
                b.duration = DoubleToFloat(samples / 65536.0);
                b.detector = K6200Detection(I32(c + 13));
            });
        }
        row.channel = c[33];
        break;
    case DCK_Time:
        Edit<MeasTime>(*cell, [&](MeasTime& b) {
            b = MeasTime{0, averages, low, high, 1.0f, kG};
            useUnit(b.unit);
            b.duration = DurationOr(samples, RateOf(high), 1.0f);
        });
        row.channel = c[33];
        break;
    case DCK_Orbit:
        Edit<MeasOrbit>(*cell, [&](MeasOrbit& b) {
            b = MeasOrbit{0, 0, averages, high, 1.0f, kMicroMeter};
            useUnit(b.unit);
            b.duration = DurationOr(I32(c + 35), RateOf(high), 1.0f);
        });
        break;
    case DCK_Spec:
        Edit<MeasSpec>(*cell, [&](MeasSpec& b) {
            b.freqRange = high;
            b.freqMin = low;
            useUnit(b.unit);
            SetSpectrumShape(b, averages, I32(c + 34), float(c[38]), K6200Window(I32(c + 39)));
        });
        row.channel = c[33];
        break;
    case DCK_Speed:
    case DCK_CL:
        // A CL cell takes its unit from the header even when the condition bytes name another
        // source.
        if (kind == DCK_CL) {
            UnitDesc header;
            if (UnitOfCellHeader(row.Header, header))
                cell->SetUnit(header);
        } else if (hasUnit) {
            cell->SetUnit(unit);
        }
        break;
    case DCK_KRYL:
        // A sampling rate of 0 keeps the kind's default duration.
        Edit<MeasKRYL>(*cell, [&](MeasKRYL& b) {
            useUnit(b.unit);
            b.duration = DurationOr(samples, high, b.duration);
            // For this kind the field read as the upper frequency holds the sampling rate.
            b.samplingFrequency = high;
        });
        row.channel = c[33];
        break;
    case DCK_Order:
        Edit<MeasOrder>(*cell, [&](MeasOrder& b) {
            b = MeasOrder{0, averages, 1, 0, kMmPerSec};
            useUnit(b.unit);
            // With byte 26 at zero a 5 in byte 31 gives 2 orders and anything else 4; a nonzero
            // byte 26 halves both to 1 and 2.
            const bool five = c[31] == 5;
            b.orders = c[26] != 0 ? (five ? 1 : 2) : (five ? 2 : 4);
        });
        row.channel = c[25];
        break;
    case DCK_APS:
        Edit<MeasAPS>(*cell, [&](MeasAPS& b) {
            b.channel = 0;
            useUnit(b.unit);
        });
        row.channel = c[25];
        break;
    case DCK_EnvSpec:
        Edit<MeasEnvSpec>(*cell, [&](MeasEnvSpec& b) {
            // The common low and high are the envelope filter here, so the spectrum's range has an
            // offset of its own.
            b.freqRange = F32(c + 37);
            b.envFilterLow = low;
            b.envFilterHigh = high;
            useUnit(b.unit);
            SetSpectrumShape(b, averages, I32(c + 42), float(c[54]), K6200Window(I32(c + 55)));
        });
        row.channel = c[41];
        break;
    case DCK_EnvTime:
        Edit<MeasEnvTime>(*cell, [&](MeasEnvTime& b) {
            b = MeasEnvTime{0, low, high, 1.0f, kG};
            useUnit(b.unit);
            b.duration = DoubleToFloat(samples / 65536.0);
        });
        row.channel = c[33];
        break;
    case DCK_DC:
        Edit<MeasDC>(*cell, [&](MeasDC& b) {
            b = MeasDC{0, averages, 1, kVolt};
            useUnit(b.unit);
        });
        row.channel = c[25];
        break;
    default:
        break;
    }

    // 0 leaves the sub-type as the cell was created with it. The switch comes after the blocks
    // because three of its cases read the detect type back.
    int preset = 0;
    switch (row.SelectType) {
    case 227: preset = DetectionPreset(*cell, 2, 6); break;
    case 228: preset = DetectionPreset(*cell, 3, 7); break;
    case 229: preset = DetectionPreset(*cell, 4, 8); break;
    case 230: preset = 1; break;
    case 232: preset = 10; break;
    case 233: preset = 11; break;
    case 234: preset = 12; break;
    case 237: preset = 14; break;
    case 242:
        if (cell->HasRouteEntry())
            cell->RouteEntry = 3;
        break;
    default: break;
    }
    if (preset > 0)
        cell->SubType = SubTypeOfPreset(preset);
    return cell;
}

// For every other instrument no condition bytes are read: the data type gives the kind and the
// header the unit. Data type 1 is a speed cell when its unit is a frequency and a wideband cell
// otherwise. Unlisted data types give null.
CDataCell* COldDbConverter::MakeOtherCell(CellRow& row, CBranch* branch)
{
    UnitDesc unit;
    const bool hasUnit = UnitOfCellHeader(row.Header, unit);
    int kind = 0;
    switch (row.DataType) {
    case 1: kind = hasUnit && unit.GetQuantity() == UQ_Frequency ? DCK_Speed : DCK_Wideband; break;
    case 2: kind = DCK_Spec; break;
    case 4: kind = DynamicKindOfRow(row); break;
    case 5: kind = DCK_Order; break;
    case 8: kind = DCK_APS; break;
    case 12: kind = DCK_CL; break;
    case 18: kind = DCK_PhaseShift; break;
    default: break;
    }
    CDataCell* cell = kind ? CreateDataCell(kind, &m_target, branch) : nullptr;
    if (cell && hasUnit)
        cell->SetUnit(unit);
    return cell;
}

// Returns the branch a cell belongs on. Channels outside 1 to 3 stay on the original; the others
// share one sibling copy per channel, made on first use and remembered in the tree row. Each
// failure falls back to the original branch, so the caller must check Stopped() before using the
// result.
CBranch* COldDbConverter::ChannelBranch(CellRow& row, TreeRow& treeRow, CBranch* branch)
{
    if (row.channel < 1 || row.channel > 3)
        return branch;
    if (CBranch* made = treeRow.channelBranch[row.channel - 1])
        return made;
    auto* parent = dynamic_cast<CBranch*>(branch->Parent);
    if (!parent)
        return branch;
    CBranch* copy = branch->CloneTo(parent);
    if (!copy)
        return branch;
    // Channels count from zero and names from one: channel 1 of "Pump" becomes "Pump_ch2", sorted
    // one place after the original.
    copy->Name = QStringLiteral("%1_ch%2").arg(branch->Name).arg(row.channel + 1);
    copy->SortId = branch->SortId + row.channel;
    TreeSensorSet set;
    LoadSensors(branch, set);
    // New placements of the copy, never the rows of the original.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n)
        set.GetPos(n)->ID = -n;
    set.GetPos(1)->Channel = row.channel;
    copy->Sensors.Assign(set);
    copy->SensorsLoaded = 1;
    copy->Parent = parent;
    parent->AddChild(copy);
    // The copy is already a child of its parent here, so a failed save must remove it before the
    // delete, or the parent would keep a dangling pointer.
    if (!copy->SaveToDb()) {
        StoreFailed(QStringLiteral("Cannot store"), copy);
        parent->RemoveChild(copy);
        delete copy;
        return branch;
    }
    // Remembered only once stored; after a failure the next cell of this channel tries again.
    treeRow.channelBranch[row.channel - 1] = copy;
    return copy;
}

void COldDbConverter::ConvertCellRow(CellRow& row)
{
    // Only some of the Make functions set the channel, so a value left in the row must not reach
    // ChannelBranch.
    row.channel = 0;
    TreeRow* treeRow = FindTreeRow(row.TreeId);
    CBranch* branch = treeRow ? treeRow->branch : nullptr;
    if (!branch)
        return;
    CDataCell* cell = nullptr;
    switch (row.InstrumentType) {
    case kOldK6001: cell = MakeK6001Cell(row, branch); break;
    case kOldK6100: cell = MakeK6100Cell(row, branch); break;
    case kOldK6200: cell = MakeK6200Cell(row, branch); break;
    default: cell = MakeOtherCell(row, branch); break;
    }
    if (!cell)
        return;

    CBranch* point = nullptr;
    // A cell on a plain branch with no measuring point above it turns that branch into one, stored
    // before the cell. The changed type keeps this from running again for the branch's next cells.
    if (branch->Type == kBranchPlain && !branch->FindParentMeasPoint(point)) {
        branch->Type = kBranchMeasPoint1D;
        ConvertSensor(branch, *treeRow);
        if (!branch->SaveToDb()) {
            StoreFailed(QStringLiteral("Cannot store"), branch);
            delete cell;
            return;
        }
    }
    // A branch without a parent has no place for sibling copies, so all channels stay on it.
    CBranch* target = branch->Parent ? ChannelBranch(row, *treeRow, branch) : branch;
    if (Stopped()) {
        delete cell;
        return;
    }
    cell->Parent = target;
    cell->SortId = row.SortId;
    cell->Name = row.Name;
    target->AddChild(cell);
    // As with the branch copy, the cell leaves its parent before it is deleted.
    if (!cell->SaveToDb()) {
        StoreFailed(QStringLiteral("Cannot store"), cell);
        target->RemoveChild(cell);
        delete cell;
        return;
    }
    // The band and limit conversions below work through row.cell, and so do the later data passes,
    // for which a null cell means a row to skip.
    row.cell = cell;
    if (cell->IsSpectrum())
        ConvertBands(row);
    if (cell->IsStatic())
        ConvertStaticLimits(row);
}
