/*
 * Keeps the parameters of one measurement definition as a byte image: a head with size, type and
 * sub-type, then a parameter record whose layout depends on the type. The field lists at the top
 * become layouts at compile time, and these drive defaults, reading and writing. The offset
 * methods tell where a type keeps a field, with -1 for a type without it, and the getters derive
 * rates, counts, steps and durations from the raw fields. Changing the type resets the parameter
 * record, so it has to precede field writes. The default records are built once and shared by all
 * objects.
 */
#include "analyser/k6200/MeasParams.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace k6200 {

namespace {

// Each list gives a record's fields in order with their defaults. A record starts with a 4-byte
// size word, so its first field has offset 4, and the four fields here make 4 + 16 = 20 bytes. A
// nested record brings its own size word.
constexpr Field kAnalysisFields[] = {FU32(0), FU32(0), FU32(0), FF32(100.0)};
constexpr Field kOrdersFields[] = {FU8(0), FU8(10)};
constexpr Field kRecorderFields[] = {FU32(65536), FU8(1), FCount32(4), FCount32(4), FCount32(1),
                                     FU8(1), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0),
                                     FU8(0), FU32(0)};
constexpr Field kRecorderOptionFields[] = {FU32(0), FU32(0), FF32(1.0), FU8(0), FU32(0)};

} // namespace

constexpr Layout kAnalysisParamsLayoutC = MakeLayout(kAnalysisFields);
constexpr Layout kOrdersParamLayoutC = MakeLayout(kOrdersFields);
constexpr Layout kRecorderParamsLayoutC = MakeLayout(kRecorderFields);
constexpr Layout kRecorderOptionsLayoutC = MakeLayout(kRecorderOptionFields);
const Layout kAnalysisParamsLayout = kAnalysisParamsLayoutC;
const Layout kOrdersParamLayout = kOrdersParamLayoutC;
const Layout kRecorderParamsLayout = kRecorderParamsLayoutC;
const Layout kRecorderOptionsLayout = kRecorderOptionsLayoutC;
static_assert(kAnalysisParamsLayoutC.size == 20);
static_assert(kOrdersParamLayoutC.size == 6);
static_assert(kRecorderParamsLayoutC.size == 34);
static_assert(kRecorderOptionsLayoutC.size == 21);

