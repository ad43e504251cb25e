#pragma once

#include "graph/CanvasKinds.h"
#include "graph/MouseProtocol.h"

#include <vector>

class CCursorDynamic;
class CMovableBand;
class GraphView;
class IProviderLine;
class IProviderSpecLine;
class ITransform;

// The labels of a record line over the plot (the painter clipped to it): the
// generated ones placed first and left out near the X axis, then the free ones,
// the hot one last on top.
void DrawRecordLabels(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                      const ITransform* ty, const PixelRect& plot, const CScale* xScale);
// The titles of a record line at the canvas's axes: its name (or info text), its
// legend text and, when the user shows them, the record's note; units in brackets.
void DrawRecordLineTitles(IGraph* canvas, QPainter* dc, IProviderLine* line);
// The dimensions of the hot bands. The bands themselves stay in the frame under
// the curve; only their dimensions go on top.
void DrawHotBandDimensions(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                           const ITransform* ty, const PixelRect& plot);
// In the owner's stacked view, the outline that marks the current record's canvas.
void DrawCurrentRecordOutline(IGraph* canvas, QPainter* dc, IProviderLine* line);

// The canvas of one spectrum line (amplitude or phase): axes, grid, bands under the
// curve, labels, the cursor and the titles, with the record canvases' mouse
// protocol. The owner sets the line, the scales, the cursor (the data object) and
// the view between passes of its worker. Axis kinds (IGraphSpec): m_flagA is the
// X kind, m_flagB the Y kind: 1 linear, 2 logarithmic, 3 decibel.
//
// Frame and data layer are drawn on the owner's worker (stages 4 and 5); input and
// painting run on the user-interface thread.
class CGraphSpec : public IGraphSpec
{
public:
    CGraphSpec(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // The grid mode (1 none, 2 horizontal, 3 vertical, 4 both) of the view.
    int GetGridMode() const;
    CCursorDynamic* GetCursor() const;
    CCanvasMouseProtocol& Mouse() { return m_mouse; }

    IProviderSpecLine* m_line = nullptr;
    GraphView* m_view = nullptr;

    // Bands in drawing order: by alarm level ascending, within a level widest
    // first (both stable), so higher levels and narrower bands lie on top.
    static std::vector<CMovableBand*> OrderBandsForDrawing(const std::vector<IMovable*>& movables);

private:
    bool DrawAxes(QPainter* dc, const PixelRect& rect, int xKind, int yKind);
    bool DrawSpectrum(QPainter* dc);
    bool Compose(QPainter* dc);

    CCanvasMouseProtocol m_mouse;
};
