#pragma once

#include <functional>
#include <memory>

#include <QString>

class CInstrument;
namespace platform {
class DeviceWatcher;
}

// USB plugging as the collector's window sees it: an arrival only repaints;
// a removal while the collector still answers as ready disconnects it first.
class K8100DeviceEvents
{
public:
    K8100DeviceEvents(CInstrument* instrument, std::function<void()> repaint);
    ~K8100DeviceEvents();

    // Watches the platform's devices from the event loop (folder: where the
    // devices appear; empty for the platform's own).
    void Watch(const QString& folder = QString(), int intervalMs = 1000);
    void OnDeviceEvent(bool arrived, const QString& device);
    platform::DeviceWatcher* Watcher() const { return m_watcher.get(); }

private:
    CInstrument* m_instrument; // not owned
    std::function<void()> m_repaint;
    std::unique_ptr<platform::DeviceWatcher> m_watcher;
};