namespace {

// Offsets in this list run 4, 8, 12, 16, 17, 21, then 22 for the 36-byte unit and 58 for the byte
// after it. The offset methods below and the cell translation use such numbers literally, so
// inserting or moving a field breaks them.
constexpr Field kStat[] = {FU32(0), FF32(10), FF32(1000), FU8(0), FU32(4096), FU8(1), FUnit(5, 5), FU8(0),
                           FPlaceholder(), FU32(0)};
constexpr Field kTime[] = {FF32(10), FF32(1000), FU8(0), FU32(4096), FU8(1), FUnit(5, 5), FU8(0)};
constexpr Field kOrbit[] = {FF32(1000), FU8(0), FU8(1), FU32(4096), FU8(1), FUnit(2, 6), FU8(0), FF32(10)};
// The last two fields, the byte at 79 and the float at 80, are the zoom switch and centre
// frequency read by GetZoomStart.
constexpr Field kSpec[] = {FF32(10), FF32(1600), FU8(0), FU32(1600), FU8(1), FU8(0),
                           FNested(kAnalysisParamsLayoutC), FUnit(5, 5), FU32(0), FU8(0), FF32(6400)};
constexpr Field kSpec2[] = {FF32(10), FF32(6400), FU8(0), FU8(1), FU32(1600), FU8(1), FU8(0),
                            FNested(kAnalysisParamsLayoutC), FUnit(8, 4)};
constexpr Field kSpeed[] = {FU8(0), FU8(1), FUnit(14, 4), FPlaceholder(), FU32(0)};
constexpr Field kDc[] = {FU8(0), FU8(1), FUnit(12, 5), FPlaceholder(), FU32(0)};
constexpr Field kKryl[] = {FF32(500), FF32(1024), FU8(0), FU32(4096), FUnit(8, 4)};
constexpr Field kETime[] = {FF32(500), FF32(25600), FU8(0), FU32(4096), FUnit(8, 4)};
constexpr Field kKryl2[] = {FF32(500), FF32(1024), FU8(0), FU8(1), FU32(4096), FUnit(8, 4)};
constexpr Field kOrda[] = {FU32(0), FU8(0), FU8(1), FNested(kOrdersParamLayoutC), FUnit(8, 4), FU32(0)};
constexpr Field kAps[] = {FU32(0), FU8(0), FU8(1), FUnit(8, 4), FU8(0), FU32(0)};
constexpr Field kFresp[] = {FU8(0), FU8(1), FF32(800), FU32(800), FU8(4), FU8(0), FU32(0),
                            FNested(kAnalysisParamsLayoutC), FNested(kAnalysisParamsLayoutC)};
constexpr Field kEStat[] = {FU32(0), FF32(500), FF32(25600), FU8(0), FU32(4096), FUnit(8, 4), FU8(1),
                            FPlaceholder(), FU32(0)};
constexpr Field kESpec[] = {FF32(500), FF32(25600), FF32(0), FF32(1600), FU8(0), FU32(1600),
                            FNested(kAnalysisParamsLayoutC), FUnit(8, 4), FU8(1), FU8(0), FU32(0)};
constexpr Field kCenterLine[] = {FU8(0), FU8(1), FU8(1), FUnit(2, 6)};
constexpr Field kSMax[] = {FF32(1000), FU8(0), FU8(1), FU32(4096), FU8(1), FUnit(2, 6), FU8(0),
                           FPlaceholder(), FU32(0), FF32(10)};
constexpr Field kBinary[] = {FU8(0)};
constexpr Field kOctave[] = {FU8(0), FMemOnly32(), FMemOnly32(), FClamp32(5), FClamp32(3), FU8(1), FUnit(20, 4)};
constexpr Field kLevelTimed[] = {FU8(0), FMemOnly32(), FMemOnly32(), FClamp32(3), FU8(1), FU32(1), FUnit(20, 4)};
constexpr Field kCeps[] = {FF32(10), FF32(1600), FU8(0), FU32(1600), FU8(1), FU8(0),
                           FNested(kAnalysisParamsLayoutC), FUnit(5, 5)};
constexpr Field kPhaseShift[] = {FU8(0), FU8(1), FU8(0), FU8(0), FF64(0)};
constexpr Field kRecord[] = {FNested(kRecorderParamsLayoutC), FNested(kRecorderOptionsLayoutC)};

// Indexed by type minus 1, like kRecordSizes and kKeywords, so the order is fixed by the type
// numbers. Types 18 and 23 share one list, as do 19 and 20.
constexpr Layout kLayouts[25] = {
    MakeLayout(kStat),   MakeLayout(kTime),       MakeLayout(kOrbit),      MakeLayout(kSpec),
    MakeLayout(kSpec2),  MakeLayout(kSpeed),      MakeLayout(kKryl),       MakeLayout(kKryl2),
    MakeLayout(kOrda),   MakeLayout(kAps),        MakeLayout(kFresp),      MakeLayout(kEStat),
    MakeLayout(kESpec),  MakeLayout(kETime),      MakeLayout(kDc),         MakeLayout(kCenterLine),
    MakeLayout(kSMax),   MakeLayout(kBinary),     MakeLayout(kOctave),     MakeLayout(kOctave),
    MakeLayout(kLevelTimed), MakeLayout(kCeps),   MakeLayout(kBinary),     MakeLayout(kPhaseShift),
    MakeLayout(kRecord),
};

// The parameter record sizes of the format table.
constexpr int kRecordSizes[25] = {67, 55, 56, 84, 76, 50, 53, 54, 56, 51, 60, 66, 87,
                                  53, 50, 43, 64, 5,  58, 58, 58, 75, 5,  16, 59};
// Runs at compile time. It catches a changed length or a record too long for the buffer, but not
// two equally long fields that changed places.
constexpr bool SizesMatch()
{
    for (int i = 0; i < 25; ++i)
        if (kLayouts[i].size != kRecordSizes[i] || kLayouts[i].size > kMaxParamRecord)
            return false;
    return true;
}
static_assert(SizesMatch(), "a parameter record layout differs from its stored size");

constexpr const char* kKeywords[25] = {"stat",  "time",  "orbit", "spec",       "spec2", "speed",  "kryl",
                                       "kryl2", "orda",  "aps",   "fresp",      "estat", "espec",  "etime",
                                       "dc",    "centerline", "smax", "binary", "octave", "L",     "L",
                                       "ceps",  "tharn", "phaseshift", "record"};

constexpr double kRateLimits[13] = {12.5, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 90000};
constexpr uint32_t kRates[13] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 196608};

