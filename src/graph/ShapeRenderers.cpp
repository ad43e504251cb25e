#include "graph/ShapeRenderers.h"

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
    dc->drawRect(QRectF(x + 0.5, y + 0.5, w, h));
    dc->restore();
}
