#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// The widget-free rules of a graph window's frame, keys, stacking, saving and
// picture sizes. The window (CGraphWnd) only applies them.

// Frame and caption strip (pixels).
inline constexpr int kGraphFrameWidth = 4;
inline constexpr int kGraphCaptionHeight = 22;
inline constexpr int kGraphCloseBoxWidth = 40;
// No window gets smaller than this.
inline constexpr int kGraphMinWidth = 150;
inline constexpr int kGraphMinHeight = 60;

// The frame's colours (COLORREF values are 0xBBGGRR; these are the same colours).
QColor GraphFrameFill(bool focused);    // 0xF6B685 focused, 0xF5E7DD otherwise
QColor GraphFrameOutline(bool focused); // black focused, grey 0x808080 otherwise
QColor GraphCloseBoxFill();             // 0x5151C7

// Where the client area lies inside the window rectangle.
QRect GraphClientRect(const QSize& window);

// The close box in window coordinates (the window starts at 0, 0): 40 pixels wide
// at the right inside the frame; maximised it runs from the frame's top to the
// client's top, otherwise from the window's top to one frame width above the
// client. The QRect spans exactly the box's edges (width and height are its extents).
QRect GraphCloseBox(const QRect& window, const QRect& client, bool maximised);
// The two strokes of the cross in the box: d = 0.2 of the height, truncated.
void GraphCloseCross(const QRect& box, QPoint& a1, QPoint& a2, QPoint& b1, QPoint& b2);
// The caption text box: inside the frame, left of the close box and one more
// frame width, down to the client's top.
QRect GraphCaptionBox(const QRect& window, const QRect& client);

// The caption as it fits width pixels (textWidth measures a text): unchanged
// when it fits or is empty, else "..." followed by as much of its end as fits;
// "..." alone when not even one character does.
QString FitCaptionText(const QString& text, int width, const std::function<int(const QString&)>& textWidth);

// What a key that reaches the window itself does.
enum class GraphKeyAction
{
    NextWindow, // Tab: the next window of the page
    PlantTree,  // Space: the plant tree
    GraphKey,   // everything else: the window kind's key handler
};
GraphKeyAction ClassifyGraphKey(int qtKey);

// The page-stacking commands of the context menus and the ribbon.
inline constexpr int kCmdMoveToBack = 33396;
inline constexpr int kCmdMoveToFront = 33761;
inline constexpr int kCmdMoveBackward = 33763;
inline constexpr int kCmdMoveForward = 33764;
// The page's z-order mode of a stacking command (0 end, 1 front, 2 one earlier,
// 3 one later), -1 for any other command.
int StackingModeOfCommand(int command);

// Whether closing the window stores its changes: it is asked to (the page did
// not clear it), the database may be changed (none counts as changeable) and
// the user holds the data write right.
bool ShouldSaveOnClose(bool saveOnClose, bool hasDatabase, bool viewOnly, bool hasWriteRight);

// The printed picture of a window of client size on a printer paintWidth device
// pixels wide: the width is the paint width; the height is the whole multiple
// (paint width / client width, integer) of the client height. A window wider than
// the paint width (quotient 0) is scaled by paint width / client width instead, so
// it is not lost. Empty for a client or paint width of 0 or less.
QSize PrintedPictureSize(const QSize& client, int paintWidth);