bool In(uint32_t t, std::initializer_list<uint32_t> types)
{
    for (uint32_t x : types)
        if (x == t)
            return true;
    return false;
}

} // namespace

const Layout* GetParamLayout(uint32_t type) { return type >= 1 && type <= 25 ? &kLayouts[type - 1] : nullptr; }

const char* GetMeasTypeKeyword(uint32_t type) { return type >= 1 && type <= 25 ? kKeywords[type - 1] : nullptr; }

// Picks the lowest rate whose limit reaches hz: 1000 Hz falls under 1600 and gives 4096.
// Everything above 25600 goes to 196608 before the loop. Zero and negative values give 32, and 0
// comes back only for a NaN, which fails each comparison.
uint32_t RateFromFrequency(double hz)
{
    if (hz > 25600)
        return 196608;
    for (int i = 0; i < 13; ++i)
        if (kRateLimits[i] >= hz)
            return kRates[i];
    return 0;
}

bool IsValidRate(uint32_t rate)
{
    for (uint32_t r : kRates)
        if (r == rate)
            return true;
    return false;
}

// Applies the factor 2.56 in whole numbers: 1600 lines are 25 shifted by 6 and give 64 shifted by
// 6, that is 4096. Counts between steps round up, and the last step is also the result for larger
// counts.
uint32_t FftSizeForLines(uint32_t lines)
{
    for (int k = 0; k <= 17; ++k)
        if ((25u << k) >= lines)
            return 64u << k;
    return 8388608;
}

namespace {

// The default parameter records, built once (any thread may ask first).
using RecordBytes = std::array<uint8_t, kMaxParamRecord>;
// Entry 0 stays all zero and is what SetTypeAt copies for a type outside 1 to 25.
const std::array<RecordBytes, 26>& DefaultRecords()
{
    static const std::array<RecordBytes, 26> records = [] {
        std::array<RecordBytes, 26> r{};
        for (uint32_t type = 1; type <= 25; ++type)
            ApplyDefault(kLayouts[type - 1], r[type].data());
        return r;
    }();
    return records;
}

} // namespace

// A new object is a Stat definition at its defaults; the size word holds the in-memory size until
// WriteAt puts the stored size there.
MeasParams::MeasParams()
{
    SetU32(0, uint32_t(kSize));
    SetTypeAt(data(), Stat);
}

void MeasParams::SetType(uint32_t type) { SetTypeAt(data(), type); }

// Copies a full-length record, so bytes left from a longer previous type are overwritten as well.
// Size word and sub-type are left alone; a caller that needs another sub-type sets it itself.
void MeasParams::SetTypeAt(uint8_t* image, uint32_t type)
{
    PutU32(image + 4, type);
    const RecordBytes& record = DefaultRecords()[type >= 1 && type <= 25 ? type : 0];
    std::copy(record.begin(), record.end(), image + kParamsOffset);
}

