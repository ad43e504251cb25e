/*
 * Gives record and trend canvases their pixel transforms, wheel zoom, axes and overlays.
 * Transforms are built from a scale and a pixel span, and drawing, zooming and value lookups then
 * read them, so those steps depend on an earlier layout pass. A record canvas has one X and one Y
 * pair; a trend canvas keeps parallel lists of trends, Y scales and Y transforms that must match
 * index for index. Scales are reached through raw pointers, and a wheel turn edits them in place
 * before asking the owner for stage 4. The free functions draw the movable objects with the hot
 * label on top.
 */
#include "graph/CanvasKinds.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "common/Units.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/Renderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

// Both ends move so that v keeps its relative position. With a scale of 0 to 100, v = 25 and t =
// 0.1, the minimum becomes 25 - 25 * 0.9 = 2.5 and the maximum 2.5 + 90 = 92.5; v still lies a
// quarter of the way along.
bool ZoomScaleAbout(CScale& scale, double v, double t, bool keepZeroMin)
{
    const double span = std::fabs(scale.max - scale.min);
    // Written as a negated comparison so that a NaN span is rejected together with a span of 0.
    if (!(span > 0.0) || t == 0.0)
        return false;
    const double min = v - (v - scale.min) * (1.0 - t);
    // The maximum is taken from the moved minimum even when keepZeroMin then holds the minimum at
    // 0; the example above would end as 0 to 92.5.
    scale.max = min + span * (1.0 - t);
    if (!(keepZeroMin && scale.min == 0.0))
        scale.min = min;
    return true;
}

namespace {

// Takes over these three fields and leaves the rest of the target alone, whereas CopyWholeScale
// assigns the whole object.
bool CopyRange(const CScale* from, CScale* to)
{
    if (!from || !to)
        return false;
    to->min = from->min;
    to->max = from->max;
    to->isAuto = from->isAuto;
    return true;
}

// Which axes a wheel turn at the point zooms: {x, y}.
std::pair<bool, bool> WheelAxes(const CAreaGraph& layout, QPoint point)
{
    // The plot is tested first, so a point that also lies in a strip zooms both axes.
    if (IsPointInRect(&layout.plot, &point))
        return {true, true};
    if (IsPointInRect(&layout.xStrip, &point))
        return {true, false};
    if (IsPointInRect(&layout.yStrip, &point))
        return {false, true};
    return {false, false};
}

} // namespace

IGraphDynamic::IGraphDynamic(IGraphWnd* owner, int canvasId) : IGraph(owner, canvasId) {}

// Either output may be null when the caller wants one axis. The canvas keeps ownership of the
// transforms, so the pointers last until the next rebuild, and they are written, possibly as null,
// even when the result is false.
bool IGraphDynamic::GetTransforms(const ITransform** x, const ITransform** y)
{
    if (x)
        *x = m_xTransform.get();
    if (y)
        *y = m_yTransform.get();
    return m_xTransform && m_yTransform;
}

void IGraphDynamic::OnWheelZoom(unsigned, int delta, int x, int y)
{
    if (!m_xScale || !m_yScale || !m_xTransform || !m_yTransform)
        return;
    // The integer division counts whole notches: 120 gives t = 0.1, 240 gives 0.2, and 60 gives 0,
    // which ZoomScaleAbout ignores. A turn of -120 gives -0.1 and widens the span by a tenth.
    const double t = (delta / 120) * 0.1;
    const double x0 = m_xTransform->ToValue(x);
    const double y0 = m_yTransform->ToValue(y);
    const auto [zoomX, zoomY] = WheelAxes(m_layout, QPoint(x, y));
    if (zoomX)
        ZoomScaleAbout(*m_xScale, x0, t);
    if (zoomY)
        ZoomScaleAbout(*m_yScale, y0, t);
    if ((zoomX || zoomY) && m_owner)
        m_owner->RequestStage(4);
}

