/*
 * Drives the collector's serial protocol against a simulated device that runs as a separate
 * process and is told by command-line arguments how to misbehave. A typical test starts K8100Sim,
 * makes an instrument on the fixture's host, connects, runs an operation, and then compares the
 * result, the last text the host was shown and the simulator's log. Time limits use the real
 * clock, so that a wait that drags on shows up as a failure. The system roots, the device paths
 * and the presence probe are shared by the whole process, so a test must not leave its own
 * settings behind.
 */
#include "K8100SimSupport.h"

#include "route_collector/K8100Instrument.h"
#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives test bytes that show a shift or a swap: with seed 3 they start 3, 34, 65, and byte 9 is
// 282 & 255 = 26. As 31 is odd, the values repeat only after 256 bytes, and blocks made with seeds
// 3 and 5 never agree at the same position.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xFF);
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every test starts with no collector in sysfs and a clean presence probe.
class K8100Protocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sysRoot.isValid());
        // Both roots point at an empty folder, so a collector plugged into the machine that runs
        // the tests cannot be found through them.
        platform::SerialLink::SetSystemRoots(sysRoot.path(), sysRoot.path());
        // The probe's answer is remembered across instruments, so one left by an earlier test
        // could still count within its second.
        CK8100Instrument::ResetPresenceProbe();
    }
    void TearDown() override { platform::SerialLink::SetSystemRoots(QString(), QString()); }

    QTemporaryDir sysRoot;
    FastHost host;
};

} // namespace

