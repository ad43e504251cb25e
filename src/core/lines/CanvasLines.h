#pragma once

#include "graph/PolarCanvas.h"
#include "graph/SpeedCanvas.h"
#include "graph/XYCanvas.h"

class CCLNTrendPolarProvider;
class INTrendProvider;
class IProviderPolar;

// The canvases read their lines through small interfaces of their own; these
// give the record buffers' lines those faces. Each wraps a line it does not
// own and must not outlive it. They hold no state, so a window may make them
// next to the lines and hand them to the canvas.

// An orbit or an amplitude-phase polar line on the polar canvas.
class CPolarCanvasLine : public IPolarLine
{
public:
    explicit CPolarCanvasLine(IProviderPolar* line) : m_line(line) {}

    bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window) override;
    bool GetPolarPointAt(double key, double& x, double& y) override;
    bool FindTimeAt(const CScale* window, double x, double y, double& key) override;
    bool GetKeyStep(double& step) override;
    bool GetSensorAngles(double& angleA, double& angleB) override;
    QString GetPolarTitle() override;
    // Both axes carry the probes' unit.
    QString GetPolarUnitX() override;
    QString GetPolarUnitY() override;

private:
    IProviderPolar* m_line;
};

// A speed-domain trend line on the speed-domain canvas.
class CSpeedCanvasCurve : public ISpeedCurve
{
public:
    explicit CSpeedCanvasCurve(INTrendProvider* line) : m_line(line) {}

    bool FindNearestPoint(double key, double* x, double* y, int* index) override;
    bool GetRangeX(CScale& scale) override;
    bool GetPointAtCursor(ICCursor* cursor, double& x, double& y) override;
    int GetLineForm() override;
    bool GetCurvePoints(std::vector<TrendPoint>& points, const CScale* timeRange) override;
    UnitDesc GetUnit() override;
    bool IsCurrent() override;
    bool IsActiveLine() override;
    QString GetUnitTextX() override;
    QString GetUnitTextY() override;
    // The speed-domain lines have no title texts.
    QString GetTitleText1() override { return QString(); }
    QString GetTitleText2() override { return QString(); }
    IProviderPolarData* GetPolarData() override;

private:
    INTrendProvider* m_line;
};

// A shaft centre line on the X-Y canvas.
class CXYCanvasLine : public IXYLine
{
public:
    explicit CXYCanvasLine(CCLNTrendPolarProvider* line) : m_line(line) {}

    bool GetPolarPoints(std::vector<QPointF>& points, const CScale* window) override;
    bool GetPolarPointAt(double key, double& x, double& y) override;
    bool FindTimeAt(const CScale* window, double x, double y, double& key) override;
    bool GetPoint(int index, double& x, double& y, double& time) override;
    UnitDesc GetUnitX() override;
    UnitDesc GetUnit() override;
    bool IsCurrent() override;
    bool GetProbeAngles(double& angleA, double& angleB) override;
    QString GetTitleText1() override { return QString(); }

private:
    CCLNTrendPolarProvider* m_line;
};
