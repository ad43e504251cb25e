#pragma once

#include <QPoint>
#include <QString>

#include <vector>

class CDataCell;
class CScale;
class GraphView;
struct UnitDesc;
class IDataProvider;
class IGraph;
class IMovable;

// The graph window kinds, by which canvases that several windows host decide what
// to ask their owner.
enum GraphWndKind : int
{
    kGraphWndOther = 0,
    kGraphWndTime = 1,
    kGraphWndSpec = 2,
    kGraphWndOrdA = 3,
    kGraphWndOrbit = 4,
    kGraphWndStatic = 5,
    kGraphWndAPS = 6,
    kGraphWndCentLine = 7,
    kGraphWndPShift = 8,
    kGraphWndKRYL = 9,
};

// One entry of a graph window's ribbon list.
struct GraphRibbonEntry
{
    QString text;
    int value = 0;
    int commandId = 0;
    int image = -1;
};

// What a canvas, a cursor or an overlay calls back on its graph window. Every body
// is empty (or answers "no"), so a window kind overrides only what it handles.
// User-interface thread only.
class IGraphWnd
{
public:
    IGraphWnd(const IGraphWnd&) = delete;
    IGraphWnd& operator=(const IGraphWnd&) = delete;
    virtual ~IGraphWnd() = 0;

    // Mouse and keys of a canvas (client pixels of that canvas).
    virtual void OnCanvasMouseDown(unsigned flags, int x, int y);
    virtual void OnCanvasMouseMove(unsigned flags, int x, int y);
    virtual void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay);
    virtual void OnCanvasKey(int key, int repeat, unsigned flags, IGraph* canvas);
    virtual void OnCanvasWheel(unsigned flags, int delta, int x, int y, IGraph* canvas);
    virtual void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay);
    // A canvas gained (true) or lost the focus: the window repaints its frame.
    virtual void OnCanvasFocus(IGraph* canvas, bool focused);
    // GraphWndKind of the window; kGraphWndOther unless a kind says.
    virtual int GetGraphWndKind();

    virtual void RefreshCursorBar(int flags);
    // sender: the cursor after a typed change, a canvas's data object after a drag.
    virtual void UpdateCursorBar(void* sender);
    virtual void SyncDataList(unsigned flags, QPoint point);
    virtual bool IsStackedView();
    virtual bool IsCanvasSelected(IGraph* canvas);
    virtual void SelectCanvas(IGraph* canvas);
    // Appends the overlays the window keeps for the line; the result is ignored.
    virtual bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items);
    virtual GraphView* GetGraphView();
    virtual void SendTimeToPage();
    virtual void UpdateCaption();
    virtual void Rebuild();
    virtual bool GetExtraTitle(QString& text);
    virtual void RefreshDocumentViews();
    virtual void RestartLoad();
    virtual void OnScalesReady();
    virtual void OnDataReady();
    virtual void OnNcPaint();

    // The window's worker as the canvases use it: a pass from stage, the worker's
    // state (0 quit, 1 idle, above 1 a pass runs) and a cancel that waits until it
    // is idle. A window forwards them to its IGraphThread.
    virtual bool RequestStage(int stage);
    virtual int GetWorkerState();
    virtual void CancelWorker();
    // The worker posts its scales-ready message (OnScalesReady follows, queued).
    virtual void PostScalesReady();

    // Scale groups of the static-value window: trends of one group share a Y range.
    // GetScaleGroup: -1 when the window has no groups or the trend none.
    virtual int GetScaleGroup(int trend);
    virtual int GetScaleGroupCount();
    virtual void ApplyGroupScale(int group, const CScale& scale);

    // What the database window and its data list ask of the window: the cell
    // it shows (null none), its current record time (a time value, false when
    // it has none) and a move to another record time.
    virtual CDataCell* GetCurrentCell();
    virtual bool GetCurrentRecordTime(double& time);
    virtual void GoToRecordTime(double time);
    // Trend windows: the unit their values are shown in; false for others.
    virtual bool GetStaticDisplayUnit(UnitDesc& unit);
    // Windows with a phase trend: the range their phases are shown in (1 from
    // 0° to 360°, 2 from -180° to 180°); false for others.
    virtual bool GetPhaseType(int& type);

    // What the plant tree and the cell dialog ask of a window on a page:
    // whether it shows the cell, its worst severity id (-1 none), a reload
    // (fullRescale: the scales are computed again), the unit its cell's
    // values are shown in ("no unit" when it has none), and the entries of
    // the ribbon's "Graph Type" drop-down ({text, command id, image}) and of
    // the cursor "Type" drop-down ({cursor type 0 to 9 in value, text}).
    virtual bool ContainsCell(const CDataCell* cell) const;
    virtual bool GetAlarmLevel(int& level) const;
    virtual void ReloadGraph(bool fullRescale);
    virtual UnitDesc GetDisplayUnit() const;
    virtual void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries);
    virtual void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries);

    // What the page, the ribbon and the other windows of a page ask of a
    // graph window (every body answers "no" or does nothing here).
    // ReceiveCursor: another window's cursor x; a window takes it only from a
    // sender of its own kind (sender null: from the user). SetSaveOnClose
    // false: the window stores nothing as it closes (its cell is deleted).
    virtual bool ReceiveCursor(double x, IGraphWnd* sender);
    virtual void SetSaveOnClose(bool save);
    virtual bool HasData();
    virtual void SetGrid(int grid);
    virtual void AutoScale();
    virtual void OpenZoomDialog();
    virtual void ShowLabels(bool show);
    virtual bool HasLabels();
    virtual bool AreLabelsShown();
    virtual void OpenUnitDialog();
    virtual bool HasXUnit();
    virtual void ChangeXUnit();
    virtual bool CanAddCursorLabel();
    virtual void AddCursorLabel();
    virtual void SetCursorType(int type);
    virtual void SetGraphType(int type);
    virtual bool CanSelectData();
    virtual void ReloadOrRelayout();
    // What the ribbon asks of a spectrum window (the others answer no): whether
    // its quantity can be switched, its x-axis mode (1 Hz, 2 RPM, 3 CPS, 4 CPM,
    // 5 orders; 0 none), its cursor type (0 none) and whether its bearing
    // mark lines can scroll to the next bearing.
    virtual bool CanSwitchQuantity();
    virtual int GetAxisXMode();
    virtual int GetCursorMode();
    virtual bool CanScrollLine();
    // A command of the window's context menu or of the ribbon; true when handled.
    virtual bool OnCommand(int id);

protected:
    IGraphWnd() = default;
};
