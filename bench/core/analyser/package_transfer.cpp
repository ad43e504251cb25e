// Packing a folder into a route-transfer package and unpacking it again, for
// folders of 1, 10, 50, 100 and 500 MB, against python3's zlib (level 1, window
// 15, memory level 8) doing the same work on the same bytes: read each file,
// compress it behind a 68-byte header into one output file, and back.
// Goal: within 1.5x of python's time; peak RSS at most 2.2x the largest file.
// Prints MB/s of both, the ratio and our peak RSS after each step, and ours
// against python at 1 and 10, 10 and 100, 50 and 500 MB with the growth.
#include "analyser/package/Package.h"
#include "shared/TimeReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Decimal megabytes, as 64 bits: 500 * kMB is 500,000,000, and the products with an int are
// computed in 64 bits.
constexpr int64_t kMB = 1000000;

// The same file work as the package, done by python's zlib: "pack SRC OUT"
// and "unpack PKG DST" print their seconds.
const char* const kPython = R"PY(
import os, struct, sys, time, zlib
mode, a, b = sys.argv[1:4]
t = time.perf_counter()
if mode == "pack":
    with open(b, "wb") as out:
        for root, dirs, files in os.walk(a):
            for name in sorted(files):
                data = open(os.path.join(root, name), "rb").read()
                c = zlib.compressobj(1, zlib.DEFLATED, 15, 8)
                stream = c.compress(data) + c.flush()
                out.write(struct.pack("<I", len(data)) + bytes(64))
                out.write(stream)
                sizes = open(b + ".idx", "a")
                sizes.write("%s %d %d\n" % (os.path.relpath(os.path.join(root, name), a), len(data), len(stream) + 68))
                sizes.close()
else:
    with open(a, "rb") as f:
        for line in open(a + ".idx"):
            name, size, comp = line.split()
            block = f.read(int(comp))
            path = os.path.join(b, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            data = zlib.decompress(block[68:])
            assert len(data) == int(size)
            open(path, "wb").write(data)
print(time.perf_counter() - t)
)PY";

// VmRSS or VmHWM of this process in MB.
double StatusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() * 1024.0 / double(kMB);
    return 0.0;
}

// The peak of one step, measured from a reset peak; "grown" leaves out what the
// process held before it (the sanitizer's shadow and the libraries).
struct PeakMeter
{
    // Writing 5 to clear_refs makes Linux set the peak, VmHWM, back to the current resident size.
    // The byte is flushed at the latest when the file object closes at the end of this
    // constructor, so the reset is done before the measured step begins. Construct a new meter for
    // each step, otherwise the second would show the first one's peak.
    PeakMeter()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        before = StatusMB("VmRSS:");
    }
    double Peak() const { return StatusMB("VmHWM:"); }
    // With 40 MB held before and a peak of 150 MB, the step has grown by 110 MB.
    double Grown() const { return Peak() - before; }
    double before = 0.0;
};

// Measured samples of a machine: a noisy sine as int16, compressible about as
// real data is. Written in 1 MB pieces, so making it costs no memory.
bool MakeFolder(const QString& folder, int64_t bytes)
{
    if (!QDir().mkpath(folder + QStringLiteral("/Data")))
        return false;
    QFile script(folder + QStringLiteral("/script"));
    if (!script.open(QIODevice::WriteOnly) || script.write(QByteArray(64 * 1024, 'x')) != 64 * 1024)
        return false;
    QFile data(folder + QStringLiteral("/Data/Data_00001.bin"));
    if (!data.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(kMB, '\0');
    uint32_t x = 1;
    int64_t sample = 0;
    for (int64_t done = 0; done < bytes; done += piece.size()) {
        for (int i = 0; i + 1 < piece.size(); i += 2, ++sample) {
            // A fixed seed and unsigned wrap-around give the same bytes on every run. The top five
            // bits serve as noise from 0 to 31.
            x = x * 1103515245u + 12345u;
            // Over 64 samples the value climbs in steps of 200 from 0 to 6,200, then falls from
            // 6,400 to 200. With the noise it stays at or below 6,431, within int16. Sample 0 has
            // x = 1,103,527,590, noise 8 and so the value 8, stored low byte first as 08 00.
            const int v = int((sample % 64) < 32 ? (sample % 32) * 200 : (64 - sample % 64) * 200) + int(x >> 27);
            piece[i] = char(v & 0xff);
            piece[i + 1] = char(v >> 8);
        }
        // Cuts the last piece when the size is not a whole number of megabytes.
        const qint64 n = std::min<qint64>(piece.size(), bytes - done);
        if (data.write(piece.constData(), n) != n)
            return false;
    }
    return true;
}

double RunPython(const QString& mode, const QString& a, const QString& b)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), mode, a, b});
    // No time limit, as the large folders can take longer than QProcess's default wait. A python
    // that does not start, or that fails its own length check, ends here too; the -1 later prints
    // as a rate and ratio of 0.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", process.readAllStandardError().constData());
        return -1.0;
    }
    return process.readAllStandardOutput().trimmed().toDouble();
}

struct Result
{
    double packOurs = 0, packPython = 0, unpackOurs = 0, unpackPython = 0;
    double peakPack = 0, grownPack = 0, peakUnpack = 0, grownUnpack = 0;
};
// Keyed by megabytes, so main prints in rising size. A size whose run failed keeps zeros for the
// steps it did not reach.
std::map<int, Result> g_results;

