#pragma once

#include "app/ChildFrame.h"

class I_Db;

// What the shell needs of the window of an open database. The window itself
// builds on the plant tree and the pages, which build on the shell's controls,
// so the main frame reaches it through this face and makes it through the
// maker the program registers at start-up.
class IDbWindow : public CMyChildFrame
{
    Q_OBJECT
public:
    using CMyChildFrame::CMyChildFrame;

    int GetWindowKind() const override { return MdiKindDatabase; }

    virtual I_Db* GetDb() const = 0;
    // Swaps the right pane: the route pane in place of the graph pane, or back.
    virtual void ShowRouteWindow(bool show) = 0;
    virtual bool IsRouteWindowShown() const = 0;
    // Once the window is shown: the tree's first row selected, the tree focused.
    virtual void OnOpened() = 0;
    // The refresh tick of an online database: the pages' online graphs are
    // refreshed and, when they changed, the tree is read again.
    virtual void RefreshOnlineData() = 0;
    // After the application look changed: the tree rows and the active page again.
    virtual void RebuildViews() {}
    // The data list was switched on: it shows the first cell of the tree's selection.
    virtual void ShowSelectedCellInDataList() {}
    // The frame's view switches, applied to every database window.
    virtual void ShowPreview(bool) {}
    virtual void ShowNotesPage(bool) {}
    virtual void ShowDataList(bool) {}
    // After the settings dialog ended with OK; alarmEvalChanged asks for the
    // alarms of every cell to be evaluated again first.
    virtual void ApplyChangedSettings(bool) {}
    // The frame's manual refresh: graphs reloaded, alarms evaluated, data list refreshed.
    virtual void RefreshAll() {}
    // A ribbon command while this is the active child; true when it was handled.
    virtual bool OnCommand(int) { return false; }
    // Enable and check state of such a command; false when the window does not know it.
    virtual bool OnUpdateCommand(int, bool&, bool&) { return false; }
};

using DbWindowMaker = IDbWindow* (*)(I_Db* db);

void SetDbWindowMaker(DbWindowMaker maker);
// A new window for the database, or null when no maker is registered.
IDbWindow* MakeDbWindow(I_Db* db);
