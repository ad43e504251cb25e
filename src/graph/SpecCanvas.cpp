/*
 * Draws the canvas of one spectrum line in two passes and hands its mouse input to a protocol
 * object. DrawFrame lays out the plot, builds both transforms and then paints axes, bands and
 * curve. Compose takes that frame as its base and adds labels, zoom rectangle, cursor and titles,
 * reusing the layout and transforms the frame pass left in the canvas; until these exist it draws
 * nothing. The free functions draw overlays from their arguments alone, and the time canvas uses
 * several of them too.
 */
#include "graph/SpecCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/Renderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The line's label kind decides which axis kinds DrawFrame reads from the view: amplitude takes X
// and Y, phase takes X, and with other kinds both flags stay as they are.
constexpr int kLabelKindAmplitude = 1;
constexpr int kLabelKindPhase = 2;

// The curve primitive without an x offset sees sample i at i * step; this puts it
// at first + i * step.
class ShiftedTransform : public ITransform
{
public:
    // The inner transform is borrowed, so it must outlive this wrapper; DrawSpectrum keeps the
    // wrapper on the stack for a single curve call.
    ShiftedTransform(const ITransform* inner, double shift) : m_inner(inner), m_shift(shift) {}
    // With a shift of 10 and a step of 2, sample 3 arrives as 6 and is mapped as 16. ToValue takes
    // the shift off again, which keeps the two directions inverse.
    double ToPixel(double value) const override { return m_inner->ToPixel(value + m_shift); }
    double ToValue(double pixel) const override { return m_inner->ToValue(pixel) - m_shift; }
    int GetType() const override { return m_inner->GetType(); }

private:
    const ITransform* m_inner;
    double m_shift;
};

// The time canvas sets the same three rules to false, so the shared mouse protocol acts
// differently on the two canvases.
MouseProtocolRules SpectrumRules()
{
    MouseProtocolRules rules;
    rules.wheelKeepsZeroMin = true;
    rules.bandsIgnoreHoverWhenBusy = true;
    rules.commitWithCanvas = true;
    return rules;
}

} // namespace

CGraphSpec::CGraphSpec(IGraphWnd* owner, int canvasId) : IGraphSpec(owner, canvasId), m_mouse(this, SpectrumRules())
{
    // The lambdas look up the line and the cursor when they are called, so the protocol follows
    // the owner when it sets another line or cursor.
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

// The cast is unchecked: whatever is stored as this canvas's data object has to be a
// CCursorDynamic or null.
CCursorDynamic* CGraphSpec::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

int CGraphSpec::GetGridMode() const { return GetViewGrid(m_view); }

// The result tells whether the list holds anything after the call, so false can mean no items as
// well as no owner. The drawing code ignores it and simply loops over the list.
bool CGraphSpec::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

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
        if (m && m->GetKind() == IMovable::kKindBand)
        {
            // The kind test above is what makes this static cast valid. Null entries and other
            // kinds are dropped here.
            auto* band = static_cast<CMovableBand*>(m);
            entries.push_back({band, band->GetAlarmLevelId()});
        }
    }
    // Sorting by level comes first because the loop below needs equal levels side by side. Bands
    // given as (level, width) = (2, 5), (1, 3), (1, 8) come out as (1, 8), (1, 3), (2, 5).
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.level < b.level; });
    // Within a run of one level the widest band is drawn first.
    for (auto run = entries.begin(); run != entries.end();)
    {
        // The end is the first entry of another level. The entry at run never matches, so each
        // pass moves on by at least one band and the loop ends.
        auto end = std::find_if(run, entries.end(), [&](const Entry& e) { return e.level != run->level; });
        std::stable_sort(run, end, [](const Entry& a, const Entry& b) {
            // The absolute difference is used, so a band whose ends are stored in reverse still
            // sorts by its width.
            return std::abs(a.band->m_to - a.band->m_from) > std::abs(b.band->m_to - b.band->m_from);
        });
        run = end;
    }
    std::vector<CMovableBand*> ordered;
    for (const Entry& e : entries)
        ordered.push_back(e.band);
    return ordered;
}

// False means that no finished frame was made: bad arguments, an unusable scale or transform, or a
// cancelled pass. A missing line is a valid state that gives a finished frame with a text.
bool CGraphSpec::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    // The negated comparison rejects equal limits and also limits that are not numbers, because a
    // comparison with NaN is false.
    if (!m_xScale || !m_yScale || !(std::abs(m_xScale->max - m_xScale->min) > 0.0) ||
        !(std::abs(m_yScale->max - m_yScale->min) > 0.0))
        return false;
    double step = 1.0;
    double lowestY = 1.0;
    m_line->GetStepX(step);
    m_line->GetDbReference(lowestY);
    const int labelKind = m_line->GetLabelKind();
    if (labelKind == kLabelKindAmplitude || labelKind == kLabelKindPhase)
        m_flagA = GetViewSpecAxeTypeX(m_view);
    if (labelKind == kLabelKindAmplitude)
        m_flagB = GetViewSpecAxeTypeY(m_view);
    const PixelRect& plot = m_layout.plot;
    // Pixel rows grow downwards, so the Y transform runs from plot.bottom to plot.top to put the
    // scale's minimum at the bottom.
    if (!MakeTransform(m_xTransform, m_flagA, m_xScale->min, m_xScale->max, plot.left, plot.right, step) ||
        !MakeTransform(m_yTransform, m_flagB, m_yScale->min, m_yScale->max, plot.bottom, plot.top, lowestY))
        return false;
    // Cancellation is polled between the costly steps, so an outdated pass stops early and reports
    // false.
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect, m_flagA, m_flagB);
    if (IsCancelled())
        return false;
    const bool curve = DrawSpectrum(dc);
    if (IsCancelled())
        return false;
    return axes && curve;
}

