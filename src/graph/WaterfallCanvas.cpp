/*
 * Draws many lines as a waterfall: one panel per line, set back in depth along a slanted axis.
 * BuildPanels gives each panel its rectangle and transforms; DrawFrame then paints axes and lines
 * straight into the frame layer, from the last panel to the first, and copies the result to the
 * painter it was given. Compose copies the frame layer and repaints the current record in a second
 * colour with the cursor. Panels and lines are matched by index, so the drawing methods compare
 * both sizes before they use them. CWaterfallCore is shared by a spectrum canvas with filled
 * curves and an order canvas with bars.
 */
#include "graph/WaterfallCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Both waterfall canvases pass this id to their base and ignore the id given to their constructor.
constexpr int kWaterfallCanvasId = 3;

// Copies the frame layer into the given DC over the rectangle, so that the
// base's swap of the fresh image keeps what the worker drew in place.
void CopyLayer(QPainter* dc, const QImage& frame, const PixelRect& rect)
{
    const QPainter::CompositionMode mode = dc->compositionMode();
    // Source mode replaces the target pixels, alpha included, where the default mode would blend
    // the frame with what is already there. The caller's mode is put back afterwards.
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    // The right and bottom edges of a PixelRect belong to it, hence the added one: 0 to 99 is 100
    // pixels wide.
    dc->drawImage(QPoint(rect.left, rect.top), frame,
                  QRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1));
    dc->setCompositionMode(mode);
}

} // namespace

// Core ---------------------------------------------------------------------------

bool CWaterfallCore::GetAngleHandlePoint(QPoint& point)
{
    // The point is written even when the result is false; it has a meaning only once panels have
    // been built.
    point = m_end;
    return !m_panels.empty();
}

// Returns the first line marked as current, or -1 if there is none. The index always refers to a
// non-null line, so callers use that line without a further null test.
int CWaterfallCore::CurrentIndex() const
{
    for (size_t i = 0; i < m_spectra.size(); ++i) {
        if (m_spectra[i] && m_spectra[i]->IsCurrentRecord())
            return int(i);
    }
    return -1;
}

bool CWaterfallCore::InDepthScale(double z) const
{
    if (!m_depthScale)
        return true;
    // The scale may run in either direction, so its limits are put in order first: with min = 10
    // and max = 5 a depth of 7 is inside. Both limits belong to the range.
    const double low = std::min(m_depthScale->min, m_depthScale->max);
    const double high = std::max(m_depthScale->min, m_depthScale->max);
    return z >= low && z <= high;
}

bool CWaterfallCore::BuildPanels(const PixelRect& plot, double angle, double overlap, bool depthSpanRequired,
                                 int xKind, int yKind, const CScale& xs, const CScale& ys)
{
    m_plot = plot;
    // Without a depth scale both limits are 0, which the next test treats as having no depth span.
    const double zMin = m_depthScale ? m_depthScale->min : 0.0;
    const double zMax = m_depthScale ? m_depthScale->max : 0.0;
    const bool span = zMax - zMin != 0.0;
    // The depth axis gets its computed end if there is a span or if the caller doesn't insist on
    // one. Otherwise it ends in the plot's lower left corner. The spectrum canvas insists, the
    // order canvas doesn't.
    m_end = span || !depthSpanRequired ? WaterfallGeometry::DepthEnd(plot, angle, overlap, int(m_spectra.size()))
                                       : QPoint(plot.left, plot.bottom);
    // Each depth is preset with the scale's minimum, which stays in place for a null line, so the
    // list keeps one entry per line.
    std::vector<double> z(m_spectra.size(), zMin);
    for (size_t i = 0; i < m_spectra.size(); ++i) {
        if (m_spectra[i])
            m_spectra[i]->GetZValue(z[i]);
    }
    const std::vector<WaterfallPanel> rects = WaterfallGeometry::Panels(plot, m_end, zMin, zMax, z);
    // Clearing before the resize destroys the old panels, so no transform from an earlier build
    // survives in a new one.
    m_panels.clear();
    m_panels.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        Panel& p = m_panels[i];
        p.rect = rects[i].rect;
        double step = 1.0;
        if (m_spectra[i])
            m_spectra[i]->GetStepX(step);
        // Each panel has its own pair of transforms over the same value range, differing in the
        // pixel rectangle. The results are not looked at here, which is why the drawing methods
        // test x and y before they use a panel.
        MakeTransform(p.x, xKind, xs.min, xs.max, p.rect.left, p.rect.right, step);
        MakeTransform(p.y, yKind, ys.min, ys.max, p.rect.bottom, p.rect.top, 1.0);
    }
    return true;
}

