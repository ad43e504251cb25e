/*
 * Turns a window count and pixel rectangles into window rectangles by plain arithmetic, with no
 * shared state, so a result depends on the arguments alone. The arrangement functions return a
 * PageLayout whose scroll field tells the caller what to do with the vertical bar. FastViewFill
 * and TileLayout take their two-column cases from TwoColumnRows, in both the fitting and the
 * scrolling case. DropRect and TwoColumnGrid return bare rectangles and say nothing about
 * scrolling.
 */
#include "pages/PageLayouts.h"

#include <algorithm>

PxRect DropRect(const PxRect& page, int sheets, int x, int y, bool minimumSize)
{
    const int width = page.Width();
    // A count of 0 or less is treated as one sheet, which also keeps the divisor above zero.
    const int sheetPart = page.Height() / (std::max(sheets, 1) * 5);
    PxRect r;
    r.left = x < width / 4 ? 0 : x;
    r.top = y;
    r.right = std::min(page.right, x + width);
    r.bottom = std::min(page.bottom, y + sheetPart);
    if (!minimumSize)
        return r;
    // The rectangle first grows to the right and is then pushed back left. On a page from 0 to
    // 1000, a drop at x = 900 gives 900..1000; widening makes it 900..1200, and the shift by 200
    // ends at 700..1000.
    if (r.Width() < kMinDropWidth) {
        r.right = r.left + kMinDropWidth;
        if (r.right > page.right) {
            r.left -= r.right - page.right;
            r.right = page.right;
        }
        // On a page narrower than the minimum the shift would pass the left edge, so the page edge
        // wins and the result stays narrower than the minimum. The height below follows the same
        // rule.
        r.left = std::max(r.left, page.left);
    }
    if (r.Height() < kMinDropHeight) {
        r.bottom = r.top + kMinDropHeight;
        if (r.bottom > page.bottom) {
            r.top -= r.bottom - page.bottom;
            r.bottom = page.bottom;
        }
        r.top = std::max(r.top, page.top);
    }
    return r;
}

std::vector<PxRect> TwoColumnGrid(int n, const PxRect& area)
{
    std::vector<PxRect> rects;
    if (n < 1 || area.IsEmpty())
        return rects;
    // Rounds up, so an odd count gets a row for its last window: 5 windows need 3 rows.
    const int rows = (n + 1) / 2;
    const int half = area.Width() / 2;
    const int rowHeight = area.Height() / rows;
    rects.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int row = i / 2;
        PxRect r;
        r.top = area.top + row * rowHeight;
        // The last row ends at the area's edge instead of adding rowHeight, so no strip stays
        // uncovered: 100 pixels in 3 rows give heights of 33, 33 and 34.
        r.bottom = row == rows - 1 ? area.bottom : r.top + rowHeight;
        if (i % 2 == 0) {
            r.left = area.left;
            r.right = i == n - 1 ? area.right : area.left + half;
        } else {
            r.left = area.left + half;
            r.right = area.right;
        }
        rects.push_back(r);
    }
    return rects;
}

namespace {

// Two columns split at half of rows rowHeight high starting at top 0; the
// last window of an odd count spans from left to right.
std::vector<PxRect> TwoColumnRows(int n, int left, int half, int right, int rowHeight)
{
    std::vector<PxRect> rects;
    rects.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int row = i / 2;
        PxRect r;
        r.top = row * rowHeight;
        r.bottom = r.top + rowHeight;
        if (i % 2 == 0) {
            r.left = left;
            r.right = i == n - 1 ? right : half;
        } else {
            r.left = half;
            r.right = right;
        }
        rects.push_back(r);
    }
    return rects;
}

} // namespace

PageLayout FastViewFill(int n, const PxRect& client)
{
    PageLayout layout;
    if (n < 1)
        return layout;
    // One or two windows leave scroll at Unchanged; SetRange and Hide are set from three windows
    // on.
    if (n == 1) {
        layout.rects.push_back(client);
        return layout;
    }
    if (n == 2) {
        layout.rects.push_back({client.left, client.top, client.right, client.bottom / 2});
        layout.rects.push_back({client.left, client.bottom / 2, client.right, client.bottom});
        return layout;
    }
    const int rows = (n + 1) / 2;
    int rowHeight = 0;
    // Five windows make 3 rows needing 270 pixels: a client 200 high gets rows of 90 and a scroll
    // range of 270, one 300 high gets rows of 100 and no bar.
    if (client.Height() < rows * kMinTileRow) {
        layout.scroll = LayoutScroll::SetRange;
        layout.scrollRange = rows * kMinTileRow;
        rowHeight = kMinTileRow;
    } else {
        layout.scroll = LayoutScroll::Hide;
        rowHeight = client.Height() / rows;
    }
    layout.rects = TwoColumnRows(n, client.left, client.right / 2, client.right, rowHeight);
    return layout;
}

PageLayout TileLayout(int n, const PxRect& client, const PxRect& page0)
{
    if (n < 1)
        return {};
    if (n == 2)
        return TileRowsLayout(n, page0);
    PageLayout layout;
    const int rows = (n + 1) / 2;
    // The client height decides whether the rows fit, but when they do, their height comes from
    // page0. That case leaves the scroll bar unchanged, where FastViewFill hides it.
    if (client.Height() < rows * kMinTileRow) {
        layout.scroll = LayoutScroll::SetRange;
        layout.scrollRange = rows * kMinTileRow;
        layout.rects = TwoColumnRows(n, client.left, client.right / 2, client.right, kMinTileRow);
        return layout;
    }
    layout.rects = TwoColumnRows(n, page0.left, page0.right / 2, page0.right, page0.Height() / rows);
    return layout;
}

PageLayout TileRowsLayout(int n, const PxRect& page0)
{
    PageLayout layout;
    if (n < 1)
        return layout;
    const double step = double(page0.Height()) / double(n);
    for (int i = 0; i < n; ++i) {
        const int top = int(i * step);
        // Each height is the distance to the next truncated edge, so neighbours meet without gap
        // or overlap. A height of 10 for 4 windows steps by 2.5: tops 0, 2, 5, 7 and heights 2, 3,
        // 2, 3.
        const int height = int((i + 1) * step) - top;
        layout.rects.push_back(PxRect::FromSize(page0.left, top, page0.Width(), height));
    }
    return layout;
}

PageLayout TileColumnsLayout(int n, const PxRect& page0)
{
    PageLayout layout;
    if (n < 1)
        return layout;
    const double step = double(page0.Width()) / double(n);
    for (int i = 0; i < n; ++i) {
        const int left = int(i * step);
        const int width = int((i + 1) * step) - left;
        layout.rects.push_back(PxRect::FromSize(left, page0.top, width, page0.Height()));
    }
    return layout;
}

PageLayout CascadeLayout(int n, const PxRect& page0)
{
    PageLayout layout;
    // Also keeps the divisor n - 1 below from becoming zero.
    if (n < 2)
        return layout;
    const int width = page0.Width();
    const int height = page0.Height();
    const int w = (width / 3) * 2;
    const int h = (height / 3) * 2;
    // The free third is shared among n - 1 steps so that the last window ends at the far edge: 900
    // pixels and 4 windows give a width of 600 and left edges 0, 100, 200, 300.
    const double sx = double(width - w) / double(n - 1);
    const double sy = double(height - h) / double(n - 1);
    for (int i = 0; i < n; ++i)
        layout.rects.push_back(PxRect::FromSize(page0.left + int(i * sx), page0.top + int(i * sy), w, h));
    return layout;
}