bool IGraphDynamic::GetXRange(CScale* scale) { return CopyRange(m_xScale, scale); }
bool IGraphDynamic::GetYRange(CScale* scale) { return CopyRange(m_yScale, scale); }

bool IGraphDynamic::PixelToValues(QPoint point, double* x, double* y) { return ValuesThroughTransforms(point, x, y); }

IGraphStatic::IGraphStatic(IGraphWnd* owner, int canvasId) : IGraph(owner, canvasId) {}

int IGraphStatic::TrendCount() const
{
    return m_trends ? static_cast<int>(m_trends->size()) : 0;
}

// Defaults for kinds that do not override them. With no trend current, GetSelectedTrend rests on
// the stored index alone and otherwise returns -1.
bool IGraphStatic::IsTrendCurrent(int) { return false; }
double IGraphStatic::GetTrendFloor(int) { return 0.0; }
bool IGraphStatic::GetTrendUnit(int, UnitDesc&) { return false; }

double SmallestPositiveY(IProviderLine* line, double fallback)
{
    std::vector<float> values;
    if (!line || !line->GetValues(values))
        return fallback;
    // DBL_MAX doubles as the sign that no sample qualified. Samples of -2, 0, 0.5 and 3 give 0.5;
    // samples of -2 and 0 give the fallback.
    double lowest = DBL_MAX;
    for (const float v : values)
    {
        // The no-value marker of a float sample is no data.
        if (v > 0.0f && v < FLT_MAX && std::isfinite(v))
            lowest = std::min(lowest, double(v));
    }
    return lowest < DBL_MAX ? lowest : fallback;
}

bool UsesSeparateYAxes(const std::vector<UnitDesc>& trendUnits, int groupCount, int selectedTrend, int maxCount)
{
    // The empty test has to come before front() is called below.
    if (trendUnits.empty() || groupCount <= 0 || selectedTrend >= 0 || groupCount > maxCount)
        return false;
    const UnitDesc& first = trendUnits.front();
    // Comparing with the first unit is enough to find a mix. A single trend leaves nothing to
    // compare, so the result is false.
    return std::any_of(trendUnits.begin() + 1, trendUnits.end(),
                       [&first](const UnitDesc& unit) { return !unit.IsEqual(first); });
}

