#pragma once

#include "calc/ProviderLine.h"
#include "graph/Canvas.h"
#include "graph/CurveColors.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"

#include <QString>

#include <memory>
#include <vector>

class CMovableSensorLegend;
class GraphView;
class ICursorPolar;

// What the X-Y canvas reads of one centre-line line: the shaft positions in the
// plane by time (IProviderPolarData), their units, the probe angles and titles.
class IXYLine : public IProviderPolarData
{
public:
    // Point i in time order (0: the earliest); false without it.
    virtual bool GetPoint(int index, double& x, double& y, double& time) = 0;
    // The unit of the X values (the first probe's) and of the Y values.
    virtual UnitDesc GetUnitX() = 0;
    virtual UnitDesc GetUnit() = 0;
    // Its generator is its buffer's current one.
    virtual bool IsCurrent() = 0;
    // The probe angles in degrees; false when they cannot be had.
    virtual bool GetProbeAngles(double& angleA, double& angleB) = 0;
    virtual QString GetTitleText1() = 0;
};

// The centre-line plot: the shaft position of each cell's line in a plane with
// equal units per pixel, the probe-direction legend for a single cell, a mark at
// the first value, labels, legends and the polar cursor. Frame and data layer on
// the owner's worker (stages 4, 5); input and painting on the user-interface
// thread. The frame widens the owner's active X or Y scale.
class CGraphXY : public IGraph
{
public:
    CGraphXY(IGraphWnd* owner, int canvasId);
    ~CGraphXY() override;

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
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

    IXYLine* GetActiveLine() const;
    CMovableSensorLegend* GetSensorLegend() const { return m_sensorLegend.get(); }

    ICursorPolar* m_cursor = nullptr;
    CNUnitScalesBase* m_xUnits = nullptr;
    CNUnitScalesBase* m_yUnits = nullptr;
    CScale* m_timeRange = nullptr;
    std::vector<IXYLine*> m_lines;
    GraphView* m_view = nullptr;

private:
    CScale* ActiveXScale() const;
    CScale* ActiveYScale() const;
    bool HasData() const;
    bool DrawAxes(QPainter* dc, const PixelRect& rect);
    bool DrawCurves(QPainter* dc);
    void DrawFirstValueMark(QPainter* dc);
    bool Compose(QPainter* dc);
    void DrawSensorLegend(QPainter* dc);

    UnitTransforms m_xTransforms;
    UnitTransforms m_yTransforms;
    std::unique_ptr<CMovableSensorLegend> m_sensorLegend;
    CCurveColors m_palette;
};
