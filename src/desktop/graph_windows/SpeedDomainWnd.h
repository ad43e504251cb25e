#pragma once

#include "calc/Scale.h"
#include "graph/PolarCursors.h"
#include "graph_windows/GraphWnd.h"

#include <functional>
#include <memory>
#include <vector>

class CBufferNTrendCells;
class CGraphMenu;
class CINTrendGen_StaticDC;
class CLabelDlgModel;
class CSpeedLineLegend;
struct SpeedDomainMenuState;
class IGraph;
class QPainter;
class QRect;
class QWidget;
class CMovableLabel;
class INTrendProvider;
class IMovable;

// The shared front of the three speed-domain windows (amplitude and phase
// against speed, shaft centre line, phase shift): the trend buffer with one
// generator per speed-domain cell of the graph, the cursor (its position is a
// time value in every display mode; type 0 none or 1 single), the time scale,
// the canvas widgets and the bodies of the operations and steps these windows
// have in common (where a kind differs, the difference is a parameter).
//
// Without graph parameters or database there is no buffer, and every
// operation here is inert (false, 0 or null; nothing changes or is requested).
//
// Stages requested: 2 after label visibility or phase type changes, 4 after a
// grid change. Each operation that changes what the worker reads cancels the
// worker first (SetGrid only requests). User-interface thread only.
class CSpeedDomainWnd : public CGraphWnd
{
    Q_OBJECT
public:
    // Command ids of the phase-type items (type 2 and type 1).
    static constexpr int kCmdPhase180 = 33744;
    static constexpr int kCmdPhase360 = 33745;