TEST_F(K8100Protocol, ConnectChecksWakeVersionAndFirmware)
{
    const struct {
        const char* what;
        QStringList arguments;
        bool k8110;
        bool connected;
        QString lastText;
        int modelId;
    } rows[] = {
        {"healthy collector", {}, false, true, QStringLiteral("Connected - K8100-III V2.10;"), 1},
        {"oil firmware on the K8100", {"--version", "K8110 ML 1.4"}, false, false, QStringLiteral("Slick !!!"), 1},
        {"oil firmware on the K8110", {"--version", "K8110 ML 1.4"}, true, true,
         QStringLiteral("Connected - K8110 ML 1.4;"), 5},
        {"no answer to the wake-up", {"--silent"}, false, false, QStringLiteral("Error - (2) ..not running"), 1},
        {"garbage instead of ACK", {"--garbage"}, false, false, QStringLiteral("Error - (2) ..not running"), 1},
        {"no version", {"--no-version"}, false, false, QStringLiteral("Error - (1) "), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        K8100Sim sim(row.arguments, {row.k8110 ? QStringLiteral("K8110") : QStringLiteral("K8100-III")});
        ASSERT_FALSE(sim.path.isEmpty());
        // The host lives through all the rows; without this the text of one row could pass for an
        // answer in the next.
        host.texts.clear();
        std::unique_ptr<CK8100Instrument> collector(row.k8110 ? new CK8110Instrument(&host)
                                                              : new CK8100Instrument(&host));
        const auto start = platform::SteadyMilliseconds();
        EXPECT_EQ(collector->Connect(), row.connected);
        EXPECT_LT(platform::SteadyMilliseconds() - start, 15000);
        ASSERT_FALSE(host.texts.isEmpty());
        EXPECT_EQ(host.texts.last(), row.lastText);
        EXPECT_EQ(collector->IsConnectedFlag(), row.connected);
        EXPECT_EQ(collector->ModelId(), row.modelId);
        // The refused oil firmware leaves the link open for the user to see why.
        if (row.lastText == QStringLiteral("Slick !!!")) {
            EXPECT_TRUE(collector->Link().IsOpen());
        }
    }
}

TEST_F(K8100Protocol, ConnectWithoutCollectorFindsNothingOnUsb)
{
    CK8100Instrument collector(&host);
    EXPECT_FALSE(collector.Connect());
    ASSERT_FALSE(host.texts.isEmpty());
    EXPECT_EQ(host.texts.last(), QStringLiteral("Error - (3) ..not found on USB"));
    // With no device found the model stays 0, whereas a device that was found but failed to answer
    // gives 1 in the table above.
    EXPECT_EQ(collector.ModelId(), 0);
    EXPECT_FALSE(collector.IsReady());
}

// The pauses at their real length: a connect takes the sum of its fixed waits.
TEST_F(K8100Protocol, ConnectAtRealTiming)
{
    K8100Sim sim({});
    ASSERT_FALSE(sim.path.isEmpty());
    IK8100Host real;
    CK8100Instrument collector(&real);
    const auto start = platform::SteadyMilliseconds();
    ASSERT_TRUE(collector.Connect());
    // The fixed waits come to 2,110 ms, and three times 200 adds 600: 2,710 in all. The lower
    // bound of 2,700 leaves 10 ms of slack.
    const auto took = platform::SteadyMilliseconds() - start;
    // 200 + 200 + 500 + 10 + 200 + 1,000 ms and 200 ms before each of three commands.
    EXPECT_GE(took, 2700);
    EXPECT_LT(took, 10000);
}

TEST_F(K8100Protocol, DisconnectStopsTheCollectorOverUsbOnly)
{
    K8100Sim sim({});
    CK8100Instrument collector(&host);
    ASSERT_TRUE(collector.Connect());
    EXPECT_TRUE(collector.IsReady());
    EXPECT_TRUE(collector.Disconnect());
    EXPECT_FALSE(collector.IsConnectedFlag());
    EXPECT_FALSE(collector.Link().IsOpen());
    EXPECT_TRUE(sim.Log().contains(QStringLiteral("command STP;")));

    // A dump file: nothing is sent, only the flags change.
    QTemporaryDir dir;
    // With a memFile set, Find takes the file as its source in place of USB. IsReady is then true
    // although the link was closed above.
    host.memFile = dir.filePath(QStringLiteral("dump.mem"));
    ASSERT_TRUE(WriteFile(host.memFile, Pattern(64, 1)));
    ASSERT_TRUE(collector.Find());
    EXPECT_FALSE(collector.UsesUsb());
    EXPECT_TRUE(collector.IsReady());
    // The log still holds the stop from the USB part, so the count is compared, not the mere
    // presence. Disconnecting from the file also switches the instrument back to USB.
    const int stops = sim.Log().count(QStringLiteral("command STP;"));
    EXPECT_TRUE(collector.Disconnect());
    EXPECT_EQ(sim.Log().count(QStringLiteral("command STP;")), stops);
    EXPECT_TRUE(collector.UsesUsb());
}

TEST_F(K8100Protocol, ReceiveReadsBothBlocks)
{
    const QByteArray route = Pattern(1536, 3);
    const QByteArray data = Pattern(300000, 5);
    const struct {
        const char* what;
        QStringList arguments;
        bool received;
        // Kept apart from received because empty blocks are a success that leaves both images
        // empty.
        bool withImages;
        int maxMs;
    } rows[] = {
        {"valid blocks", {}, true, true, 8000},
        {"empty blocks", {"--block-reply", "BLK:0;"}, true, false, 8000},
        {"no size after BLK:", {"--block-reply", "BLK:;"}, false, false, 8000},
        {"no BLK: at all", {"--block-reply", "DATA;"}, false, false, 8000},
        {"size above the collector's memory", {"--block-reply", "BLK:400001;"}, false, false, 8000},
        {"short block", {"--short-block"}, false, false, 8000},
        {"stalled block", {"--stall-block"}, false, false, 8000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir files;
        const QString routeFile = files.filePath(QStringLiteral("route.bin"));
        const QString dataFile = files.filePath(QStringLiteral("data.bin"));
        ASSERT_TRUE(WriteFile(routeFile, route));
        ASSERT_TRUE(WriteFile(dataFile, data));
        K8100Sim sim(QStringList{"--route", routeFile, "--data", dataFile} + row.arguments);
        CK8100Instrument collector(&host);
        ASSERT_TRUE(collector.Connect());
        const auto start = platform::SteadyMilliseconds();
        EXPECT_EQ(collector.Receive(), row.received);
        EXPECT_LT(platform::SteadyMilliseconds() - start, row.maxMs);
        EXPECT_EQ(collector.RouteImage(), row.withImages ? route : QByteArray());
        EXPECT_EQ(collector.DataImage(), row.withImages ? data : QByteArray());
        // A receive makes the route project (these patterns hold no pages, so
        // no analyser project); a failed one leaves none.
        ASSERT_EQ(collector.GetProjects()->size(), row.received ? 1u : 0u);
        if (row.received) {
            EXPECT_EQ(collector.GetProjects()->at(0)->GetType(), 0);
        }
    }
}

TEST_F(K8100Protocol, DumpFileStandsForTheCollector)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        int size;
        bool received;
    } rows[] = {
        {"a dump", 4096, true},
        {"as large as the memory", CK8100Instrument::kMemorySize, true},
        {"larger than the memory", CK8100Instrument::kMemorySize + 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        host.memFile = dir.filePath(QStringLiteral("%1.mem").arg(row.size));
        const QByteArray dump = Pattern(row.size, 9);
        ASSERT_TRUE(WriteFile(host.memFile, dump));
        CK8100Instrument collector(&host);
        ASSERT_TRUE(collector.Find());
        // The size limit is inclusive: a dump of exactly kMemorySize bytes is taken, and one byte
        // more is refused.
        EXPECT_EQ(collector.Receive(), row.received);
        // The whole file ends up in the data image, and the route image stays empty even for a
        // dump that was read.
        EXPECT_EQ(collector.DataImage(), row.received ? dump : QByteArray());
        EXPECT_TRUE(collector.RouteImage().isEmpty());
    }
    CK8100Instrument cancelled(&host);
    // An empty memFile stands for a cancelled file choice: Find fails and the instrument stays on
    // USB.
    host.memFile.clear();
    EXPECT_FALSE(cancelled.Find());
    EXPECT_TRUE(cancelled.UsesUsb());
}

TEST_F(K8100Protocol, SendClearsThenUploadsInAcknowledgedChunks)
{
    const QByteArray image = Pattern(10000, 7);
    const struct {
        const char* what;
        QStringList arguments;
        bool sent;
        int maxMs;
        // A text the simulator must have logged. With chunk size 0 it is "cleared data", which
        // shows that the clearing was done before the upload failed.
        const char* logged;
    } rows[] = {
        {"plain clear", {}, true, 8000, "received 10000"},
        {"busy while clearing", {"--busy", "--busy-ms", "300"}, true, 8000, "received 10000"},
        {"one chunk for the whole image", {"--chunk", "4000"}, true, 8000, "received 10000"},
        {"chunk size 0", {"--chunk", "0"}, false, 8000, "cleared data"},
        {"a dropped chunk", {"--drop-chunk", "1"}, false, 8000, "dropped chunk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Declared before the simulator and so destroyed after it: the folder outlives the process
        // that saves into it.
        QTemporaryDir out;
        const QString upload = out.filePath(QStringLiteral("up.bin"));
        K8100Sim saving(row.arguments + QStringList{"--save", upload});
        CK8100Instrument collector(&host);
        ASSERT_TRUE(collector.Connect());
        const auto start = platform::SteadyMilliseconds();
        EXPECT_EQ(collector.SendRouteImage(image), row.sent);
        EXPECT_LT(platform::SteadyMilliseconds() - start, row.maxMs);
        const QString log = saving.Log();
        // Holds for the failing rows as well: a send that fails halfway has already cleared the
        // collector's old route.
        EXPECT_TRUE(log.contains(QStringLiteral("cleared route")));
        EXPECT_TRUE(log.contains(QLatin1String(row.logged))) << log.toStdString();
        QFile up(upload);
        if (row.sent) {
            ASSERT_TRUE(up.open(QIODevice::ReadOnly));
            EXPECT_EQ(up.readAll(), image);
            EXPECT_EQ(host.texts.last(), QStringLiteral("OK"));
        } else {
            EXPECT_EQ(host.texts.last(), QStringLiteral("Route err:2"));
        }
    }
}

// A collector that stops taking bytes: the write backs up, the filler bytes
// cannot go out either and no "ACK;" comes, so the send ends.
TEST_F(K8100Protocol, StalledUploadEndsAfterABoundedResync)
{
    K8100Sim sim({"--stop-reading", "--chunk", "100000"});
    CK8100Instrument collector(&host);
    ASSERT_TRUE(collector.Connect());
    const auto start = platform::SteadyMilliseconds();
    EXPECT_FALSE(collector.SendImage(Pattern(1 << 20, 2), QStringLiteral("Sending route")));
    EXPECT_LT(platform::SteadyMilliseconds() - start, 8000);
}

// On a healthy link every filler byte goes out: the bound is the image length.
TEST_F(K8100Protocol, ResyncOnAHealthyLinkStopsAtTheImageLength)
{
    K8100Sim sim({});
    CK8100Instrument collector(&host);
    ASSERT_TRUE(collector.Connect());
    const auto start = platform::SteadyMilliseconds();
    EXPECT_TRUE(collector.Resync(3000));
    EXPECT_LT(platform::SteadyMilliseconds() - start, CK8100Instrument::kResyncLimitMs + 2000);
    // The stand-in tells how many filler bytes it has seen; no more may come.
    QByteArray told;
    // The simulator's output may arrive in pieces, so it is gathered until the count shows up or 5
    // seconds are over. The check after the loop uses endsWith, so a higher count that arrived
    // behind it in the same read also fails the test.
    const auto deadline = platform::SteadyMilliseconds() + 5000;
    while (!told.contains("fillers 3000\n") && platform::SteadyMilliseconds() < deadline)
        if (sim.process.waitForReadyRead(200))
            told += sim.process.readAll();
    EXPECT_TRUE(told.endsWith("fillers 3000\n")) << told.toStdString();
}

TEST_F(K8100Protocol, ClearingWaitsForTheCollectorThatIsBusy)
{
    K8100Sim sim({"--busy", "--busy-ms", "400"});
    CK8100Instrument collector(&host);
    // Clearing the route connects first.
    EXPECT_TRUE(collector.ClearRoute());
    EXPECT_TRUE(collector.IsConnectedFlag());
    // Runs over the link that ClearRoute has opened; the 400 ms of busy time must not make either
    // call fail.
    EXPECT_TRUE(collector.ClearData());
    const QString log = sim.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("cleared route")));
    EXPECT_TRUE(log.contains(QStringLiteral("cleared data")));
}

