#pragma once

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "graph/Cursors.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWnd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBuffer_Time;
class CDynBufferBase;
class CMovableLabel;
class IGraph;
class IProviderLine;

// The time-waveform window (time and envelope time cells): the current record
// (view 1), the current record above its computed spectrum (view 2) or the
// records of the stacked window in a grid (view 3). It owns the record buffer,
// the main and spectrum cursors, one canvas per pane with the line it shows and
// the four scales (time X/Y, spectrum X/Y).
//
// The KRYL window is this window with another buffer, record canvas and line
// kind, its own view numbering and cursor bar: the kind hooks below.
//
// A scale whose isAuto flag is set is fitted at the next scale stage (stage 3)
// and the flag cleared; a zoomed or fixed range keeps its flag clear. Stages
// requested by cause: 2 after record, cell, time, grid, unit, label-display or
// view changes and on Reload; 3 after AutoScale; 4 after a resize, a cursor bar
// added or removed, a zoom and after DrawTo; 5 after cursor moves and labels.
//
// Without graph parameters or database the window has no buffer and does
// nothing (answers false or null). User-interface thread, except the stages.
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

    // The time buffer; null in a KRYL window and without buffer.
    CBuffer_Time* GetBuffer() const;
    CDynBufferBase* GetRecordBuffer() const { return m_buffer.get(); }
    // The effective view: the stored ViewType when 1 to 3, else the kind's
    // setting; 0 without buffer.
    virtual int GetViewType() const;
    const std::vector<IGraph*>& GetCanvases() const { return m_canvases; }
    const std::vector<IProviderLine*>& GetLines() const { return m_lines; }
    CCursorDynamic& GetMainCursor() { return *m_cursor; }
    CCursorDynamic& GetSpectrumCursor() { return m_specCursor; }
    CScale m_timeY{0.0, 1.0, 1};
    CScale m_timeX{0.0, 1.0, 1};
    CScale m_specY{0.0, 1.0, 1};
    CScale m_specX{0.0, 1.0, 1};

    int GetGraphWndKind() override { return kGraphWndTime; }
    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    IGraph* GetActiveCanvas();
    // Stores the context and shows the menu at the pointer.
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    // The menu over the stored context.
    CGraphMenu BuildContextMenu();
    void ReloadGraph(bool fullRescale) override { Reload(fullRescale); }
    // Cancel, (rebuild: new record vectors), bar items gone, new canvases, all
    // four scales automatic, stage 2.
    void Reload(bool rebuild);
    bool ReloadIfChanged(bool rebuild);
    bool ReloadIfNewData() override { return ReloadIfChanged(true); }
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    void UpdateCaption() override;
    // Taken only from a window of the same kind (or the user: no sender).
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
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    bool HasLabels() override { return true; }
    // The bar's values follow the cursor (after a drag, a typed value or a key).
    void RefreshCursorBar(int flags) override;
    void UpdateCursorBar(void* sender) override;

    // Cursors: the command's type, or off when it is the type shown.
    void SetCursorType(int type) override;
    // Switches the main cursor to type; the bar appears or goes with it.
    bool ApplyCursorType(int type);
    // A label at the main cursor, without a dialog.
    void AddCursorLabel() override;
    void OpenZoomDialog() override;
    // 1 ascending, 2 descending (other values store 0).
    void SetOrderType(int order);
    // 1 time, 3 speed, 2 measurement order.
    void SetSortKey(int key);
    // One picture with the title band, else the client area.
    bool CopyGraphToClipboard();
    // Whether the overlay is one the window's lines still hold (compared by
    // address only, never dereferenced).
    bool IsLiveOverlay(IMovable* overlay);
    // The label commands on the stored context.
    void AddLabelAtContext();
    void EditContextLabel();
    void DeleteContextLabel();
    void DeleteAllContextLabels();
    void SaveContextLabelAsUser();

    // The view changed: canvases, bar and scales follow, stage 2; false
    // without buffer or when the bar cannot follow.
    bool ApplyViewType(int type);
    bool GetFixedYScale(CScale& scale);
    void LayoutCanvases();
    // The current record's line (the first in the single and spectrum views,
    // the current record's in the stacked view); else null.
    IProviderLine* GetCurrentLine();
    IProviderLine* GetSpectrumLine();
    // The record line of a canvas; null for a spectrum canvas.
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
    using BufferFactory =
        std::function<std::unique_ptr<CDynBufferBase>(I_Db*, GraphParams*, const std::atomic<int32_t>*)>;
    // What a kind of record window differs in.
    struct RecordKind
    {
        int viewStacked = 3;
        int viewSpectrum = 2;
        int lineKind = 1;
    };
    GraphWnd_Time(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams, const BufferFactory& factory,
                  const RecordKind& kind, std::unique_ptr<CCursorDynamic> cursor);

    bool IsStackedViewType(int view) const { return view == m_kind.viewStacked; }
    bool IsSpectrumViewType(int view) const { return view == m_kind.viewSpectrum; }
    bool IsRecordLine(IProviderLine* line) const;
    int RecordLineKind() const { return m_kind.lineKind; }

    // Kind hooks.
    virtual bool FillLines(std::vector<IProviderLine*>& lines);
    virtual IGraph* NewRecordCanvas();
    virtual bool BindRecordCanvas(IGraph* canvas, IProviderLine* line);
    virtual void PrepareRecordLine(IProviderLine* line);
    // The y a label at x anchors at; false when the line has no point there.
    virtual bool RecordValueAt(IProviderLine* line, double x, double& y);
    virtual MovableList* RecordLabels(IProviderLine* line);
    virtual bool ReloadRecordLabels(IProviderLine* line);
    virtual void AddCursorBarItems();
    // Whether the copy is one picture with a title band.
    virtual bool CopiesOnePicture();
    virtual void FocusAfterReload();

    void OnSize() override;
    void DestroyCanvases() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;
    void ReloadLabelsToShow() override;

    bool IsCancelled() const;
    void FlagScales(bool timeY, bool timeX, bool specY, bool specX);
    void FocusFirstCanvas();
    // A user label at (x, y) whose box goes to (x, boxY); stage 5 on success.
    bool AddUserLabel(IProviderLine* line, const QString& text, int link, double x, double y, double boxY);
    // The label dialog for an existing label; stores through the line.
    void EditLabel(CMovableLabel* label, IProviderLine* line);
    // The step of Left and Right: the context canvas's record line's sample step.
    bool KeyStep(double& step);

    std::unique_ptr<CDynBufferBase> m_buffer;
    std::unique_ptr<CCursorDynamic> m_cursor;
    CCursorDynamic m_specCursor;
    std::vector<IGraph*> m_canvases;     // owned
    std::vector<QWidget*> m_canvasViews; // owned through the client widget, same order
    std::vector<IProviderLine*> m_lines; // owned by the buffer's records

private:
    void AddCanvas(IGraph* canvas, const PixelRect& pane);
    void InitWindow();
    bool StepRecords(int key, bool shift);
    void MoveCursorByKey(bool left);

    RecordKind m_kind;
};
