// Parsing a collector data image (static values and 1,024-line spectra of 255
// analyser points) into projects, against a bare walk of the same pages that
// does what the parser must and keeps the same values (checked bit for bit
// before timing): each page copied and its marker checked, each static record
// checked and decoded into a value, each spectrum's samples gathered and
// expanded into its own array of line amplitudes (the parser's lines add only
// a phase and a flag, all 0), all filed by point number
// (goal: within 3x). Images of 800 and 8 000 pages; prints ours, the walk, the
// ratio and the growth from the one to the other.
#include "shared/TimeReporter.h"

#include "instruments/Instrument.h"
#include "model/dbinterface/PackedFloat.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class NoPauseHost : public IK8100Host
{
public:
    void Sleep(int) override {}
};

void Sum(unsigned char* r)
{
    unsigned s = 0;
    for (int i = 0; i < 31; ++i)
        s += r[i];
    r[31] = static_cast<unsigned char>(s);
}

constexpr int kSmallPages = 800;
constexpr int kLargePages = 8000;

// Records in pages of 15 until the image of the given pages is full.
QByteArray MakeImage(int pages)
{
    const int kSize = pages * 512;
    QByteArray image(kSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    int page = 0, slot = 15, record = 0;
    auto add = [&](int type, const unsigned char* r) {
        if (slot == 15) {
            if ((page + 1) * 512 > kSize)
                return false;
            ++page;
            slot = 0;
            std::memcpy(bytes + (page - 1) * 512 + 24, "VODARIDI", 8);
        }
        unsigned char* p = bytes + (page - 1) * 512;
        ++slot;
        p[6] = static_cast<unsigned char>(slot + 1);
        p[6 + slot] = static_cast<unsigned char>(type);
        std::memcpy(p + 32 * slot, r, 32);
        return true;
    };
    for (;; ++record) {
        unsigned char h[32] = {};
        h[0] = static_cast<unsigned char>(record % 255);
        h[3] = 0x01;
        h[4] = 0x4F, h[5] = 0xA0;
        h[12] = 1, h[13] = static_cast<unsigned char>(record % 60), h[14] = 2, h[16] = 3, h[17] = 4, h[18] = 26;
        h[19] = 0xA5;
        Sum(h);
        if (!add(0x80, h))
            break;
        // A spectrum of velocity (sensor 0, group 2): header, second header, 64 sample records.
        h[3] = 0;
        h[11] = 2;
        Sum(h);
        unsigned char s[32] = {};
        s[1] = 9;
        s[4] = 0x3F, s[5] = 0x80; // scale 1.0
        s[8] = 0x04, s[9] = 0x00; // 1,024 lines
        s[12] = 0x3F, s[13] = 0x80;
        bool ok = add(0x81, h) && add(0xC1, s);
        unsigned char samples[32];
        for (int i = 0; i < 32; ++i)
            samples[i] = static_cast<unsigned char>(i * 7 + record);
        for (int i = 0; ok && i < 64; ++i)
            ok = add(0xC1, samples);
        if (!ok)
            break;
    }
    return image;
}

const QByteArray& Image(int pages)
{
    static const QByteArray small = MakeImage(kSmallPages);
    static const QByteArray large = MakeImage(kLargePages);
    return pages == kSmallPages ? small : large;
}

// Whether the bare walk keeps the parser's values at this size; checked once.
bool CheckSameValues(int pages);

void ParseIntoProjects(benchmark::State& state)
{
    if (!CheckSameValues(int(state.range(0)))) {
        state.SkipWithError("the bare walk keeps other values");
        return;
    }
    NoPauseHost host;
    SetK8100Host(&host);
    const QByteArray& image = Image(int(state.range(0)));
    for (auto _ : state) {
        CK8100Instrument collector;
        collector.ParseImages(nullptr, 0, reinterpret_cast<const unsigned char*>(image.constData()),
                              int(image.size()));
        benchmark::DoNotOptimize(collector.GetProjects()->size());
    }
    SetK8100Host(nullptr);
}

// What the parser keeps of the image, by the analyser point number of the
// records (the image's records all name their point by number).
struct BareStatic
{
    FILETIME time{};
    double value = 0.0;
};

struct BareSpectrum
{
    FILETIME time{};
    float spacing = 0.0f;
    float speed = 0.0f;
    std::vector<float> amplitudes; // the lines' phases and flags are all 0
};

struct BarePoint
{
    std::vector<BareStatic> statics;
    std::vector<BareSpectrum> spectra;
};

bool RecordHolds(const unsigned char* record)
{
    return record[19] == 0xA5 && CheckRecordSum(record);
}

// The least the parser must do: every page copied and its marker checked,
// every record looked at by its type; a static record's marker and sum
// checked and its packed value and time decoded into a value; a spectrum's
// header checked, its samples gathered and expanded into an array of its line
// amplitudes, sample x scale / sqrt 2 in double narrowed by DoubleToFloat's
// rule (of which only the flush below the smallest normal float can apply to
// values made from floats: one select, so the loop vectorises), the first two
// lines 0 (the measurement's rule); its spacing, speed and time kept; all
// filed by point number. The same values as the parser's (checked before
// timing).
void BareParse(const QByteArray& image, std::array<BarePoint, 256>& points)
{
    unsigned char page[512];
    const double root2 = std::sqrt(2.0);
    std::vector<unsigned char> samples;
    unsigned char first[32] = {};
    unsigned char second[32] = {};
    int stage = 0; // 0 idle, 1 header read, 2 samples
    for (qsizetype offset = 0; offset + 512 <= image.size(); offset += 512) {
        std::memcpy(page, image.constData() + offset, 512);
        if (std::memcmp(page + 24, "VODARIDI", 8) != 0)
            break;
        const int n = std::min<int>(page[6], 16);
        for (int i = 1; i < n; ++i) {
            const unsigned char* record = page + 32 * i;
            switch (page[6 + i]) {
            case 0x00:
            case 0x82: break;
            case 0x80:
                if (RecordHolds(record) && record[0] < 0xFF)
                    points[record[0]].statics.push_back(
                        {PackedDateTimeToFileTime(record + 12), double(PackedValue(record + 4))});
                stage = 0;
                break;
            case 0x81:
                std::memcpy(first, record, 32);
                stage = 1;
                break;
            case 0xC1:
                if (stage == 1) {
                    std::memcpy(second, record, 32);
                    samples.clear();
                    stage = 2;
                } else if (stage == 2) {
                    samples.insert(samples.end(), record, record + 32);
                    const int count = int(second[8]) * 256 + second[9];
                    if (int(samples.size()) / 2 < count)
                        break;
                    stage = 0;
                    if (!RecordHolds(first) || first[0] == 0xFF || second[1] != 9 || count == 0)
                        break;
                    BareSpectrum spectrum;
                    spectrum.time = PackedDateTimeToFileTime(first + 12);
                    spectrum.spacing = BigEndianFloat(second + 12);
                    spectrum.speed = PackedValue(second + 18);
                    const double scale = BigEndianFloat(second + 4);
                    spectrum.amplitudes.resize(size_t(count));
                    float* a = spectrum.amplitudes.data();
                    for (int l = 0; l < count; ++l) {
                        const int16_t sample = int16_t(uint16_t(samples[size_t(2 * l)]) << 8 | samples[size_t(2 * l + 1)]);
                        const double x = double(sample) * scale / root2;
                        const float f = float(x);
                        a[l] = x < double(FLT_MIN) && x > -double(FLT_MIN) ? 0.0f : f;
                    }
                    a[0] = 0.0f;
                    if (count > 1)
                        a[1] = 0.0f;
                    points[first[0]].spectra.push_back(std::move(spectrum));
                }
                break;
            default: stage = 0; break;
            }
        }
    }
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool SameLines(const std::vector<PairItem>& lines, const std::vector<float>& amplitudes)
{
    if (lines.size() != amplitudes.size())
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (std::memcmp(&lines[i].Value1, &amplitudes[i], 4) != 0 || lines[i].Value2 != 0.0f || lines[i].Status != 0)
            return false;
    }
    return true;
}

// The parser's analyser points hold exactly the bare walk's values, bit for bit.
bool SameValues(CK8100Instrument& collector, const std::array<BarePoint, 256>& bare)
{
    const CK8100Analyser* analyser = nullptr;
    for (CInstrumentProject* project : *collector.GetProjects())
        if (project->GetType() == 1)
            analyser = static_cast<const CK8100Analyser*>(project);
    if (!analyser)
        return false;
    size_t pointsWithValues = 0;
    for (const BarePoint& point : bare)
        pointsWithValues += !point.statics.empty() || !point.spectra.empty() ? 1 : 0;
    if (analyser->Machine.Points.size() != pointsWithValues)
        return false;
    for (const auto& [key, point] : analyser->Machine.Points) {
        if (key < 0 || key > 255)
            return false;
        const BarePoint& expected = bare[size_t(key)];
        size_t statics = 0;
        size_t spectra = 0;
        for (const auto& meas : point->Assigned) {
            for (size_t i = 0; i < meas->Values.size(); ++i) {
                if (meas->IsStatic()) {
                    const auto* v = static_cast<const CK8100StaticValue*>(meas->Values[i].get());
                    if (statics >= expected.statics.size() || !SameTime(v->Time, expected.statics[statics].time) ||
                        v->Value != expected.statics[statics].value)
                        return false;
                    ++statics;
                } else if (meas->IsSpectrum()) {
                    const auto* v = static_cast<const CK8100SpecValue*>(meas->Values[i].get());
                    if (spectra >= expected.spectra.size())
                        return false;
                    const BareSpectrum& e = expected.spectra[spectra++];
                    const float speed = meas->HasSpeed() ? e.speed : std::numeric_limits<float>::max();
                    if (!SameTime(v->Time, e.time) || v->LineSpacing != e.spacing || v->Speed != speed ||
                        !SameLines(v->Lines, e.amplitudes))
                        return false;
                } else {
                    return false;
                }
            }
        }
        if (statics != expected.statics.size() || spectra != expected.spectra.size())
            return false;
    }
    return true;
}

bool CheckSameValues(int pages)
{
    static std::map<int, bool> checked;
    const auto found = checked.find(pages);
    if (found != checked.end())
        return found->second;
    NoPauseHost host;
    SetK8100Host(&host);
    const QByteArray& image = Image(pages);
    CK8100Instrument collector;
    collector.ParseImages(nullptr, 0, reinterpret_cast<const unsigned char*>(image.constData()), int(image.size()));
    auto bare = std::make_unique<std::array<BarePoint, 256>>();
    BareParse(image, *bare);
    const bool same = SameValues(collector, *bare);
    SetK8100Host(nullptr);
    std::printf("the bare walk against the parser, %d pages: %s\n", pages, same ? "same values" : "DIFFERENT VALUES");
    checked[pages] = same;
    return same;
}

void BareWalk(benchmark::State& state)
{
    const int pages = int(state.range(0));
    if (!CheckSameValues(pages)) {
        state.SkipWithError("the bare walk keeps other values");
        return;
    }
    const QByteArray& image = Image(pages);
    for (auto _ : state) {
        auto points = std::make_unique<std::array<BarePoint, 256>>();
        BareParse(image, *points);
        benchmark::DoNotOptimize(points->data());
    }
}

BENCHMARK(ParseIntoProjects)->Arg(kSmallPages)->Arg(kLargePages)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BareWalk)->Arg(kSmallPages)->Arg(kLargePages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "parsing into projects against the walk expanding every record, pages",
                    "ParseIntoProjects", "BareWalk", kSmallPages, "ratio within 3");
    benchmark::Shutdown();
    return 0;
}