TEST_F(K8100Protocol, PresenceIsProbedAtMostOnceASecond)
{
    // The empty second list keeps the simulator from being registered under a device name. It has
    // a path, but the collector cannot find it until SetDevicePath below.
    K8100Sim sim({}, {});
    ASSERT_FALSE(sim.path.isEmpty());
    CK8100Instrument collector(&host);
    EXPECT_FALSE(collector.IsReady());
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), sim.path);
    // Within the second the remembered answer stands, though a collector came.
    EXPECT_FALSE(collector.IsReady());
    // After a full second on the host the next IsReady probes again, and it opens the link itself:
    // no Connect is called in this test.
    host.Sleep(1000);
    EXPECT_TRUE(collector.IsReady());
    EXPECT_TRUE(collector.Link().IsOpen());
    // SetUp does not reset device paths, so one left here would lead later tests to a simulator
    // that is gone.
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QString());
}

TEST_F(K8100Protocol, CommandsOverAClosedLinkFailWithTheirText)
{
    CK8100Instrument collector(&host);
    collector.ShowProgress();
    char reply[4];
    // Goes in as the room in reply and comes back as the number of bytes received, here 0.
    int length = 4;
    EXPECT_FALSE(collector.ExchangeCommand("COM;", reply, length, true, 1000, QStringLiteral("Open"), 0, 100));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(host.texts.last(), QStringLiteral("Open - Err Opening FTDI"));
    // The wait is allowed 50,000 but has to give up early on a closed link: the time the host has
    // skipped must stay under 10,000.
    EXPECT_FALSE(collector.WaitAck(50000, QStringLiteral("x")));
    EXPECT_LT(host.skipped, 10000);
}

