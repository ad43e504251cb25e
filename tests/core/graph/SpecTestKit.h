/*
 * Feeds a spectrum canvas from plain public fields: samples come from FakeSpecLine, overlays from
 * SpecWnd and a band's level from FixedBandLine. The fields are read at each call, so a test may
 * change them between two renders. Sample i stands at first + i * step, and the range, the value
 * lookup and the cursor marks all rely on that spacing. Overlays, views and lines are linked by
 * raw pointers, so their owners must outlive the canvas's use of them.
 */
#pragma once

// A spectrum line of hand-made samples and a graph window that hands the canvas
// its overlays, shared by the spectrum canvas and mouse protocol tests.
#include "CanvasTestKit.h"

#include "calc/ProviderLine.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/SpecCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

class FakeSpecLine : public IProviderSpecLine
{
public:
    bool GetValues(std::vector<float>& values) override
    {
        values = samples;
        return !samples.empty();
    }
    bool GetRangeX(CScale& scale) override
    {
        // Leaves the scale untouched, and keeps the unsigned size() - 1 below from wrapping round.
        if (samples.empty())
            return false;
        scale.min = first;
        // The position of the last sample, not one step past it: 401 samples from 0 at step 1 end
        // at 400.
        scale.max = first + double(samples.size() - 1) * step;
        return true;
    }
    bool GetStepX(double& s) override
    {
        s = step;
        return true;
    }
    bool GetFirstX(double& x) override
    {
        x = first;
        return true;
    }
    bool GetDbReference(double& reference) override
    {
        reference = dbReference;
        return true;
    }
    int GetLabelKind() override { return labelKind; }
    bool MakeCurrent() override
    {
        ++selections;
        return true;
    }
    bool IsCurrentRecord() override { return current; }
    void GetUnitTextX(QString& text) override { text = QStringLiteral("Hz"); }
    void GetUnitTextY(QString& text) override { text = QStringLiteral("mm/s"); }
    void GetStackText(QString& text) override { text = QStringLiteral("Pump DE horizontal"); }
    double GetValueAtX(double x) override
    {
        // Takes the nearest sample without interpolating: with first 0 and step 0.5, x 10.3 gives
        // 20.6 and so sample 21. An index outside the samples reads as 0.0. The step must not be
        // zero.
        const long i = std::lround((x - first) / step);
        return i >= 0 && i < static_cast<long>(samples.size()) ? samples[size_t(i)] : 0.0;
    }
    double GetValueAtCursor(ICCursor* cursor) override { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }
    // The delta peak-to-peak cursor's two levels: lowest and highest value in its span.
    bool GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points) override
    {
        // The span exists only on CCursorDynamic; a null cursor or one of another type ends in
        // false with points unchanged.
        auto* c = dynamic_cast<CCursorDynamic*>(cursor);
        if (!c || samples.empty())
            return false;
        double lo = GetValueAtX(c->GetX());
        double hi = lo;
        // Includes both ends: at 10 with span 3 and step 1 it reads 10, 11, 12 and 13. The step
        // must be positive for the loop to end.
        for (double x = c->GetX(); x <= c->GetX() + c->m_span; x += step)
        {
            lo = std::min(lo, GetValueAtX(x));
            hi = std::max(hi, GetValueAtX(x));
        }
        points = {QPointF(c->GetX(), lo), QPointF(c->GetX(), hi)};
        return true;
    }
    bool SaveLabels() override
    {
        ++saves;
        return true;
    }

    std::vector<float> samples;
    double step = 1.0;
    double first = 0.0;
    double dbReference = 1e-6;
    int labelKind = 1;
    int selections = 0;
    int saves = 0;
    bool current = false;
};

// Peaks at 25, 50 and 75 % of n lines over a low floor.
inline std::vector<float> PeakSamples(int n, float peak)
{
    std::vector<float> v(size_t(n), 0.02F * peak);
    for (int k : {n / 4, n / 2, 3 * n / 4})
    {
        v[size_t(k)] = peak * (k == n / 2 ? 1.0F : 0.6F);
        // Shoulders at 0.4 of their own peak, left out where they would fall outside the vector.
        if (k > 0)
            v[size_t(k - 1)] = v[size_t(k)] * 0.4F;
        if (k + 1 < n)
            v[size_t(k + 1)] = v[size_t(k)] * 0.4F;
    }
    return v;
}

class SpecWnd : public RecordingWnd
{
public:
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    bool IsStackedView() override { return stacked; }
    void RefreshCursorBar(int) override { ++cursorBarRefreshes; }
    // Keeps the last overlay only; null means no call yet or a call that passed null.
    void OpenContextMenu(unsigned, int, int, IGraph*, IMovable* overlay) override { menuOverlay = overlay; }

    std::vector<IMovable*> overlays;
    bool stacked = false;
    int cursorBarRefreshes = 0;
    IMovable* menuOverlay = nullptr;
};

// A band line that gives a fixed value and no limits.
class FixedBandLine : public IBandOverlayLine
{
public:
    CDataCell* GetCell() override { return nullptr; }
    double GetBandValueOfOverlay(CMovableBand*) override { return value; }
    bool BuildBandThresholds(CMovableBand*) override { return true; }
    bool GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>&) override { return true; }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return nullptr; }
    bool StoreBandEdges(IMovable*) override
    {
        ++stores;
        return true;
    }
    bool CopyBandToCell(CMovableBand*, QString&) override { return false; }
    double value = 5.0;
    int stores = 0;
};

// A band named name over view from `from` to `to`, on a line at a fixed level.
struct FixedLevelBand
{
    FixedLevelBand(GraphView& view, double level, const QString& name, double from = 150.0, double to = 250.0)
    {
        line.value = level;
        band.m_line = &line;
        band.m_view = &view;
        band.m_name = name;
        band.m_from = from;
        band.m_to = to;
    }
    // The band points at the line inside the same object, so a copied band would still point at
    // the line of the object it was copied from.
    FixedLevelBand(const FixedLevelBand&) = delete;
    FixedLevelBand& operator=(const FixedLevelBand&) = delete;

    // Declared before the band so that it is destroyed after it.
    FixedBandLine line;
    CMovableBand band;
};