    CSpeedDomainWnd(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~CSpeedDomainWnd() override;

    CBufferNTrendCells* GetBuffer() const { return m_buffer.get(); }
    CCursorStatPolar& GetCursor() { return m_cursor; }
    int GetCursorType() { return m_cursor.GetType(); }
    // The x axis of the trends over time, or the time window of the pairs
    // (time values, ms). Starts at 0 to 1, automatic.
    CScale& GetTimeScale() { return m_timeScale; }

    // Shared bodies of the base's operations.
    bool ContainsCell(const CDataCell* cell) const override;
    CDataCell* GetCurrentCell() override;
    bool GetPhaseType(int& type) override;
    // The cursor moved (by the user or a key): SyncTime while it is on; 0.
    virtual int OnCursorMoved();
    // A cursor's moved note: the bar follows, then OnCursorMoved.
    void RefreshCursorBar(int flags) override;
    void ReloadGraph(bool fullRescale) override;
    // The kinds' full reload (new canvases, automatic scales, stage 2).
    virtual void Reload();
    // A cell was measured since the load: Reload, true.
    bool ReloadIfChanged();
    bool ReloadIfNewData() override { return ReloadIfChanged(); }
    void SendTimeToPage() override;
    bool GetTime(double& time) override;
    void UpdateCaption() override;
    bool SaveChanges() override;
    bool IsStackedView() override { return false; }
    bool HasData() override;
    GraphView* GetGraphView() override;
    void SetGrid(int grid) override;
    void ShowLabels(bool show) override;
    bool AreLabelsShown() override;
    bool CanAddCursorLabel() override;
    // {0, "None"} and {1, "Single"}.
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    // No alarm level for these windows: level -1, false.
    bool GetAlarmLevel(int& level) const override;
    // Nothing to derive: the lines compute when they are read.
    bool Compute() override { return true; }
    // The canvas widgets in equal rows over the canvas area (nothing without
    // buffer, widgets or room).
    virtual void LayoutCanvases();
    // Switches the cursor type with its bar, relayouts when the bar comes or
    // goes and rebuilds its items; stage 4 after a relayout, else 5. False
    // without data or when the bar cannot follow.
    virtual bool ApplyCursorType(int type);

    // The kind's mode in use (0 here) and its switch (nothing here, false).
    virtual int GetViewType() const { return 0; }
    virtual bool ApplyViewType(int) { return false; }
    // A mode other than the one in use is applied; nothing without buffer.
    void SetGraphType(int type) override;

    // The grid type in use (1 to 4).
    int GetGridType() const;
    // The buffer's title (one cell: its full path; several: their names
    // joined by ", "); empty without buffer.
    QString GetTitle() const;

    // Shared helpers.
    // One item per cursor-type entry: 33555 None, 33556 Single, checked on
    // the current type.
    void AddCursorMenuItems(CGraphMenu& menu);
    // Keeps one active line among the lines a mode shows: true when a line of
    // the lists given is already active; otherwise the first line of the
    // first non-empty list becomes its generator's active line. False
    // without a first list or when all are empty.
    bool EnsureActiveLine(const std::vector<INTrendProvider*>* first,
                          const std::vector<INTrendProvider*>* second = nullptr,
                          const std::vector<INTrendProvider*>* third = nullptr);
    // Appends the line's label overlays in the line's order.
    static void AppendLineLabels(INTrendProvider* line, std::vector<IMovable*>& list);
    // Phase type 1 (0 to 360) or 2 (-180 to 180) into the view and every
    // generator; the bar is rebuilt after the reload (stage 2).
    void SetPhaseType(int type);
    // The check before a label command or view store changes the database:
    // the user holds the data write right and the database is not view-only.
    // Refused: the warning msgNoPremision is shown and false returned.
    bool CheckDataWrite();

protected:
    // The commands the three kinds handle alike, which each kind's OnCommand
    // tries before its own switch: grid 33544/33549/33550/33551 (types 1 to
    // 4), cursor none and single, 33621 automatic scales, 33630 save as
    // image, 33632 print, 33641 label visibility toggle, 33691 zoom dialog.
    // True when the id was one of these and there is a buffer; false (and
    // nothing done) otherwise.
    bool OnSharedCommand(int id);
    // The legend-position commands of the centre-line and phase-shift windows:
    // 33792 position 1, 33809 2, 33789 3, 33790 4, 33791 5 into the buffer,
    // stage 5 while the window is enabled. True for these ids with a buffer.
    bool OnLegendCommand(int id);
    // The cursor bar after the cursor type changed to type: for a cursor (type
    // not 0) its items removed, or the bar created when there was none; for
    // none its items removed and the bar destroyed. False when it could not be
    // created, or for none when there was no bar or it could not be destroyed.
    bool SwitchCursorBar(int type);
    // The worker's cancel flag is set (the stages stop at their next check).
    bool IsCancelled() const;

    // The canvas widgets, one per canvas in the kind's canvas order; owned
    // through the client widget.
    const std::vector<QWidget*>& CanvasViews() const { return m_canvasViews; }
    // A widget for canvas over pane, adopted, shown and appended.
    QWidget* AddCanvasView(IGraph* canvas, const QRect& pane);
    void DisposeCanvasViews();
    // The resize of the centre-line and phase-shift windows: the cursor bar
    // follows the width, the canvases relayout, stage 4.
    void ResizeCanvasViews();
    // A redraw request of the kinds whose widgets follow their canvases one to
    // one: repainted now, else the canvas invalidated.
    void UpdateCanvases(const std::vector<IGraph*>& canvases, int now);
    // The frame stage over the canvases; false at the first that fails.
    static bool RenderCanvasFrames(const std::vector<IGraph*>& canvases);
    static void RedrawCanvasData(const std::vector<IGraph*>& canvases);
    // The page drawing: the cursor bar, then drawCanvases into the area below
    // it, on a picture of the window's size that is stretched onto target when
    // drawCanvases succeeds; stage 4 follows. The caption is set in any case.
    // False without buffer or painter, or when drawCanvases fails.
    bool DrawWindowPicture(QPainter* painter, const QRect& target, QString* caption,
                           const std::function<bool(QPainter*, const QRect&)>& drawCanvases);
    // DrawWindowPicture of canvases in equal rows; false without canvases.
    bool DrawCanvasRows(QPainter* painter, const QRect& target, QString* caption,
                        const std::vector<IGraph*>& canvases);
    // The stored view type set, the cursor bar fitted to the cursor and the
    // canvases made anew; stage 2 and the focus to the first canvas. A legend
    // given is hidden until the new mode's lines fill it. False without buffer
    // or when the bar cannot follow.
    bool SwitchViewType(int storedViewType, CSpeedLineLegend* legendToHide = nullptr);
    // The kinds' first-canvas focus (each has its own rule).
    virtual void FocusFirstCanvas() {}
    // The common start of a cursor-bar rebuild: a dirty bar emptied. True
    // when the items are to be added (an empty bar of a single cursor with
    // data).
    bool BeginCursorBarItems();
    // The first item of the bar: the cursor's date and time.
    void AddCursorDateItem();
    // The shared part of the cursor type's toggle: the same type again turns
    // it off; a cursor turned on outside the time axis (checked when onTime)
    // starts at its end. Then ApplyCursorType and the page's time.
    void ToggleCursorType(int type, bool onTime);
    // The page's time to the cursor: in a mode with a time axis (shown), a
    // cursor turned on at time, or the cursor moved to time within the current
    // generator's time range; elsewhere only stage 5.
    void MoveCursorToTime(double time, bool shown, CINTrendGen_StaticDC* current);
    // Tab, Space and Shift+Up/Down, which the centre-line and phase-shift
    // windows handle alike: true when key was one of them.
    bool OnSharedKey(int key, unsigned flags);
    // The cursor stepped along line by a Left or Right key (single cursor
    // only), then the page's time and stage 5.
    void StepCursorAlong(INTrendProvider* line, bool next);
    // Asks whether to delete (question under the caption "Delete?") and checks
    // the data write right; true to go on.
    bool ConfirmLabelDelete(const QString& question);
    // The user label removed from line; stage 5. The context loses its overlay.
    bool DeleteLabelNow(INTrendProvider* line, CMovableLabel* label);
    // All the generator's user labels removed and stored; stage 5.
    bool DeleteUserLabelsNow(CINTrendGen_StaticDC* generator);
    // What the context menu shows at the stored context, in mode; the legend
    // item is offered when legendExists and there are several cells.
    SpeedDomainMenuState MenuStateAt(int mode, bool legendExists);
    // A new label of model's text on line anchored at (x, y), placed on
    // canvas; the labels are shown first. False when line does not take it.
    bool AddLabelNear(IGraph* canvas, INTrendProvider* line, const CLabelDlgModel& model, double x, double y);
    // The edited text and frame into label, whose line then stores its labels.
    static bool StoreLabelEdit(CMovableLabel* label, const CLabelDlgModel& model, INTrendProvider* line);
    // The overlay as a user label, or null when it is none or another kind.
    static CMovableLabel* UserLabel(IMovable* overlay);

private:
    std::unique_ptr<CBufferNTrendCells> m_buffer;
    CCursorStatPolar m_cursor;
    CScale m_timeScale{0.0, 1.0, 1};
    std::vector<QWidget*> m_canvasViews;
};
