// The collector trial by hand: the lines "k8100sim --measure" prints after its
// terminal, pasted into cfg.ini (UTF-16 with a byte-order mark, as the program
// keeps it), map the collector to that terminal, and the collector connects.
#include "K8100SimSupport.h"

#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(K8100SimCfgLines, TheLinesItPrintsMapTheCollectorToItsTerminal)
{
    // The system roots are static state of the process, so they point to an empty folder for this
    // test and are set back with empty strings at the end.
    QTemporaryDir sysRoot;
    ASSERT_TRUE(sysRoot.isValid());
    platform::SerialLink::SetSystemRoots(sysRoot.path(), sysRoot.path());
    CK8100Instrument::ResetPresenceProbe();

    QProcess sim;
    sim.start(QStringLiteral(PVX_K8100SIM), {QStringLiteral("--measure")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    QStringList lines;
    const auto deadline = platform::SteadyMilliseconds() + 5000;
    // One chunk from the pipe may hold several lines, so buffered lines are taken first; a wait
    // for new data would stall on them. The loop ends at three lines or after five seconds.
    while (lines.size() < 3 && platform::SteadyMilliseconds() < deadline) {
        if (sim.canReadLine())
            lines << QString::fromLocal8Bit(sim.readLine()).chopped(1);
        else
            sim.waitForReadyRead(200);
    }
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("PTY /dev/"))) << lines[0].toStdString();
    // The prefix "PTY " is four characters long, which leaves a path beginning with /dev/.
    const QString terminal = lines[0].mid(4);
    EXPECT_EQ(lines[1], QStringLiteral("[SerialDevices]"));
    EXPECT_EQ(lines[2], QStringLiteral("K8100-III=") + terminal);

    QTemporaryDir folder;
    const QString cfg = folder.filePath(QStringLiteral("cfg.ini"));
    const QString text = QStringLiteral("[Other]\r\nOneInstance=1\r\n") + lines[1] + QStringLiteral("\r\n") + lines[2] +
                         QStringLiteral("\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(utf16.encode(text)), 0);
    // Closing flushes the buffered bytes, so the loader, which gets only the path, finds the full
    // text.
    file.close();

    EXPECT_EQ(LoadK8100DevicePaths(cfg), 1);
    FastHost host;
    CK8100Instrument collector(&host);
    EXPECT_TRUE(collector.Connect()) << host.texts.join(QLatin1Char('|')).toStdString();
    collector.Disconnect();

    // The loaded mapping outlives the collector, so it is cleared for the tests that follow.
    platform::SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QString());
    platform::SerialLink::SetSystemRoots(QString(), QString());
    sim.closeWriteChannel();
    if (!sim.waitForFinished(3000))
        sim.kill();
    // Collects the process after a kill; if it has already ended, this returns at once.
    sim.waitForFinished(3000);
}

} // namespace