void Transfer(benchmark::State& state)
{
    const int megabytes = int(state.range(0));
    const int64_t bytes = megabytes * kMB;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("src"));
    if (!MakeFolder(source, bytes)) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    // References into a std::map stay valid when other sizes are added, so r can be held through
    // the whole run.
    Result& r = g_results[megabytes];
    for (auto _ : state) {
        const QString package = work.filePath(QStringLiteral("p.qsx"));
        auto start = std::chrono::steady_clock::now();
        {
            // The block ends the writer's life before the package is opened for reading. Time is
            // taken first and memory after it, while the writer still exists, so reading /proc
            // does not count as packing.
            PeakMeter meter;
            BDL::Package writer;
            QString error;
            if (!writer.Create(package) || !writer.AddRouteProject(QStringLiteral("R"), source, nullptr, error, 0, 100) ||
                !writer.WriteIndex()) {
                state.SkipWithError("packing failed");
                return;
            }
            r.packOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            r.peakPack = meter.Peak();
            r.grownPack = meter.Grown();
        }

        const QString target = work.filePath(QStringLiteral("out"));
        QDir().mkpath(target);
        start = std::chrono::steady_clock::now();
        {
            PeakMeter meter;
            BDL::Package reader;
            QString error;
            // Projects.GetAt(0) is the one project the writer added above.
            if (!reader.Open(package) ||
                !reader.ExtractProject(reader.Index().Projects.GetAt(0), target, nullptr, error, 0, 100)) {
                state.SkipWithError("unpacking failed");
                return;
            }
            r.unpackOurs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            r.peakUnpack = meter.Peak();
            r.grownUnpack = meter.Grown();
        }
        // Just our two steps count as the benchmark's time; making the folder and running python
        // stay outside it.
        state.SetIterationTime(r.packOurs + r.unpackOurs);
        QFile::remove(package);
        QDir(target).removeRecursively();

        const QString pyPackage = work.filePath(QStringLiteral("py.bin"));
        r.packPython = RunPython(QStringLiteral("pack"), source, pyPackage);
        r.unpackPython = RunPython(QStringLiteral("unpack"), pyPackage, work.filePath(QStringLiteral("pyout")));
    }
    state.counters["MB"] = double(megabytes);
    state.counters["grown_RSS_MB"] = std::max(r.grownPack, r.grownUnpack);
}

// One iteration a size is a condition, not just a saving: python's index file is appended to, so a
// second pass in the same work folder would find the lines of the first.
BENCHMARK(Transfer)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [mb, r] : g_results) {
        // A time of 0 or -1 gives a rate of 0 instead of a division by zero; 100 MB in 2 seconds
        // gives 50 MB/s.
        auto rate = [mb = mb](double seconds) { return seconds > 0 ? mb / seconds : 0.0; };
        // The largest file is the data file of exactly mb megabytes, so growth divided by mb is
        // the multiple the goal speaks of: 220 MB at 100 MB prints 2.20.
        auto line = [&](const char* step, double ours, double python, double peak, double grown) {
            std::printf("%4d MB %-6s ours %6.1f MB/s, python zlib %6.1f MB/s, ours/python time %.2f (goal 1.5); "
                        "peak RSS %.0f MB, grown %.0f MB = %.2fx the largest file (goal 2.2)\n",
                        mb, step, rate(ours), rate(python), python > 0 ? ours / python : 0.0, peak, grown,
                        grown / mb);
        };
        line("pack", r.packOurs, r.packPython, r.peakPack, r.grownPack);
        line("unpack", r.unpackOurs, r.unpackPython, r.peakUnpack, r.grownUnpack);
    }
    // Takes the field as a pointer to member, so one look-up serves all four times. A size that
    // did not run, for example because of a filter, gives 0 and adds no entry.
    auto seconds = [](int mb, double Result::*field) {
        const auto it = g_results.find(mb);
        return it == g_results.end() ? 0.0 : it->second.*field;
    };
    const struct {
        int mb;
        const char* pack;
        const char* unpack;
    } pairs[] = {{1, "packing against python's zlib, 1 MB", "unpacking against python's zlib, 1 MB"},
                 {10, "packing against python's zlib, 10 MB", "unpacking against python's zlib, 10 MB"},
                 {50, "packing against python's zlib, 50 MB", "unpacking against python's zlib, 50 MB"}};
    // Each pair is compared with its tenfold, so mb * 10 must also be a registered size: 1 with
    // 10, 10 with 100, 50 with 500.
    for (const auto& p : pairs) {
        PrintComparison({p.pack, seconds(p.mb, &Result::packOurs), seconds(p.mb, &Result::packPython),
                         seconds(p.mb * 10, &Result::packOurs), seconds(p.mb * 10, &Result::packPython), "s",
                         "ratio within 1.5"});
        PrintComparison({p.unpack, seconds(p.mb, &Result::unpackOurs), seconds(p.mb, &Result::unpackPython),
                         seconds(p.mb * 10, &Result::unpackOurs), seconds(p.mb * 10, &Result::unpackPython), "s",
                         "ratio within 1.5"});
    }
    return 0;
}
