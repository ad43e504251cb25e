#pragma once

#include <QRect>

#include <vector>

// Where the page puts many windows at once: drops of plant-tree items, the
// fast-view fill and the arrangement commands. Pure functions over pixel
// rectangles and counts, so tests call them without windows.
//
// PxRect keeps the edges as the page computes them: right and bottom are
// exclusive (width = right - left), unlike QRect's right().
struct PxRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    static PxRect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    static PxRect FromSize(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }
    bool operator==(const PxRect&) const = default;
};

// Rows of the two-column layouts are at least this high.
constexpr int kMinTileRow = 90;
// A graph of one dropped cell is at least this large.
constexpr int kMinDropWidth = 300;
constexpr int kMinDropHeight = 240;

// What a layout does to the page's vertical scroll bar.
enum class LayoutScroll
{
    Unchanged,
    SetRange, // range 0 .. scrollRange, page size the client height, position 0
    Hide,     // the page hides its vertical bar
};

struct PageLayout
{
    std::vector<PxRect> rects; // one per window, in list order
    LayoutScroll scroll = LayoutScroll::Unchanged;
    int scrollRange = 0;
};

// The rectangle of a drop at x, y (client pixels) on a page whose rectangle
// in client coordinates is page, of sheets sheets: from the drop point one
// page width wide and a fifth of a sheet high, cut at the page's right and
// bottom; starting at 0 when x lies left of a quarter of the page width.
// minimumSize (one cell): widened to 300 x 240, shifted back inside the page.
PxRect DropRect(const PxRect& page, int sheets, int x, int y, bool minimumSize);

// n rectangles in two columns over area, rows sharing the height (the last
// row takes what the division leaves); an odd last rectangle spans both
// columns. Empty for n < 1 or an empty area.
std::vector<PxRect> TwoColumnGrid(int n, const PxRect& area);

// The fast view of n cells over the client rectangle: one over all, two one
// above the other, three or more in two columns of rows at least 90 pixels
// high (scrolling when they do not fit). Empty for n < 1.
PageLayout FastViewFill(int n, const PxRect& client);

// Tile of n windows: two windows as rows; else two columns over the page
// rectangle at the origin (page0), or, when the client area is lower than
// the rows need at 90 pixels, rows of exactly 90 pixels with a scroll range.
PageLayout TileLayout(int n, const PxRect& client, const PxRect& page0);
// n windows one above the other (rows) or side by side (columns) over page0,
// the edges at whole pixels of equal double steps.
PageLayout TileRowsLayout(int n, const PxRect& page0);
PageLayout TileColumnsLayout(int n, const PxRect& page0);
// n >= 2 windows of two thirds of page0 each, stepped evenly from the top
// left to the bottom right corner. n < 2 gives nothing: one window is tiled.
PageLayout CascadeLayout(int n, const PxRect& page0);
