#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class ProtocolItem;
struct SYSTEMTIME;

// The rules of a graph page and its windows, free of widgets so that tests
// call them directly. Rectangles are in pixels; a page rectangle is the whole
// scrollable page, a client rectangle its visible part.

// A window's place as fractions of the page rectangle (0..1 inside the page).
struct RelativeRect
{
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// From window and page rectangles in one coordinate system; a page of zero
// width (height) gives 0 for the horizontal (vertical) values.
RelativeRect ComputeRelativeRect(const QRect& window, const QRect& page);
// Where the page puts a window on a resize: corners rounded towards zero
// separately, so neighbouring windows keep touching. page is the page rectangle
// in the page's client coordinates.
QRect PlaceRelative(const RelativeRect& rel, const QRect& page);
// Rebuilding a saved item: x, y, w, h in percent of a page of size page,
// origin at 0, 0.
QRect RectFromRecord(const ProtocolItem& item, QSize page);

// Dragging an item by dx, dy inside the visible client area: the left and top
// corrections first, the right and bottom last, so an item larger than the
// client area keeps its right or bottom edge on the client edge.
QRect ClampDrag(const QRect& window, int dx, int dy, QSize client);
// An item of size made from the page's menu at point (client pixels):
// centred horizontally, 10 pixels above the point, kept in the client area.
QRect PlaceAtMenuPoint(QPoint point, QSize size, QSize client);

// Paper formats: sheet width and height in millimetres as single-precision
// floats; false for the free page and unknown formats.
bool GetSheetSize(int tabType, float& widthMm, float& heightMm);

// One scroll bar's state as the page sets it.
struct ScrollBarState
{
    int minimum = 0;
    int maximum = 0;
    int pageStep = 0;
    bool shown = false;
};

struct PageScroll
{
    ScrollBarState vertical;
    ScrollBarState horizontal;
    bool changed = false; // false: the page leaves its bars as they are
};

// The scroll bars of a paper page of sheets sheets in a client area: the page
// fills the client width and scrolls vertically, or fills the height and
// scrolls horizontally. The page never zooms. current: the bars before.
PageScroll PaperPageScroll(int tabType, int sheets, QSize client, const PageScroll& current);
// A free page of windows windows: a vertical range of ((n + 1) / 2) * 90
// pixels when the client area is lower. resetPosition: a position above 0
// goes back to 0.
PageScroll FreePageScroll(int windows, QSize client, const PageScroll& current, bool& resetPosition);

// Scroll actions of both bars and the wheel.
enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, Track, Other };
constexpr int kScrollLine = 8; // pixels per line step and per wheel message
// The new position; the position stays within 0 .. maximum - pageStep.
int ScrollTo(ScrollAction action, int position, const ScrollBarState& bar, int tracked = 0);

// Page rectangle: the client area moved by the scroll positions and extended
// to at least the scroll ranges (in client coordinates).
QRect PageRect(QSize client, QPoint scroll, const PageScroll& bars);

// Stacking: list order is the stacking order (first = bottom). Mode 0 to the
// top, 1 to the bottom, 2 one step down, 3 one step up. False when window is
// not in the list (the list is unchanged).
template <class T>
bool ChangeZOrderList(std::vector<T*>& list, T* window, int mode)
{
    const auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return false;
    const auto index = static_cast<std::ptrdiff_t>(it - list.begin());
    list.erase(it);
    switch (mode) {
    case 0:
        list.push_back(window);
        break;
    case 1:
        list.insert(list.begin(), window);
        break;
    case 2:
        list.insert(list.begin() + std::max<std::ptrdiff_t>(index - 1, 0), window);
        break;
    case 3:
        list.insert(list.begin() + std::min<std::ptrdiff_t>(index + 1, std::ptrdiff_t(list.size())), window);
        break;
    default:
        list.insert(list.begin() + index, window);
        break;
    }
    return true;
}

// The sheet separators of a page of sheets sheets: y of each line below the
// page top (sheet height = client width / aspect, truncated).
std::vector<int> SheetLines(int sheets, int clientWidth, float aspect);

// The time record of a time item: "%d %d %d %d %d %d %d" of year, month, day,
// hour, minute, second, millisecond. Parsing takes the leading numbers and
// answers false when fewer than seven are there or a field is out of range;
// time is then unchanged.
QString FormatTimeRecord(const SYSTEMTIME& time);
bool ParseTimeRecord(const QString& text, SYSTEMTIME& time);

// A picture of size picture fitted into box keeping its proportions, centred.
QRect FitKeepRatio(const QRect& box, QSize picture);
// The size of a picture shown at 300 dots per inch of the paper on a page
// (page rectangle page, sheets sheets, format tabType), at least 50 x 50,
// with its top-left corner at topLeft, kept inside the page and first sheet.
QRect NaturalPictureRect(QSize picture, const QRect& page, int sheets, int tabType, QPoint topLeft);

// The graph window kinds the page's factory makes, by data-cell kind id.
enum class PageGraphKind { None, Empty, Static, Spec, Time, Orbit, OrdA, APS, KRYL, CentLine, PShift, Img };
PageGraphKind PageGraphKindForCell(int kindId);
// The class name of a kind ("GraphWnd_Static" ...); empty for None.
QString GraphWndClassName(PageGraphKind kind);
// The display mode of a graph made of several cells, by the first cell's kind;
// current when the kind leaves it as it is.
int ViewTypeForCells(int firstKindId, int current);

// The pixel size of the time item's font: start is the size tried first,
// extent the text's size in it and leading its external leading; the result
// makes the text fill the box in the direction where it is tighter, less the
// two pixels the width fit gives up so that both ends keep a margin.
int FitTimeFont(int start, QSize box, QSize extent, int leading);
