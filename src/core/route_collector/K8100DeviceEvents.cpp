/*
 * Ties a device watcher to one instrument: its events go to OnDeviceEvent, which repaints after
 * any disconnect.
 */
#include "route_collector/K8100DeviceEvents.h"

#include "instruments/Instrument.h"
#include "platform/DeviceWatcher.h"

K8100DeviceEvents::K8100DeviceEvents(CInstrument* instrument, std::function<void()> repaint)
    : m_instrument(instrument), m_repaint(std::move(repaint))
{
}

// Defined here because the unique_ptr needs the complete DeviceWatcher type to delete it.
K8100DeviceEvents::~K8100DeviceEvents() = default;

void K8100DeviceEvents::Watch(const QString& folder, int intervalMs)
{
    m_watcher = std::make_unique<platform::DeviceWatcher>(
        [this](bool arrived, const QString& device) { OnDeviceEvent(arrived, device); }, folder);
    m_watcher->Start(intervalMs);
}

void K8100DeviceEvents::OnDeviceEvent(bool arrived, const QString&)
{
    if (!arrived && m_instrument && m_instrument->IsReady())
        m_instrument->Disconnect();
    if (m_repaint)
        m_repaint();
}
