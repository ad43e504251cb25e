#pragma once

#include "calc/Movable.h"
#include "graph/DrawPrimitives.h"
#include "model/LimitThresholds.h"
#include "model/dbinterface/SeverityRec.h"

#include <QPoint>
#include <QString>

#include <vector>

class CAreaGraph;
class CDataCell;
class GraphView;
class I_Db;
class IGraphWnd;
class QPainter;

// What the trend-limit overlay asks of the static-value trend it belongs to.
class ITrendLimitOwner
{
public:
    virtual ~ITrendLimitOwner() = default;
    // Writes the overlay's moved limit values into the cell's one active pack.
    virtual bool StoreMovedLimits() = 0;
    virtual CDataCell* GetCell() = 0;
};

// One alarm zone of a trend: the value range and the level's record.
struct TrendLimitZone
{
    double low = 0.0;
    double high = 0.0;
    SeverityRec severity;
};

// The alarm-limit lines of a static-value trend; they can be dragged only when
// they come from exactly one limit pack.
class CMovableTrendLimit : public IMovable
{
public:
    // A line within this many pixels of the pointer is hit.
    static constexpr int kHitTolerance = 10;

    int GetKind() override { return kKindTrendLimit; }
    void Commit(IGraph* canvas) override;
    void Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;

    // The selected line with its value and two arrows, while it is dragged.
    bool DrawSelected(QPainter* dc, const ITransform* y, const PixelRect& plot);
    // Level index a: its value range and record; false without a database, for an
    // index outside the levels, for a list whose sizes do not pair up or a level
    // the database does not know.
    bool GetZone(int level, TrendLimitZone& zone);

    ITrendLimitOwner* m_trend = nullptr;
    GraphView* m_view = nullptr;
    I_Db* m_db = nullptr;
    ThresholdList m_thresholds;
    int m_movable = 0;
    int m_selectedIndex = -1;
    IGraphWnd* m_owner = nullptr;

private:
    int FindLimit(const ITransform* y, const QRect& plot, const QPoint& point) const;

    std::vector<double> m_pressLimits;
};

struct LegendEntry
{
    QString text;
    COLORREF colour = 0;
};

struct CLegendGroup
{
    QString title; // not drawn
    std::vector<LegendEntry> entries;
};

// The curve legend of a graph window; never hot, never dragged. Its place follows
// the legend position code.
class CMovableLegend : public IMovable
{
public:
    int GetKind() override { return kKindLegend; }
    int HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint&) override { return 0; }
    void Drag(const ITransform*, const ITransform*, const QRect&, const QPoint&) override {}

    // The box size for the entries (left and top kept); nothing without entries.
    void Measure();
    // Position code: the view's LegendPos when not 0, else the global LegendAlign;
    // 1 hides the legend.
    void Draw(QPainter* dc, const CAreaGraph& layout, const GraphView* view);

    CLegendGroup m_group;
    PixelRect m_box;
};

// Gives the point of the waterfall's angle handle (the end of its depth axis).
class IWaterfallHandleSource
{
public:
    virtual ~IWaterfallHandleSource() = default;
    virtual bool GetAngleHandlePoint(QPoint& point) = 0;
};

// The angle-and-overlap handle of a waterfall: dragging it edits the view's
// WaterfallAngle and WaterfallOverlap.
class CMovableWfAnglOvrlp : public IMovable
{
public:
    static constexpr double kHitRadius = 20.0;

    int GetKind() override { return kKindWaterfallAngle; }
    void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    void Draw(QPainter* dc, const CAreaGraph& layout);

    GraphView* m_view = nullptr;
    IWaterfallHandleSource* m_canvas = nullptr;

private:
    QPoint HandlePoint() const;
};

// The sensor-direction legend of an X-Y plot; never hot.
class CMovableSensorLegend : public IMovable
{
public:
    int GetKind() override { return kKindSensorLegend; }
    int HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint&) override { return 0; }
    void Drag(const ITransform*, const ITransform*, const QRect&, const QPoint&) override {}
    void Draw(QPainter* dc, const CAreaGraph& layout);

    double m_angleA = 0.0; // degrees
    double m_angleB = 0.0;
    double m_posX = 1.0; // fractions of the plot rectangle
    double m_posY = 0.0;
    int m_fullSize = 120; // pixels
    int m_compactSize = 40;
};