// Offsets count from the start of the parameter record, size word included, and must agree with
// the field lists above. Types without a unit, such as 11, 18 and 25, give -1, which callers have
// to test before use.
int MeasParams::UnitOffset() const
{
    switch (GetType()) {
    case 1: case 19: case 20: case 21: return 22;
    case 2: case 8: return 18;
    case 3: case 17: return 15;
    case 4: case 22: return 39;
    case 5: return 40;
    case 6: case 15: return 6;
    case 7: case 14: return 17;
    case 9: return 16;
    case 10: return 10;
    case 12: return 21;
    case 13: return 45;
    case 16: return 7;
    default: return -1;
    }
}

// A manual value has no input, so it gives -1 although its type has a channel field at 16.
int MeasParams::ChannelOffset() const
{
    const uint32_t t = GetType();
    if (IsManualValue())
        return -1;
    if (In(t, {1, 12}))
        return 16;
    if (In(t, {2, 4, 5, 7, 8, 14, 22}))
        return 12;
    if (In(t, {3, 9, 10, 17}))
        return 8;
    if (t == 13)
        return 20;
    if (In(t, {6, 11, 15, 16, 18, 19, 20, 21, 23, 24}))
        return 4;
    return -1;
}

// The types listed here are the ones for which GetChannelCount returns 2; both lists have to
// change together.
int MeasParams::SecondChannelOffset() const
{
    const uint32_t t = GetType();
    if (In(t, {3, 17}))
        return 9;
    if (In(t, {5, 8}))
        return 13;
    if (In(t, {11, 16, 24}))
        return 5;
    return -1;
}

int MeasParams::AveragesOffset() const
{
    switch (GetType()) {
    case 1: case 19: case 20: return 21;
    case 2: case 4: case 21: case 22: return 17;
    case 3: case 11: case 17: return 14;
    case 5: return 18;
    case 6: case 15: return 5;
    case 9: case 10: return 9;
    case 12: return 57;
    case 13: return 81;
    case 16: case 24: return 6;
    default: return -1;
    }
}

int MeasParams::OverlapOffset() const
{
    switch (GetType()) {
    case 4: case 22: return 18;
    case 5: return 19;
    case 11: return 15;
    case 13: return 82;
    default: return -1;
    }
}

int MeasParams::SamplesOffset() const
{
    switch (GetType()) {
    case 1: case 12: return 17;
    case 2: case 7: case 14: return 13;
    case 3: case 17: return 10;
    case 8: return 14;
    default: return -1;
    }
}

int MeasParams::LinesOffset() const
{
    switch (GetType()) {
    case 4: case 22: return 13;
    case 5: return 14;
    case 11: return 10;
    case 13: return 21;
    default: return -1;
    }
}

int MeasParams::FMinOffset() const
{
    switch (GetType()) {
    case 1: return 8;
    case 2: case 5: case 22: return 4;
    // In zoom mode the range follows from centre and span, so a type 4 record then has no lower
    // limit to offer.
    case 4: return P8(79) ? -1 : 4;
    case 3: return 52;
    case 17: return 60;
    default: return -1;
    }
}

int MeasParams::FMaxOffset() const
{
    switch (GetType()) {
    case 1: return 12;
    case 2: case 4: case 5: case 22: return 8;
    case 3: case 17: return 4;
    case 11: return 6;
    default: return -1;
    }
}

int MeasParams::KrylRateOffset() const { return In(GetType(), {7, 8}) ? 8 : -1; }

int MeasParams::AnalysisOffset() const
{
    switch (GetType()) {
    case 4: case 22: return 19;
    case 5: case 11: return 20;
    case 13: return 25;
    default: return -1;
    }
}

// Where this flag is set, the samples field is no longer a plain count: GetValueCount hands it to
// RModeCount for types 2 and 3, and GetDuration gives 0.
int MeasParams::RFlagOffset() const
{
    switch (GetType()) {
    case 1: return 58;
    case 2: return 54;
    case 3: case 17: return 51;
    default: return -1;
    }
}

// The pointer leads into this object's own image, so writing through it changes the record, and it
// is valid only as long as the object.
uint8_t* MeasParams::GetChannelPtr()
{
    const int o = ChannelOffset();
    return o < 0 ? nullptr : data() + kParamsOffset + o;
}

