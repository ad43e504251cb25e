// Parsing a collector data image (static values and 1,024-line spectra of 255
// analyser points) into projects, against a bare walk of the same pages that
// copies each page, checks its marker and expands every record as the parser
// must: each static value into a value record and each spectrum's samples into
// a line record per line (goal: within 3x). Images of 800 and 8 000 pages; prints
// ours, the walk, the ratio and the growth from the one to the other.
#include "shared/TimeReporter.h"

#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstring>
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

void ParseIntoProjects(benchmark::State& state)
{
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

struct BareLine
{
    float value1 = 0.0f;
    float value2 = 0.0f;
};

struct BareSpectrum
{
    std::vector<BareLine> lines;
    float step = 0.0f;
    unsigned char point = 0;
};

struct BareStatic
{
    float value = 0.0f;
    unsigned char point = 0;
};

float BigEndianFloatOf(const unsigned char* p)
{
    const unsigned bits = unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The least the parser must do: every page copied and checked, every record
// looked at, every spectrum's samples gathered and expanded into its own array
// of line records, every static value kept.
void BareWalk(benchmark::State& state)
{
    const QByteArray& image = Image(int(state.range(0)));
    unsigned char page[512];
    const float root2 = std::sqrt(2.0f);
    for (auto _ : state) {
        std::vector<std::unique_ptr<BareSpectrum>> spectra;
        std::vector<BareStatic> statics;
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
                case 0x80:
                    statics.push_back(BareStatic{BigEndianFloatOf(record + 4), record[0]});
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
                        if (int(samples.size()) / 2 >= count) {
                            auto spectrum = std::make_unique<BareSpectrum>();
                            spectrum->point = first[0];
                            spectrum->step = BigEndianFloatOf(second + 12);
                            const float scale = BigEndianFloatOf(second + 4) / root2;
                            spectrum->lines.resize(size_t(count));
                            for (int l = 0; l < count; ++l)
                                spectrum->lines[size_t(l)].value1 =
                                    float(int16_t(uint16_t(samples[size_t(2 * l)]) << 8 | samples[size_t(2 * l + 1)])) *
                                    scale;
                            spectra.push_back(std::move(spectrum));
                            stage = 0;
                        }
                    }
                    break;
                default: stage = 0; break;
                }
            }
        }
        benchmark::DoNotOptimize(spectra.data());
        benchmark::DoNotOptimize(statics.data());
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