bool IGraphStatic::UseMultipleYAxes()
{
    const int count = TrendCount();
    std::vector<UnitDesc> units(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        GetTrendUnit(i, units[static_cast<size_t>(i)]);
    // Reads the stored index rather than GetSelectedTrend, so a trend that is merely current does
    // not count as a selection and separate axes remain possible. An index past the end counts as
    // no selection.
    const int selected = m_selectedTrend < count ? m_selectedTrend : -1;
    return UsesSeparateYAxes(units, m_owner ? m_owner->GetScaleGroupCount() : 0, selected,
                             GetUserSettings().MultiAxeYMaxCount);
}

int IGraphStatic::GetSelectedTrend()
{
    const int count = TrendCount();
    // An index past the end is passed over but not cleared, so it applies again if the trend list
    // grows back.
    if (m_selectedTrend >= 0 && m_selectedTrend < count)
        return m_selectedTrend;
    for (int i = 0; i < count; ++i)
        if (IsTrendCurrent(i))
            return i;
    return -1;
}

void IGraphStatic::SelectTrend(int i)
{
    const int count = TrendCount();
    // The count test also protects the clamp below, whose upper bound must not fall below its
    // lower one.
    if (!m_yScales || count < 1 || count != static_cast<int>(m_yScales->size()))
        return;
    // With three trends, 7 selects trend 2 and -1 selects trend 0, so a negative index does not
    // clear the selection.
    m_selectedTrend = std::clamp(i, 0, count - 1);
}

bool IGraphStatic::BuildTrendTransforms(int axisType, double pixelFrom, double pixelTo)
{
    // Leaves before the clear, so on a mismatch the transforms of the previous build stay in
    // place.
    if (!m_trends || !m_yScales || m_trends->size() != m_yScales->size())
        return false;
    m_yTransforms.clear();
    bool ok = true;
    for (size_t i = 0; i < m_trends->size(); ++i)
    {
        std::unique_ptr<ITransform> slot;
        const CScale* scale = (*m_yScales)[i];
        // MakeTransform stands before "&& ok" so that one failed trend does not stop the later
        // ones from being built. A missing trend or scale is skipped without turning the result
        // false.
        if ((*m_trends)[i] && scale)
            ok = MakeTransform(slot, axisType, scale->min, scale->max, pixelFrom, pixelTo,
                               GetTrendFloor(static_cast<int>(i))) && ok;
        // A null slot is pushed as well, which keeps transform i belonging to trend i and the list
        // as long as the scale list, as OnWheelZoom requires.
        m_yTransforms.push_back(std::move(slot));
    }
    return ok;
}

bool IGraphStatic::GetTransforms(const ITransform** x, const ITransform** y)
{
    const int selected = GetSelectedTrend();
    if (x)
        *x = m_xTransform.get();
    // Y may come back null while the result is true, so callers that need Y must test it
    // themselves.
    if (y)
        *y = selected >= 0 && selected < static_cast<int>(m_yTransforms.size()) ? m_yTransforms[selected].get()
                                                                                  : nullptr;
    return m_xTransform != nullptr;
}

void IGraphStatic::OnWheelZoom(unsigned, int delta, int x, int y)
{
    // The sizes differ when the owner's scale list has changed since the last
    // BuildTrendTransforms; indexing both with one number would then be wrong.
    if (!m_xScale || !m_yScales || !m_xTransform || m_yTransforms.size() != m_yScales->size())
        return;
    const int selected = GetSelectedTrend();
    // A selected trend is needed even for a turn over the X strip; without one neither axis zooms.
    if (selected < 0 || selected >= static_cast<int>(m_yScales->size()))
        return;
    CScale* yScale = (*m_yScales)[selected];
    const ITransform* ty = m_yTransforms[selected].get();
    if (!yScale || !ty)
        return;
    const double t = (delta / 120) * 0.1;
    const auto [zoomX, zoomY] = WheelAxes(m_layout, QPoint(x, y));
    if (zoomX)
        ZoomScaleAbout(*m_xScale, m_xTransform->ToValue(x), t);
    if (zoomY)
    {
        ZoomScaleAbout(*yScale, ty->ToValue(y), t);
        const int group = m_owner ? m_owner->GetScaleGroup(selected) : -1;
        // Runs after the zoom so that the group receives the new range. Without an owner the group
        // is -1, which also keeps m_owner from being dereferenced here.
        if (group >= 0)
            m_owner->ApplyGroupScale(group, *yScale);
    }
    if ((zoomX || zoomY) && m_owner)
        m_owner->RequestStage(4);
}

bool IGraphStatic::GetXRange(CScale* scale) { return CopyRange(m_xScale, scale); }

bool IGraphStatic::GetYRange(CScale* scale)
{
    const int selected = GetSelectedTrend();
    // The index was checked against the trends, not the scales, so it is checked again here.
    if (!m_yScales || selected < 0 || selected >= static_cast<int>(m_yScales->size()))
        return false;
    return CopyRange((*m_yScales)[selected], scale);
}

bool IGraphStatic::PixelToValues(QPoint point, double* x, double* y) { return ValuesThroughTransforms(point, x, y); }

// With step 0.1, count 100 and a range of 1.0 to 2.0, the nearest samples are 10 and 20 and the
// result is 9 to 21. Rounding can land up to half a step inside the range; the extra sample on
// each side makes up for that, so the curve reaches both plot edges.
void IGraphDynamic::VisibleSampleRange(double xMin, double xMax, double step, int count, int& first, int& last)
{
    // For a count of 0 this gives 0 and -1, an inclusive range that holds no sample.
    first = 0;
    last = count - 1;
    if (count <= 0 || !(step > 0.0))
        return;
    const double from = RoundHalfAway(xMin / step) - 1.0;
    const double to = RoundHalfAway(xMax / step) + 1.0;
    // Compared in double, so a range far past the record cannot overflow an int.
    first = from <= 0.0 ? 0 : (from >= count - 1 ? count - 1 : int(from));
    last = to >= count - 1 ? count - 1 : (to <= 0.0 ? 0 : int(to));
}

bool IGraphDynamic::LayoutPlot(QPainter* dc, const PixelRect& rect)
{
    // The layout is refreshed before the scales are tested, so m_layout is current even when the
    // result is false.
    m_layout.Layout(rect, dc, false, 1);
    return m_xScale && m_yScale && std::abs(m_xScale->max - m_xScale->min) > 0.0 &&
           std::abs(m_yScale->max - m_yScale->min) > 0.0;
}

bool IGraphDynamic::LayoutLinearPlot(QPainter* dc, const PixelRect& rect)
{
    if (!LayoutPlot(dc, rect))
        return false;
    // Y runs from bottom to top because pixel rows grow downwards; the scale's minimum thus lands
    // on the plot's foot. If the X transform fails, the Y transform is left as it was.
    const PixelRect& plot = m_layout.plot;
    return MakeTransform(m_xTransform, 1, m_xScale->min, m_xScale->max, plot.left, plot.right, 1.0) &&
           MakeTransform(m_yTransform, 1, m_yScale->min, m_yScale->max, plot.bottom, plot.top, 1.0);
}

// Needs both scales and both transforms in place, since the scales are dereferenced without a
// test; the layout step has to succeed first.
void IGraphDynamic::DrawPlotAxes(QPainter* dc, const PixelRect& rect, int grid, bool logX, bool logY)
{
    const auto scheme = GetGraphColorScheme();
    // This points into the scheme object, which the local shared pointer keeps alive even if
    // another scheme is swapped in while drawing.
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(m_xScale->min, m_xScale->max, 0.0, m.width(), m.height(), m_xTransform.get());
    if (logX)
        xt.MakeLogXTicks();
    else
        xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(m_yScale->min, m_yScale->max, 0.0, m.width(), m.height(), m_yTransform.get());
    if (logY)
        yt.MakeLogYTicks();
    else
        yt.MakeYTicks();
    FrameAxesKey key = MakeFrameAxesKey(dc, rect);
    key.scheme = scheme; // the one these axes are drawn with, should it change meanwhile
    key.values = {m_xScale->min, m_xScale->max, m_yScale->min, m_yScale->max, double(grid), double(logX),
                  double(logY)};
    // Both label lists go into the key as well as into the drawing, so the ticks have to be made
    // before DrawFrameAxes is called.
    key.ticks = xt.labels;
    key.ticks.insert(key.ticks.end(), yt.labels.begin(), yt.labels.end());
    // The callback captures locals by reference and must therefore run before this method returns.
    // The background fill comes first because it covers the whole rectangle, then the grid, then
    // the axes over it.
    DrawFrameAxes(dc, std::move(key), [&] {
        FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
        const PixelRect& plot = m_layout.plot;
        if (grid == 3 || grid == 4)
            DrawGridX(dc, plot, xt.labels, &scheme->Pen(SchemeEntry::grid));
        if (grid == 2 || grid == 4)
            DrawGridY(dc, plot, yt.labels, &scheme->Pen(SchemeEntry::grid));
        const QPen& pen = scheme->Pen(SchemeEntry::axe);
        DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right,
                  m_layout.xStrip.Height() > 0);
        DrawAxisY(dc, plot, yt.labels, font, &pen, m_layout.area.top, m_layout.area.bottom,
                  m_layout.yStrip.Width() > 0);
    });
}

