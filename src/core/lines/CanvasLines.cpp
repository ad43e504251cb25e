/*
 * Passes the canvases' questions on to the wrapped record-buffer lines. Calls are forwarded
 * directly, except that the speed curve converts the line's points into the canvas's own point
 * type and the centre line picks single points out of a snapshot. Without a line the answers are
 * false, 0, null, an empty text or a default unit, so a canvas need not know whether a line is
 * there. Nothing is cached: each answer reflects the line at the time of the call.
 */
#include "lines/CanvasLines.h"

#include "calc/TrendPoint.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/Units.h"

namespace {

// The generator is its buffer's current one; lines of other generators (or
// none) are not.
bool GeneratorIsCurrent(const INTrendProvider* line)
{
    // dynamic_cast gives null both for a null generator and for one of another type, so either
    // case ends as not current.
    auto* generator = line ? dynamic_cast<CINTrendGen_StaticDC*>(line->GetGenerator()) : nullptr;
    return generator && generator->IsCurrent();
}

} // namespace

// Polar -------------------------------------------------------------------------

bool CPolarCanvasLine::GetPolarPoints(std::vector<QPointF>& points, const CScale* window)
{
    return m_line && m_line->GetPolarPoints(points, window);
}

bool CPolarCanvasLine::GetPolarPointAt(double key, double& x, double& y)
{
    return m_line && m_line->GetPolarPointAt(key, x, y);
}

bool CPolarCanvasLine::FindTimeAt(const CScale* window, double x, double y, double& key)
{
    return m_line && m_line->FindTimeAt(window, x, y, key);
}

bool CPolarCanvasLine::GetKeyStep(double& step) { return m_line && m_line->GetKeyStep(step); }

bool CPolarCanvasLine::GetSensorAngles(double& angleA, double& angleB)
{
    return m_line && m_line->GetProbeAngles(angleA, angleB);
}

QString CPolarCanvasLine::GetPolarTitle()
{
    QString text;
    if (m_line)
        m_line->GetName(text);
    return text;
}

QString CPolarCanvasLine::GetPolarUnitX() { return GetPolarUnitY(); }

QString CPolarCanvasLine::GetPolarUnitY()
{
    // The line fills the text through a reference; without a line it stays empty.
    QString text;
    if (m_line)
        m_line->GetUnitTextY(text);
    return text;
}

// Speed domain ------------------------------------------------------------------

bool CSpeedCanvasCurve::FindNearestPoint(double key, double* x, double* y, int* index)
{
    return m_line && m_line->FindNearestPoint(key, x, y, index);
}

bool CSpeedCanvasCurve::GetRangeX(CScale& scale) { return m_line && m_line->GetRangeX(scale); }

bool CSpeedCanvasCurve::GetPointAtCursor(ICCursor* cursor, double& x, double& y)
{
    return m_line && m_line->GetPointAtCursor(cursor, x, y);
}

int CSpeedCanvasCurve::GetLineForm() { return m_line ? m_line->GetLineForm() : 0; }

bool CSpeedCanvasCurve::GetCurvePoints(std::vector<TrendPoint>& points, const CScale* timeRange)
{
    // Cleared before the tests, so a false result leaves an empty list and not the points of an
    // earlier call.
    points.clear();
    NTrendPoints snapshot;
    // The snapshot is dereferenced below, so the pointer is tested as well as the result of
    // GetPoints.
    if (!m_line || !m_line->GetPoints(snapshot, timeRange) || !snapshot)
        return false;
    points.reserve(snapshot->size());
    for (const NTrendPoint& p : *snapshot) {
        TrendPoint point;
        point.time = p.x; // time for value lines, the first component for combined ones
        point.value = p.y;
        points.push_back(point);
    }
    return true;
}

UnitDesc CSpeedCanvasCurve::GetUnit() { return m_line ? m_line->GetUnit() : UnitDesc{}; }

bool CSpeedCanvasCurve::IsCurrent() { return GeneratorIsCurrent(m_line); }

bool CSpeedCanvasCurve::IsActiveLine() { return m_line && m_line->IsActive(); }

QString CSpeedCanvasCurve::GetUnitTextX() { return m_line ? m_line->GetUnitTextX() : QString(); }

QString CSpeedCanvasCurve::GetUnitTextY() { return m_line ? m_line->GetUnitTextY() : QString(); }

// Returns the wrapped line itself through its base interface, not a copy, so the pointer is valid
// no longer than the line. A null line converts to null.
IProviderPolarData* CSpeedCanvasCurve::GetPolarData() { return m_line; }

// Centre line -------------------------------------------------------------------

bool CXYCanvasLine::GetPolarPoints(std::vector<QPointF>& points, const CScale* window)
{
    // The cast makes the call go through the IProviderPolar base, whatever the line's class has
    // under the same name. Converting to a base may shift the address, which is why the full class
    // must be known here and a plain reinterpretation would not do.
    return m_line && static_cast<IProviderPolar*>(m_line)->GetPolarPoints(points, window);
}

bool CXYCanvasLine::GetPolarPointAt(double key, double& x, double& y)
{
    return m_line && static_cast<IProviderPolar*>(m_line)->GetPolarPointAt(key, x, y);
}

bool CXYCanvasLine::FindTimeAt(const CScale* window, double x, double y, double& key)
{
    return m_line && static_cast<IProviderPolar*>(m_line)->FindTimeAt(window, x, y, key);
}

// The snapshot is taken anew for each call, so an index counts within the points of that call.
// With three points, 0 to 2 are answered and 3 gives false; x, y and time are then left as they
// were.
bool CXYCanvasLine::GetPoint(int index, double& x, double& y, double& time)
{
    NTrendPoints snapshot;
    // The line clamps its index; the canvas asks past the end to stop.
    if (!m_line || index < 0 || !m_line->GetPoints(snapshot) || !snapshot || size_t(index) >= snapshot->size())
        return false;
    const NTrendPoint& p = (*snapshot)[size_t(index)];
    x = p.x;
    y = p.y;
    time = p.t;
    return true;
}

UnitDesc CXYCanvasLine::GetUnitX()
{
    // A centre line has a component on each axis: the x unit comes from the first component, while
    // GetUnit asks the line itself. A missing first component gives the default unit.
    return m_line && m_line->GetFirst() ? m_line->GetFirst()->GetUnit() : UnitDesc{};
}

UnitDesc CXYCanvasLine::GetUnit() { return m_line ? m_line->GetUnit() : UnitDesc{}; }

bool CXYCanvasLine::IsCurrent() { return GeneratorIsCurrent(m_line); }

bool CXYCanvasLine::GetProbeAngles(double& angleA, double& angleB)
{
    return m_line && m_line->GetProbeAngles(angleA, angleB);
}
