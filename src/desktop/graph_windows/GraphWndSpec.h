#pragma once

#include "common/Units.h"
#include "graph/Cursors.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWndDyn.h"

#include <memory>
#include <vector>

class CBuffer_Spec;
class CMovableBand;
class CMovableLabel;
class CMovableLegend;
class IDataProvider;
class IMovable;
class IProviderLine;
class IProviderSpecLine;
class IProviderTrend;
struct SpecMenuState;

// The spectrum window (spectrum and envelope spectrum cells): the amplitude of
// the current record, amplitude and phase, amplitude with the trends of the
// cursor's frequency or band over the records, a waterfall of the shown records,
// or one amplitude pane per shown record. Owns the record buffer, the spectrum
// cursor (types 0 to 6, SpecCursorRules.h), the trend cursor and the band legend
// of the trend pane; the canvases, lines and the five scales are the shared
// ones of CGraphWndDyn (m_orderScale is the frequency axis here).
//
// Scales are fitted at stage 3 while their automatic flag is set, so a range the
// user or the zoom dialog gave stays until a command makes it automatic again.
// Stages requested: 2 after Reload, mode, unit and record changes; 3 after
// AutoScale; 4 after a resize, picture or axis-type change; 5 after cursor,
// label and legend changes.
//
// The context (point, canvas, overlay of the last menu, double click or key) is
// the base's weak reference, cleared whenever canvases are rebuilt.
// User-interface thread, except the worker's stages.
class GraphWnd_Spec : public CGraphWndDyn
{
    Q_OBJECT
public:
    // Graph-type commands (value 1, 2, 3, 6, 4).
    static constexpr int kCmdViewAmplitude = 33734;
    static constexpr int kCmdViewAmplitudePhase = 33736;
    static constexpr int kCmdViewAmplitudeTrend = 33740;
    static constexpr int kCmdViewStacked = 33741;
    static constexpr int kCmdViewWaterfall = 33742;

