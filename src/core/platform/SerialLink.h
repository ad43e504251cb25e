#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// A USB serial converter reached as a kernel tty: 8 data bits, no parity, one
// stop bit, raw. Reads gather: Read(n) waits until n bytes came or the read
// time-out (100 ms from the start of the call) has passed, and returns what
// came. Writes go out whole or stop when the device took nothing for the write
// time-out. One thread uses a
// link at a time.
class SerialLink
{
public:
    static constexpr int kReadTimeoutMs = 100;
    static constexpr int kWriteTimeoutMs = 100;
    static constexpr int kLatencyTimerMs = 2;

    SerialLink() = default;
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Finds the device by its description (FindDevicePath) and opens it.
    bool Open(const QString& description, int baudRate);
    // Opens a character device; any other kind of file is refused. baudRate 0
    // leaves the line speed as it is.
    bool OpenPath(const QString& path, int baudRate);
    // False when closing reported an error; the link is closed in any case.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Discards what waits in both directions.
    bool Purge();
    // A tty has no device reset: the same as Purge.
    bool Reset();
    // Bytes written (less than length only after the write time-out), -1 on error.
    int Write(const void* data, int length);
    // Bytes read within the read time-out (0 when none came), -1 on error or
    // when the device went away.
    int Read(void* buffer, int length);

    // errno of the last failed call; 0 after a call that succeeded.
    int LastError() const { return m_lastError; }
    QString Path() const { return m_path; }

    // The tty whose USB device reports this product string: a setting's path
    // first (SetDevicePath), then the USB serial devices of sysfs. Empty when
    // none matches.
    static QString FindDevicePath(const QString& description);
    // A setting that maps a description to a device path; an empty path removes it.
    static void SetDevicePath(const QString& description, const QString& path);
    // Where sysfs and the device nodes are ("/sys", "/dev"); tests point them
    // at a folder of their own. Empty restores the real ones.
    static void SetSystemRoots(const QString& sysRoot, const QString& devRoot);
    static QString UsbSerialDevicesFolder();

private:
    bool Fail(int error);
    void SetLatencyTimer();

    int m_fd = -1;
    int m_lastError = 0;
    QString m_path;
};

// Sets any line speed on an open tty (also those without a Bxxx constant).
bool SetTtyBaudRate(int fd, int baudRate);

} // namespace platform