bool CGraphSpec::DrawAxes(QPainter* dc, const PixelRect& rect, int xKind, int yKind)
{
    const auto scheme = GetGraphColorScheme();
    // This fills the whole canvas, not just the plot, so it has to come before anything else in
    // the frame.
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(m_xScale->min, m_xScale->max, 0.0, m.width(), m.height(), m_xTransform.get());
    // Kind 2 gets logarithmic ticks; linear and decibel axes share the linear ones. The same holds
    // for Y below.
    if (xKind == 2)
        xt.MakeLogXTicks();
    else
        xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(m_yScale->min, m_yScale->max, 0.0, m.width(), m.height(), m_yTransform.get());
    if (yKind == 2)
        yt.MakeLogYTicks();
    else
        yt.MakeYTicks();
    const int grid = GetGridMode();
    const PixelRect& plot = m_layout.plot;
    // Mode 4 passes both grid tests and mode 1 passes neither. The grid goes in before the axes,
    // which then lie over its ends.
    if (grid == 3 || grid == 4)
        DrawGridX(dc, plot, xt.labels, &scheme->Pen(SchemeEntry::grid));
    if (grid == 2 || grid == 4)
        DrawGridY(dc, plot, yt.labels, &scheme->Pen(SchemeEntry::grid));
    const QPen& pen = scheme->Pen(SchemeEntry::axe);
    DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right, m_layout.xStrip.Height() > 0);
    DrawAxisY(dc, plot, yt.labels, font, &pen, m_layout.area.top, m_layout.area.bottom, m_layout.yStrip.Width() > 0);
    return true;
}

// A line without samples still counts as drawn, so the frame then shows bare axes. That return
// comes before the bands, which are left out as well.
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
    if (m_xScale && step != 0.0)
    {
        // The range is widened by one sample at each end so that the curve reaches the plot's
        // edges. With first = 0, step = 0.5 and a scale from 10 to 20 the indices are 19 and 41;
        // with 30 samples the upper one is cut to 29.
        from = static_cast<int>(RoundHalfAway((m_xScale->min - first) / step)) - 1;
        from = std::max(from, 0);
        // The upper index stays a double until it has been compared with the count, since a wide
        // scale over a small step could exceed the range of int.
        const double last = RoundHalfAway((m_xScale->max - first) / step) + 1;
        to = last >= count ? count - 1 : static_cast<int>(last);
        // When the scale starts beyond the last sample, this pulls the start back: 99 with 30
        // samples becomes 29.
        from = std::min(from, to);
    }
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    if (GetUserSettings().AntiAliasing)
    {
        // DrawCurveAA has no parameter for the X of the first sample, so the offset goes into the
        // transform. DrawCurve in the other branch takes it as its last argument.
        const ShiftedTransform shifted(tx, first);
        DrawCurveAA(dc, &shifted, ty, samples.data(), count, &pen, from, to, step);
    }
    else
    {
        DrawCurve(dc, tx, ty, samples.data(), count, &pen, from, to, step, first);
    }
    // Captions come after the curve so that it can't cross them, and they are left out when the
    // layout gave no room to one of the axis strips.
    if (m_layout.xStrip.Height() > 0 && m_layout.yStrip.Width() > 0)
    {
        for (CMovableBand* band : bands)
            band->DrawCaption(dc, tx, ty, plot);
    }
    clip.Restore();
    return true;
}

bool CGraphSpec::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphSpec::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphSpec::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    // No frame has built the transforms yet. That is not an error, so the pass succeeds without
    // drawing.
    if (!m_xTransform || !m_yTransform)
        return true;
    // The lock is held until the last overlay is drawn, so frame, layout and overlays are used
    // together under it. It is recursive, so a caller on the same thread may already hold it.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        // The clip keeps labels, zoom rectangle and cursor inside the plot. It must end before the
        // titles and the outline, which belong to the area around the plot and would be cut off.
        CClipRegion clip(dc, plot);
        DrawHotBandDimensions(dc, movables, tx, ty, plot);
        DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        CCursorDynamic* cursor = GetCursor();
        if (cursor && cursor->GetType() != kCursorNone)
            cursor->Draw(dc, m_line, tx, ty, plot.Inclusive());
        clip.Restore();
    }
    DrawRecordLineTitles(this, dc, m_line);
    DrawCurrentRecordOutline(this, dc, m_line);
    return true;
}

