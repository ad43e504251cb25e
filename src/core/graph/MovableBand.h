#pragma once

#include "calc/Movable.h"
#include "graph/DrawPrimitives.h"
#include "model/LimitThresholds.h"

#include <QString>

#include <vector>

class CDataCell;
class CMovableBand;
class GraphView;
class I_DB_TreeItem;
class IGraphWnd;
class QFont;
class QPainter;
class QPolygon;
class QPoint;
struct LabelItem;

// One item of a band's alarm caption: the level a quantity's limits give the band.
struct BandAlarmEntry
{
    int levelId = -1;
    QString quantityName;
    int colour = 0;
};

// What a band overlay asks of the amplitude spectrum line it belongs to; only such
// lines implement it. User-interface thread, except the value operations, which the
// worker also calls while it draws.
class IBandOverlayLine
{
public:
    virtual ~IBandOverlayLine() = default;
    virtual CDataCell* GetCell() = 0;
    // The band's value over the overlay's edges; the no-value marker when none.
    virtual double GetBandValueOfOverlay(CMovableBand* band) = 0;
    // Fills the overlay's thresholds from the cell's limit packs of the band.
    virtual bool BuildBandThresholds(CMovableBand* band) = 0;
    virtual bool GetBandAlarmSummary(const QString& guid, std::vector<BandAlarmEntry>& entries) = 0;
    // The branch the band is inherited from; null for the cell's own band.
    virtual I_DB_TreeItem* FindBandOwner(const QString& guid) = 0;
    // Stores the overlay's edges in the band where it is kept.
    virtual bool StoreBandEdges(IMovable* band) = 0;
    // Makes the inherited band with the overlay's edges the cell's own.
    virtual bool CopyBandToCell(CMovableBand* band, QString& newGuid) = 0;
};

// A frequency band on a spectrum: edges in the line's x-axis unit, the band value
// cached until the next rebuild or drag, and the thresholds of its limit packs.
class CMovableBand : public IMovable
{
public:
    // Drag parts: the whole band, its lower and its upper edge.
    static constexpr int kPartWhole = 1;
    static constexpr int kPartLower = 3;
    static constexpr int kPartUpper = 5;
    // An edge stops one x unit short of the other.
    static constexpr double kMinWidth = 1.0;

    CMovableBand();

    int GetKind() override { return kKindBand; }
    // Stores the edges (after the inherited-band question) and re-evaluates the
    // cell's alarms when limit packs use the band. The canvas window, when given,
    // lets the question be asked.
    void Commit(IGraph* canvas) override;
    void Press(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;

    bool Draw(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot, bool highlight);
    // A waterfall's band, which must not hide the spectra behind its record:
    // its fills only inside the record's curve area (client pixels), which
    // hides those spectra anyway; then the band rectangle as an outline alone.
    bool DrawUnderCurve(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot,
                        bool highlight, const QPolygon& curveArea);
    // keepClear: boxes drawn over the caption later, which it moves below.
    void DrawCaption(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot,
                     const std::vector<PixelRect>& keepClear = {});
    void DrawDimension(QPainter* dc, const ITransform* x, const ITransform* y, const PixelRect& plot);
    // Value in the line's unit; the no-value marker without a line.
    double GetValue();
    // Alarm level of the value: its id or its rank; -1 when none.
    int GetAlarmLevelId();
    int GetAlarmRank();
    // Drops the cached value (after a rebuild of the line's bands).
    void Invalidate() { m_valueValid = 0; }

    // The band rectangle in truncated pixels (left/top inside, right/bottom not).
    bool GetPixelRect(const ITransform* x, const ITransform* y, PixelRect& rect);

    QString m_guid;
    QString m_name;
    double m_from;
    double m_to;
    int m_valueValid = 0;
    IBandOverlayLine* m_line = nullptr;
    double m_value;
    ThresholdList m_thresholds;
    GraphView* m_view = nullptr;
    std::vector<BandAlarmEntry> m_alarmEntries;
    IGraphWnd* m_owner = nullptr;

private:
    // Index of the threshold zone holding the value; -1 none.
    int FindZone();
    bool LevelRecord(int& id, int& rank);
    // Fits the caption into the bounds and below every keep-clear box it meets;
    // false when it does not fit.
    bool PlaceCaption(QPoint& anchor, const QFont* font, const std::vector<LabelItem>& items, PixelRect bounds,
                      const std::vector<PixelRect>& keepClear) const;

    double m_pressFrom = 0.0;
    double m_pressTo = 0.0;
    bool m_hasPressPlace = false;
};
