#pragma once

#include "calc/Movable.h"
#include "graph/ShapeRenderers.h"

#include <QString>

#include <vector>

class CMovableBand;
class IGraphWnd;
class IProviderKRYLLine;
class IProviderLine;
class IProviderTrendPoints;
class ITransform;
class QPainter;
class QRect;
struct PixelRect;
struct TrendPoint;

// The peak-jump lock: the amplitude found by JumpCursorToPeak for one line, shown
// until the cursor moves again.
class ICurPeakJump
{
public:
    virtual ~ICurPeakJump() = default;
    bool GetLockedPeak(const IProviderLine* line, double& amplitude) const;

    int m_locked = 0;
    const IProviderLine* m_lockedLine = nullptr;
    double m_peak = 0.0;
};

// What the band cursor asks of an amplitude spectrum line; only such lines
// implement it.
class IBandCursorLine
{
public:
    virtual ~IBandCursorLine() = default;
    // The line's band overlays; null when it shows none.
    virtual std::vector<CMovableBand*>* GetBandList() = 0;
    // The overlay of the band with that guid; null when there is none.
    virtual CMovableBand* FindBandOverlay(const QString& guid) = 0;
};

// Cursor types.
enum CursorType : int
{
    kCursorNone = 0,
    kCursorSingle = 1,
    kCursorHarmonic = 2,
    kCursorSideband = 3,
    kCursorDeltaRms = 4,
    kCursorDeltaMax = 5,
    kCursorBand = 6,
    kCursorPeriodic = 7,
    kCursorDelta0P = 8,
    kCursorDeltaPP = 9,
};

// The lines a harmonic, sideband or periodic cursor shows: x pixels, labels and
// which is the base line (drawn in the primary pen).
struct CursorMarks
{
    std::vector<int> xs;
    std::vector<QString> labels;
    std::vector<bool> primary;
    void Add(int x, const QString& label, bool isPrimary);
};

// The cursor of record graphs (spectrum, time waveform, order, KRYL). x is in the
// line's x unit. User-interface thread, except Draw (worker, stage 5).
class CCursorDynamic : public ICCursor, public ICurPeakJump
{
public:
    // Pixels either side of the first line that make the cursor hot.
    static constexpr int kHitTolerance = 10;

    int GetKind() override { return kKindCursor; }
    void Drag(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    int HitTest(const ITransform* x, const ITransform* y, const QRect& plot, const QPoint& point) override;
    double GetX() override { return m_x; }
    // Stores x and clears the peak lock; notify: the owner refreshes its cursor bar.
    void SetX(double x, int notify) override;
    void SetType(int type) override { m_type = type; }
    int GetType() override { return m_type; }

    // Which line of a multi-line cursor lies under the point (left press).
    void PickElement(IProviderLine* line, const ITransform* x, const ITransform* y, const QPoint& point);
    virtual void MoveTo(IProviderLine* line, const ITransform* x, const ITransform* y, const QRect& plot,
                        const QPoint& point);
    virtual bool Draw(QPainter* dc, IProviderLine* line, const ITransform* x, const ITransform* y,
                      const QRect& plot);
    // The KRYL canvas's drawing: a single cursor marks both channels, a periodic
    // one only its lines. False without a channel value at the cursor.
    bool DrawKRYL(QPainter* dc, IProviderKRYLLine* line, const ITransform* x, const ITransform* y,
                  const QRect& plot);

    // The marks of the multi-line types inside the plot; false for other types or
    // without line or transform.
    bool GetMarks(IProviderLine* line, const ITransform* x, const PixelRect& plot, CursorMarks& marks);

    QString GetBandGuid() const { return m_bandGuid; }
    void SetBand(double centre, const QString& guid);

    IGraphWnd* m_owner = nullptr;
    int m_type = kCursorNone;
    double m_x = 0.0;
    double m_span = 0.0;
    int m_element = -1;
    QString m_bandGuid;

protected:
    void RefreshOwner();
};

class CCursorKRYL : public CCursorDynamic
{
};

// The colour a cursor of that colour is drawn in over a zone of that colour:
// its own while it stands out from the zone (a weighted RGB distance of at
// least a fifth of the largest), else black or white, whichever stands out more.
COLORREF CursorColourOnZone(COLORREF cursor, COLORREF zone);

// The cursor of trend graphs: x is a time value or a speed. Never hot.
class CCursorStatic : public ICCursor
{
public:
    int GetKind() override { return kKindCursor; }
    int HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint&) override { return 0; }
    double GetX() override { return m_x; }
    void SetX(double x, int notify) override;
    void SetType(int type) override { m_type = type; }
    int GetType() override { return m_type; }

    // Type 1 only. Moves to the stored point nearest the pointer's x, clamped
    // into the trend's x range; without a point the pointer's x itself.
    void MoveToTrend(IProviderTrendPoints* trend, const ITransform* x, const ITransform* y, const QPoint& point);
    // The same on a speed trend; without a point the cursor stays.
    void MoveToSpeedTrend(IProviderTrendPoints* trend, const ITransform* x, const ITransform* y,
                          const QPoint& point);
    // Type 1: the cross-hair through the trend's point at the cursor (worker).
    // True for other types. zones: the limit zones drawn under it (values of
    // the y axis); in the rows of a zone its colour does not stand out from,
    // the cross-hair takes CursorColourOnZone's.
    bool DrawOnTrend(QPainter* dc, IProviderTrendPoints* trend, const ITransform* x, const ITransform* y,
                     const QRect& plot, const std::vector<ValueZone>& zones = {});

    int m_type = kCursorNone;
    double m_x = 0.0;
    IGraphWnd* m_owner = nullptr;
};

// Moves the cursor to the peak nearest its place in values (count values, x step
// df) and locks the peak amplitude sqrt(sum of squares / windowFactor). False for
// fewer than 3 values, no cursor or line, a window factor <= 0 or no peak (a flat
// run, or the climb reaching an end).
bool JumpCursorToPeak(const float* values, int count, CCursorDynamic* cursor, const IProviderLine* line,
                      double df, double windowFactor);

// The point whose x lies nearest value (the first of equals). False without points.
bool FindNearestX(const TrendPoint* points, int count, double& x, int& index, double value);

// The count settings of the multi-line cursors: N > 0 limits the lines beyond the
// base to N; 0 or below: no limit.
int GetHarmonicCount();
int GetSidebandCount();
int GetPeriodicCount();
