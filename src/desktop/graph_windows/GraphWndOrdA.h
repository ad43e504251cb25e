#pragma once

#include "graph/Cursors.h"
#include "graph_windows/GraphWndDyn.h"

#include <memory>
#include <vector>

class CBuffer_OrdA;
class CGraphMenu;
class CMovableLabel;
class IDataProvider;
class IProviderTrend;

// The order-analysis window (order cells): the amplitude of the current record,
// amplitude and phase, amplitude with the trend of the order under the cursor,
// a waterfall of the shown records, or one amplitude pane per shown record.
// Owns the record buffer and the order and trend cursors; the canvases, lines
// and scales are the shared ones of CGraphWndDyn.
//
// Scales are fitted at stage 3 while their automatic flag is set; the amplitude
// axis always starts at 0 unless a fixed range applies. Stages requested: 2
// after Reload and mode changes, 3 after AutoScale, 4 after a resize, 5 after
// label edits and cursor moves.
//
// Commands that store labels first check the data write right and that the
// database is not view-only; refused, the warning shows and no dialog opens.
class GraphWnd_OrdA : public CGraphWndDyn
{
    Q_OBJECT
public:
    static constexpr int kCmdViewAmplitude = 33734;
    static constexpr int kCmdViewAmplitudePhase = 33736;
    static constexpr int kCmdViewAmplitudeTrend = 33740;
    static constexpr int kCmdViewStacked = 33741;
    static constexpr int kCmdViewWaterfall = 33742;

    GraphWnd_OrdA(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_OrdA() override;

    CBuffer_OrdA* GetBuffer() const { return m_buffer.get(); }
    CCursorDynamic& GetOrderCursor() { return m_cursor; }
    CCursorStatic& GetTrendCursor() { return m_trendCursor; }

    int GetGraphWndKind() override { return kGraphWndOrdA; }
    int GetDefaultViewType() const override;
    int GetOwnCursorType() override { return m_cursor.GetType(); }
    void Reload(bool full) override;
    void UpdateCaption() override;
    bool SaveChanges() override;
    bool IsStackedView() override;
    bool HasData() override;
    bool HasLabels() override { return GetViewType() != kDynViewWaterfall; }
    bool CanSelectData() override { return true; }
    void AutoScale() override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    // Stores the mode, makes its canvases and scales follow; stage 2. False when
    // the cursor bar cannot follow the cursor type.
    bool ApplyViewType(int mode);

    QString GetRecordCaption() const;

    // Commands and the context menu (GraphWndOrdACommands.cpp).
    bool OnCommand(int id) override;
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    // The menu of the stored context (overlay and canvas) as data.
    CGraphMenu BuildContextMenu();
    void OpenZoomDialog() override;
    void OpenUnitDialog() override;
    // 1 ascending, 2 descending.
    void SetOrderType(int type);

    // Cursors, bar, keys, labels and time (GraphWndOrdACursors.cpp).
    // "None" and "Single".
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetCursorType(int type) override;
    bool ApplyCursorType(int type);
    void RebuildCursorBar() override;
    void RefreshCursorBar(int flags) override;
    // A canvas let a dragged movable go (the order or trend cursor).
    void UpdateCursorBar(void* sender) override;
    void OnCursorMoved(void* moved);
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    bool ReceiveCursor(double x, IGraphWnd* sender) override;
    bool CanAddCursorLabel() override;
    void AddCursorLabel() override;
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    // The movables an order canvas draws for its line: that line's labels
    // while it is one of the current panes' lines (none in the waterfall).
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    bool CollectMovables(IProviderLine* line, std::vector<IMovable*>& items);

    // The trend pane (GraphWndOrdATrend.cpp). Providers report the active trend.
    IProviderTrend* GetCurrentTrendProvider();
    // Union of the providers' time (value) ranges; false when one fails or the
    // worker is cancelled (the scale untouched), 0 to 1 when none gave a range.
    bool TrendTimeRange(CScale& scale);
    bool TrendValueRange(CScale& scale);
    // One value scale per provider; the automatic ones share one range.
    bool TrendScales();
    // The trend cursor onto the current record's time, snapped to the trend.
    void PlaceTrendCursor();

    // Worker stages.
    bool PrepareMode() override;
    bool Load() override;
    bool Compute() override;
    bool CalcScales() override;
    void Finish() override;

protected:
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;
    IGraph* NewLineCanvas(int type) override;
    IGraph* NewWaterfallCanvas() override;
    bool FillStackedLines() override;
    void BindLineCanvas(IGraph* canvas, IProviderLine* line, CScale& yScale) override;
    void BindWaterfallCanvas(IGraph* canvas) override;
    bool TrendPaneStep() override;

private:
    void FlagRecordScales();
    void StepRecords(int key, bool shift);
    void StepCursor(bool right);
    // Labels: the line of the context canvas and the context overlay when it
    // is still one of that line's labels.
    IProviderLine* ContextLine();
    CMovableLabel* LiveContextLabel(IProviderLine* line);
    void ShowUserLabels();
    // After a label change of the line whose store was refused (the database
    // said why): the line shows again what the database holds.
    void ShowStoredLabelsOf(IProviderLine* line);
    void AddLabelAtPoint();
    void AddLabelAtCursor(IGraph* canvas, IProviderLine* line);
    void EditContextLabel();
    void DeleteContextLabel();
    void DeleteAllUserLabels();
    void SaveContextLabelAsUser();
    void AutoScaleContextPane();
    void SetDetectType(int type);
    void SortBy(int key);
    void SetGeneratedLabels(int layer);
    void ExportTrend();
    static double MiddleOf(IGraph* canvas);

    std::unique_ptr<CBuffer_OrdA> m_buffer;
    CCursorDynamic m_cursor;
    CCursorStatic m_trendCursor;
    // What the trend canvas reads: the providers and their value scales.
    std::vector<IDataProvider*> m_trendCanvasProviders;
    std::vector<CScale*> m_trendCanvasScales;
    // The trend pane's cursor is being dragged (its release selects a record).
    bool m_trendCursorDragged = false;
};