    GraphWnd_Spec(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Spec() override;

    CBuffer_Spec* GetBuffer() const { return m_buffer.get(); }
    CCursorDynamic& GetSpecCursor() { return m_cursor; }
    CCursorStatic& GetTrendCursor() { return m_trendCursor; }
    CScale& FrequencyScale() { return m_orderScale; }
    CMovableLegend* GetBandLegend() const { return m_bandLegend.get(); }

    // Base operations.
    int GetGraphWndKind() override { return kGraphWndSpec; }
    int GetDefaultViewType() const override;
    int GetOwnCursorType() override { return m_cursor.GetType(); }
    void Reload(bool full) override;
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    void UpdateCaption() override;
    bool SaveChanges() override;
    bool IsStackedView() override;
    bool HasData() override;
    bool HasLabels() override;
    bool HasXUnit() override { return true; }
    bool CanSelectData() override { return true; }
    void AutoScale() override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    UnitDesc GetDisplayUnit() const override;

    // Display modes and layout.
    // Stores the mode (1 to 6, else 1), makes the cursor bar, canvases and
    // scales follow; stage 2. False when the bar cannot follow the cursor.
    bool ApplyViewType(int mode);
    // The smallest start and largest end of the shown lines' x ranges; false
    // without lines, when cancelled or when the result is empty.
    bool FrequencyRange(CScale& scale) const;
    // The buffer's caption; empty without buffer.
    QString RecordTitle() const;

    // Cursors, cursor bar and keys.
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetCursorType(int type) override;
    // Sets the type with its bar, relayouts and requests the worker; false
    // without records or when the bar cannot follow.
    bool ApplyCursorType(int type);
    void RebuildCursorBar() override;
    // The bar's values follow the cursor.
    void RefreshCursorBar(int flags) override;
    // A cursor's moved note (typed or dragged): the bar follows, then
    // OnCursorMoved.
    void UpdateCursorBar(void* sender) override;
    void OnCursorMoved(IMovable* moved);
    bool ReceiveCursor(double x, IGraphWnd* sender) override;
    // The cursor's x in Hz, for another spectrum window.
    bool CursorXInHz(double& x);
    void PeakJump();
    // Left/Right on the context canvas.
    void MoveCursorByKey(bool right, bool ctrl);

    // The trend pane (mode 3).
    bool TrendTimeRange(CScale& scale);
    bool TrendValueRange(CScale& scale);
    bool UpdateTrendScales();
    void PlaceTrendCursor();
    bool BuildBandLegend();
    // The legend goes; the trend canvas builds it again when next drawn (after
    // band changes; worker cancelled).
    void ResetBandLegend();
    bool TrendCanvasItems(IGraph* canvas, std::vector<IMovable*>* out);

    // Bands, units and quantity (GraphWndSpecBands.cpp).
    void SetBandsMode(int mode);
    void OpenUnitDialog() override;
    UnitDesc GetYUnit() const;
    void ChangeXUnit() override;
    void SetAxisXUnit(int mode);
    bool CanSwitchQuantity() override;
    void CycleQuantity();
    void SetQuantity(int code);
    int GetAxisXMode() override;
    int GetCursorMode() override { return m_cursor.GetType(); }

    // Context menu and commands (GraphWndSpecCommands.cpp).
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    // The menu as it would show at the stored context.
    CGraphMenu BuildContextMenu();
    bool OnCommand(int id) override;
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    bool CanAddCursorLabel() override;
    void AddCursorLabel() override;
    void OpenZoomDialog() override;
    void AddLabelAtPoint();
    void AddLabelAtCursor();
    void EditLabel();
    void DeleteLabel();
    void DeleteAllUserLabels();
    void SaveAsUser();
    void SetLabelLayer(int layer);
    void AutoScaleAtPoint();
    void AddBand();
    void EditBand();
    void DeleteBand();
    void NewBandLimits();
    void EditBandLimits();
    void SetOrderType(int type);
    void SetSortBy(int axis);
    void SetDetectType(int type);
    void SetAxisXType(int type);
    void SetAxisYType(int type);
    void SetLegendPosition(int position);
    void ExportTrend();
    void EnterSpeed();
    void CycleLabelLayer();
    bool CanScrollLine() override;
    void ScrollLine();

    // Worker stages.
    bool PrepareMode() override;
    bool Load() override;
    bool Compute() override;
    bool CalcScales() override;
    void Finish() override;

protected:
    void OnSize() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;
    IGraph* NewLineCanvas(int type) override;
    IGraph* NewWaterfallCanvas() override;
    bool FillStackedLines() override;
    void BindLineCanvas(IGraph* canvas, IProviderLine* line, CScale& yScale) override;
    void BindWaterfallCanvas(IGraph* canvas) override;
    bool TrendPaneStep() override;

private:
    void StepRecordByKey(int key);
    void StepCellByKey(int key);
    void AddCursorBarItems();
    // Every trend value scale automatic.
    void MarkTrendScalesAuto();
    // Commands (GraphWndSpecCommands.cpp, GraphWndSpecBands.cpp). The right
    // check comes before any dialog; the context's line, label and band are
    // used only while the line still holds them.
    bool CheckDataWrite();
    SpecMenuState MenuState();
    IProviderLine* ContextLine();
    CMovableLabel* LiveContextLabel(IProviderLine* line);
    bool ShowUserLabelsFor(IProviderLine* line);
    bool AddUserLabel(IGraph* canvas, IProviderLine* line, const QString& text, int style, double x, double y);
    // After a label change of the line whose store was refused (the database
    // said why): the line shows again what the database holds.
    void ShowStoredLabelsOf(IProviderLine* line);
    IProviderSpecLine* ContextBandLine();
    CMovableBand* LiveContextBand(IProviderSpecLine* line);
    void OpenBandLimits();
    bool MoveCursorToAxisMode(IProviderLine* line, int mode);

    std::unique_ptr<CBuffer_Spec> m_buffer;
    CCursorDynamic m_cursor;
    CCursorStatic m_trendCursor;
    // What the trend canvas reads: the providers and their scales, same order.
    std::vector<IDataProvider*> m_trendCanvasLines;
    std::vector<CScale*> m_trendCanvasScales;
    std::unique_ptr<CMovableLegend> m_bandLegend;
};
