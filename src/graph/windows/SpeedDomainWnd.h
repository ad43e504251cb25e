#pragma once

#include "calc/Scale.h"
#include "graph/PolarCursors.h"
#include "graph/windows/GraphWnd.h"

#include <memory>
#include <vector>

class CBufferNTrendCells;
class CGraphMenu;
class CMovableLabel;
class INTrendProvider;
class IMovable;

// The shared front of the three speed-domain windows (amplitude and phase
// against speed, shaft centre line, phase shift): the trend buffer with one
// generator per speed-domain cell of the graph, the cursor (its position is a
// time value in every display mode; type 0 none or 1 single), the time scale
// and the bodies of the base's operations these windows have in common.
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
    // The cursor moved (by the user or a key): SyncTime while it is on; 0.
    virtual int OnCursorMoved();
    // A cursor's moved note: the bar follows, then OnCursorMoved.
    void RefreshCursorBar(int flags) override;
    void ReloadGraph(bool fullRescale) override;
    // The kinds' full reload (new canvases, automatic scales, stage 2).
    virtual void Reload();
    // A cell was measured since the load: Reload, true.
    bool ReloadIfChanged();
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
    // The overlay as a user label, or null when it is none or another kind.
    static CMovableLabel* UserLabel(IMovable* overlay);

private:
    std::unique_ptr<CBufferNTrendCells> m_buffer;
    CCursorStatPolar m_cursor;
    CScale m_timeScale{0.0, 1.0, 1};
};
