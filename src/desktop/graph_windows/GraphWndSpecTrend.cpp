// The trend pane of the spectrum window: its time and value scales, the trend
// cursor and the band legend.
#include "graph_windows/GraphWndSpec.h"

#include "lines/BufferSpec.h"
#include "lines/TrendProvider.h"
#include "graph/CurveColors.h"
#include "graph/DrawPrimitives.h"
#include "graph/MovableOverlays.h"
#include "graph_windows/SpecTrendRules.h"

#include <cfloat>

// Joins the time ranges of the trends into scale. The result is true only if each provider
// delivered a range, but the join runs first, so scale may have been written even when the result
// is false.
bool GraphWnd_Spec::TrendTimeRange(CScale& scale)
{
    if (m_trendProviders.empty())
        return false;
    std::vector<SpecRange> ranges;
    bool allFound = true;
    for (IProviderTrend* provider : m_trendProviders) {
        // A fresh scratch scale per provider keeps one trend's limits from leaking into the next.
        // A null provider is recorded as not ok.
        CScale scratch(0.0, 1.0, 1);
        SpecRange range;
        range.ok = provider && provider->GetRangeX(scratch);
        range.lo = scratch.min;
        range.hi = scratch.max;
        allFound = allFound && range.ok;
        ranges.push_back(range);
    }
    return SpecJoinRanges(ranges, scale) && allFound;
}

bool GraphWnd_Spec::TrendValueRange(CScale& scale)
{
    if (m_trendProviders.empty())
        return false;
    std::vector<SpecRange> ranges;
    bool allFound = true;
    for (IProviderTrend* provider : m_trendProviders) {
        CScale scratch(0.0, 1.0, 1);
        SpecRange range;
        range.ok = provider && provider->GetRangeY(scratch);
        range.lo = scratch.min;
        range.hi = scratch.max;
        allFound = allFound && range.ok;
        ranges.push_back(range);
    }
    if (!SpecJoinRanges(ranges, scale) || !allFound)
        return false;
    scale.ApplyRange(0.0, DBL_MAX);
    return true;
}

// The value range is computed in a callback, so it is worked out only if the scale rules ask for
// it. lo and hi are written only on success.
bool GraphWnd_Spec::UpdateTrendScales()
{
    return SpecUpdateTrendScales(m_trendScales, m_trendProviders.size(), [this](double& lo, double& hi) {
        CScale common;
        if (!TrendValueRange(common))
            return false;
        lo = common.min;
        hi = common.max;
        return true;
    });
}

void GraphWnd_Spec::PlaceTrendCursor()
{
    if (!m_buffer || GetViewType() != kSpecViewTrend || !m_amplitudeLine || !m_amplitudeLine->IsCurrentRecord())
        return;
    double time = 0.0;
    if (!GetTime(time))
        return;
    m_trendCursor.SetType(1);
    // The first current trend pulls the cursor onto its nearest point. If there is none, or the
    // lookup fails, the window's own time is used.
    for (IProviderTrend* provider : m_trendProviders) {
        if (provider && provider->IsCurrent()) {
            double nearest = time;
            if (provider->FindNearestPoint(time, &nearest, nullptr, nullptr))
                time = nearest;
            break;
        }
    }
    m_trendCursor.SetX(time, 0);
}

// The old legend is dropped first, so a false result means there is no legend. Fewer than two
// bands need none.
bool GraphWnd_Spec::BuildBandLegend()
{
    m_bandLegend.reset();
    auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(m_amplitudeLine);
    if (!m_buffer || GetViewType() != kSpecViewTrend || !spectrum)
        return false;
    std::vector<CMovableBand*>* bands = spectrum->GetBandList();
    if (!bands || bands->size() < 2)
        return false;
    std::vector<QString> names;
    std::vector<QColor> palette;
    CCurveColors colours;
    for (size_t i = 0; i < bands->size(); ++i) {
        names.push_back((*bands)[i]->m_name);
        // Colour i goes with band i, which keeps names and palette the same length.
        palette.push_back(ColorFromRef(colours.GetColor(int(i))));
    }
    auto legend = std::make_unique<CMovableLegend>();
    legend->m_group.title = SpecBandLegendName();
    for (const SpecLegendEntry& entry : SpecBandLegendEntries(names, palette))
        legend->m_group.entries.push_back({entry.name, ColorToRef(entry.colour)});
    m_bandLegend = std::move(legend);
    return true;
}

// The next TrendCanvasItems call with a type 6 cursor builds the legend anew.
void GraphWnd_Spec::ResetBandLegend() { m_bandLegend.reset(); }

bool GraphWnd_Spec::TrendCanvasItems(IGraph* canvas, std::vector<IMovable*>* out)
{
    if (!m_buffer || !canvas || !out || GetViewType() != kSpecViewTrend)
        return false;
    // The list receives a plain pointer while m_bandLegend keeps ownership, so it is valid until
    // the legend is reset or rebuilt. True does not imply that an item was added.
    if (m_cursor.GetType() == 6 && (m_bandLegend || BuildBandLegend()))
        out->push_back(m_bandLegend.get());
    return true;
}
