/*
 * Drives the serial link against a pseudo-terminal, so that reads, writes, purges and time-outs
 * run through a real tty without a device. The fixture opens the near end by its path, and the
 * tests play the device by writing to or reading from the far end. Tests without the fixture cover
 * refused paths, finding a device in a made-up sysfs tree, and the folder watcher. The lookup
 * settings are static, so the test that changes them puts them back at its end.
 */
#include "platform/Clock.h"
#include "platform/DeviceWatcher.h"
#include "platform/SerialLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::SerialLink;

namespace {

// The far end of a pseudo-terminal; the link opens the near end by its path.
class PtyPair
{
public:
    PtyPair()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The near end can't be opened before grantpt and unlockpt have succeeded. If a step
        // fails, path stays empty, and the fixture's SetUp stops the test on that.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = QString::fromLocal8Bit(ptsname(master));
    }
    ~PtyPair() { CloseMaster(); }
    void CloseMaster()
    {
        if (master >= 0)
            ::close(master);
        // With -1 stored a second call does nothing, so a test may close the far end early and the
        // destructor can still call this.
        master = -1;
    }
    void Send(const QByteArray& bytes) const
    {
        // A short write fails here too. The assertion leaves just this helper, so the calling test
        // goes on after the failure.
        ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Everything that arrives until count bytes came or a second passed.
    QByteArray Take(int count) const
    {
        QByteArray got;
        const auto deadline = platform::SteadyMilliseconds() + 1000;
        while (got.size() < count && platform::SteadyMilliseconds() < deadline) {
            pollfd p{master, POLLIN, 0};
            // Waiting in slices of 50 ms lets the loop look at the deadline again; a time-out or
            // an interrupted poll simply goes round once more.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // The read isn't cut to count, so the result can be longer than what was asked for.
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, int(n));
        }
        return got;
    }

    int master = -1;
    QString path;
};

class SerialLinkPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.path.isEmpty());
        ASSERT_TRUE(link.OpenPath(pty.path, 1500000)) << link.LastError();
    }
    // Declared before link, so the link is destroyed first, while the far end still exists.
    PtyPair pty;
    SerialLink link;
};

} // namespace

TEST_F(SerialLinkPty, ReadGathersPiecesUpToTheCount)
{
    QByteArray sent;
    // 7 and 256 share no factor, so the pattern repeats after 256 bytes and not at the 100-byte
    // borders of the pieces: a lost or swapped piece changes the result.
    for (int i = 0; i < 1000; ++i)
        sent.append(char(i * 7));
    // Ten pieces come from another thread while Read waits, so one call has to join them to 1000
    // bytes.
    std::thread writer([&] {
        for (int piece = 0; piece < 10; ++piece) {
            pty.Send(sent.mid(piece * 100, 100));
            std::this_thread::yield();
        }
    });
    QByteArray got(1000, '\0');
    const int n = link.Read(got.data(), 1000);
    // The thread uses sent and pty by reference, so it has to end before they go out of scope.
    writer.join();
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(got, sent);
}

TEST_F(SerialLinkPty, ReadReturnsWhatCameWithinTheTimeOut)
{
    const struct {
        const char* what;
        QByteArray sent;
        int asked;
        int expected;
    } rows[] = {
        {"partial data", QByteArray("ACK"), 4, 3},
        {"nothing", QByteArray(), 1, 0},
        {"more than asked stays for the next read", QByteArray("BLK:10;"), 4, 4},
    };
    for (const auto& row : rows) {
        // Bytes left over from one row would otherwise count as data of the next.
        ASSERT_TRUE(link.Purge());
        if (!row.sent.isEmpty())
            pty.Send(row.sent);
        char buffer[16] = {};
        const auto start = platform::SteadyMilliseconds();
        EXPECT_EQ(link.Read(buffer, row.asked), row.expected) << row.what;
        const auto took = platform::SteadyMilliseconds() - start;
        EXPECT_EQ(QByteArray(buffer, row.expected), row.sent.left(row.expected)) << row.what;
        // A read that falls short must have waited out its time-out, less 5 ms of tolerance. A
        // full read may return at once and isn't timed.
        if (row.expected < row.asked) {
            EXPECT_GE(took, SerialLink::kReadTimeoutMs - 5) << row.what;
            EXPECT_LT(took, 1000) << row.what;
        }
    }
}

TEST_F(SerialLinkPty, LongWriteArrivesWholeWhileTheFarEndReads)
{
    QByteArray image(256 * 1024, '\0');
    // 251 divides no power of two, so a block of such a size that is lost or repeated shifts the
    // pattern. The values include control codes such as 0x03, 0x0D and 0x11, which a tty that
    // isn't in raw mode would act on.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);
    QByteArray got;
    std::thread reader([&] { got = pty.Take(image.size()); });
    EXPECT_EQ(link.Write(image.constData(), int(image.size())), image.size());
    // Until the join, got belongs to the reader thread; looking at it sooner would be a data race.
    reader.join();
    EXPECT_EQ(got.size(), image.size());
    EXPECT_EQ(got, image);
}

TEST_F(SerialLinkPty, WriteStopsWhenTheFarEndTakesNothing)
{
    // Nobody reads the far end: the tty's buffer fills and the write gives up.
    QByteArray image(4 * 1024 * 1024, 'x');
    const int n = link.Write(image.constData(), int(image.size()));
    // Part of the 4 MiB fits the buffer before it is full, so the count is above zero but short of
    // the whole.
    EXPECT_GT(n, 0);
    EXPECT_LT(n, image.size());
}

