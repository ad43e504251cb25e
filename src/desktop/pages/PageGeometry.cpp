/*
 * Turns window places into page fractions or percents and back into pixels, works out scroll
 * ranges and sheet sizes, and maps data-cell kinds to graph windows. The functions keep no state:
 * what they need comes in as arguments and the result goes out by value or reference.
 * PaperPageScroll or FreePageScroll makes the PageScroll, ScrollTo moves a position inside one of
 * its bars, and PageRect combines both into the page rectangle that ComputeRelativeRect and
 * PlaceRelative measure against. Pixel values are cut towards zero, so the order of rounding and
 * adding matters in several places.
 */
#include "pages/PageGeometry.h"

#include "common/TimeValue.h"
#include "model/dbinterface/Protocol.h"

#include <cmath>
#include <limits>

namespace {

// Truncation as the layout rules ask, but a value a rounding error below a
// whole pixel counts as that pixel: places saved from whole pixels come back
// as the same pixels, instead of shrinking by one on every save and rebuild.
int Truncate(double pixels)
{
    // The nudge points away from zero on both sides: 28.9999999 becomes 29 and -28.9999999 becomes
    // -29, while 28.9 still gives 28.
    return int(pixels + (pixels >= 0 ? 1e-6 : -1e-6));
}

} // namespace

RelativeRect ComputeRelativeRect(const QRect& window, const QRect& page)
{
    RelativeRect rel;
    const double pageWidth = page.width();
    const double pageHeight = page.height();
    // The two directions are guarded separately, so a page with no width still yields usable
    // vertical fractions and no division by zero.
    if (pageWidth != 0.0) {
        rel.left = (window.left() - page.left()) / pageWidth;
        rel.width = window.width() / pageWidth;
    }
    if (pageHeight != 0.0) {
        rel.top = (window.top() - page.top()) / pageHeight;
        rel.height = window.height() / pageHeight;
    }
    return rel;
}

QRect PlaceRelative(const RelativeRect& rel, const QRect& page)
{
    const double w = page.width();
    const double h = page.height();
    const int left = Truncate(rel.left * w);
    const int top = Truncate(rel.top * h);
    // The far corner is cut from the sum, not from the width alone. On a page 101 pixels wide, two
    // windows of width 0.5 side by side get 0 to 50 and 50 to 101, so they touch without a gap
    // although their widths are 50 and 51.
    const int right = Truncate((rel.left + rel.width) * w);
    const int bottom = Truncate((rel.top + rel.height) * h);
    return QRect(page.left() + left, page.top() + top, right - left, bottom - top);
}

QRect RectFromRecord(const ProtocolItem& item, QSize page)
{
    const double w = page.width();
    const double h = page.height();
    const int left = Truncate(item.x * w / 100.0);
    const int top = Truncate(item.y * h / 100.0);
    // Unlike in PlaceRelative, width and height are cut on their own. An item at 50 percent with a
    // width of 50 percent on a page of 101 pixels starts at 50 and is 50 wide, ending one pixel
    // before the page edge.
    return QRect(left, top, Truncate(item.w * w / 100.0), Truncate(item.h * h / 100.0));
}

QRect ClampDrag(const QRect& window, int dx, int dy, QSize client)
{
    QRect r = window.translated(dx, dy);
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    // Sums of left and width are compared because QRect::right() is one less than that sum.
    // Running after the left correction, this one wins for an oversized item: 120 pixels in a
    // client of 100 end up with left at -20.
    if (r.left() + r.width() > client.width())
        r.moveLeft(client.width() - r.width());
    if (r.top() + r.height() > client.height())
        r.moveTop(client.height() - r.height());
    return r;
}

QRect PlaceAtMenuPoint(QPoint point, QSize size, QSize client)
{
    // A drag by 0, 0 moves nothing and leaves just the clamping.
    return ClampDrag(QRect(QPoint(point.x() - size.width() / 2, point.y() - 10), size), 0, 0, client);
}

