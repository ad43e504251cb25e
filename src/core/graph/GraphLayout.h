#pragma once

#include "graph/DrawPrimitives.h"

#include <QImage>
#include <QString>

#include <vector>

class GraphView;
class QFont;
class QPainter;

// Text measuring, pane layouts, drag and waterfall geometry, view options and the
// pictures of graphs for the clipboard. Pure functions apart from the shared
// measuring device and the clipboard.

// Size of a single-line text in the font on the painter's device. False and (0, 0)
// without a painter or a font, or for an empty text.
bool MeasureTextSize(const QString& text, QPainter* dc, const QFont* font, QSize& size);
// On the process-wide measuring device, under its lock (any thread): sets the
// rectangle's right and bottom for the text as DrawText would lay it out, one row
// per line of the text; left and top are the caller's. False for a null font or an
// empty text.
bool MeasureTextShared(const QFont* font, const QString& text, PixelRect& rect);
// Without a painter as MeasureTextShared; with one, right = left + width and
// bottom = top + height of the single-line text.
bool MeasureTextRect(QPainter* dc, const QFont* font, const QString& text, PixelRect& rect);
// Height of "X" in the font (item heights of owner-drawn lists); 0 without a font.
int GetFontTextHeight(QPainter* dc, const QFont* font);
// Shortens the text from the front ("..tail") until it fits the width. False, text
// unchanged, when even minFraction of it would not fit.
bool ShortenTextToWidth(QString& text, const QFont* font, int availableWidth, double minFraction);

// Pane layouts; the list is appended to (SplitRectIntoGrid clears it first).
bool SplitRectIntoPanes(int count, const PixelRect& rect, std::vector<PixelRect>& panes, bool forceGrid);
// columns < 1: chosen from the count.
bool SplitRectIntoGrid(int columns, int count, const PixelRect& rect, std::vector<PixelRect>& panes);
// The grid of a stacked view: SplitRectIntoGrid with the columns asked for,
// then, while its panes are too low for a plot with scales (CAreaGraph::Layout)
// and one column more still leaves them wide enough for one, one column more.
bool SplitStackedGrid(int columns, int count, const PixelRect& rect, std::vector<PixelRect>& panes);
// The smallest drawing rectangle that CAreaGraph::Layout gives axis strips.
inline constexpr int kAxesMinWidth = 200;
inline constexpr int kAxesMinHeight = 100;
// Top-left quarter, bottom-left quarter, right half (the orbit layout).
bool SplitRectThreePanes(const PixelRect& rect, std::vector<PixelRect>& panes);

// Waterfall depth angle (degrees) and overlap (percent, 0 at the top) from a point.
bool WaterfallAngleFromPoint(const PixelRect& rect, QPoint point, double& angle, double& overlap);
// Normalised drag rectangle {x, y, width, height} from a start and a current point;
// flag 1 when dragged left and up. Points sharing an x or a y leave it unchanged.
bool DragRectFromPoints(QPoint start, QPoint current, QRect& rect, int& flag);
void ClampPointToRect(const PixelRect& rect, QPoint& point);

// View options of a graph: the view's member when it lies in its valid range,
// else the user's global default (cfg.ini). A null view takes the default.
int GetViewGrid(const GraphView* view);           // 1..4
int GetViewSpecAxeTypeX(const GraphView* view);   // 1..3
int GetViewSpecAxeTypeY(const GraphView* view);   // 1..3
int GetViewLimitViewType(const GraphView* view);  // 1..2
int GetViewBandViewType(const GraphView* view);   // 1..3
// The legend position (view member when not 0, else the global default; 1, not
// placed, without a view) as a place; returns the position - 2.
int GetViewLegendPos(const GraphView* view, int& horizontal, int& vertical);

// Legend place from a legend position 2..9: horizontal 1 left, 2 centre, 3 right;
// vertical 1 top, 2 middle, 3 bottom; 0, 0 for any other position. Returns p - 2.
int LegendPlaceFromPos(int pos, int& horizontal, int& vertical);

// Plot-area layout of a canvas (client pixels).
class CAreaGraph
{
public:
    // Lays out the rectangle for the axis font; false for an empty rectangle (the
    // layout is then unchanged).
    bool Layout(const PixelRect& rect, QPainter* dc, const QFont* axisFont, bool timeAxis, int yAxisCount);
    // The same in the axis font of the graph colour scheme.
    bool Layout(const PixelRect& rect, QPainter* dc, bool timeAxis, int yAxisCount);
    // The small layout without axes: plot = rect shrunk by 3 on every side.
    bool LayoutPlain(const PixelRect& rect);
    // Strip i, or the whole Y strip for an index out of range.
    PixelRect GetYAxisStrip(int i) const;
    bool HasTwoRowTimeLabels() const { return twoRowTimeLabels != 0 && xStrip.Height() > 0; }

    PixelRect area;
    PixelRect xStrip;
    PixelRect yStrip;
    std::vector<PixelRect> yAxisStrips;
    PixelRect plot;
    PixelRect corner;
    int twoRowTimeLabels = 0;
};

// Parts of the child (extended upward by bandHeight) outside the parent, each 0 or
// negative; both rectangles in the parent's client coordinates, right/bottom as
// edges. False when the child lies wholly outside.
bool GetChildOverflow(const PixelRect& parentClient, const PixelRect& childClient, int& left, int& top,
                      int& right, int& bottom, int bandHeight);
// The picture of a graph with a title band above it: the visible part of the client
// image (childClient in the parent's coordinates) under a band 1.5 text heights
// high, filled with the background colour and holding the centred title. False
// for a null image or font, or a window outside its parent.
bool ComposeGraphWithTitle(const QImage& client, const PixelRect& parentClient, const PixelRect& childClient,
                           const QString& title, const QFont* font, COLORREF textColour, COLORREF backColour,
                           QImage& picture);
// Puts the picture on the clipboard (GUI thread; needs a QGuiApplication).
bool CopyImageToClipboard(const QImage& picture);
bool CopyGraphWithTitleToClipboard(const QImage& client, const PixelRect& parentClient,
                                   const PixelRect& childClient, const QString& title, const QFont* font,
                                   COLORREF textColour, COLORREF backColour);
