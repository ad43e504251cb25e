/*
 * Builds the collector windows: toolbar buttons chosen by what the instrument offers, a watcher
 * for device plugging, and a maker that turns a command id into a window. The device folder is one
 * static string shared by both window kinds and read in SetUpToolbar(), so a later
 * SetDeviceFolder() does not reach windows already set up.
 */
#include "route_collector_widgets/K8100InstrumentWnd.h"

#include "app/MainFrame.h"
#include "instruments/StrInstr.h"
#include "route_collector/K8100DeviceEvents.h"
#include "route_collector/K8100Instrument.h"

#include <QToolBar>

namespace {

QString& DeviceFolder()
{
    static QString folder;
    return folder;
}

} // namespace

CK8100InstrumentWnd::CK8100InstrumentWnd(QWidget* parent) : CInstrumentWnd(parent) {}

CK8100InstrumentWnd::~CK8100InstrumentWnd()
{
    // No event may reach the instrument once the base starts deleting it.
    m_deviceEvents.reset();
}

void CK8100InstrumentWnd::SetDeviceFolder(const QString& folder) { DeviceFolder() = folder; }

CInstrument* CK8100InstrumentWnd::CreateInstrument() { return new CK8100Instrument; }

void CK8100InstrumentWnd::SetUpToolbar()
{
    CInstrument* instrument = GetInstrument();
    // Without an instrument there are neither buttons nor a watcher, and DeviceEvents() stays
    // null.
    if (!instrument)
        return;
    AddToolbarButton(InstrumentCommand::Send, ToolbarImage(3), g_strInstr.Send);
    AddToolbarButton(InstrumentCommand::Receive, ToolbarImage(2), g_strInstr.Receive);
    if (instrument->HasFindCommand())
        AddToolbarButton(InstrumentCommand::Find, ToolbarImage(2), g_strInstr.Find);
    AddToolbarButton(InstrumentCommand::Store, ToolbarImage(5), g_strInstr.Store);
    if (instrument->HasDeleteCommand())
        AddToolbarButton(InstrumentCommand::Delete, ToolbarImage(4), g_strInstr.Delete);
    if (instrument->GetInstrumentType() == 1) {
        AddToolbarButton(InstrumentCommand::Import, ToolbarImage(7), g_strInstr.BDLImport);
        AddToolbarButton(InstrumentCommand::Export, ToolbarImage(8), g_strInstr.BDLExport);
    }
    // The callback captures the bare window pointer, so the watcher must not outlive the window;
    // the window owns it for that reason.
    m_deviceEvents = std::make_unique<K8100DeviceEvents>(instrument, [this] {
        update();
        if (QWidget* client = widget())
            client->update();
    });
    m_deviceEvents->Watch(DeviceFolder());
}

CK8110InstrumentWnd::CK8110InstrumentWnd(QWidget* parent) : CK8100InstrumentWnd(parent) {}

CInstrument* CK8110InstrumentWnd::CreateInstrument() { return new CK8110Instrument; }

CMyChildFrame* MakeK8100InstrumentWindow(int id)
{
    CInstrumentWnd* window = nullptr;
    if (id == 32867)
        window = new CK8100InstrumentWnd;
    else if (id == 32868)
        window = new CK8110InstrumentWnd;
    // A window whose Create() fails is deleted here, so the caller gets null just as for an
    // unknown id such as 32869.
    if (window && !window->Create()) {
        delete window;
        window = nullptr;
    }
    return window;
}

void RegisterK8100InstrumentWindows() { AddInstrumentWindowMaker(MakeK8100InstrumentWindow); }