void DrawHotBandDimensions(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                           const ITransform* ty, const PixelRect& plot)
{
    for (IMovable* m : movables)
    {
        if (!m || m->GetKind() != IMovable::kKindBand || !m->IsHot())
            continue;
        if (auto* band = dynamic_cast<CMovableBand*>(m))
            band->DrawDimension(dc, tx, ty, plot);
    }
}

void DrawCurrentRecordOutline(IGraph* canvas, QPainter* dc, IProviderLine* line)
{
    if (!canvas || !canvas->GetOwner() || !canvas->GetOwner()->IsStackedView() || !line || !line->IsCurrentRecord())
        return;
    DrawRectOutlineColor(dc, &canvas->m_layout, GetGraphColorScheme()->Color(SchemeEntry::graphHighlight));
}

void DrawRecordLabels(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                      const ITransform* ty, const PixelRect& plot, const CScale* xScale)
{
    // User labels go to one list and the remaining types to the other, because only the latter are
    // positioned by PlaceGeneratedLabels. If several labels are hot, the last one found counts as
    // the hot one and the others are drawn in their normal turn.
    std::vector<CMovableLabel*> free;
    std::vector<CMovableLabel*> placed;
    CMovableLabel* hot = nullptr;
    for (IMovable* m : movables)
    {
        if (!m || m->GetKind() != IMovable::kKindLabel)
            continue;
        auto* label = static_cast<CMovableLabel*>(m);
        (label->m_type == CMovableLabel::kTypeUser ? free : placed).push_back(label);
        if (label->IsHot())
            hot = label;
    }
    if (free.empty() && placed.empty())
        return;
    const auto scheme = GetGraphColorScheme();
    PixelRect o;
    MeasureTextShared(&scheme->Font(SchemeEntry::label), QStringLiteral("O"), o);
    const int h = o.bottom - o.top;
    PlaceGeneratedLabels(&placed, tx, ty, &plot, h, 0.7 * h, xScale);
    for (CMovableLabel* label : placed)
    {
        // A generated label is skipped when its box lies within half a text height of the plot's
        // bottom or below it: with bottom = 200 and h = 12, from pixel 194 on. The hot label
        // escapes this test because it is drawn at the end.
        if (label != hot && ty->ToPixel(label->m_boxY) < plot.bottom - h / 2)
            label->Draw(dc, tx, ty, plot);
    }
    for (CMovableLabel* label : free)
    {
        if (label != hot)
            label->Draw(dc, tx, ty, plot);
    }
    if (hot)
        hot->Draw(dc, tx, ty, plot);
}

void DrawRecordLineTitles(IGraph* canvas, QPainter* dc, IProviderLine* line)
{
    if (!line)
        return;
    QString name;
    QString second;
    QString scaleText;
    QString unit;
    QString note;
    line->GetStackText(name);
    line->GetInfoText(second);
    line->GetLegendText(scaleText);
    line->GetUnitTextY(unit);
    // Brackets are added to a non-empty unit only, otherwise an empty "[]" would appear at the
    // axis.
    if (!unit.isEmpty())
        unit = QLatin1Char('[') + unit + QLatin1Char(']');
    // Without the user's setting the note stays empty and is passed on like that.
    if (GetUserSettings().DispInDynConfirmTxt)
        line->GetConfirmText(note);
    QString xUnit;
    line->GetUnitTextX(xUnit);
    if (!xUnit.isEmpty())
        xUnit = QLatin1Char('[') + xUnit + QLatin1Char(']');
    canvas->DrawTitles(dc, &canvas->m_layout, xUnit, unit, name.isEmpty() ? second : name, scaleText, note);
}

// The mouse handlers hold no logic of their own; they pack the position into a point and forward
// it, so changes in behaviour belong in the protocol or its rules.
void CGraphSpec::OnLButtonDown(unsigned flags, int x, int y)
{
    m_mouse.LeftPress(flags, QPoint(x, y));
}

void CGraphSpec::OnLButtonUp(unsigned flags, int x, int y)
{
    m_mouse.LeftRelease(flags, QPoint(x, y));
}

void CGraphSpec::OnMButtonDown(unsigned flags, int x, int y)
{
    m_mouse.MiddlePress(flags, QPoint(x, y));
}

void CGraphSpec::OnMButtonUp(unsigned flags, int x, int y)
{
    m_mouse.MiddleRelease(flags, QPoint(x, y));
}

void CGraphSpec::OnMouseMove(unsigned flags, int x, int y)
{
    m_mouse.Move(flags, QPoint(x, y));
}

void CGraphSpec::OnWheelZoom(unsigned flags, int delta, int x, int y)
{
    m_mouse.Wheel(flags, delta, QPoint(x, y));
}

// The items are fetched again when the menu opens, so the hot one comes from the owner's present
// list and not from the last drawing pass.
void CGraphSpec::ShowContextMenu(unsigned flags, int x, int y)
{
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    if (m_owner)
        m_owner->OpenContextMenu(flags, x, y, this, hot);
}
