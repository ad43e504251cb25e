#pragma once

#include "graph/Scale.h"
#include "graph_windows/APSWndRules.h"
#include "graph_windows/SpeedDomainWnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CGraphNStatic;
class CGraphPolar;
class CMovableLabel;
class CMovableLegend;
class CNTrendProvider_Combined;
class CPolarCanvasLine;
class CSpeedCanvasCurve;
class IProviderPolar;
struct APSMenuState;

// The window of APS cells (amplitude and phase with the shaft speed they were
// taken at): one curve per cell in one of five display modes (APSWndRules.h).
// Trend canvases show curves over time (modes 1, 2) or against speed (3, 4),
// each curve against the Y scale of its own unit; mode 5 shows the current
// cell's polar pair with equal, centred axes.
//
// Scales: a scale whose isAuto flag is set is fitted at the next scale stage
// (3), which clears the flag, so zoomed or fitted ranges stay until Reload,
// AutoScale or the zoom dialog. Stages requested by cause: 2 after mode, unit,
// phase-type or label-display changes and on Reload; 3 after AutoScale; 4
// after a resize, a zoom, a grid change or a current-cell step; 5 after label,
// legend and cursor moves.
//
// The context (point, canvas, overlay of the last menu, double click or key)
// is the base's weak reference: it is cleared whenever the canvases or the
// label overlays are rebuilt. User-interface thread, except the stages.
class GraphWnd_APS : public CSpeedDomainWnd
{
    Q_OBJECT
public:
    GraphWnd_APS(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_APS() override;

    int GetGraphWndKind() override { return kGraphWndAPS; }
    // The mode in use (1 to 5).
    int GetViewType() const override;
    // Stores the mode, fits the cursor bar to the cursor, new canvases, stage 2.
    // False without buffer or when the bar cannot follow.
    bool ApplyViewType(int mode) override;
    // Switches the cursor type with its bar; false without data or when the bar
    // cannot follow.
    // Requests its stage even while the window is disabled.
    bool ApplyCursorType(int type) override;
    // Its own equal rows, also without buffer.
    void LayoutCanvases() override;
    void FocusFirstCanvas() override;
    // The overlays a canvas draws for line: the legend (several cells, on the
    // amplitude canvas) and the line's labels.
    bool CollectMovables(INTrendProvider* line, std::vector<IMovable*>& list);
    // The current cell's amplitude-speed pair and polar pair; null for none.
    CNTrendProvider_Combined* CurrentAmplitudePair();
    IProviderPolar* CurrentPolarPair();

    const std::vector<CGraphNStatic*>& GetTrendCanvases() const { return m_trendCanvases; }
    const std::vector<CGraphPolar*>& GetPolarCanvases() const { return m_polarCanvases; }
    CMovableLegend* GetLegend() const { return m_legend.get(); }
    CNUnitScales& AmplitudeScales() { return m_ampScales; }
    CNUnitScales& PhaseScales() { return m_phaseScales; }
    CNUnitScales& SpeedScales() { return m_speedScales; }
    CScale& SpeedScale() { return m_speedScale; }
    CScale& PolarXScale() { return m_polarX; }
    CScale& PolarYScale() { return m_polarY; }
    const std::vector<INTrendProvider*>& AmplitudeLines() const { return m_ampLines; }
    const std::vector<INTrendProvider*>& PhaseLines() const { return m_phaseLines; }
    const std::vector<INTrendProvider*>& AmplitudePairs() const { return m_ampPairs; }
    const std::vector<INTrendProvider*>& PhasePairs() const { return m_phasePairs; }
    const std::vector<IProviderPolar*>& PolarPairs() const { return m_polarPairs; }
    // The menu as the context menu would show it at the stored context.
    CGraphMenu BuildContextMenu();

    // The base's operations.
    IGraph* GetActiveCanvas();
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void Reload() override;
    void SetTime(double time) override;
    void RebuildCursorBar() override;
    void OpenZoomDialog() override;
    void AutoScale() override;
    bool HasLabels() override;
    void OpenUnitDialog() override;
    void AddCursorLabel() override;
    void SetCursorType(int type) override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    bool OnCommand(int id) override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;

    // Label commands (context menu, ribbon, double click).
    bool AddLabel();
    void EditLabel();
    void DeleteLabel();
    void DeleteAllUserLabels();
    void AddCursorMarks();
    // The speed unit dialog (command 33823).
    void ChangeSpeedUnit();
    // Ctrl+C and command 33569: one cell with a title band, several without.
    bool CopyToClipboardByCells();

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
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
    void AddTrendCanvas(int id, const QRect& pane);
    void AddPolarCanvas(int id, const QRect& pane);
    void ClearCanvasLines();
    // The canvas faces of the lines, made once per line and kept (the lines
    // live as long as the buffer); any thread.
    CSpeedCanvasCurve* CurveOf(INTrendProvider* line);
    CPolarCanvasLine* PolarLineOf(IProviderPolar* line);
    void BindTrendCanvas(CGraphNStatic* canvas, const std::vector<INTrendProvider*>& lines, CScale* xScale,
                         CNUnitScales* yScales, CScale* thirdScale);
    // Scale fits (stage 3).
    void FitTimeScale();
    void FitSpeedScale();
    void FitAmplitudeScales();
    void FitPairAmplitudeScales();
    void FitPhaseScales();
    void FitSpeedScales();
    bool FixedAmplitudeRange(CScale& scale);
    void FitUnion(const std::vector<INTrendProvider*>& lines, bool y, CScale& scale, bool& hadNull);
    bool BuildLegend();
    // The current cell's active line among the shown lines, or its polar pair
    // in mode 5; null for none.
    INTrendProvider* CurrentActiveLine();
    // The line a label command acts on: the context canvas's active line, or
    // the polar pair on the polar canvas.
    INTrendProvider* ContextLine();
    // Labels shown, with the overlays of every stored label made anew.
    void ShowLabelOverlays();
    // The context overlay when it is still one of line's labels; else null.
    CMovableLabel* LiveContextLabel(INTrendProvider* line);
    bool IsPolarCanvas(IGraph* canvas) const;
    bool IsTrendCanvas(IGraph* canvas) const;
    QWidget* ViewOf(IGraph* canvas) const;
    APSMenuState MenuState();
    void StepCurrentCell(int step);
    void OpenZoomFor(int mode);

protected:
    // The lines the mode shows, in generator order (stage 2 fills them; the
    // buffer's generators own them).
    std::vector<INTrendProvider*> m_ampLines;
    std::vector<INTrendProvider*> m_phaseLines;
    std::vector<INTrendProvider*> m_speedLines;
    std::vector<INTrendProvider*> m_ampPairs;
    std::vector<INTrendProvider*> m_phasePairs;
    std::vector<IProviderPolar*> m_polarPairs;

private:
    CNUnitScales m_ampScales;
    CNUnitScales m_phaseScales;
    CNUnitScales m_speedScales;
    CScale m_speedScale{0.0, 1.0, 1};
    CScale m_polarX{0.0, 1.0, 1};
    CScale m_polarY{0.0, 1.0, 1};
    std::vector<CGraphNStatic*> m_trendCanvases; // owned
    std::vector<CGraphPolar*> m_polarCanvases;   // owned
    std::unique_ptr<CMovableLegend> m_legend;

    std::mutex m_facesMutex;
    std::map<INTrendProvider*, std::unique_ptr<CSpeedCanvasCurve>> m_curves;
    std::map<IProviderPolar*, std::unique_ptr<CPolarCanvasLine>> m_polarLines;
};
