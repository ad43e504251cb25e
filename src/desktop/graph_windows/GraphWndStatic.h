#pragma once

#include "calc/Scale.h"
#include "graph/Cursors.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/StaticWndRules.h"

#include <memory>
#include <vector>

class CBufferTrendCells;
class CGraphStatic;
class CMovableLegend;
class IDataProvider;
class IProviderTrend;

// The static-value trend window (wideband, envelope wideband, manual, DC, SMAX,
// speed, process-speed and binary-input cells): one trend per cell of the
// graph, all in one canvas with one value axis per group of trends sharing a
// unit (view 1), or one canvas per trend of the shown page (view 3, at most
// StackedGraphCnt trends around the current one). One time cursor, user
// labels, the trend limit overlay and a legend when it shows several trends.
//
// Stages requested by cause: 2 after view, unit, label-display, grid and key
// steps and on Reload; 3 after AutoScale; 4 after a resize, a cursor bar
// added or removed, zoom and DrawTo; 5 after cursor moves, labels and legend.
// Without graph parameters or database the window has no buffer and does
// nothing (answers false or null). A stored or configured view of 2 (which
// this kind does not have) shows view 1.
class GraphWnd_Static : public CGraphWnd
{
    Q_OBJECT
public:
    GraphWnd_Static(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Static() override;

    CBufferTrendCells* GetBuffer() const { return m_buffer.get(); }
    // 1 or 3; 0 without buffer or for a view this kind cannot show.
    int GetViewType() const;
    const std::vector<CGraphStatic*>& GetCanvases() const { return m_canvases; }
    const std::vector<IProviderTrend*>& GetShownTrends() const { return m_shownTrends; }
    const std::vector<CScale>& GetValueScales() const { return m_valueScales; }
    CScale& GetTimeScale() { return m_timeScale; }
    CCursorStatic& GetCursor() { return m_cursor; }
    const ScaleGroups* GetScaleGroups() const { return m_scaleGroups.get(); }
    CMovableLegend* GetLegend() const { return m_legend.get(); }

    int GetGraphWndKind() override { return kGraphWndStatic; }
    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    IGraph* GetActiveCanvas();
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void ReloadGraph(bool) override { Reload(); }
    void Reload();
    bool ReloadIfChanged();
    bool ReloadIfNewData() override { return ReloadIfChanged(); }
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    void SyncTime() override;
    void UpdateCaption() override;
    bool SaveChanges() override;
    void RebuildCursorBar() override;
    // The bar's figures after a cursor move (click, drag, keys, typed), and
    // its repaint: the bar's cells have no windows of their own.
    void RefreshCursorBar(int flags) override;
    void UpdateCursorBar(void* sender) override;
    bool IsStackedView() override;
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    bool HasData() override;
    GraphView* GetGraphView() override;
    void SetGrid(int grid) override;
    void AutoScale() override;
    void OpenZoomDialog() override;
    void ShowLabels(bool show) override;
    bool HasLabels() override { return true; }
    bool AreLabelsShown() override;
    void OpenUnitDialog() override;
    bool CanAddCursorLabel() override;
    void AddCursorLabel() override;
    void SetCursorType(int type) override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    UnitDesc GetDisplayUnit() const override;
    bool GetStaticDisplayUnit(UnitDesc& unit) override;
    bool OnCommand(int id) override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;
    int GetScaleGroup(int trend) override;
    int GetScaleGroupCount() override;
    void ApplyGroupScale(int group, const CScale& scale) override;

    // The context menu as it would be shown now (tests read it).
    void BuildContextMenu(CGraphMenu& menu);
    bool ApplyViewType(int type);
    bool ApplyCursorType(int type);
    void SetLimitView(int value);
    void SetLegendPos(int pos);
    // A user label at the cursor, else at the trend point nearest the
    // context point; false when refused or nothing was added.
    bool AddLabel();
    bool CopyGraph();
    // The export dialog over the current trend's cell (command 33794).
    void ExportData();
    void LayoutCanvases();
    IProviderTrend* GetCurrentTrend();
    IProviderTrend* GetCanvasTrend(IGraph* canvas);
    // The key handler with the modifier state given (the key-state hook's).
    void HandleKey(int key, IGraph* canvas, bool shift, bool control);

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
    bool Compute() override { return true; }
    bool CreateCanvases() override;
    bool PrepareMode() override;
    bool CalcScales() override;
    bool RenderFrames() override;
    bool RenderData() override;

protected:
    void OnSize() override;
    void DestroyCanvases() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;

private:
    bool IsCancelled() const;
    // Stage 2: the reload replaces the trends' label overlays, so the menu
    // context lets go of its overlay first.
    void RequestReload();
    // Label commands need the data write right and a changeable database.
    bool MayChangeLabels();
    bool FixedValueMax(double& max);
    std::vector<StaticTrendRange> TrendRanges() const;
    std::vector<UnitDesc> TrendUnits() const;
    void BindCanvases(bool empty);
    void BuildTrendLegend();
    void AddCanvas(CGraphStatic* canvas, const QRect& pane);
    void FocusFirstCanvas();
    void StepTail();
    bool SnapCursorToTrend();
    void LabelCommand(int id);

    std::unique_ptr<CBufferTrendCells> m_buffer;
    CCursorStatic m_cursor;
    std::vector<CGraphStatic*> m_canvases; // owned
    std::vector<QWidget*> m_canvasViews;   // owned through the client widget, same order
    std::vector<IProviderTrend*> m_shownTrends;
    CScale m_timeScale{0.0, 1.0, 1};
    std::vector<CScale> m_valueScales;
    // What each canvas reads: its trends and their scales (view 1: all; view
    // 3: its own one), rebuilt in the scale stage.
    std::vector<std::vector<IDataProvider*>> m_canvasTrends;
    std::vector<std::vector<CScale*>> m_canvasScales;
    std::unique_ptr<CMovableLegend> m_legend;
    std::unique_ptr<ScaleGroups> m_scaleGroups;
    bool m_legendDirty = true;
};
