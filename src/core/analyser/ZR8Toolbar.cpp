/*
 * Builds the toolbar as a list with fixed command ids and image indexes, so leaving out an
 * optional button moves the later ones forward without changing their images; the instrument
 * overload asks the two capability questions and passes the answers on.
 */
#include "analyser/ZR8Toolbar.h"

#include "instruments/Instrument.h"

std::vector<ZR8ToolbarButton> ZR8ToolbarButtons(bool hasDisconnect, bool hasFind)
{
    std::vector<ZR8ToolbarButton> buttons;
    buttons.push_back({32885, 0, "Connect", "Connect"});
    if (hasDisconnect)
        buttons.push_back({33268, 1, "Disconnect", "Disconnect"});
    if (hasFind)
        buttons.push_back({32948, 2, "Find", "Find"});
    buttons.push_back({32841, 3, "Receive", "Receive"});
    buttons.push_back({32840, 4, "Send", "Send"});
    buttons.push_back({32853, 5, "Store", "Store"});
    buttons.push_back({33953, 7, "BDLImport", "Import"});
    buttons.push_back({33954, 8, "BDLExport", "Export"});
    return buttons;
}

std::vector<ZR8ToolbarButton> ZR8ToolbarButtons(const CInstrument& instrument)
{
    return ZR8ToolbarButtons(instrument.HasDisconnectCommand(), instrument.HasFindCommand());
}
