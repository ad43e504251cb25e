// Receiving a 4 MiB data image from the collector stand-in over a pseudo-terminal
// (no line speed limits it), against a bare read loop of the same bytes over a
// pseudo-terminal pair (goal: within 1.5x). The protocol's fixed pauses before
// each command are counted apart and printed, not waited for.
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
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kImage = 4 * 1024 * 1024;

// Pauses are counted, not slept; the clock still runs on by them.
class CountingHost : public IK8100Host
{
public:
    void Sleep(int ms) override { skipped += ms; }
    std::int64_t Ticks() override { return platform::SteadyMilliseconds() + skipped; }
    std::int64_t skipped = 0;
};

QByteArray Image()
{
    QByteArray image(kImage, '\0');
    for (int i = 0; i < kImage; ++i)
        image[i] = char((i * 13) & 0xFF);
    return image;
}

struct Stand
{
    QTemporaryDir dir;
    QProcess sim;
    CountingHost host;
    std::unique_ptr<CK8100Instrument> collector;

    Stand()
    {
        const QString data = dir.filePath(QStringLiteral("data.bin"));
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly) || file.write(Image()) != kImage)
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

Stand& GetStand()
{
    static Stand stand;
    return stand;
}

std::int64_t g_pausesPerReceive = 0;

void ThroughProtocol(benchmark::State& state)
{
    Stand& stand = GetStand();
    for (auto _ : state) {
        const std::int64_t before = stand.host.skipped;
        QByteArray block;
        if (!stand.collector->ReadBlock("TXD;", block, QString(), 0, 100) || block.size() != kImage)
            state.SkipWithError("receive failed");
        g_pausesPerReceive = stand.host.skipped - before;
        benchmark::DoNotOptimize(block.data());
    }
}

void BareReadLoop(benchmark::State& state)
{
    const QByteArray image = Image();
    for (auto _ : state) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        platform::SerialLink link;
        link.OpenPath(QString::fromLocal8Bit(ptsname(master)), 0);
        std::thread writer([&] {
            int done = 0;
            while (done < kImage) {
                const ssize_t n = ::write(master, image.constData() + done, size_t(kImage - done));
                if (n > 0)
                    done += int(n);
            }
        });
        std::vector<char> got(kImage);
        int have = 0;
        while (have < kImage) {
            const int n = link.Read(got.data() + have, std::min(1024, kImage - have));
            if (n <= 0)
                break;
            have += n;
        }
        writer.join();
        ::close(master);
        if (have != kImage)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(got.data());
    }
}

BENCHMARK(ThroughProtocol)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareReadLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("ThroughProtocol/iterations:5");
    const auto base = reporter.times.find("BareReadLoop/iterations:5");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("4 MiB data image: through the protocol %.1f ms, bare read loop %.1f ms, ratio %.2f (goal 1.5); "
                    "fixed pauses of the protocol %lld ms per receive, not included\n",
                    ours->second, base->second, ours->second / base->second,
                    static_cast<long long>(g_pausesPerReceive));
    benchmark::Shutdown();
    return 0;
}
