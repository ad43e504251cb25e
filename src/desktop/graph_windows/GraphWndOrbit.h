#pragma once

#include "calc/Scale.h"
#include "graph/PolarCursors.h"
#include "graph/SideBySide.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWnd.h"

#include <memory>
#include <vector>

class CBuffer_Orbit;
class CGraphOrbitTime;
class CGraphPolar;
class CMovableLabel;
class IProviderOrbit;
class IProviderTimeLine;
class COrbitCanvasFace;

// The orbit window (orbit cells: probes A and B of one point): the waveform of
// probe A (view 1), of probe B (view 2), the orbit (view 4) or all three (view
// 5: A and B on the left, the orbit on the right half); a stored 3 shows
// nothing. One polar dynamic cursor (a time within the record) serves every
// canvas. Five scales: the time X range of both waveforms (also the orbit's
// time window), the value ranges of A and B and the orbit's equal X and Y.
//
// Scales flagged automatic are fitted at the next scale stage. Stages by cause
// as in the time window; AutoScale does nothing in view 4.
// Without graph parameters or database the window has no buffer and does nothing.
class GraphWnd_Orbit : public CGraphWnd
{
    Q_OBJECT
public:
    static constexpr int kCmdViewSignalA = 33803;
    static constexpr int kCmdViewSignalB = 33804;
    static constexpr int kCmdViewOrbit = 33796;
    static constexpr int kCmdViewOrbitAB = 33807;

    GraphWnd_Orbit(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Orbit() override;

    CBuffer_Orbit* GetBuffer() const { return m_buffer.get(); }
    // The effective view (OrbitViewType); 0 without buffer.
    int GetViewType() const;
    CCursorDynPolar& GetCursor() { return m_cursor; }
    CGraphPolar* GetPolarCanvas() const { return m_polar; }
    CGraphOrbitTime* GetCanvasA() const { return m_canvasA; }
    CGraphOrbitTime* GetCanvasB() const { return m_canvasB; }
    IProviderOrbit* GetOrbitLine() const { return m_orbit; }
    IProviderTimeLine* GetLineA() const { return m_lineA; }
    IProviderTimeLine* GetLineB() const { return m_lineB; }
    // The pane of a canvas widget in client pixels (tests, layout).
    QRect GetCanvasGeometry(IGraph* canvas) const;

    CScale m_timeX;
    CScale m_yA;
    CScale m_yB;
    CScale m_orbX;
    CScale m_orbY;

    int GetGraphWndKind() override { return kGraphWndOrbit; }
    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    IGraph* GetActiveCanvas();
    void OpenContextMenu(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    CGraphMenu BuildContextMenu();
    void OnCanvasDoubleClick(unsigned flags, int x, int y, IGraph* canvas, IMovable* overlay) override;
    void ReloadGraph(bool fullRescale) override { Reload(fullRescale); }
    void Reload(bool rebuild);
    bool ReloadIfChanged(bool rebuild);
    bool ReloadIfNewData() override { return ReloadIfChanged(true); }
    void SendTimeToPage() override;
    void SetTime(double time) override;
    bool GetTime(double& time) override;
    void UpdateCaption() override;
    bool ReceiveCursor(double x, IGraphWnd* sender) override;
    bool SaveChanges() override;
    void RebuildCursorBar() override;
    void RefreshCursorBar(int flags) override;
    void UpdateCursorBar(void* sender) override;
    // True in view 4 (the pictures then clear stackedAllowed around the copy).
    bool IsStackedView() override;
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    bool HasData() override;
    GraphView* GetGraphView() override;
    void SetGrid(int grid) override;
    void OpenZoomDialog() override;
    void AutoScale() override;
    void ShowLabels(bool show) override;
    bool HasLabels() override { return true; }
    bool AreLabelsShown() override;
    void OpenUnitDialog() override;
    bool CanAddCursorLabel() override;
    void AddCursorLabel() override;
    void SetCursorType(int type) override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    bool CanSelectData() override { return m_buffer != nullptr; }
    void ReloadOrRelayout() override;
    // The overlays of the line: the orbit's labels on the polar canvas, a
    // probe line's on its time canvas.
    bool GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items) override;
    UnitDesc GetDisplayUnit() const override;
    bool OnCommand(int id) override;
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;

    bool ApplyViewType(int type);
    bool ApplyCursorType(int type);
    bool GetFixedYScale(CScale& scale);
    void LayoutCanvases();
    void SetOrderType(int order);
    void SetSortKey(int key);
    bool CopyGraphToClipboard();
    // Whether the overlay is one of the lines' labels now (by address only).
    bool IsLiveOverlay(IMovable* overlay);

    // Labels. The time ones on line A or B, the orbit ones on the orbit line;
    // each ends with stage 5; false when nothing was added.
    bool AddTimeLabelAt(IProviderTimeLine* line, IGraph* canvas, QPoint point);
    bool AddOrbitLabelAt(IGraph* canvas, QPoint point);
    bool AddTimeLabelAtCursor(IProviderTimeLine* line, bool ask);
    bool AddOrbitLabelAtCursor(bool ask);
    void EditLabel(CMovableLabel* label, IGraph* canvas);

    // Worker stages.
    void Update(int now) override;
    bool Load() override;
    bool Compute() override;
    bool CreateCanvases() override;
    bool CalcScales() override;
    bool RenderFrames() override;
    bool RenderData() override;

protected:
    void OnSize() override;
    void DestroyCanvases() override;
    void OnGraphKey(int key, int repeat, unsigned flags, IGraph* canvas) override;
    void ReloadLabelsToShow() override;

private:
    bool IsCancelled() const;
    void FlagAllScales();
    void FlagValueScales();
    void FocusFirstCanvas();
    QWidget* AddCanvas(IGraph* canvas, const PixelRect& pane);
    bool BindTimeCanvas(CGraphOrbitTime* canvas, IProviderTimeLine* line, CScale& yScale, bool hasRecords,
                        bool& result);
    bool BindPolarCanvas(bool hasRecords, bool& result);
    // The line a canvas of this window shows (the orbit's data face for the
    // polar canvas); null for none.
    IProviderTimeLine* TimeLineOf(IGraph* canvas) const;
    void MoveCursorByKey(bool left);
    void StepRecord(int step);
    void DeleteContextLabel();
    void DeleteAllContextLabels();

    std::unique_ptr<CBuffer_Orbit> m_buffer;
    CCursorDynPolar m_cursor;
    CGraphPolar* m_polar = nullptr;
    CGraphOrbitTime* m_canvasA = nullptr;
    CGraphOrbitTime* m_canvasB = nullptr;
    QWidget* m_viewPolar = nullptr;
    QWidget* m_viewA = nullptr;
    QWidget* m_viewB = nullptr;
    IProviderOrbit* m_orbit = nullptr;
    IProviderTimeLine* m_lineA = nullptr;
    IProviderTimeLine* m_lineB = nullptr;
    std::unique_ptr<COrbitCanvasFace> m_face;
    // View 5's canvases are drawn at once: each has its own layers and only
    // reads the lines, scales and cursor they share.
    CSideBySide m_sideBySide;
};