// The sizes are portrait. On false the output arguments stay untouched, so callers set them
// beforehand.
bool GetSheetSize(int tabType, float& widthMm, float& heightMm)
{
    switch (tabType) {
    case ProtocolTab::kA4:
        widthMm = 210.0f;
        heightMm = 297.0f;
        return true;
    case ProtocolTab::kA5:
        widthMm = 148.0f;
        heightMm = 210.0f;
        return true;
    case ProtocolTab::kLetter:
        widthMm = 215.9f;
        heightMm = 279.4f;
        return true;
    case ProtocolTab::kLegal:
        widthMm = 215.9f;
        heightMm = 355.6f;
        return true;
    default:
        return false;
    }
}

PageScroll PaperPageScroll(int tabType, int sheets, QSize client, const PageScroll& current)
{
    PageScroll out = current;
    float widthMm = 0.0f, heightMm = 0.0f;
    // Both a format without a sheet size and a client without height would end in a division by
    // zero below; the bars are then returned just as they came in.
    if (!GetSheetSize(tabType, widthMm, heightMm) || client.height() <= 0)
        return out;
    out.changed = true;
    // Width to height of all sheets stacked on top of each other. Two A4 sheets give 210 / 297 /
    // 2, about 0.354; in a client of 800 x 600 (ratio 1.33) the page fills the width and gets a
    // vertical range of 2262 pixels.
    const float x = widthMm / heightMm / float(std::max(sheets, 1));
    const float a = float(client.width()) / float(client.height());
    if (a > x) {
        out.vertical.minimum = 0;
        out.vertical.maximum = int(float(client.width()) / x);
        out.vertical.pageStep = client.height();
        out.vertical.shown = true;
        out.horizontal.shown = false;
    } else {
        // The horizontal minimum is not set here and stays what it was in current, as do the range
        // and page step of the bar being hidden.
        out.horizontal.maximum = int(float(client.height()) * x);
        out.horizontal.pageStep = client.width();
        out.horizontal.shown = true;
        out.vertical.shown = false;
    }
    return out;
}

PageScroll FreePageScroll(int windows, QSize client, const PageScroll& current, bool& resetPosition)
{
    PageScroll out = current;
    resetPosition = false;
    // Two windows share a row of 90 pixels and an odd one takes a row of its own: 5 windows need 3
    // rows, or 270 pixels.
    const int needed = ((windows + 1) / 2) * 90;
    if (windows > 0 && client.height() < needed) {
        out.vertical = {0, needed, client.height(), true};
        out.changed = true;
        resetPosition = true;
    } else if (windows > 0 && client.height() == needed) {
        // An exact fit leaves the bars and the position alone. With no windows at all, the last
        // branch hides the bar whatever the client height is.
        out.changed = false;
    } else {
        out.vertical = {0, client.height(), client.height(), false};
        out.changed = true;
        resetPosition = true;
    }
    return out;
}

int ScrollTo(ScrollAction action, int position, const ScrollBarState& bar, int tracked)
{
    // The largest position that still fills the view: a range of 270 with a page step of 200 ends
    // at 70, so a line step from 66 stops there instead of at 74. When the step exceeds the range,
    // the limit is 0.
    const int last = std::max(bar.maximum - bar.pageStep, 0);
    switch (action) {
    case ScrollAction::LineBack:
        return std::max(position - kScrollLine, 0);
    case ScrollAction::LineForward:
        return std::max(std::min(position + kScrollLine, last), 0);
    case ScrollAction::PageBack:
        return std::max(position - bar.pageStep, 0);
    case ScrollAction::PageForward:
        return std::max(std::min(position + bar.pageStep, last), 0);
    case ScrollAction::Track:
        // A negative tracked value keeps the current position.
        return tracked >= 0 ? tracked : position;
    case ScrollAction::Other:
        break;
    }
    return position;
}

QRect PageRect(QSize client, QPoint scroll, const PageScroll& bars)
{
    // A hidden bar keeps its range; only the ranges of shown bars extend the page.
    int width = client.width();
    int height = client.height();
    if (bars.horizontal.shown)
        width = std::max(width, bars.horizontal.minimum + bars.horizontal.maximum);
    if (bars.vertical.shown)
        height = std::max(height, bars.vertical.minimum + bars.vertical.maximum);
    // Scrolling down moves the page up, hence the minus signs. With a client of 800 x 600, a shown
    // vertical range of 2262 and a position of 100, the page is 800 x 2262 at 0, -100.
    return QRect(-scroll.x(), -scroll.y(), width, height);
}

