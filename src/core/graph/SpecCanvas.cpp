/*
 * Draws one spectrum line as a frame and supplies the line-specific parts that the record canvas
 * base asks for. DrawFrame lays out the plot, picks the axis kinds, builds both transforms from
 * the scales and draws the axes, then DrawSpectrum puts the bands and the curve on them; each
 * stage needs what the one before it stored in members. Cancellation is tested between the stages,
 * and a cancelled frame reports false. Labels, captions and the cursor are drawn through separate
 * overrides that receive their transforms as arguments.
 */
#include "graph/SpecCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/Renderers.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelKindAmplitude = 1;
constexpr int kLabelKindPhase = 2;

// The curve primitive without an x offset sees sample i at i * step; this puts it
// at first + i * step.
class ShiftedTransform : public ITransform
{
public:
    // The inner transform is borrowed and must outlive this object. ToPixel adds the shift and
    // ToValue takes it off again, so the two stay inverse: with shift 10, value 2 lands on the
    // inner pixel of 12, and that pixel gives 2 back.
    ShiftedTransform(const ITransform* inner, double shift) : m_inner(inner), m_shift(shift) {}
    double ToPixel(double value) const override { return m_inner->ToPixel(value + m_shift); }
    double ToValue(double pixel) const override { return m_inner->ToValue(pixel) - m_shift; }
    int GetType() const override { return m_inner->GetType(); }

private:
    const ITransform* m_inner;
    double m_shift;
};

MouseProtocolRules SpectrumRules()
{
    MouseProtocolRules rules;
    rules.wheelKeepsZeroMin = true;
    rules.bandsIgnoreHoverWhenBusy = true;
    rules.commitWithCanvas = true;
    return rules;
}

} // namespace

CGraphSpec::CGraphSpec(IGraphWnd* owner, int canvasId) : TRecordCanvas(owner, canvasId, SpectrumRules())
{
    // Both lambdas read the members at call time, so the owner can exchange the line or the cursor
    // without registering the sources again.
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

CCursorDynamic* CGraphSpec::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

int CGraphSpec::GetGridMode() const { return GetViewGrid(m_view); }

bool CGraphSpec::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

// Sorts by level, then by width inside each stretch of equal levels. Bands given as (level 2,
// width 5), (level 1, width 3), (level 1, width 8) come out as level 1 width 8, level 1 width 3,
// level 2 width 5.
std::vector<CMovableBand*> CGraphSpec::OrderBandsForDrawing(const std::vector<IMovable*>& movables)
{
    struct Entry
    {
        CMovableBand* band;
        int level;
    };
    std::vector<Entry> entries;
    for (IMovable* m : movables)
    {
        // The kind test is what makes the static_cast below valid; null entries and overlays of
        // other kinds are left out.
        if (m && m->GetKind() == IMovable::kKindBand)
        {
            auto* band = static_cast<CMovableBand*>(m);
            // The level is fetched once per band and kept, so the comparisons of the sort do not
            // ask the band again.
            entries.push_back({band, band->GetAlarmLevelId()});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.level < b.level; });
    // Within a run of one level the widest band is drawn first.
    for (auto run = entries.begin(); run != entries.end();)
    {
        auto end = std::find_if(run, entries.end(), [&](const Entry& e) { return e.level != run->level; });
        std::stable_sort(run, end, [](const Entry& a, const Entry& b) {
            // Widths are compared as absolute values because a band's ends may be stored in either
            // order.
            return std::abs(a.band->m_to - a.band->m_from) > std::abs(b.band->m_to - b.band->m_from);
        });
        run = end;
    }
    std::vector<CMovableBand*> ordered;
    for (const Entry& e : entries)
        ordered.push_back(e.band);
    return ordered;
}

bool CGraphSpec::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_line)
    {
        // The text is the whole frame when there is no line, hence true: nothing failed.
        DrawNoDataText(dc, rect);
        return true;
    }
    if (!LayoutPlot(dc, rect))
        return false;
    double step = 1.0;
    m_line->GetStepX(step);
    // The dB reference lies decades below any measured amplitude and would
    // leave a log axis empty at its foot.
    const double lowestY = SmallestPositiveY(m_line);
    const int labelKind = m_line->GetLabelKind();
    // The kinds must be settled before MakeTransform reads them. A phase line takes just its X
    // kind from the view; for other label kinds both flags keep their values.
    if (labelKind == kLabelKindAmplitude || labelKind == kLabelKindPhase)
        m_flagA = GetViewSpecAxeTypeX(m_view);
    if (labelKind == kLabelKindAmplitude)
        m_flagB = GetViewSpecAxeTypeY(m_view);
    const PixelRect& plot = m_layout.plot;
    // Y is given bottom before top because pixel rows grow downwards while values grow upwards.
    if (!MakeTransform(m_xTransform, m_flagA, m_xScale->min, m_xScale->max, plot.left, plot.right, step) ||
        !MakeTransform(m_yTransform, m_flagB, m_yScale->min, m_yScale->max, plot.bottom, plot.top, lowestY))
        return false;
    if (IsCancelled())
        return false;
    DrawPlotAxes(dc, rect, GetGridMode(), m_flagA == 2, m_flagB == 2);
    if (IsCancelled())
        return false;
    const bool curve = DrawSpectrum(dc);
    if (IsCancelled())
        return false;
    return curve;
}