bool IGraphDynamic::DrawLinearFrame(QPainter* dc, const PixelRect& rect, bool withAxes, int grid,
                                    const std::function<bool()>& curve)
{
    if (!LayoutLinearPlot(dc, rect))
        return false;
    if (IsCancelled())
        return false;
    if (withAxes)
        DrawLinearAxes(dc, rect, grid);
    if (IsCancelled())
        return false;
    const bool drawn = curve();
    // Cancellation is tested once more because the curve may have been cut short. Without axes the
    // curve is still drawn, yet the frame is not reported as complete.
    return withAxes && drawn && !IsCancelled();
}

bool IGraphDynamic::ComposeRecordLayer(QPainter* dc, IProviderLine* line)
{
    if (!dc)
        return false;
    // Without transforms there is nothing to place yet, which counts as success rather than
    // failure.
    if (!m_xTransform || !m_yTransform)
        return true;
    // The mutex is recursive, so a step called below may take it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        DrawLineOverlays(dc, movables, tx, ty, plot);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        DrawLineCursor(dc, tx, ty, plot.Inclusive());
        // The clip ends here because the titles and the outline are drawn outside the plot.
        clip.Restore();
    }
    DrawRecordLineTitles(this, dc, line);
    DrawCurrentRecordOutline(this, dc, line);
    return true;
}

