/*
 * Draws two overlay shapes with a QPainter: a zoom rectangle with optional guide lines, and a row
 * of vertical marks with optional labels. Both take ready pixel positions, return without drawing
 * when there is no painter, and wrap their changes to pen, brush and background mode in save and
 * restore, so the caller gets its painter state back.
 */
#include "graph/ShapeRenderers.h"

#include "graph/GraphLayout.h"

#include <QPainter>

void DrawZoomRect(QPainter* dc, const ITransform*, const ITransform*, COLORREF lineColour, COLORREF fillColour,
                  const QRect& rect, const PixelRect* plot)
{
    if (!dc)
        return;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    if (plot)
    {
        const QPen guide = MakeStylePen(3, 1, lineColour);
        dc->save();
        dc->setBackgroundMode(Qt::TransparentMode);
        dc->setPen(guide);
        DrawLineWithEndPixel(dc, QPoint(plot->left, y), QPoint(x, y));
        DrawLineWithEndPixel(dc, QPoint(plot->left, y + h), QPoint(x, y + h));
        DrawLineWithEndPixel(dc, QPoint(x, y + h), QPoint(x, plot->bottom));
        DrawLineWithEndPixel(dc, QPoint(x + w, y + h), QPoint(x + w, plot->bottom));
        dc->restore();
    }
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(Qt::NoPen);
    dc->setBrush(ColorFromRef(fillColour, 20));
    dc->drawRect(QRect(x, y, w, h));
    dc->setBrush(Qt::NoBrush);
    QPen outline(ColorFromRef(lineColour));
    outline.setWidth(1);
    dc->setPen(outline);
    // The half-pixel shift centres the one-pixel outline on pixel columns and rows: x = 5 and w =
    // 10 put the sides at 5.5 and 15.5, the middles of columns 5 and 15.
    dc->drawRect(QRectF(x + 0.5, y + 0.5, w, h));
    dc->restore();
}

void DrawHarmonicMarks(QPainter* dc, const PixelRect& plot, const std::vector<int>& xs, int yLimit,
                       const std::vector<QString>& labels, const std::vector<bool>& selected, const QFont* font,
                       const QPen* pen, const QPen* selectedPen, COLORREF textColour, COLORREF selectedTextColour)
{
    if (!dc || !pen || !selectedPen || plot.IsEmpty() || xs.empty() || labels.size() != xs.size() ||
        selected.size() != xs.size())
        return;
    // The last label is measured and stands for all of them in the fit test below. If it can't be
    // measured, no marks are drawn either.
    PixelRect last;
    if (!MeasureTextShared(font, labels.back(), last))
        return;
    const int w = last.Width();
    const int h = last.Height();
    const size_t n = xs.size();
    // The gap between the last two marks counts as the spacing. A single mark has no neighbour, so
    // its spacing is made to pass the fit test: w = 20 gives 31 against 30.
    const int spacing = n >= 2 ? xs[n - 1] - xs[n - 2] : static_cast<int>(1.5 * w) + 1;
    const int labelY = plot.top + 4 * h;
    const bool withLabels = plot.Height() >= 8 * h && labelY < yLimit && static_cast<int>(1.5 * w) < spacing;
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    for (size_t i = 0; i < n; ++i)
    {
        dc->setPen(selected[i] ? *selectedPen : *pen);
        if (withLabels)
        {
            DrawLineWithEndPixel(dc, QPoint(xs[i], labelY), QPoint(xs[i], plot.bottom));
            DrawTextTransparent(dc, labels[i], QPoint(xs[i], labelY - h / 2), TA_CENTER | TA_BOTTOM, font,
                                selected[i] ? selectedTextColour : textColour);
        }
        else
            DrawLineWithEndPixel(dc, QPoint(xs[i], plot.top), QPoint(xs[i], plot.bottom));
    }
    dc->restore();
}