void CWaterfallCore::DrawWaterfallAxes(QPainter* dc, const PixelRect& rect, const CAreaGraph& layout,
                                       const CScale& xs, const CScale& ys, int grid, int xKind, int yKind)
{
    const auto scheme = GetGraphColorScheme();
    // The background is filled before the panels are tested, so a waterfall without panels still
    // wipes the old picture.
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    if (m_panels.empty() || !m_panels.front().x || !m_panels.front().y)
        return;
    // Panel 0 is the front one. Ticks, grid and axes are all derived from it, and the grid also
    // gets the end of the depth axis to follow the slant.
    const Panel& front = m_panels.front();
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(xs.min, xs.max, 0.0, m.width(), m.height(), front.x.get());
    if (xKind == 2)
        xt.MakeLogXTicks();
    else
        xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(ys.min, ys.max, 0.0, m.width(), m.height(), front.y.get());
    if (yKind == 2)
        yt.MakeLogYTicks();
    else
        yt.MakeYTicks();
    const QPen& gridPen = scheme->Pen(SchemeEntry::grid);
    if (grid == 3 || grid == 4)
        DrawWaterfallGridX(dc, front.rect, xt.labels, m_end, &gridPen);
    if (grid == 2 || grid == 4)
        DrawWaterfallGridY(dc, front.rect, yt.labels, m_end, &gridPen);
    const QPen& axe = scheme->Pen(SchemeEntry::axe);
    // Corner and axes are drawn after the grid so that their lines stay visible where they meet
    // it.
    DrawWaterfallCorner(dc, front.rect, m_end, &axe);
    DrawAxisX(dc, front.rect, xt.labels, font, &axe, layout.area.left, layout.area.right, layout.xStrip.Height() > 0);
    DrawAxisY(dc, front.rect, yt.labels, font, &axe, layout.area.top, layout.area.bottom, layout.yStrip.Width() > 0);
}

// Spectrum waterfall ---------------------------------------------------------------

CGraphSpecWaterfall::CGraphSpecWaterfall(IGraphWnd* owner, int) : IGraphSpec(owner, kWaterfallCanvasId) {}

CCursorDynamic* CGraphSpecWaterfall::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

bool CGraphSpecWaterfall::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    // A waterfall shows many records, but only the items of the current one are offered. With no
    // current record nothing is added to the list.
    const int current = CurrentIndex();
    if (current >= 0)
        m_owner->GetCanvasItems(m_spectra[size_t(current)], movables);
    return !movables->empty();
}

bool CGraphSpecWaterfall::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (m_spectra.empty() || !m_xScale || !m_yScale) {
        // The text goes into the data layer as well as into the frame, because Compose gives up
        // when the scales are missing and would not put it there.
        PaintDataLayer([&rect](QPainter* data) {
            DrawNoDataText(data, rect);
            return true;
        });
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    // A scale without extent can't be mapped to pixels. The layout has been updated by then, but
    // the panels of the previous frame are still in place.
    if (!(m_xScale->max - m_xScale->min != 0.0) || !(m_yScale->max - m_yScale->min != 0.0))
        return false;
    m_flagA = GetViewSpecAxeTypeX(m_view);
    m_flagB = GetViewSpecAxeTypeY(m_view);
    BuildPanels(m_layout.plot, WaterfallGeometry::AngleOf(m_view), WaterfallGeometry::OverlapOf(m_view), true, m_flagA,
                m_flagB, *m_xScale, *m_yScale);
    if (IsCancelled())
        return false;
    const int grid = GetViewGrid(m_view);
    // From here on the drawing goes into the canvas's own frame layer and not to dc, so axes and
    // spectra build up there step by step.
    PaintFrameLayer([&](QPainter* frame) {
        DrawWaterfallAxes(frame, rect, m_layout, *m_xScale, *m_yScale, grid, m_flagA, m_flagB);
        return true;
    });
    ShowBusy(true);
    if (IsCancelled())
        return false;
    const bool spectra = DrawSpectra();
    if (!spectra || IsCancelled())
        return false;
    // The lock is taken only for the final copy; holding it through the long drawing would block
    // Compose, which needs the same lock.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), rect);
    return true;
}

