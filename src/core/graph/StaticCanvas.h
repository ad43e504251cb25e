#pragma once

#include "graph/CanvasKinds.h"
#include "graph/CurveColors.h"

#include <QString>

#include <vector>

class CCursorStatic;
class GraphView;
class IProviderTrendPoints;
class ITrendCurve;
struct TrendPoint;

// The canvas of static-value trends against time: one curve per trend on its own Y
// scale, one Y axis per scale group when the trends differ in unit, date ticks,
// limit zones, point markers in alarm colours, labels, limit lines, the legend, the
// confirmation mark and the static cursor. The trends are the owner's lines; the
// canvas reads them as ITrendCurve (points, unit, names) and IProviderTrendPoints
// (the cursor).
//
// Frame and data layer on the owner's worker (stages 4, 5); input and painting on
// the user-interface thread.
class CGraphStatic : public IGraphStatic
{
public:
    CGraphStatic(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // The inclusive point range a curve draws: one point beyond the points nearest
    // to each end of the visible time range. False without points.
    static bool VisiblePoints(const TrendPoint* points, int count, double tMin, double tMax, int& first, int& last);
    // Markers fit when the plot has at least 5 pixels per drawn point.
    static bool MarkersFit(int plotWidth, int first, int last);
    // The trend drawn on top (the chosen one, else the first current one); -1 none.
    int GetActiveTrend() { return GetSelectedTrend(); }
    // 1 limit zones, 2 alarm-coloured markers.
    int GetLimitView() const;
    CCursorStatic* GetCursor() const;
    const QString& GetTimeTitle() const { return m_timeTitle; }

    GraphView* m_view = nullptr;

protected:
    bool IsTrendCurrent(int i) override;
    double GetTrendFloor(int i) override;
    bool GetTrendUnit(int i, UnitDesc& unit) override;

private:
    ITrendCurve* Curve(int i) const;
    IProviderTrendPoints* CursorLine(int i) const;
    bool DrawAxes(QPainter* dc, const PixelRect& rect, bool multi);
    bool DrawCurves(QPainter* dc);
    bool DrawCurve(QPainter* dc, int i, COLORREF colour, bool emphasised);
    bool Compose(QPainter* dc);
    // The scale groups from the active trend's group on, cyclically, each with the
    // index of its first trend.
    std::vector<std::pair<int, int>> AxisGroups(int active);
    void CopyActiveScaleToGroup();

    QString m_timeTitle;
    CCurveColors m_palette;
};
