#pragma once

#include <QRect>

#include <optional>
#include <vector>

// Placement rules of the main frame's child windows, without windows: each
// takes the area and the children in z-order (topmost first) and gives the
// rectangle of each child.

// Window kinds of the frame's children.
enum MdiChildKind
{
    MdiKindPlain = 0,
    MdiKindDatabase = 1,
    MdiKindInstrument = 2,
};

struct MdiChildState
{
    int kind = MdiKindPlain;
    bool minimized = false;
};

// Side by side in columns (with more than three children: a grid of about
// square shape whose last columns take one child more).
std::vector<QRect> TileVertically(const QRect& area, int count);
// One above the other in rows (the same grid, turned).
std::vector<QRect> TileHorizontally(const QRect& area, int count);
// Each child offset by one caption step from the one before, all of one size.
std::vector<QRect> Cascade(const QRect& area, int count, int step = 24);

// The arrangement when instrument windows are shown: nothing unless the frame
// has more than one child and at least one instrument window. Database
// windows that are not minimised share the upper half side by side, the
// instrument windows (minimised or not) the lower half, or the whole area when
// there is no database window. Other children keep their place (no value).
// area: the frame's client area with the ribbon's height taken off.
std::vector<std::optional<QRect>> ArrangeChildWindows(const QRect& area, const std::vector<MdiChildState>& children);

// The main frame's first placement, when no stored one exists: the default size
// centred in the screen's available area (without panels and docks), or that
// whole area maximised when the default does not fit into it, so that nothing
// lies off the screen.
struct FramePlacement
{
    QRect rect;
    bool maximised = false;
};
FramePlacement FirstFramePlacement(const QRect& available, const QSize& preferred);