std::vector<int> SheetLines(int sheets, int clientWidth, float aspect)
{
    std::vector<int> lines;
    if (sheets < 2 || aspect <= 0.0f)
        return lines;
    // Here aspect is that of a single sheet, not of the stack. The height is cut once, before
    // multiplying, so the lines are evenly spaced: 3 A4 sheets at 800 pixels give 1131 and 2262.
    const int sheet = int(float(clientWidth) / aspect);
    for (int i = 1; i < sheets; ++i)
        lines.push_back(i * sheet);
    return lines;
}

QString FormatTimeRecord(const SYSTEMTIME& t)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(t.wYear)
        .arg(t.wMonth)
        .arg(t.wDay)
        .arg(t.wHour)
        .arg(t.wMinute)
        .arg(t.wSecond)
        .arg(t.wMilliseconds);
}

bool ParseTimeRecord(const QString& text, SYSTEMTIME& time)
{
    // Seven leading numbers separated by blanks, as a "%d" scan reads them.
    int values[7] = {};
    // One position runs through all seven fields, and whatever follows the seventh number is
    // ignored. Since a sign may start a number, "5+3" reads as 5 and 3 even without a blank.
    int pos = 0;
    const int n = int(text.size());
    for (int& value : values) {
        while (pos < n && text.at(pos).isSpace())
            ++pos;
        bool negative = false;
        if (pos < n && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QLatin1Char('+')))
            negative = text.at(pos++) == QLatin1Char('-');
        const int start = pos;
        long long number = 0;
        while (pos < n && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
            // Further digits are skipped but no longer added, so a number stops below 10000000.
            // That fits an int however long the text is, and is still large enough for the range
            // check to reject.
            if (number < 1000000)
                number = number * 10 + (text.at(pos).unicode() - '0');
            ++pos;
        }
        // Reached at the end of the text, at a foreign character, and after a sign with no digit
        // behind it.
        if (pos == start)
            return false;
        value = int(negative ? -number : number);
    }
    // Without this check the casts to 16 bits would wrap, turning 65536 into 0.
    for (const int value : values) {
        if (value < 0 || value > 65535)
            return false;
    }
    SYSTEMTIME parsed;
    parsed.wYear = std::uint16_t(values[0]);
    parsed.wMonth = std::uint16_t(values[1]);
    parsed.wDay = std::uint16_t(values[2]);
    parsed.wHour = std::uint16_t(values[3]);
    parsed.wMinute = std::uint16_t(values[4]);
    parsed.wSecond = std::uint16_t(values[5]);
    parsed.wMilliseconds = std::uint16_t(values[6]);
    FILETIME check;
    // The conversion there and back tests whether the fields form a time together, which the range
    // check on single fields cannot tell. The caller's time is assigned after both have succeeded.
    if (!SystemTimeToFileTime(parsed, check) || !FileTimeToSystemTime(check, parsed))
        return false;
    time = parsed;
    return true;
}

QRect FitKeepRatio(const QRect& box, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0 || box.height() <= 0)
        return box;
    QRect r = box;
    const double a = double(picture.width()) / double(picture.height());
    // The box is wider than the picture, so its height decides: a square picture in a box of 200 x
    // 100 becomes 100 x 100, moved right by 50.
    if (double(box.width()) / double(box.height()) > a) {
        const int width = int(box.height() * a);
        // setLeft keeps the right edge and so changes the width; setWidth has to follow it, or the
        // size would come out wrong. The same holds for setTop and setHeight below.
        r.setLeft(box.left() + (box.width() - width) / 2);
        r.setWidth(width);
    } else {
        const int height = int(box.width() / a);
        r.setTop(box.top() + (box.height() - height) / 2);
        r.setHeight(height);
    }
    return r;
}

