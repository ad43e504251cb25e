#pragma once

#include "calc/ProviderLine.h"
#include "graph/Canvas.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"

#include <QString>

#include <memory>
#include <vector>

class GraphView;
class ICursorPolar;

// What the polar canvas reads of its line besides the plane points: the orbits'
// and the speed-domain polar lines implement it.
class IPolarLine : public IProviderPolarData
{
public:
    // The two sensor angles in degrees clockwise from the top; false (or a
    // no-value marker) when the line has none.
    virtual bool GetSensorAngles(double& angleA, double& angleB) = 0;
    // Titles: the line's name, the unit texts of the X and Y values.
    virtual QString GetPolarTitle() = 0;
    virtual QString GetPolarUnitX() = 0;
    virtual QString GetPolarUnitY() = 0;
};

// The canvas of a curve in the plane with equal units per pixel on both axes (the
// orbit of a shaft, the amplitude and phase of a speed-domain trend): a polar grid
// about the origin, the sensor directions, the start mark with its direction arrow,
// labels and the polar cursor. The parameter range (time or speed) chooses the part
// of the line drawn.
//
// Frame and data layer on the owner's worker (stages 4, 5); input and painting on
// the user-interface thread. The frame widens the owner's X or Y scale so both
// axes show the same units per pixel.
class CGraphPolar : public IGraph
{
public:
    CGraphPolar(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    // The kept axes or the axes part's background, else "No Data", fill it.
    bool FrameCoversLayer() const override { return true; }
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    bool GetTransforms(const ITransform** x, const ITransform** y) override;
    bool GetXRange(CScale* scale) override;
    bool GetYRange(CScale* scale) override;
    bool PixelToValues(QPoint point, double* x, double* y) override;
    void* GetData() override;
    bool GetMovables(std::vector<IMovable*>* movables) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    void ShowContextMenu(unsigned flags, int x, int y) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // Widens the X range (a plot wider than high) or the Y range (higher than
    // wide) about its centre so both show the same units per pixel.
    static void EqualiseScales(CScale& x, CScale& y, int width, int height);
    // Degrees clockwise from the top to degrees counter-clockwise from +X.
    static double ToDrawingAngle(double measured);
    // The rings of the polar grid over the visible ranges: the first index and the
    // end index (not drawn) for a ring step.
    static void RingRange(const CScale& x, const CScale& y, double step, int& first, int& end);

    ICursorPolar* m_cursor = nullptr;
    CScale* m_xScale = nullptr;
    CScale* m_yScale = nullptr;
    CScale* m_range = nullptr;
    IPolarLine* m_line = nullptr;
    GraphView* m_view = nullptr;
    std::unique_ptr<ITransform> m_xTransform;
    std::unique_ptr<ITransform> m_yTransform;

private:
    bool DrawAxes(QPainter* dc, const PixelRect& rect);
    bool DrawCurve(QPainter* dc);
    bool Compose(QPainter* dc);
    bool CursorShown();
};
