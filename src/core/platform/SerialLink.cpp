#include "platform/SerialLink.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct Roots
{
    std::mutex lock;
    QString sys = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
    QMap<QString, QString> paths; // description -> device path
};

Roots& GetRoots()
{
    static Roots roots;
    return roots;
}

// The product string of the USB device above a tty's sysfs folder: the interface
// folder holds the tty, the device folder above it the product.
QString ProductOf(const QString& ttyFolder)
{
    QDir dir(QFileInfo(ttyFolder).canonicalFilePath());
    for (int up = 0; up < 4 && !dir.isRoot(); ++up) {
        QFile product(dir.filePath(QStringLiteral("product")));
        if (product.open(QIODevice::ReadOnly))
            return QString::fromUtf8(product.readAll()).trimmed();
        if (!dir.cdUp())
            break;
    }
    return {};
}

int RemainingMs(std::int64_t deadline)
{
    const std::int64_t left = deadline - SteadyMilliseconds();
    return left > 0 ? int(left) : 0;
}

} // namespace

SerialLink::~SerialLink() { Close(); }

bool SerialLink::Fail(int error)
{
    m_lastError = error ? error : EIO;
    return false;
}

bool SerialLink::Open(const QString& description, int baudRate)
{
    Close();
    const QString path = FindDevicePath(description);
    if (path.isEmpty())
        return Fail(ENODEV);
    return OpenPath(path, baudRate);
}

bool SerialLink::OpenPath(const QString& path, int baudRate)
{
    Close();
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW-free on purpose: /dev/serial/by-id names are links. The kind is
    // checked on the opened descriptor, so a swapped file cannot slip in.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    termios tio {};
    if (tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(error);
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0 || (baudRate > 0 && !SetTtyBaudRate(fd, baudRate))) {
        const int error = errno;
        ::close(fd);
        return Fail(error);
    }
    m_fd = fd;
    m_path = path;
    SetLatencyTimer();
    if (!Purge()) {
        const int error = m_lastError;
        Close();
        return Fail(error);
    }
    m_lastError = 0;
    return true;
}

void SerialLink::SetLatencyTimer()
{
    // Only real converters have it, and only when we may write it.
    QFile timer(UsbSerialDevicesFolder() + QLatin1Char('/') + QFileInfo(m_path).fileName() +
                QStringLiteral("/latency_timer"));
    if (timer.exists() && timer.open(QIODevice::WriteOnly))
        timer.write(QByteArray::number(kLatencyTimerMs));
}

bool SerialLink::Close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    m_path.clear();
    if (::close(fd) != 0)
        return Fail(errno);
    return true;
}

bool SerialLink::Purge()
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (tcflush(m_fd, TCIOFLUSH) != 0)
        return Fail(errno);
    m_lastError = 0;
    return true;
}

bool SerialLink::Reset() { return Purge(); }

int SerialLink::Write(const void* data, int length)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return -1;
    }
    const auto* bytes = static_cast<const char*>(data);
    int written = 0;
    // The time-out counts from the last progress, as a device that takes its
    // bytes slowly is still taking them.
    std::int64_t deadline = SteadyMilliseconds() + kWriteTimeoutMs;
    while (written < length) {
        const ssize_t n = ::write(m_fd, bytes + written, size_t(length - written));
        if (n > 0) {
            written += int(n);
            deadline = SteadyMilliseconds() + kWriteTimeoutMs;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Fail(errno);
            return -1;
        }
        const int wait = RemainingMs(deadline);
        if (wait == 0)
            break;
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) {
            Fail(errno);
            return -1;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            Fail(EIO);
            return -1;
        }
    }
    m_lastError = 0;
    return written;
}

int SerialLink::Read(void* buffer, int length)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return -1;
    }
    auto* bytes = static_cast<char*>(buffer);
    int got = 0;
    const std::int64_t deadline = SteadyMilliseconds() + kReadTimeoutMs;
    while (got < length) {
        const ssize_t n = ::read(m_fd, bytes + got, size_t(length - got));
        if (n > 0) {
            got += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Fail(errno);
            return -1;
        }
        const int wait = RemainingMs(deadline);
        if (wait == 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) {
            Fail(errno);
            return -1;
        }
        // A raw tty reads 0 both for "nothing yet" and after a hang-up; only the
        // hang-up flag tells them apart. What is still buffered is read first.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            const ssize_t last = ::read(m_fd, bytes + got, size_t(length - got));
            if (last > 0) {
                got += int(last);
                continue;
            }
            Fail(EIO);
            return -1;
        }
    }
    m_lastError = 0;
    return got;
}

QString SerialLink::FindDevicePath(const QString& description)
{
    if (description.isEmpty())
        return {};
    Roots& roots = GetRoots();
    QString devRoot;
    {
        std::lock_guard<std::mutex> guard(roots.lock);
        const auto it = roots.paths.constFind(description);
        if (it != roots.paths.constEnd())
            return it.value();
        devRoot = roots.dev;
    }
    const QDir devices(UsbSerialDevicesFolder());
    for (const QString& name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (ProductOf(devices.filePath(name)) == description)
            return devRoot + QLatin1Char('/') + name;
    }
    return {};
}

void SerialLink::SetDevicePath(const QString& description, const QString& path)
{
    Roots& roots = GetRoots();
    std::lock_guard<std::mutex> guard(roots.lock);
    if (path.isEmpty())
        roots.paths.remove(description);
    else
        roots.paths.insert(description, path);
}

void SerialLink::SetSystemRoots(const QString& sysRoot, const QString& devRoot)
{
    Roots& roots = GetRoots();
    std::lock_guard<std::mutex> guard(roots.lock);
    roots.sys = sysRoot.isEmpty() ? QStringLiteral("/sys") : sysRoot;
    roots.dev = devRoot.isEmpty() ? QStringLiteral("/dev") : devRoot;
}

QString SerialLink::UsbSerialDevicesFolder()
{
    Roots& roots = GetRoots();
    std::lock_guard<std::mutex> guard(roots.lock);
    return roots.sys + QStringLiteral("/bus/usb-serial/devices");
}

} // namespace platform
