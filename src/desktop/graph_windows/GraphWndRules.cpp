/*
 * Computes the geometry, key and command choices and picture sizes of a graph window from plain
 * values, without touching a widget. The client rectangle comes first: the close box and the
 * caption box derive the frame width from the gap between window and client, and the cross is then
 * placed inside the close box. The functions keep no state.
 */
#include "graph_windows/GraphWndRules.h"

#include <Qt>

#include <cmath>

QColor GraphFrameFill(bool focused) { return focused ? QColor(0x85, 0xB6, 0xF6) : QColor(0xDD, 0xE7, 0xF5); }

QColor GraphFrameOutline(bool focused) { return focused ? QColor(0, 0, 0) : QColor(0x80, 0x80, 0x80); }

QColor GraphCloseBoxFill() { return QColor(0xC7, 0x51, 0x51); }

QRect GraphClientRect(const QSize& window)
{
    // A 400 x 300 window gives a client at (4, 26) of 392 x 270. A window smaller than its frame
    // gives 0, not a negative extent.
    const int b = kGraphFrameWidth;
    return QRect(b, b + kGraphCaptionHeight, std::max(0, window.width() - 2 * b),
                 std::max(0, window.height() - 2 * b - kGraphCaptionHeight));
}

namespace {

// Edges as the frame painting uses them: right and bottom exclusive.
QRect FromEdges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

} // namespace

QRect GraphCloseBox(const QRect& window, const QRect& client, bool maximised)
{
    // With that window and client the box runs from x 356 to 396, and from y 0 to 22, or from 4 to
    // 26 when maximised; the height is 22 either way.
    const int b = std::abs(client.left() - window.left());
    const int right = window.left() + window.width() - b;
    const int left = right - kGraphCloseBoxWidth;
    const int top = maximised ? window.top() + b : window.top();
    const int bottom = maximised ? client.top() : client.top() - b;
    return FromEdges(left, top, right, bottom);
}

void GraphCloseCross(const QRect& box, QPoint& a1, QPoint& a2, QPoint& b1, QPoint& b2)
{
    const int top = box.top();
    const int bottom = box.top() + box.height();
    const int right = box.left() + box.width();
    // For the box at (356, 0) of 40 x 22, d is 4 (4.4 truncated) and the centre is (376, 11), so
    // the first stroke runs from (372, 7) to (380, 15).
    const int d = static_cast<int>((bottom - top) * 0.2);
    const int x = right - kGraphCloseBoxWidth / 2;
    const int y = (top + bottom) / 2;
    a1 = QPoint(x - d, y - d);
    a2 = QPoint(x + d, y + d);
    b1 = QPoint(x + d, y - d);
    b2 = QPoint(x - d, y + d);
}

QRect GraphCaptionBox(const QRect& window, const QRect& client)
{
    const int b = std::abs(client.left() - window.left());
    const int right = window.left() + window.width() - kGraphCloseBoxWidth - 2 * b;
    return FromEdges(window.left() + b, window.top() + b, right, client.top());
}

QString FitCaptionText(const QString& text, int width, const std::function<int(const QString&)>& textWidth)
{
    if (text.isEmpty() || textWidth(text) <= width)
        return text;
    QString fitted = QStringLiteral("...") + text;
    // Index 3 is the first character after the dots, so the text shrinks from its front. The size
    // test stops at the bare dots, which are returned even if they are wider than the width.
    while (textWidth(fitted) > width && fitted.size() >= 4)
        fitted.remove(3, 1);
    return fitted;
}

GraphKeyAction ClassifyGraphKey(int qtKey)
{
    if (qtKey == Qt::Key_Tab)
        return GraphKeyAction::NextWindow;
    if (qtKey == Qt::Key_Space)
        return GraphKeyAction::PlantTree;
    return GraphKeyAction::GraphKey;
}

int StackingModeOfCommand(int command)
{
    switch (command) {
    case kCmdMoveToBack:
        return 1;
    case kCmdMoveToFront:
        return 0;
    case kCmdMoveBackward:
        return 2;
    case kCmdMoveForward:
        return 3;
    default:
        return -1;
    }
}

bool ShouldSaveOnClose(bool saveOnClose, bool hasDatabase, bool viewOnly, bool hasWriteRight)
{
    return saveOnClose && (!hasDatabase || !viewOnly) && hasWriteRight;
}

QSize PrintedPictureSize(const QSize& client, int paintWidth)
{
    // Guards the divisions below against a zero client width.
    if (client.width() <= 0 || paintWidth <= 0)
        return QSize();
    // A 900 x 500 client on 4700 pixels gives quotient 5 and 4700 x 2500. The width fills the
    // paper while the height uses the whole multiple, so the proportions can shift slightly.
    const int quotient = paintWidth / client.width();
    if (quotient > 0)
        return QSize(paintWidth, quotient * client.height());
    // A 2000 x 1000 client on 1500 pixels gives scale 0.75 and 1500 x 750. The minimum of 1 keeps
    // a very flat client from truncating to an empty size.
    const double scale = double(paintWidth) / double(client.width());
    return QSize(paintWidth, std::max(1, static_cast<int>(client.height() * scale)));
}