uint8_t* MeasParams::GetSecondChannelPtr()
{
    const int o = SecondChannelOffset();
    return o < 0 ? nullptr : data() + kParamsOffset + o;
}

uint8_t* MeasParams::GetAveragesPtr()
{
    const int o = AveragesOffset();
    return o < 0 ? nullptr : data() + kParamsOffset + o;
}

// On false the argument is left as it was, so the overload below then returns a default-built
// UnitDesc.
bool MeasParams::GetUnit(UnitDesc& unit) const
{
    const int o = UnitOffset();
    if (o < 0)
        return false;
    unit = PUnit(o);
    return true;
}

UnitDesc MeasParams::GetUnit() const
{
    UnitDesc unit;
    GetUnit(unit);
    return unit;
}

bool MeasParams::SetUnit(const UnitDesc& unit)
{
    const int o = UnitOffset();
    if (o < 0)
        return false;
    SetPUnit(o, unit);
    return true;
}

int MeasParams::GetChannelCount() const
{
    const uint32_t t = GetType();
    if (t < 1 || t > 24)
        return 0;
    if (t == 1)
        return IsManualValue() ? 0 : 1;
    return In(t, {3, 5, 8, 11, 16, 17, 24}) ? 2 : 1;
}

int MeasParams::GetAverages() const
{
    const int o = AveragesOffset();
    return o < 0 ? -1 : P8(o);
}

bool MeasParams::GetRFlag() const
{
    const int o = RFlagOffset();
    return o >= 0 && P8(o) != 0;
}

bool MeasParams::GetValueKind(uint32_t& kind) const
{
    if (IsManualValue() || !In(GetType(), {1, 12}))
        return false;
    kind = P32(4);
    return true;
}

int MeasParams::GetInlineValueCount() const
{
    const uint32_t t = GetType();
    if (In(t, {1, 6, 12, 15, 17, 20, 21}))
        return 1;
    if (In(t, {10, 16}))
        return 2;
    return t == 24 ? 3 : 0;
}

// Moves the zoom window onto whole lines within 0 to 25600 Hz. With 1600 lines, span 1600 and
// centre 6400 the step is 1 Hz and the start 5600. With centre 25000 the window 24200 to 25800
// runs over the top, so the start becomes 24000. Without zoom, or with 0 lines, the start is 0.
// The offsets are those of type 4 and mean nothing for other types.
double MeasParams::GetZoomStart() const
{
    const double n = P32(13);
    const double span = PF32(8);
    if (!P8(79) || n <= 0)
        return 0.0;
    const double d = span / n;
    const double c = std::floor(double(PF32(80)) / d + 0.5) * d;
    const double h = double((P32(13) + 1) / 2) * d;
    double start = c - h;
    if (start < 0)
        start = 0;
    else if (start + n * d > 25600)
        start = 25600 - 2 * h;
    return start;
}

double MeasParams::GetFirstLineFreq() const { return GetType() == 4 ? GetZoomStart() : 0.0; }

double MeasParams::GetZoomEnd() const
{
    return GetZoomStart() + double(PF32(8));
}

// For a zoomed type 4 the upper edge of the window decides, not the span: an end of 7200 Hz gives
// 32768. The result is never 0, which the divisions in the methods below rely on.
uint32_t MeasParams::GetSampleRate() const
{
    uint32_t rate = 0;
    switch (GetType()) {
    case 1: case 12: rate = RateFromFrequency(PF32(12)); break;
    case 2: case 5: case 13: case 14: case 22: rate = RateFromFrequency(PF32(8)); break;
    case 3: case 17: rate = RateFromFrequency(PF32(4)); break;
    case 4: rate = RateFromFrequency(GetZoomEnd()); break;
    case 11: rate = RateFromFrequency(PF32(6)); break;
    case 19: rate = P32(9) == 1 ? 4096 : 65536; break;
    case 25: rate = IsValidRate(P32(8)) ? P32(8) : 0; break;
    default: break;
    }
    return rate == 0 ? 65536 : rate;
}

