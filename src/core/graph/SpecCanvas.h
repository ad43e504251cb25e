#pragma once

#include "graph/CanvasKinds.h"

#include <vector>

class CCursorDynamic;
class CMovableBand;
class GraphView;
class IProviderLine;
class IProviderSpecLine;
class ITransform;

// The canvas of one spectrum line (amplitude or phase): axes, grid, bands under the
// curve, labels, the cursor and the titles, with the record canvases' mouse
// protocol. The owner sets the line, the scales, the cursor (the data object) and
// the view between passes of its worker. Axis kinds (IGraphSpec): m_flagA is the
// X kind, m_flagB the Y kind: 1 linear, 2 logarithmic, 3 decibel.
//
// Frame and data layer are drawn on the owner's worker (stages 4 and 5); input and
// painting run on the user-interface thread.
class CGraphSpec : public TRecordCanvas<IGraphSpec>
{
public:
    CGraphSpec(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    // The grid mode (1 none, 2 horizontal, 3 vertical, 4 both) of the view.
    int GetGridMode() const;
    CCursorDynamic* GetCursor() const;

    IProviderSpecLine* m_line = nullptr;
    GraphView* m_view = nullptr;

    // Bands in drawing order: by alarm level ascending, within a level widest
    // first (both stable), so higher levels and narrower bands lie on top.
    static std::vector<CMovableBand*> OrderBandsForDrawing(const std::vector<IMovable*>& movables);

protected:
    IProviderLine* RecordLine() const override;
    void DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                          const ITransform* ty, const PixelRect& plot) override;
    void DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot) override;

private:
    bool DrawSpectrum(QPainter* dc);
};