bool CGraphSpecWaterfall::DrawSpectra()
{
    if (!m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    CBusyTimerScope busy(this);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const COLORREF bg = scheme->Color(SchemeEntry::grph_bg);
    const bool aa = GetUserSettings().AntiAliasing != 0;
    // Painting from the last index to the first lets nearer panels cover farther ones, with panel
    // 0 on top.
    for (int i = int(m_spectra.size()) - 1; i >= 0; --i) {
        IProviderLine* line = m_spectra[size_t(i)];
        const Panel& panel = m_panels[size_t(i)];
        double z = 0.0;
        std::vector<float> samples;
        // The comma expression reads the depth before it is tested. Samples are fetched last, so a
        // line outside the depth scale doesn't pay for them.
        if (line && (line->GetZValue(z), InDepthScale(z)) && line->GetValues(samples) && !samples.empty() &&
            panel.x && panel.y) {
            double step = 1.0;
            double first = 0.0;
            line->GetStepX(step);
            line->GetFirstX(first);
            const int count = int(samples.size());
            // Rounding down at the start and up at the end keeps the samples just outside the
            // scale, so the curve reaches the panel's edges. With first = 0, step = 1 and a scale
            // from 10.3 to 20.2 the range is 10 to 21.
            int from = step != 0.0 ? int(std::floor((m_xScale->min - first) / step)) : 0;
            // The limit is applied while the value is still a double, so a very wide scale can't
            // overflow the conversion to int.
            const int to = step != 0.0 ? int(std::min<double>(count - 1, std::ceil((m_xScale->max - first) / step)))
                                       : count - 1;
            if (count < from)
                from = count - 1;
            // A scale that begins before the first sample gives a negative index, which is raised
            // to 0.
            from = std::max(from, 0);
            // Each spectrum is painted in a call of its own, which gives the cancellation test
            // below a chance after every panel.
            PaintFrameLayer([&](QPainter* frame) {
                CClipRegion clip(frame, panel.rect);
                // The area is given the background colour, so it hides the spectra behind it and
                // leaves the curve's own line visible. Only the plain variant is told whether this
                // is the front panel.
                if (aa)
                    FillCurveAreaAA(frame, panel.x.get(), panel.y.get(), samples.data(), count, from, to, &pen, bg, bg,
                                    false, step, first);
                else
                    FillCurveArea(frame, panel.x.get(), panel.y.get(), samples.data(), count, from, to, &pen, bg, bg,
                                  false, i == 0, step, first);
                clip.Restore();
                return true;
            });
        }
        if (IsCancelled())
            return false;
    }
    return true;
}

// A redraw leaves the frame alone: moving the cursor or changing its type needs just the copied
// frame and one repainted record.
bool CGraphSpecWaterfall::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphSpecWaterfall::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphSpecWaterfall::Compose(QPainter* dc)
{
    // Panels are built by DrawFrame. If the number of lines has changed since then, the indices no
    // longer match and the pass is refused until the next frame.
    if (!dc || !m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The rectangle includes its right and bottom edges, so a layer 800 pixels wide is described
    // as 0 to 799 and copied in full.
    CopyLayer(dc, FrameLayer(), PixelRect{0, 0, FrameLayer().width() - 1, FrameLayer().height() - 1});
    // With no panels, or a front panel without width, the copied frame is the whole picture.
    if (m_panels.empty() || m_panels.front().rect.right <= m_panels.front().rect.left)
        return true;
    const auto scheme = GetGraphColorScheme();
    const int current = CurrentIndex();
    if (current >= 0 && m_panels[size_t(current)].x && m_panels[size_t(current)].y) {
        IProviderLine* line = m_spectra[size_t(current)];
        const Panel& panel = m_panels[size_t(current)];
        std::vector<float> samples;
        if (line->GetValues(samples) && !samples.empty()) {
            double step = 1.0;
            double first = 0.0;
            line->GetStepX(step);
            line->GetFirstX(first);
            const int count = int(samples.size());
            // Both ends are clamped to valid indices. That needs an upper limit of at least 0,
            // which the test for empty samples above guarantees.
            const int from = std::clamp(int(std::floor((m_xScale->min - first) / step)), 0, count - 1);
            const int to = std::clamp(int(std::ceil((m_xScale->max - first) / step)), 0, count - 1);
            CClipRegion clip(dc, panel.rect);
            const COLORREF second = scheme->Color(SchemeEntry::signalSecond);
            // The current record is painted over the finished frame in the second colour, line and
            // area alike, so it shows in full even where nearer panels had covered it.
            FillCurveArea(dc, panel.x.get(), panel.y.get(), samples.data(), count, from, to,
                          &scheme->Pen(SchemeEntry::signalSecond), second, second, false, current == 0, step, first);
            CCursorDynamic* cursor = GetCursor();
            // The cursor is mapped with the transforms of the current record's panel, not with
            // those of the front one, so it sits on the curve it belongs to.
            if (cursor && cursor->GetType() != kCursorNone)
                cursor->Draw(dc, line, panel.x.get(), panel.y.get(), panel.rect.Inclusive());
            clip.Restore();
        }
    }
    return true;
}

// The titles describe the current record alone. Without one there is nothing to write, which
// counts as success.
bool CGraphSpecWaterfall::DrawExtra(QPainter* dc, const PixelRect&)
{
    if (!dc || !m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    const int current = CurrentIndex();
    if (m_panels.empty() || current < 0)
        return true;
    IProviderLine* line = m_spectra[size_t(current)];
    QString name;
    QString info;
    QString legend;
    QString unit;
    QString xUnit;
    line->GetStackText(name);
    line->GetInfoText(info);
    line->GetLegendText(legend);
    line->GetUnitTextY(unit);
    line->GetUnitTextX(xUnit);
    QString extra;
    // The owner's extra title is put in brackets only if there is one, so no empty pair is drawn.
    if (m_owner && m_owner->GetExtraTitle(extra) && !extra.isEmpty())
        extra = QLatin1Char('[') + extra + QLatin1Char(']');
    // The titles are placed around the front panel and not the whole plot, because the axes run
    // along that panel. A record without a name shows its info text instead.
    DrawTitlesInBox(dc, &m_layout, m_panels.front().rect, xUnit.isEmpty() ? xUnit : QLatin1Char('[') + xUnit + QLatin1Char(']'),
                    unit.isEmpty() ? unit : QLatin1Char('[') + unit + QLatin1Char(']'), name.isEmpty() ? info : name,
                    legend, QString(), extra);
    return true;
}

// Order waterfall -------------------------------------------------------------------

CGraphOrdAWaterfall::CGraphOrdAWaterfall(IGraphWnd* owner, int) : IGraphOrdA(owner, kWaterfallCanvasId) {}

CCursorDynamic* CGraphOrdAWaterfall::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

bool CGraphOrdAWaterfall::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    const int current = CurrentIndex();
    if (current >= 0)
        m_owner->GetCanvasItems(m_spectra[size_t(current)], movables);
    return !movables->empty();
}

bool CGraphOrdAWaterfall::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // An empty list gives a finished frame with a text, while missing scales fail the pass.
    if (m_spectra.empty()) {
        DrawNoDataText(dc, rect);
        return true;
    }
    if (!m_xScale || !m_yScale)
        return false;
    m_layout.Layout(rect, dc, false, 1);
    // Both axes are fixed to kind 1, linear, whatever the view says. A depth span isn't required,
    // so the panels are spread even when there is no depth scale.
    BuildPanels(m_layout.plot, WaterfallGeometry::AngleOf(m_view), WaterfallGeometry::OverlapOf(m_view), false, 1, 1,
                *m_xScale, *m_yScale);
    if (IsCancelled())
        return false;
    const int grid = GetViewGrid(m_view);
    PaintFrameLayer([&](QPainter* frame) {
        DrawWaterfallAxes(frame, rect, m_layout, *m_xScale, *m_yScale, grid, 1, 1);
        return true;
    });
    ShowBusy(false);
    // DrawSpectra adds to the axes already in the frame layer, so the copy below has to wait until
    // it has finished.
    if (IsCancelled() || !DrawSpectra())
        return false;
    // The worker drew into the frame layer itself; the base swaps the given
    // image in, so it must hold the same picture.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), rect);
    return true;
}

bool CGraphOrdAWaterfall::DrawSpectra()
{
    if (m_panels.size() != m_spectra.size())
        return false;
    CBusyTimerScope busy(this);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const COLORREF bg = scheme->Color(SchemeEntry::grph_bg);
    for (int i = int(m_spectra.size()) - 1; i >= 0; --i) {
        if (IsCancelled())
            return false;
        // The dynamic cast yields null both for an empty entry and for a line that has no order
        // data; the test below skips either.
        auto* line = dynamic_cast<IProviderOrdALine*>(m_spectra[size_t(i)]);
        const Panel& panel = m_panels[size_t(i)];
        double z = 0.0;
        std::vector<std::pair<float, float>> points;
        // The depth is read first and tested at once, as on the spectrum canvas. A line that can't
        // be drawn is passed over and the remaining ones still appear.
        if (!line || (line->GetZValue(z), !InDepthScale(z)) || !line->GetOrderPoints(points) || points.empty() ||
            !panel.x || !panel.y)
            continue;
        // The points are converted into the bar type that DrawBars reads, in the same order.
        std::vector<BarPoint> bars(points.size());
        for (size_t k = 0; k < points.size(); ++k)
            bars[k] = BarPoint{points[k].first, points[k].second};
        PaintFrameLayer([&](QPainter* frame) {
            CClipRegion clip(frame, panel.rect);
            // Count and last index are passed separately, so 12 bars give 12 and 11. The
            // background fill hides the bars of the panels behind.
            DrawBars(frame, panel.x.get(), panel.y.get(), bars.data(), int(bars.size()), int(bars.size()) - 1, &pen,
                     bg, bg, false);
            clip.Restore();
            return true;
        });
    }
    // A cancellation during the front panel is noticed here, since the test at the top of the loop
    // doesn't run again.
    return !IsCancelled();
}

bool CGraphOrdAWaterfall::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphOrdAWaterfall::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphOrdAWaterfall::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    // Missing scales count as nothing to do here, while the spectrum waterfall reports failure in
    // that case.
    if (!m_xScale || !m_yScale)
        return true;
    if (m_panels.size() != m_spectra.size())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), PixelRect{0, 0, FrameLayer().width() - 1, FrameLayer().height() - 1});
    const int current = CurrentIndex();
    // The index has to be tested first, because -1 would address a panel outside the list.
    if (current < 0 || !m_panels[size_t(current)].x || !m_panels[size_t(current)].y)
        return true;
    auto* line = dynamic_cast<IProviderOrdALine*>(m_spectra[size_t(current)]);
    std::vector<std::pair<float, float>> points;
    // Without points the copied frame stays as it is, and the cursor is left out too.
    if (!line || !line->GetOrderPoints(points) || points.empty())
        return true;
    const Panel& panel = m_panels[size_t(current)];
    std::vector<BarPoint> bars(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        bars[k] = BarPoint{points[k].first, points[k].second};
    const auto scheme = GetGraphColorScheme();
    const COLORREF second = scheme->Color(SchemeEntry::signalSecond);
    CClipRegion clip(dc, panel.rect);
    // The current record's bars are repainted in the second colour over the frame, using the same
    // panel and transforms as in DrawSpectra, so they cover the earlier ones exactly.
    DrawBars(dc, panel.x.get(), panel.y.get(), bars.data(), int(bars.size()), int(bars.size()) - 1,
             &scheme->Pen(SchemeEntry::signalSecond), second, second, false);
    CCursorDynamic* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone)
        cursor->Draw(dc, line, panel.x.get(), panel.y.get(), panel.rect.Inclusive());
    clip.Restore();
    return true;
}

// Works like its counterpart on the spectrum waterfall, except that the owner is not asked for an
// extra title and an empty one is passed.
bool CGraphOrdAWaterfall::DrawExtra(QPainter* dc, const PixelRect&)
{
    if (!dc || !m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    const int current = CurrentIndex();
    if (m_panels.empty() || current < 0)
        return true;
    IProviderLine* line = m_spectra[size_t(current)];
    QString name;
    QString info;
    QString legend;
    QString unit;
    QString xUnit;
    line->GetStackText(name);
    line->GetInfoText(info);
    line->GetLegendText(legend);
    line->GetUnitTextY(unit);
    line->GetUnitTextX(xUnit);
    DrawTitlesInBox(dc, &m_layout, m_panels.front().rect, xUnit.isEmpty() ? xUnit : QLatin1Char('[') + xUnit + QLatin1Char(']'),
                    unit.isEmpty() ? unit : QLatin1Char('[') + unit + QLatin1Char(']'), name.isEmpty() ? info : name,
                    legend, QString(), QString());
    return true;
}
