#pragma once

#include "route_collector_widgets/InstrumentWnd.h"

// The portable analyser's instrument window: its instrument and its toolbar;
// the projects, their route tree panes and the commands are the base's.
class CZR8ProInstrumentWnd : public CInstrumentWnd
{
    Q_OBJECT
public:
    explicit CZR8ProInstrumentWnd(QWidget* parent = nullptr);

    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 2; }
    void SetUpToolbar() override { BuildToolbar(); }
    bool StoreNeedsInstrument() const override { return true; }

    // Connect, Find (when the instrument asks for it), Receive, Send, Store,
    // Import and Export.
    void BuildToolbar();
    // The picture of an image index of the analyser's toolbar strip.
    static QIcon ToolbarIcon(int image);
};

// The older model's window: the same window over its own instrument.
class CZR7InstrumentWnd : public CZR8ProInstrumentWnd
{
    Q_OBJECT
public:
    explicit CZR7InstrumentWnd(QWidget* parent = nullptr);

    CInstrument* CreateInstrument() override;
    int GetInstrumentType() const override { return 6; }
};

// The maker of the analyser windows (commands 32865 and 32866); null for other ids.
CMyChildFrame* MakeZR8InstrumentWindow(int id);
// Adds that maker to the main frame's list and gives the analyser models the
// program's folder picker and message boxes.
void RegisterZR8InstrumentWindows();
