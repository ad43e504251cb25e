#pragma once

class QPoint;
class QRect;

// The rules of the splitter bars, apart from their windows. Rectangles are in
// the parent's client pixels as left, top, right, bottom (right and bottom
// exclusive), so a rectangle may come out empty or even turned over: with the
// bar at the bottom edge the lower pane's bottom lies above its top.
struct SplitRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // The rectangle as a widget geometry; a turned-over side counts as 0.
    QRect ToQRect() const;
    bool operator==(const SplitRect&) const = default;
};

struct SplitRects
{
    SplitRect first;  // left or upper pane
    SplitRect bar;
    SplitRect second; // right or lower pane
};

enum class SplitOrientation
{
    Upright, // a bar between a left and a right pane
    Lying,   // a bar between an upper and a lower pane
};

// The bar is 4 pixels thick, centred on ratio x size.
inline constexpr int kSplitBarHalf = 2;

// The three rectangles for the parent's client width and height. Each edge
// is computed in double precision and truncated toward zero.
SplitRects GetSplitRects(SplitOrientation orientation, double ratio, int width, int height);

// Ratio of a screen point within the parent's window rectangle (screen
// coordinates); not clamped. An empty rectangle gives 0.
double SplitRatioFromPoint(SplitOrientation orientation, const QPoint& point, const QRect& parent);

// The form in which a ratio is stored in the settings: clamped to 0.05 .. 0.95,
// so a bar dragged to an edge comes back where it can still be grabbed.
double ClampStoredSplitRatio(double ratio);
