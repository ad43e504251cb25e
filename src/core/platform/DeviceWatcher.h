#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

namespace platform {

// Tells when USB serial devices arrive and go by polling the folder of the USB
// serial devices (SerialLink::UsbSerialDevicesFolder unless told another). The
// handler runs on the thread whose event loop drives the timer; tests call Poll
// or Inject themselves.
class DeviceWatcher
{
public:
    using Handler = std::function<void(bool arrived, const QString& device)>;

    explicit DeviceWatcher(Handler handler, const QString& folder = QString());
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // Polls every intervalMs from the event loop; the devices present now count
    // as known, so only later changes are reported.
    void Start(int intervalMs = 1000);
    void Stop();
    // Compares the folder with what it held last time; removals first, then
    // arrivals, each in name order.
    void Poll();
    // Reports an event as if it had been seen.
    void Inject(bool arrived, const QString& device);
    QStringList Known() const { return m_known; }

private:
    QStringList List() const;

    Handler m_handler;
    QString m_folder;
    QStringList m_known;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace platform
