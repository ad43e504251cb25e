// Receiving a data image of a tenth of 4 MiB and of 4 MiB (the collector's whole
// memory, the largest image) from the collector stand-in over a pseudo-terminal
// (no line speed limits it), against a bare read loop of the
// same bytes over a pseudo-terminal pair, opened once and read with plain POSIX
// calls (goal: within 1.5x). The protocol's fixed pauses before each command are
// counted apart and printed, not waited for. Prints both, the ratio at both
// sizes and the growth.
#include "shared/TimeReporter.h"

#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "platform/Clock.h"
#include "platform/SerialLink.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kImage = 4 * 1024 * 1024; // the collector's memory
constexpr int kImage1x = kImage / 10;

// Pauses are counted, not slept; the clock still runs on by them.
class CountingHost : public IK8100Host
{
public:
    void Sleep(int ms) override { skipped += ms; }
    std::int64_t Ticks() override { return platform::SteadyMilliseconds() + skipped; }
    std::int64_t skipped = 0;
};

QByteArray Image(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13) & 0xFF);
    return image;
}

struct Stand
{
    QTemporaryDir dir;
    QProcess sim;
    CountingHost host;
    std::unique_ptr<CK8100Instrument> collector;

    explicit Stand(int size)
    {
        const QString data = dir.filePath(QStringLiteral("data.bin"));
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly) || file.write(Image(size)) != size)
            std::abort();
        file.close();
        sim.start(QStringLiteral(PVX_K8100SIM), {QStringLiteral("--data"), data});
        if (!sim.waitForStarted(5000))
            std::abort();
        while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
        }
        const QByteArray line = sim.readLine().trimmed();
        platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QString::fromLocal8Bit(line.mid(4)));
        collector = std::make_unique<CK8100Instrument>(&host);
        // The popup of the connect stays shown, as it does for a receive.
        if (!collector->Connect())
            std::abort();
    }
    ~Stand()
    {
        collector.reset();
        sim.closeWriteChannel();
        sim.waitForFinished(3000);
    }
};

// One stand at a time: the collector's device path names the latest.
Stand& GetStand(int size)
{
    static std::unique_ptr<Stand> stand;
    static int made = 0;
    if (!stand || made != size) {
        stand.reset();
        stand = std::make_unique<Stand>(size);
        made = size;
    }
    return *stand;
}

std::int64_t g_pausesPerReceive = 0;

void ThroughProtocol(benchmark::State& state)
{
    const int size = int(state.range(0));
    Stand& stand = GetStand(size);
    for (auto _ : state) {
        const std::int64_t before = stand.host.skipped;
        QByteArray block;
        if (!stand.collector->ReadBlock("TXD;", block, QString(), 0, 100) || block.size() != size)
            state.SkipWithError("receive failed");
        g_pausesPerReceive = stand.host.skipped - before;
        benchmark::DoNotOptimize(block.data());
    }
}

// The pair is opened once, as the collector's link is connected once; each run
// writes the image from a thread and reads it back in a plain read loop.
void BareReadLoop(benchmark::State& state)
{
    const int size = int(state.range(0));
    const QByteArray image = Image(size);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    std::vector<char> got(static_cast<size_t>(size));
    for (auto _ : state) {
        std::thread writer([&] {
            int done = 0;
            while (done < size) {
                const ssize_t n = ::write(master, image.constData() + done, size_t(size - done));
                if (n > 0)
                    done += int(n);
            }
        });
        int have = 0;
        while (have < size) {
            const ssize_t n = ::read(slave, got.data() + have, size_t(std::min(4096, size - have)));
            if (n <= 0)
                break;
            have += int(n);
        }
        writer.join();
        if (have != size)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(got.data());
    }
    ::close(slave);
    ::close(master);
}

BENCHMARK(ThroughProtocol)->Arg(kImage1x)->Arg(kImage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareReadLoop)->Arg(kImage1x)->Arg(kImage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchComparison c{"data image through the protocol against a bare read loop, 419 430 bytes (10x: 4 MiB)"};
    c.ours = reporter.Time("ThroughProtocol", kImage1x);
    c.baseline = reporter.Time("BareReadLoop", kImage1x);
    c.ours10 = reporter.Time("ThroughProtocol", kImage);
    c.baseline10 = reporter.Time("BareReadLoop", kImage);
    c.goal = "ratio within 1.5";
    PrintComparison(c);
    std::printf("fixed pauses of the protocol, not included: %lld ms per receive\n",
                static_cast<long long>(g_pausesPerReceive));
    benchmark::Shutdown();
    return 0;
}
