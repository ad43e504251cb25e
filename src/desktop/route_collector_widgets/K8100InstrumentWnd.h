#pragma once

#include "route_collector_widgets/InstrumentWnd.h"

#include <memory>

class K8100DeviceEvents;

// The route collector's instrument window: its toolbar and USB plugging (an
// arrival repaints, a removal while connected disconnects).
class CK8100InstrumentWnd : public CInstrumentWnd
{
    Q_OBJECT
public:
    explicit CK8100InstrumentWnd(QWidget* parent = nullptr);
    ~CK8100InstrumentWnd() override;

    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 1; }
    void SetUpToolbar() override;
    bool StoreNeedsInstrument() const override { return false; }

    // Where the collector's devices appear (empty: the platform's own); tests
    // point it at a folder of their own before Create().
    static void SetDeviceFolder(const QString& folder);
    K8100DeviceEvents* DeviceEvents() const { return m_deviceEvents.get(); }

private:
    std::unique_ptr<K8100DeviceEvents> m_deviceEvents;
};

// The oil-condition collector's window: its own instrument, no package buttons.
class CK8110InstrumentWnd : public CK8100InstrumentWnd
{
    Q_OBJECT
public:
    explicit CK8110InstrumentWnd(QWidget* parent = nullptr);

    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 8; }
};

// The maker of the collector windows (commands 32867 and 32868); null for other ids.
CMyChildFrame* MakeK8100InstrumentWindow(int id);
// Adds that maker to the main frame's list.
void RegisterK8100InstrumentWindows();
