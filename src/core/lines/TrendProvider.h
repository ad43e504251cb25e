#pragma once

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "calc/TrendPoint.h"
#include "common/MemLimiter.h"
#include "common/Units.h"
#include "graph/MovableLabel.h"
#include "graph/TrendCurve.h"

#include <QString>

#include <mutex>
#include <vector>

class CAPTrend;
class CBufferTrend;
class ICCursor;
class IMovable;

// Line kinds of the trend labels.
inline constexpr int kTrendLineOther = 0;
inline constexpr int kTrendLineAmplitude = 1;
inline constexpr int kTrendLinePhase = 2;

// A time trend as the graphs draw it: the source's records as points sorted by
// time (TrendPoint), their x (time value) and y ranges, the unit of the values
// and, for the amplitude of a cell, the cell's user labels as overlays. The
// points are the data block of IFreeAbleMemory: the memory limiter may drop it
// at any time and the next request loads it again from the source, so readers
// always work on a copy (GetPoints).
//
// Threads: loads run on the graph worker and on the user-interface thread. The
// block is guarded by the IFreeAbleMemory lock, ranges, unit and labels by a
// small lock of their own that is taken last and never held while anything else
// is locked. A load never takes the buffer's lock: it reads the display unit
// the buffer published (CBufferTrend::PublishUnits), and the entry points that
// may load publish it first, before any provider lock is held. The trend
// cursors read it through IProviderTrendPoints, the label overlays store
// through ILabelSaver.
class IProviderTrend : public IFreeAbleMemory,
                       public IDataProvider,
                       public IProviderTrendPoints,
                       public ITrendCurve,
                       public ILabelSaver
{
public:
    // source is not owned (it owns this provider); may be null.
    explicit IProviderTrend(CAPTrend* source);
    ~IProviderTrend() override;

    int GetKind() override; // kLineKindNone

    // Publishes the buffer's units when needed, then LoadPoints.
    virtual bool Reload();
    // A copy of the points, loading first when no block is held.
    virtual bool GetPoints(std::vector<TrendPoint>& points);
    // Index past the end: the last point; negative: the first. False without points.
    virtual bool GetPoint(int index, double& time, double& value);
    // Both 0 first; false without cursor; else FindNearestPoint at the cursor's x.
    bool GetPointAtCursor(ICCursor* cursor, double& time, double& value) override;
    virtual bool GetValueAtCursor(ICCursor* cursor, double& value);
    // The point whose time is nearest to x (the first of equal distances), found
    // by halving the time-sorted block without copying it. Outputs may be null.
    bool FindNearestPoint(double x, double* time, double* value, int* index) override;
    // Cell trends: the cell's alarm confirmation time (cached); else false.
    virtual bool GetConfirmTime(double& time);
    // The source's value prefix, then the unit symbol.
    virtual QString GetValueUnitText();
    virtual QString GetName();
    // Stacked view of cell trends: the cell's full path; else empty.
    virtual QString GetStackTitle();
    // Automatic and no block held: Reload first (false when it fails).
    bool GetRangeX(CScale& scale) override;
    virtual bool GetRangeY(CScale& scale);
    virtual UnitDesc GetUnit();
    virtual CAPTrend* GetTrend();
    virtual CBufferTrend* GetBuffer();
    virtual bool IsAmplitude();
    virtual bool IsPhase();
    virtual UnitDesc GetSourceUnit();
    virtual bool IsCurrent();
    virtual void SetCurrent();
    int GetBufferTrendCount() override;
    // Cell trends whose cell has alarm limits: one zone per level of its limit
    // overlay, coloured by the level's severity.
    bool GetLimitZones(std::vector<ValueZone>& zones) override;

    // User labels of a cell's amplitude trend: loaded with the points, stored
    // into the cell's labels (keeping those of the other line kinds). Changes
    // need the data write right.
    bool LoadLabels();
    bool AddTrendLabel(const QString& text, int framed, double time, double value, int offsetX, int offsetY);
    bool DeleteLabel(const QString& guid);
    bool SaveLabels() override;
    // Deletes the overlays; nothing is stored.
    void DeleteAllLabels();
    MovableList* GetLabelList() { return &m_labels; }
    // 1 amplitude, 2 phase, 0 other.
    int GetLineKind();

protected:
    // Base: false. The kinds: load the points from the source. Runs also on the
    // limiter's reload path with the block lock held, so it never takes the
    // buffer's lock.
    virtual bool LoadPoints();
    bool LoadMemory() override;
    // Publishes the buffer's unit snapshot when none is published yet; only
    // where no provider lock is held.
    void EnsureUnitsPublished();
    // Sorts points by time when some point is later than the next one.
    static void SortPoints(std::vector<TrendPoint>& points);
    // Stores the points as the block; an empty array leaves an empty block.
    void StorePoints(const std::vector<TrendPoint>& points);
    void SetRanges(const CScale& x, const CScale& y, const UnitDesc* unit);
    // Drops the block after a failed load: the values may have been deleted.
    void DropPoints();
    // SaveLabels after the right was checked.
    bool StoreLabels();

    CAPTrend* m_source = nullptr;
    std::recursive_mutex m_stateLock;
    CScale m_rangeX{0.0, 1.0, 1};
    CScale m_rangeY{0.0, 1.0, 1};
    UnitDesc m_unit;
    MovableList m_labels; // owned overlays (user labels)
};

// The amplitude of the values (or the plain value).
class IProviderTrendAmpl : public IProviderTrend
{
public:
    using IProviderTrend::IProviderTrend;
    // Points in the buffer's display unit (when the source unit converts into
    // it), severity colours of a cell's values, ranges, labels and, for a
    // cell, its limit overlay. No values: false, and no points are kept.
    bool IsAmplitude() override;

protected:
    bool LoadPoints() override;
};

// The phase in degrees (-180 to 180) of amplitude-and-phase values; no unit
// conversion, ranges stay 0 to 1, no labels.
class IProviderTrendPhase : public IProviderTrend
{
public:
    using IProviderTrend::IProviderTrend;
    bool IsPhase() override;

protected:
    bool LoadPoints() override;
};
