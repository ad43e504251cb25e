// Parsing a 4 MiB collector data image (static values and 1,024-line spectra of
// 255 analyser points) into projects, against a bare walk of the same pages that
// only copies each page and checks its marker (goal: within 3x). Prints both and
// the ratio.
#include "TimeReporter.h"

#include "instruments/collector/K8100Host.h"
#include "instruments/collector/K8100Instrument.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdio>
#include <cstring>

namespace {

// Makes pauses requested through the host return at once, so that the parse time holds no waiting.
class NoPauseHost : public IK8100Host
{
public:
    void Sleep(int) override {}
};

// Puts the low byte of the sum of bytes 0 to 30 into byte 31: 31 bytes of 0x10 add up to 0x1F0 and
// give 0xF0. It must run again after any change to the record.
void Sum(unsigned char* r)
{
    unsigned s = 0;
    for (int i = 0; i < 31; ++i)
        s += r[i];
    r[31] = static_cast<unsigned char>(s);
}

// Records in pages of 15 until the image is full.
QByteArray MakeImage()
{
    constexpr int kSize = 4 * 1024 * 1024;
    QByteArray image(kSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    // page counts the pages opened so far, and slot starts at 15, as if a page were full, so that
    // the first add opens page 1.
    int page = 0, slot = 15, record = 0;
    // Appends one record, or returns false without writing when no further page fits. A page is 16
    // blocks of 32 bytes: block 0 holds the count, the types from byte 7 and the marker at byte
    // 24, and blocks 1 to 15 hold the records.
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
        // Rewritten with each record, so a partly filled page is valid too; a full page ends with
        // 16.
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
        // The header is reused with changed bytes, so its checksum is made anew.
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
        // 64 records of 32 bytes are 2,048 bytes, two for each of the 1,024 lines. A round takes
        // 67 records, so the 8,192 pages hold 1,834 rounds and the first two records of another,
        // whose spectrum is cut off.
        for (int i = 0; ok && i < 64; ++i)
            ok = add(0xC1, samples);
        if (!ok)
            break;
    }
    return image;
}

// Built on the first call and shared. Both benchmarks call it before their loops, so building it
// is not timed.
const QByteArray& Image()
{
    static const QByteArray image = MakeImage();
    return image;
}

void ParseIntoProjects(benchmark::State& state)
{
    NoPauseHost host;
    SetK8100Host(&host);
    const QByteArray& image = Image();
    for (auto _ : state) {
        // A new instrument in each iteration, so that no projects of the previous parse are
        // carried over.
        CK8100Instrument collector;
        collector.ParseImages(nullptr, 0, reinterpret_cast<const unsigned char*>(image.constData()),
                              int(image.size()));
        benchmark::DoNotOptimize(collector.GetProjects()->size());
    }
    // The host is a local object, so the global pointer to it is cleared before it goes.
    SetK8100Host(nullptr);
}

void BareWalk(benchmark::State& state)
{
    const QByteArray& image = Image();
    unsigned char page[512];
    for (auto _ : state) {
        int pages = 0;
        for (qsizetype offset = 0; offset + 512 <= image.size(); offset += 512) {
            std::memcpy(page, image.constData() + offset, 512);
            if (std::memcmp(page + 24, "VODARIDI", 8) != 0)
                break;
            // Summing a byte of the copied page gives the loop a result that depends on the copy.
            pages += page[6];
        }
        benchmark::DoNotOptimize(pages);
    }
}

// The iteration count becomes part of the reported name, and main looks up "/iterations:10", so
// both must change together.
BENCHMARK(ParseIntoProjects)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("ParseIntoProjects/iterations:10");
    const auto base = reporter.times.find("BareWalk/iterations:10");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("4 MiB data image: parsed into projects %.3f ms, bare page walk %.3f ms, ratio %.2f (goal 3)\n",
                    ours->second, base->second, ours->second / base->second);
    benchmark::Shutdown();
    return 0;
}