// Returns true when there are no samples: the axes already drawn then stand as a finished frame.
// Bands go in before the curve so that they lie under it.
bool CGraphSpec::DrawSpectrum(QPainter* dc)
{
    std::vector<float> samples;
    if (!m_line->GetValues(samples) || samples.empty())
        return true;
    const auto scheme = GetGraphColorScheme();
    const PixelRect& plot = m_layout.plot;
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    CClipRegion clip(dc, plot);
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    const std::vector<CMovableBand*> bands = OrderBandsForDrawing(movables);
    for (CMovableBand* band : bands)
        band->Draw(dc, tx, ty, plot, false);

    double step = 1.0;
    double first = 0.0;
    m_line->GetStepX(step);
    m_line->GetFirstX(first);
    const int count = static_cast<int>(samples.size());
    int from = 0;
    int to = count - 1;
    // Limits the drawing to the samples in view plus one on each side, so the curve runs up to the
    // plot's edges. With first 0, step 0.5, 100 samples and a scale of 10 to 20, from is 20 - 1 =
    // 19 and to is 40 + 1 = 41. The step test prevents a division by zero.
    if (m_xScale && step != 0.0)
    {
        from = static_cast<int>(RoundHalfAway((m_xScale->min - first) / step)) - 1;
        from = std::max(from, 0);
        const double last = RoundHalfAway((m_xScale->max - first) / step) + 1;
        // Compared as a double before the cast, so a scale reaching far beyond the last sample
        // cannot overflow the int.
        to = last >= count ? count - 1 : static_cast<int>(last);
        from = std::min(from, to);
    }
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    if (GetUserSettings().AntiAliasing)
    {
        // DrawCurveAA takes no x offset, so the first X value goes in through the transform;
        // DrawCurve below takes it as its last argument.
        const ShiftedTransform shifted(tx, first);
        DrawCurveAA(dc, &shifted, ty, samples.data(), count, &pen, from, to, step);
    }
    else
    {
        DrawCurve(dc, tx, ty, samples.data(), count, &pen, from, to, step, first);
    }
    clip.Restore();
    return true;
}

IProviderLine* CGraphSpec::RecordLine() const { return m_line; }

void CGraphSpec::DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                                  const ITransform* ty, const PixelRect& plot)
{
    DrawHotBandDimensions(dc, movables, tx, ty, plot);
    DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
    // The band captions after the labels: placed below the generated labels'
    // boxes, over their leader lines, which would otherwise run through them.
    if (m_layout.xStrip.Height() > 0 && m_layout.yStrip.Width() > 0)
    {
        // The boxes are computed from the same overlays, transforms and plot as the labels drawn
        // above, so the captions avoid the places those labels really take.
        const std::vector<PixelRect> labels = GeneratedLabelBoxes(movables, tx, ty, plot, m_xScale);
        for (CMovableBand* band : OrderBandsForDrawing(movables))
            band->DrawCaption(dc, tx, ty, plot, labels);
    }
}

void CGraphSpec::DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot)
{
    CCursorDynamic* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone)
        cursor->Draw(dc, m_line, tx, ty, plot);
}

void CGraphSpec::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