TEST_F(SerialLinkPty, PurgeDiscardsWaitingBytes)
{
    pty.Send("stale reply;");
    // The bytes are in the tty once the far end's write returned.
    ASSERT_TRUE(link.Purge());
    char buffer[16];
    // Without the purge this would return the 12 bytes of the stale reply.
    EXPECT_EQ(link.Read(buffer, 16), 0);
    pty.Send("ACK;");
    EXPECT_EQ(link.Read(buffer, 4), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("ACK;"));
    EXPECT_TRUE(link.Reset());
}

TEST_F(SerialLinkPty, DeviceThatGoesAwayFailsTheRead)
{
    // Closing the far end hangs up the tty. Read has to report that as -1, since 0 stands for a
    // time-out without data.
    pty.CloseMaster();
    char buffer[4];
    EXPECT_EQ(link.Read(buffer, 4), -1);
    EXPECT_NE(link.LastError(), 0);
}

TEST(SerialLink, OnlyCharacterDevicesOpen)
{
    QTemporaryDir dir;
    // The file has the name of a tty but is a plain file, so the refusal must come from its type
    // and not from its name.
    const QString file = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SerialLink link;
    EXPECT_FALSE(link.OpenPath(file, 0));
    EXPECT_EQ(link.LastError(), ENOTTY);
    EXPECT_FALSE(link.OpenPath(dir.filePath(QStringLiteral("missing")), 0));
    EXPECT_FALSE(link.IsOpen());
    char byte = 0;
    // A link that isn't open answers -1 as well, which keeps this apart from a time-out.
    EXPECT_EQ(link.Read(&byte, 1), -1);
    EXPECT_EQ(link.Write(&byte, 1), -1);
}

// sysfs as the kernel lays it out: the tty's entry links into the interface
// folder, whose parent is the USB device with its product string.
TEST(SerialLink, DeviceIsFoundByItsProductString)
{
    QTemporaryDir root;
    const QDir sys(root.path());
    const struct {
        const char* tty;
        const char* product;
    } devices[] = {{"ttyUSB0", "FT232R USB UART"}, {"ttyUSB1", "K8100-III"}};
    ASSERT_TRUE(sys.mkpath(QStringLiteral("bus/usb-serial/devices")));
    for (const auto& d : devices) {
        // For ttyUSB1 this gives devices/usb1/1-1, with the entry in 1-1:1.0/ttyUSB1 below it. The
        // product file lies two levels above the tty's entry, and the lookup has to climb there
        // from the link's target.
        const QString usb = QStringLiteral("devices/usb1/1-%1").arg(QLatin1String(d.tty).right(1));
        const QString iface = usb + QStringLiteral("/1-1:1.0/") + QLatin1String(d.tty);
        ASSERT_TRUE(sys.mkpath(iface));
        QFile product(sys.filePath(usb + QStringLiteral("/product")));
        ASSERT_TRUE(product.open(QIODevice::WriteOnly));
        // The kernel ends such attributes with a newline, so the lookup has to drop it before it
        // compares.
        product.write(QByteArray(d.product) + '\n');
        product.close();
        ASSERT_TRUE(QFile::link(sys.filePath(iface),
                                sys.filePath(QStringLiteral("bus/usb-serial/devices/") + QLatin1String(d.tty))));
    }
    SerialLink::SetSystemRoots(root.path(), QStringLiteral("/devroot"));
    EXPECT_EQ(SerialLink::FindDevicePath(QStringLiteral("K8100-III")), QStringLiteral("/devroot/ttyUSB1"));
    // K8100-EX shares its first letters with the device present, which must not be enough for a
    // match.
    EXPECT_EQ(SerialLink::FindDevicePath(QStringLiteral("K8100-EX")), QString());
    EXPECT_EQ(SerialLink::FindDevicePath(QString()), QString());
    // A setting wins over sysfs.
    SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QStringLiteral("/dev/pts/77"));
    EXPECT_EQ(SerialLink::FindDevicePath(QStringLiteral("K8100-III")), QStringLiteral("/dev/pts/77"));
    // An empty path removes the setting, and the lookup goes back to sysfs.
    SerialLink::SetDevicePath(QStringLiteral("K8100-III"), QString());
    EXPECT_EQ(SerialLink::FindDevicePath(QStringLiteral("K8100-III")), QStringLiteral("/devroot/ttyUSB1"));
    SerialLink link;
    EXPECT_FALSE(link.Open(QStringLiteral("K8100-EX"), 250000));
    SerialLink::SetSystemRoots(QString(), QString());
}

TEST(DeviceWatcher, ReportsArrivalsAndRemovals)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("ttyUSB0")));
    std::vector<std::pair<bool, QString>> seen;
    platform::DeviceWatcher watcher([&](bool arrived, const QString& name) { seen.emplace_back(arrived, name); },
                                    root.path());
    // ttyUSB0 was there when the watcher was built, so it counts as known and isn't reported as an
    // arrival.
    watcher.Poll();
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("ttyUSB1")));
    ASSERT_TRUE(folder.rmdir(QStringLiteral("ttyUSB0")));
    watcher.Poll();
    // The removal comes first although ttyUSB1 was created before ttyUSB0 went: the order within a
    // poll isn't the order of the changes.
    const std::vector<std::pair<bool, QString>> expected{{false, QStringLiteral("ttyUSB0")},
                                                          {true, QStringLiteral("ttyUSB1")}};
    EXPECT_EQ(seen, expected);
    watcher.Poll();
    EXPECT_EQ(seen.size(), 2u);
    // Calls the callback directly, with no folder entry of that name behind it.
    watcher.Inject(true, QStringLiteral("ttyUSB9"));
    EXPECT_EQ(seen.back(), std::make_pair(true, QStringLiteral("ttyUSB9")));
}
