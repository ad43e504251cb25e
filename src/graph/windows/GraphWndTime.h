#pragma once

#include "calc/Scale.h"
#include "graph/Cursors.h"
#include "graph/windows/GraphWnd.h"

#include <memory>
#include <vector>

class CBuffer_Time;
class IGraph;
class IProviderLine;

// The time-waveform window (time and envelope time cells): the current record
// (view 1), the current record above its computed spectrum (view 2) or the
// records of the stacked window in a grid (view 3). It owns the record buffer,
// the main and spectrum cursors, one canvas per pane with the line it shows and
// the four scales (time X/Y, spectrum X/Y).
//
// A scale whose isAuto flag is set is fitted at the next scale stage (stage 3)
// and the flag cleared; a zoomed or fixed range keeps its flag clear. Stages
// requested by cause: 2 after record, cell, time, grid, unit, label-display or
// view changes and on Reload; 3 after AutoScale; 4 after a resize, a cursor bar
// added or removed and after DrawTo; 5 after cursor moves.
//
// Without graph parameters or database the window has no buffer and does
// nothing (answers false or null).
class GraphWnd_Time : public CGraphWnd
{
    Q_OBJECT
public:
    // Command ids of the ribbon's graph types and of the picture output.
    static constexpr int kCmdViewAmplitude = 33734;
    static constexpr int kCmdViewStacked = 33741;
    static constexpr int kCmdViewSpectrum = 33825;
    static constexpr int kCmdSaveAsImage = 33630;
    static constexpr int kCmdPrint = 33632;

    GraphWnd_Time(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Time() override;

    CBuffer_Time* GetBuffer() const { return m_buffer.get(); }
    // The effective view: the stored ViewType when 1 to 3, else the
    // Timed_Graph_v2 setting; 0 without buffer.
    int GetViewType() const;
    const std::vector<IGraph*>& GetCanvases() const { return m_canvases; }
    const std::vector<IProviderLine*>& GetLines() const { return m_lines; }
    CCursorDynamic& GetMainCursor() { return m_cursor; }
    CScale m_timeY{0.0, 1.0, 1};
    CScale m_timeX{0.0, 1.0, 1};
    CScale m_specY{0.0, 1.0, 1};
    CScale m_specX{0.0, 1.0, 1};

    int GetGraphWndKind() override { return kGraphWndTime; }
    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    IGraph* GetActiveCanvas();
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void ReloadGraph(bool fullRescale) override { Reload(fullRescale); }
    // Cancel, (rebuild: new record vectors), bar items gone, new canvases, all
    // four scales automatic, stage 2.
    void Reload(bool rebuild);
    bool ReloadIfChanged(bool rebuild);
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    void UpdateCaption() override;
    bool ReceiveCursor(double x, IGraphWnd* sender) override;
    bool SaveChanges() override;
    void RebuildCursorBar() override;
    bool IsStackedView() override;
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    bool HasData() override;
    GraphView* GetGraphView() override;
    void SetGrid(int grid) override;
    void AutoScale() override;
    void ShowLabels(bool show) override;
    bool AreLabelsShown() override;
    void OpenUnitDialog() override;
    bool CanAddCursorLabel() override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    bool CanSelectData() override { return m_buffer != nullptr; }
    void ReloadOrRelayout() override;
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    UnitDesc GetDisplayUnit() const override;
    bool OnCommand(int id) override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;

    // The view changed: canvases, bar and scales follow, stage 2; false
    // without buffer or when the bar cannot follow.
    bool ApplyViewType(int type);
    // Switches the main cursor to type; the bar appears or goes with it.
    bool ApplyCursorType(int type);
    bool GetFixedYScale(CScale& scale);
    void LayoutCanvases();
    // View 1 or 2: the first line; view 3: the first time line of the current
    // record; else null.
    IProviderLine* GetCurrentLine();
    IProviderLine* GetSpectrumLine();
    IProviderLine* GetCanvasLine(IGraph* canvas);

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
    bool Compute() override;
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
    bool BindTimeCanvas(IGraph* canvas, IProviderLine* line);
    void FlagScales(bool timeY, bool timeX, bool specY, bool specX);
    void AddCanvas(IGraph* canvas, const PixelRect& pane);
    void RepaintCanvases();
    void FocusFirstCanvas();

    std::unique_ptr<CBuffer_Time> m_buffer;
    CCursorDynamic m_cursor;
    CCursorDynamic m_specCursor;
    std::vector<IGraph*> m_canvases;     // owned
    std::vector<QWidget*> m_canvasViews; // owned through the client widget, same order
    std::vector<IProviderLine*> m_lines; // owned by the buffer's records
};