void DrawHotBandDimensions(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                           const ITransform* ty, const PixelRect& plot)
{
    for (IMovable* m : movables)
    {
        if (!m || m->GetKind() != IMovable::kKindBand || !m->IsHot())
            continue;
        // The checked cast skips an object that reports the band kind but is another class.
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

namespace {

// Borrowed pointers into the caller's list. The hot label is also in free or placed, so code that
// draws it last must skip it there; if several are hot, the last one found is kept.
struct LabelSets
{
    std::vector<CMovableLabel*> free;
    std::vector<CMovableLabel*> placed;
    CMovableLabel* hot = nullptr;
};

LabelSets SplitLabels(const std::vector<IMovable*>& movables)
{
    LabelSets sets;
    for (IMovable* m : movables)
    {
        if (!m || m->GetKind() != IMovable::kKindLabel)
            continue;
        auto* label = static_cast<CMovableLabel*>(m);
        (label->m_type == CMovableLabel::kTypeUser ? sets.free : sets.placed).push_back(label);
        if (label->IsHot())
            sets.hot = label;
    }
    return sets;
}

// The row height of the generated labels: the height of "O" in the label font.
int LabelRowHeight()
{
    PixelRect o;
    // The temporary scheme pointer lives to the end of this full expression, so the font's address
    // is valid throughout the call.
    MeasureTextShared(&GetGraphColorScheme()->Font(SchemeEntry::label), QStringLiteral("O"), o);
    return o.bottom - o.top;
}

// Placed labels lower than half a row above the plot's foot are not drawn.
bool PlacedLabelShown(const CMovableLabel* label, const LabelSets& sets, const ITransform* ty,
                      const PixelRect& plot, int h)
{
    // With plot.bottom = 400 and h = 12 the limit is 394: a label at pixel 393 is drawn and one at
    // 394 is not. The hot label is exempt.
    return label == sets.hot || ty->ToPixel(label->m_boxY) < plot.bottom - h / 2;
}

} // namespace

std::vector<PixelRect> GeneratedLabelBoxes(const std::vector<IMovable*>& movables, const ITransform* tx,
                                           const ITransform* ty, const PixelRect& plot, const CScale* xScale)
{
    std::vector<PixelRect> boxes;
    LabelSets sets = SplitLabels(movables);
    if (sets.placed.empty() || !tx || !ty)
        return boxes;
    const int h = LabelRowHeight();
    // These arguments must match the call in DrawRecordLabels, including the 0.7 factor (7 pixels
    // for a row of 10), or the boxes reported here would differ from the labels drawn.
    PlaceGeneratedLabels(&sets.placed, tx, ty, &plot, h, 0.7 * h, xScale);
    for (const CMovableLabel* label : sets.placed)
    {
        PixelRect box;
        QPoint anchor;
        if (PlacedLabelShown(label, sets, ty, plot, h) && label->GetPixels(tx, ty, box, anchor))
            boxes.push_back(box);
    }
    return boxes;
}

void DrawRecordLabels(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                      const ITransform* ty, const PixelRect& plot, const CScale* xScale)
{
    const LabelSets sets = SplitLabels(movables);
    if (sets.free.empty() && sets.placed.empty())
        return;
    const int h = LabelRowHeight();
    // Placement comes before the loop because PlacedLabelShown judges each label by its m_boxY.
    PlaceGeneratedLabels(&sets.placed, tx, ty, &plot, h, 0.7 * h, xScale);
    for (CMovableLabel* label : sets.placed)
    {
        if (label != sets.hot && PlacedLabelShown(label, sets, ty, plot, h))
            label->Draw(dc, tx, ty, plot);
    }
    for (CMovableLabel* label : sets.free)
    {
        if (label != sets.hot)
            label->Draw(dc, tx, ty, plot);
    }
    if (sets.hot)
        sets.hot->Draw(dc, tx, ty, plot);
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
    // The results are not checked: a text the line does not supply stays empty, and an empty unit
    // gets no brackets. A unit "Hz" becomes "[Hz]".
    line->GetStackText(name);
    line->GetInfoText(second);
    line->GetLegendText(scaleText);
    line->GetUnitTextY(unit);
    if (!unit.isEmpty())
        unit = QLatin1Char('[') + unit + QLatin1Char(']');
    if (GetUserSettings().DispInDynConfirmTxt)
        line->GetConfirmText(note);
    QString xUnit;
    line->GetUnitTextX(xUnit);
    if (!xUnit.isEmpty())
        xUnit = QLatin1Char('[') + xUnit + QLatin1Char(']');
    canvas->DrawTitles(dc, &canvas->m_layout, xUnit, unit, name.isEmpty() ? second : name, scaleText, note);
}

void DrawLabelsHotLast(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                       const ITransform* ty, const PixelRect& plot, bool userOnly)
{
    CMovableLabel* hot = nullptr;
    for (IMovable* m : movables)
    {
        if (!m || m->GetKind() != IMovable::kKindLabel)
            continue;
        auto* label = static_cast<CMovableLabel*>(m);
        // The filter precedes the hot test, so with userOnly a hot generated label is not drawn at
        // all.
        if (userOnly && label->m_type != CMovableLabel::kTypeUser)
            continue;
        if (label->IsHot())
            hot = label;
        else
            label->Draw(dc, tx, ty, plot);
    }
    if (hot)
        hot->Draw(dc, tx, ty, plot);
}

void DrawTrendOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                       const ITransform* ty, const CAreaGraph& layout, const GraphView* view)
{
    const PixelRect& plot = layout.plot;
    CMovableLabel* hot = nullptr;
    // The casts rely on GetKind naming the object's real class. A limit that is not hot matches no
    // branch and is left undrawn here.
    for (IMovable* m : movables)
    {
        if (!m)
            continue;
        if (m->GetKind() == IMovable::kKindLabel)
        {
            auto* label = static_cast<CMovableLabel*>(m);
            label->Draw(dc, tx, ty, plot);
            if (label->IsHot())
                hot = label;
        }
        else if (m->GetKind() == IMovable::kKindTrendLimit && m->IsHot())
            static_cast<CMovableTrendLimit*>(m)->DrawSelected(dc, ty, plot);
        else if (m->GetKind() == IMovable::kKindLegend)
            static_cast<CMovableLegend*>(m)->Draw(dc, layout, view);
    }
    if (hot)
        hot->Draw(dc, tx, ty, plot);
}
