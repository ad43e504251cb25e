#pragma once

#include "calc/Scale.h"
#include "graph/Scale.h"
#include "graph_windows/SpeedDomainWnd.h"
#include "graph_windows/SpeedLineFaces.h"

#include <vector>

class CGraphNStatic;
class CGraphXY;
class CMovableLegend;
class IGraph;
class INTrendProvider;

// The shaft centre-line window (centre-line cells): gap B against gap A as an
// X-Y plot (mode 1, "Centerline") or gap A above gap B over time (mode 2,
// "A B"), one line per cell. Each mode keeps its own per-unit scales (pair X
// and Y in mode 1, gaps in mode 2); the time scale is shared.
//
// A scale whose automatic flag is set is fitted at the next scale stage and
// the flag cleared, so zoomed and fitted ranges stay until Reload or
// AutoScale. Stages requested by cause: 2 on Reload, a mode, unit or label
// display change; 3 after AutoScale; 4 after a resize, a cursor bar added or
// removed, Shift+Up/Down, the zoom dialog and DrawTo; 5 after cursor moves,
// label edits and legend moves.
//
// Label commands and view stores need the data write right on a database that
// is not view-only; refused, the warning is shown and nothing is stored.
class GraphWnd_CentLine : public CSpeedDomainWnd
{
    Q_OBJECT
public:
    static constexpr int kCmdSaveAsImage = 33630;
    static constexpr int kCmdPrint = 33632;

    GraphWnd_CentLine(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_CentLine() override;

    // The mode in force (CentLineViewType); 0 without buffer.
    int GetViewType() const override;

    // The window's state, as tests and the page read it.
    CNUnitScales m_pairX;
    CNUnitScales m_gaps;
    CNUnitScales m_pairY;
    const std::vector<CGraphNStatic*>& GetTrendCanvases() const { return m_trendCanvases; }
    const std::vector<CGraphXY*>& GetPairCanvases() const { return m_pairCanvases; }
    const std::vector<INTrendProvider*>& GetGapALines() const { return m_gapA; }
    const std::vector<INTrendProvider*>& GetGapBLines() const { return m_gapB; }
    const std::vector<INTrendProvider*>& GetPairLines() const { return m_pairs; }
    // The legend once a scale stage has filled it (several cells only).
    CMovableLegend* GetLegend() const { return m_legend.Shown(); }

    int GetGraphWndKind() override { return kGraphWndCentLine; }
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

    // The context menu of the stored context, as data.
    CGraphMenu BuildContextMenu();
    bool ApplyViewType(int mode) override;
    // The canvas of the current line in the mode in force; null for none.
    IGraph* CurrentCanvas();
    INTrendProvider* FindCurrentLine(const std::vector<INTrendProvider*>& lines, int* index = nullptr) const;
    INTrendProvider* FindCurrentPair() const;
    void FocusFirstCanvas() override;
    bool BuildLegend();

    // Label operations on the stored context.
    bool AddLabel();
    bool EditLabel();
    bool DeleteLabel();
    bool DeleteAllUserLabels();
    bool ZoomDialog();
    void ChangeAmplitudeUnit();
    bool CopyGraph();

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
    bool CreateCanvases() override;
    bool CalcScales() override;
    bool RenderFrames() override;
    bool RenderData() override;

protected:
    void OnSize() override;
    void DestroyCanvases() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;

private:
    // The trend canvases, then the pair canvas.
    std::vector<IGraph*> AllCanvases() const;
    bool ScalesForGaps();
    bool ScalesForPairs();
    // The canvas's current line: the trend canvas's or the pair canvas's; null
    // for another canvas.
    INTrendProvider* CanvasLine(IGraph* canvas) const;
    bool IsTrendCanvas(IGraph* canvas) const;
    bool EditLabelOf(IGraph* canvas, IMovable* overlay, bool full);
    void ResetContext() { Context().Clear(); }

    std::vector<CGraphNStatic*> m_trendCanvases; // owned
    std::vector<CGraphXY*> m_pairCanvases;       // owned
    std::vector<INTrendProvider*> m_gapA;        // owned by the generators
    std::vector<INTrendProvider*> m_gapB;
    std::vector<INTrendProvider*> m_pairs;
    CSpeedLineLegend m_legend;
    CSpeedCurveFaces m_faces;
};