TEST_F(K8100Protocol, DevicePathsComeFromTheSettingsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cfg.ini"));
    ASSERT_TRUE(platform::WriteProfileString(ini, QStringLiteral("SerialDevices"), QStringLiteral("K8100-EX"),
                                             QStringLiteral("/dev/ttyACM3")));
    // An entry under another section must not count: the loader reports 1 path, and K8110 stays
    // unknown.
    ASSERT_TRUE(platform::WriteProfileString(ini, QStringLiteral("Other"), QStringLiteral("K8110"),
                                             QStringLiteral("/dev/ttyS0")));
    EXPECT_EQ(LoadK8100DevicePaths(ini), 1);
    EXPECT_EQ(platform::SerialLink::FindDevicePath(QStringLiteral("K8100-EX")), QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(platform::SerialLink::FindDevicePath(QStringLiteral("K8110")), QString());
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-EX"), QString());
    // A setting that names a plain file opens nothing.
    const QString plain = dir.filePath(QStringLiteral("not-a-device"));
    ASSERT_TRUE(WriteFile(plain, "x"));
    // The path is registered and the file exists, yet Connect ends with the same text as for a
    // missing device.
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), plain);
    CK8100Instrument collector(&host);
    EXPECT_FALSE(collector.Connect());
    EXPECT_EQ(host.texts.last(), QStringLiteral("Error - (3) ..not found on USB"));
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QString());
}
