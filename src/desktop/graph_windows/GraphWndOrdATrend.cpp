// The trend pane of the order-analysis window: the time trend of the amplitude
// at the order cursor through the records, its shared value range and the
// trend cursor on the current record's time.
#include "graph_windows/GraphWndOrdA.h"

#include "lines/OrdARec.h"
#include "lines/TrendProvider.h"
#include "graph/StaticCanvas.h"
#include "graph_windows/SpecTrendRules.h"

#include <algorithm>
#include <cfloat>

IProviderTrend* GraphWnd_OrdA::GetCurrentTrendProvider()
{
    for (IProviderTrend* provider : m_trendProviders) {
        if (provider && provider->IsCurrent())
            return provider;
    }
    return nullptr;
}

namespace {

// The union of one range of every provider: false (scale untouched) when one
// fails or the worker is cancelled; found tells whether any range was seen.
template <class Range>
bool UnionOfProviders(const std::vector<IProviderTrend*>& providers, const std::atomic<int32_t>* cancel, Range range,
                      double& low, double& high, bool& found)
{
    low = DBL_MAX;
    high = -DBL_MAX;
    found = false;
    for (IProviderTrend* provider : providers) {
        if (cancel && cancel->load() != 0)
            return false;
        if (!provider)
            continue;
        CScale scratch(0.0, 1.0, 1);
        if (!range(provider, scratch))
            return false;
        low = std::min(low, scratch.min);
        high = std::max(high, scratch.max);
        found = true;
    }
    return true;
}

} // namespace

bool GraphWnd_OrdA::TrendTimeRange(CScale& scale)
{
    if (m_trendProviders.empty())
        return false;
    double low = 0.0;
    double high = 0.0;
    bool found = false;
    if (!UnionOfProviders(
            m_trendProviders, GetCancelFlag(),
            [](IProviderTrend* p, CScale& s) { return p->GetRangeX(s); }, low, high, found))
        return false;
    scale.isAuto = 0;
    if (!found) {
        scale.min = 0.0;
        scale.max = 1.0;
        return false;
    }
    scale.min = low;
    scale.max = high;
    return true;
}

bool GraphWnd_OrdA::TrendValueRange(CScale& scale)
{
    double low = 0.0;
    double high = 0.0;
    bool found = false;
    if (!UnionOfProviders(
            m_trendProviders, GetCancelFlag(),
            [](IProviderTrend* p, CScale& s) { return p->GetRangeY(s); }, low, high, found) ||
        !found) {
        scale.min = 0.0;
        scale.max = 1.0;
        return false;
    }
    scale.min = low;
    scale.max = high;
    scale.ApplyRange(0.0, DBL_MAX);
    return true;
}

bool GraphWnd_OrdA::TrendScales()
{
    // A scale the user fixed keeps its range; the automatic ones share one.
    return SpecUpdateTrendScales(m_trendScales, m_trendProviders.size(), [this](double& lo, double& hi) {
        CScale common(0.0, 1.0, 1);
        if (!TrendValueRange(common))
            return false;
        lo = common.min;
        hi = common.max;
        return true;
    });
}

void GraphWnd_OrdA::PlaceTrendCursor()
{
    if (!m_buffer || !m_amplitudeLine || !m_amplitudeLine->IsCurrentRecord())
        return;
    m_trendCursor.SetType(1);
    double time = 0.0;
    GetTime(time);
    IProviderTrend* trend = GetCurrentTrendProvider();
    if (!trend)
        return;
    double snapped = time;
    if (trend->FindNearestPoint(time, &snapped, nullptr, nullptr))
        m_trendCursor.SetX(snapped, 0);
}

bool GraphWnd_OrdA::TrendPaneStep()
{
    if (m_trendTimeScale.isAuto) {
        if (!TrendTimeRange(m_trendTimeScale))
            return false;
        m_trendTimeScale.isAuto = 0;
    }
    if (!TrendScales())
        return false;
    auto* canvas = static_cast<CGraphStatic*>(GetTrendCanvas());
    m_trendCanvasProviders.assign(m_trendProviders.begin(), m_trendProviders.end());
    m_trendCanvasScales.clear();
    for (CScale& scale : m_trendScales)
        m_trendCanvasScales.push_back(&scale);
    canvas->m_trends = &m_trendCanvasProviders;
    canvas->m_yScales = &m_trendCanvasScales;
    canvas->m_xScale = &m_trendTimeScale;
    canvas->m_view = GetGraphView();
    canvas->m_dataObject = &m_trendCursor;
    canvas->SetEmpty(false);
    PlaceTrendCursor();
    return true;
}
