/*
 * Draws the hand and move pointers as images and wraps them into cursors. CanvasCursorOfKind asks
 * for the image first: a null one means the kind has no picture here, and a system shape is used
 * instead. Image and hot spot are chosen by separate switches, so a new kind needs a case in both.
 */
#include "graph_widgets/CanvasCursors.h"

#include "graph/Canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

QImage Blank()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// simplified() merges the overlapping parts into one contour; without it the outlines of fingers
// and palm would cross inside the hand.
void Outline(QPainter& painter, const QPainterPath& path)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path.simplified());
}

// A hand seen from its back: the palm below the hot spot, four fingers above
// it (spread when open, folded when closed) and the thumb to the left.
QImage Hand(bool open)
{
    QImage image = Blank();
    QPainter painter(&image);
    QPainterPath path;
    path.addRoundedRect(QRectF(9, 14, 15, 12), 4, 4);
    if (open) {
        // Each finger runs from its top down to y 16, two pixels into the palm that begins at 14,
        // so that they merge. The last one starts at x 9 + 4 * 3 = 21 with top 5 and height 11.
        const int tops[] = {5, 3, 3, 5};
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(QRectF(9 + 4 * i, tops[i], 3, 16 - tops[i]), 1.5, 1.5);
        path.addRoundedRect(QRectF(4, 13, 7, 3), 1.5, 1.5);
    } else {
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(QRectF(9 + 4 * i, 10, 3, 6), 1.5, 1.5);
        path.addRoundedRect(QRectF(6, 15, 5, 3), 1.5, 1.5);
    }
    Outline(painter, path);
    return image;
}

// A double arrow through the hot spot (15, 15) with a bar across its middle.
QImage Move(bool upDown)
{
    QImage image = Blank();
    QPainter painter(&image);
    QPainterPath path;
    const QPolygonF arrow{{15, 2},  {22, 9},  {17, 9},  {17, 21}, {22, 21}, {15, 28},
                          {8, 21},  {13, 21}, {13, 9},  {8, 9},   {15, 2}};
    path.addPolygon(arrow);
    path.addRect(QRectF(6, 14, 18, 3));
    if (!upDown) {
        QTransform turn;
        // A quarter turn about the middle of pixel (15, 15), which keeps the hot spot central.
        // QTransform applies the last call first: the arrow tip (15, 2) moves to (-0.5, -13.5),
        // turns to (13.5, -0.5) and ends at (29, 15).
        turn.translate(15.5, 15.5);
        turn.rotate(90);
        turn.translate(-15.5, -15.5);
        path = turn.map(path);
    }
    Outline(painter, path);
    return image;
}

} // namespace

QImage CanvasCursorImage(int kind)
{
    switch (kind) {
    case kCursorOpenHand: return Hand(true);
    case kCursorClosedHand: return Hand(false);
    case kCursorSizeVer: return Move(true);
    case kCursorSizeHor: return Move(false);
    default: return QImage();
    }
}

QPoint CanvasCursorHotSpot(int kind)
{
    switch (kind) {
    case kCursorOpenHand:
    case kCursorClosedHand: return QPoint(16, 9);
    case kCursorSizeVer:
    case kCursorSizeHor: return QPoint(15, 15);
    default: return QPoint(0, 0);
    }
}

QCursor CanvasCursorOfKind(int kind)
{
    const QImage image = CanvasCursorImage(kind);
    if (!image.isNull()) {
        const QPoint hot = CanvasCursorHotSpot(kind);
        return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
    }
    return QCursor(kind == kCursorCross ? Qt::CrossCursor : Qt::ArrowCursor);
}
