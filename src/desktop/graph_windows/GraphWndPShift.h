#pragma once

#include "calc/Scale.h"
#include "graph/Scale.h"
#include "graph_windows/SpeedDomainWnd.h"
#include "graph_windows/SpeedLineFaces.h"

#include <vector>

class CGraphNStatic;
class CMovableLegend;
class IGraph;
class INTrendProvider;

// The phase-shift window (phase-shift cells): the phase difference of B
// against A, the amplitude ratio B/A and the coherence as three trends over
// time, one line per cell in each (mode 1). A graph whose cells hold no values
// opens in mode 2, one empty canvas; once a load finds values the window goes
// back to mode 1 by itself.
//
// Scales follow the centre-line window: automatic ones are fitted at the next
// scale stage and then kept. The coherence axis always spans 0 to 1.75; the
// ratio axis starts at 0, or at the smallest ratio when one is below 0.
//
// Label commands need the data write right on a database that is not view-only.
class GraphWnd_PShift : public CSpeedDomainWnd
{
    Q_OBJECT
public:
    static constexpr int kCmdSaveAsImage = 33630;
    static constexpr int kCmdPrint = 33632;

    GraphWnd_PShift(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_PShift() override;

    int GetViewType() const override;

    CNUnitScales m_phaseScales;
    CNUnitScales m_ratioScales;
    CNUnitScales m_coherenceScales;
    const std::vector<CGraphNStatic*>& GetCanvases() const { return m_canvases; }
    const std::vector<INTrendProvider*>& GetPhaseLines() const { return m_phase; }
    const std::vector<INTrendProvider*>& GetRatioLines() const { return m_ratio; }
    const std::vector<INTrendProvider*>& GetCoherenceLines() const { return m_coherence; }
    // The legend once a scale stage has filled it (several cells only).
    CMovableLegend* GetLegend() const { return m_legend.Shown(); }

    int GetGraphWndKind() override { return kGraphWndPShift; }
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void Reload() override;
    void SetTime(double time) override;
    void RebuildCursorBar() override;
    void OpenZoomDialog() override { ZoomDialog(); }
    void AutoScale() override;
    bool HasLabels() override;
    void SetCursorType(int type) override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    bool OnCommand(int id) override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;
    void OnDataReady() override;

    CGraphMenu BuildContextMenu();
    bool ApplyViewType(int mode) override;
    void LayoutCanvases() override;
    IGraph* CurrentCanvas();
    void FocusFirstCanvas() override;
    bool BuildLegend();
    bool AddLabel();
    bool EditLabel();
    bool DeleteLabel();
    bool DeleteAllUserLabels();
    bool ZoomDialog();
    // Ctrl+C: titled for one cell in mode 1; the menu's copy is always plain.
    bool CopyGraph();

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
    std::vector<IGraph*> AllCanvases() const { return {m_canvases.begin(), m_canvases.end()}; }
    void FitAll();
    void Bind(CGraphNStatic* canvas, const std::vector<INTrendProvider*>& lines, CNUnitScales* scales);
    INTrendProvider* CanvasLine(IGraph* canvas) const;
    bool IsOwnCanvas(IGraph* canvas) const;
    bool EditLabelOf(IGraph* canvas, IMovable* overlay);
    void ResetContext() { Context().Clear(); }

    std::vector<CGraphNStatic*> m_canvases; // owned
    std::vector<INTrendProvider*> m_phase;  // owned by the generators
    std::vector<INTrendProvider*> m_ratio;
    std::vector<INTrendProvider*> m_coherence;
    CSpeedLineLegend m_legend;
    CSpeedCurveFaces m_faces;
    // A mode-2 load found values: mode 1 follows once the pass has ended.
    bool m_backToTrends = false;
};