// Unlike GetSampleRate, this follows the analysed range: type 4 uses the span, halved in zoom, so
// 1600 Hz gives 4096 or 2048, and type 13 uses offset 16 instead of the band limit at 8. The
// result can be 0, so GetAxisStep tests it before dividing.
uint32_t MeasParams::GetRatePair() const
{
    const uint32_t t = GetType();
    if (In(t, {1, 2, 3, 5, 11, 12, 14, 17, 22}))
        return GetSampleRate();
    switch (t) {
    case 4: {
        const uint32_t rate = RateFromFrequency(PF32(8));
        return P8(79) ? rate / 2 : rate;
    }
    case 7: case 8: {
        const float f = PF32(8);
        // The bounds keep the conversion to uint32_t defined; a NaN fails them too and gives 0.
        return f > 0 && f < 4.0e9f ? uint32_t(f) : 0;
    }
    case 13: return RateFromFrequency(PF32(16));
    case 19: return P32(9) == 1 ? 4096 : 65536;
    case 20: case 21: case 23: return 65536;
    case 25: return P32(8);
    default: return 0;
    }
}

// Expects a type with a samples field. The product is formed in 64 bits so that a large factor
// cannot wrap before the cap: 10 at a rate of 4096 gives 10 * 8192 = 81920, while 200 would give
// 1638400 and is cut to 819200.
uint32_t MeasParams::RModeCount() const
{
    const uint32_t r = P32(SamplesOffset());
    if (r == 0)
        return 1;
    const uint64_t count = uint64_t(r) * uint64_t(2.0 * GetSampleRate());
    return count > 819200 ? 819200 : uint32_t(count);
}

uint32_t MeasParams::GetValueCount() const
{
    switch (GetType()) {
    case 2: case 3: return GetRFlag() ? RModeCount() : P32(SamplesOffset());
    case 7: case 8: case 14: return P32(SamplesOffset());
    case 4:
        // In the extended range the count follows the FFT step, not the requested lines. Without
        // zoom, 51200 Hz and 1600 lines mean a rate of 196608, an FFT size of 4096 and a step of
        // 48 Hz, so 1067 values reach the upper limit, fewer than half the FFT size, 2048.
        if (IsExtendedRange()) {
            const uint32_t half = FftSizeForLines(P32(13)) / 2;
            const double byStep = std::floor(GetZoomEnd() / GetAxisStep()) + 1;
            return byStep < double(half) ? uint32_t(byStep) : half;
        }
        return P32(13) + 1;
    case 5: case 11: case 13: return P32(LinesOffset()) + 1;
    case 9: return 11;
    case 19:
        switch (P32(5)) {
        case 1: return 33;
        case 2: return 132;
        case 3: return 264;
        default: return 11;
        }
    case 22: return FftSizeForLines(P32(13)) / 2;
    default: return 1;
    }
}

// Gives seconds between samples for types such as 2 and 14, and Hz between lines for types 4, 5,
// 11 and 13: 1600 Hz over 1600 lines is 1 Hz. Types without an axis get 1.0.
double MeasParams::GetAxisStep() const
{
    switch (GetType()) {
    case 2: case 3: case 14: case 22: return 1.0 / GetSampleRate();
    case 4:
        if (IsExtendedRange())
            return double(GetSampleRate()) / FftSizeForLines(P32(13));
        return double(PF32(8)) / P32(13);
    case 5: return double(PF32(8)) / P32(14);
    case 11: return double(PF32(6)) / P32(10);
    case 7: case 8: return 1.0 / double(PF32(8));
    case 13: return double(PF32(16)) / P32(21);
    case 25: {
        const uint32_t rate = GetRatePair();
        return rate > 0 ? 1.0 / rate : 1.0 / GetSampleRate();
    }
    default: return 1.0;
    }
}