QRect NaturalPictureRect(QSize picture, const QRect& page, int sheets, int tabType, QPoint topLeft)
{
    constexpr double kDotsPerMm = 11.811024; // 300 dots per inch
    const int n = std::max(sheets, 1);
    const double sheetHeight = double(page.height()) / n;
    float widthMm = 0.0f, heightMm = 0.0f;
    double paperWidth = page.width();
    double paperHeight = page.height();
    // Without a sheet size the page's own pixel size stands in for the millimetres.
    if (GetSheetSize(tabType, widthMm, heightMm)) {
        paperWidth = widthMm;
        paperHeight = heightMm;
    }
    // 1240 picture pixels are just under 105 mm at this density, half the width of A4, and so take
    // 399 pixels on a page 800 wide.
    int width = paperWidth > 0 ? int(picture.width() / (paperWidth * kDotsPerMm) * page.width()) : 0;
    int height = paperHeight > 0 ? int(sheetHeight * picture.height() / (paperHeight * kDotsPerMm)) : 0;
    width = std::max(width, 50);
    height = std::max(height, 50);
    // The cut at the page edge comes after the minimum of 50, so near the edge the result can be
    // smaller. A corner outside the page would give a negative size, which is raised to 0.
    const int right = std::min(topLeft.x() + width, page.left() + page.width() - 1);
    const int bottom = std::min(topLeft.y() + height, page.top() + int(sheetHeight) - 1);
    return QRect(topLeft, QSize(std::max(right - topLeft.x(), 0), std::max(bottom - topLeft.y(), 0)));
}

// Several cell kinds share one window kind. A CPageGraphWnd made with None gets no graph and
// paints its placeholder.
PageGraphKind PageGraphKindForCell(int kindId)
{
    switch (kindId) {
    case 0:
        return PageGraphKind::Empty;
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 20:
        return PageGraphKind::Static;
    case 7: case 8:
        return PageGraphKind::Spec;
    case 9: case 10:
        return PageGraphKind::Time;
    case 12:
        return PageGraphKind::Orbit;
    case 13:
        return PageGraphKind::OrdA;
    case 14:
        return PageGraphKind::APS;
    case 15:
        return PageGraphKind::KRYL;
    case 17:
        return PageGraphKind::CentLine;
    case 18:
        return PageGraphKind::PShift;
    case 19:
        return PageGraphKind::Img;
    default: // 16 recordings, above 20, negative
        return PageGraphKind::None;
    }
}

QString GraphWndClassName(PageGraphKind kind)
{
    // The switch has no default, which lets a compiler warn when a new kind is added without a
    // name.
    switch (kind) {
    case PageGraphKind::None: return QString();
    case PageGraphKind::Empty: return QStringLiteral("GraphWnd_Empty");
    case PageGraphKind::Static: return QStringLiteral("GraphWnd_Static");
    case PageGraphKind::Spec: return QStringLiteral("GraphWnd_Spec");
    case PageGraphKind::Time: return QStringLiteral("GraphWnd_Time");
    case PageGraphKind::Orbit: return QStringLiteral("GraphWnd_Orbit");
    case PageGraphKind::OrdA: return QStringLiteral("GraphWnd_OrdA");
    case PageGraphKind::APS: return QStringLiteral("GraphWnd_APS");
    case PageGraphKind::KRYL: return QStringLiteral("GraphWnd_KRYL");
    case PageGraphKind::CentLine: return QStringLiteral("GraphWnd_CentLine");
    case PageGraphKind::PShift: return QStringLiteral("GraphWnd_PShift");
    case PageGraphKind::Img: return QStringLiteral("GraphWnd_Img");
    }
    return QString();
}

// The grouping differs from PageGraphKindForCell: kinds 3 and 20 are Static there, like 1, but
// keep the current mode here.
int ViewTypeForCells(int firstKindId, int current)
{
    switch (firstKindId) {
    case 7: case 8: case 13:
        return 6;
    case 14: case 18:
        return 1;
    case 15: case 17:
        return 2;
    case 1: case 2: case 4: case 5: case 6: case 9: case 10: case 11:
        return 3;
    default:
        return current;
    }
}

int FitTimeFont(int start, QSize box, QSize extent, int leading)
{
    // Without a measurable text there is nothing to scale by, so the start size is used, raised to
    // at least 1.
    if (extent.width() <= 0 || extent.height() - leading <= 0)
        return std::max(start, 1);
    // The font is scaled in proportion to the measured text. With start 20, extent 100 x 24,
    // leading 4 and a box of 200 x 50, the width gives 40 - 2 = 38 and the height 50, so the
    // result is 38.
    const int byWidth = int(std::llround(double(start) * box.width() / extent.width())) - 2;
    const int byHeight = int(std::llround(double(start) * box.height() / (extent.height() - leading)));
    return std::max(std::min(byWidth, byHeight), 1);
}