// For spectra the time is lines divided by range, the reciprocal of the line step: 1600 lines over
// 1600 Hz take 1 s, the same as 4096 samples at a rate of 4096.
double MeasParams::GetDuration() const
{
    if (IsManualValue())
        return 0.0;
    switch (GetType()) {
    case 1: case 2: case 3: case 17:
        return GetRFlag() ? 0.0 : double(P32(SamplesOffset())) / GetSampleRate();
    case 12: case 14: return double(P32(SamplesOffset())) / GetSampleRate();
    case 4:
        if (IsExtendedRange())
            return double(FftSizeForLines(P32(13))) / GetSampleRate();
        return double(P32(13)) / double(PF32(8));
    case 5: return double(float(P32(14)) / PF32(8));
    case 11: return double(float(P32(10)) / PF32(6));
    case 22: return double(float(P32(13)) / PF32(8));
    case 7: case 8: return double(float(P32(SamplesOffset())) / PF32(8));
    case 13: return double(float(P32(21)) / PF32(16));
    case 19: return 8192.0 / (P32(9) == 1 ? 4096 : 65536);
    case 20: return 1.0;
    case 21: return double(P32(18));
    default: return 0.0;
    }
}

// The limit of 25600 Hz is where RateFromFrequency switches to 196608; for type 25 the stored rate
// is compared with 65536, the rate that belongs to 25600 Hz.
bool MeasParams::IsExtendedRange() const
{
    if (IsManualValue())
        return false;
    const uint32_t t = GetType();
    if (In(t, {1, 2, 3, 4, 17}))
        return PF32(FMaxOffset()) > 25600.0f;
    if (t == 25)
        return P32(8) > 65536;
    return false;
}

// The value counts of type 19 in GetValueCount are 11 times this number: 11, 33, 132 and 264.
int MeasParams::GetBandFraction() const
{
    switch (P32(5)) {
    case 1: return 3;
    case 2: return 12;
    case 3: return 24;
    default: return 1;
    }
}

uint32_t MeasParams::StoredSizeAt(const uint8_t* image)
{
    const Layout* layout = GetParamLayout(GetU32(image + 4));
    return uint32_t(kParamsOffset + (layout ? layout->size : 0));
}

// An unknown type is refused before anything goes to the stream. The size word in image is
// overwritten with the stored size, so writing changes the image.
bool MeasParams::WriteAt(Stream& stream, uint8_t* image)
{
    const uint32_t type = GetU32(image + 4);
    const Layout* layout = GetParamLayout(type);
    if (!layout) {
        stream.SetError(ErrBadMeasType);
        return false;
    }
    const uint32_t size = StoredSizeAt(image);
    PutU32(image, size);
    RecordWriter w;
    // Size, type and sub-type in one call.
    return w.Open(stream, size) && stream.Write(image, kParamsOffset) &&
           WriteLayout(stream, *layout, image + kParamsOffset) && w.End();
}

// The defaults of the type are applied before the fields are read, so the image is filled on each
// path, also when the head cannot be read.
bool MeasParams::ReadAt(Stream& stream, uint8_t* image)
{
    // The type-1 default, unless the stored type replaces it below.
    PutU32(image, uint32_t(kSize));
    PutU32(image + 8, 0);
    RecordReader r;
    uint32_t type = Stat;
    uint32_t subType = 0;
    const bool head = r.Begin(stream) && r.ReadU32(type) && r.ReadU32(subType);
    const Layout* layout = GetParamLayout(type);
    // The parameter record of the stored type, at its defaults when absent.
    SetTypeAt(image, layout ? type : Stat);
    if (!head)
        return false;
    if (!layout) {
        // The unknown type number is kept over the defaults of Stat, so a caller can still see
        // what was stored.
        PutU32(image + 4, type);
        stream.SetError(ErrBadMeasType);
        return false;
    }
    PutU32(image + 8, subType);
    return r.ReadNested([&] { return ReadLayout(stream, *layout, image + kParamsOffset); }) && r.End();
}

} // namespace k6200
