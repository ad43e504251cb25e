/*
 * Measures text, cuts rectangles into panes, lays out the plot and axis strips of a canvas,
 * resolves view options and builds titled pictures for the clipboard. Text measuring feeds the
 * rest: CAreaGraph::Layout sizes margins and strips from it, ShortenTextToWidth repeats it after a
 * cut, and ComposeGraphWithTitle derives the title band from it. Measuring without a painter goes
 * through one shared device under a lock. Neighbouring panes are given the same edge value, so no
 * gap opens between them. CAreaGraph keeps its last layout in its members, so a layout call comes
 * before reading the strips.
 */
#include "graph/GraphLayout.h"

#include "graph/ColorScheme.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The process-wide measuring device: a tiny image of the layers' own format, so
// shared measurements agree with what the workers paint. Used from the GUI thread
// and the graph workers, always under the lock.
std::mutex g_measureLock;

// The caller holds g_measureLock for as long as it uses the device or metrics made from it.
QPaintDevice* MeasureDevice()
{
    static QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &device;
}

QStringList SplitLines(const QString& text)
{
    QString lines = text;
    // The pair goes first: with the single '\r' replaced before it, "a\r\nb" would split into
    // three rows instead of two. A trailing line break yields an empty last row, which counts
    // towards the height.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n'));
}

int TruncToInt(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

bool MeasureTextSize(const QString& text, QPainter* dc, const QFont* font, QSize& size)
{
    // Set before the checks, so a failed call never leaves an old size behind.
    size = QSize(0, 0);
    if (!dc || !font || text.isEmpty() || !dc->device())
        return false;
    const QFontMetrics fm(*font, dc->device());
    size = QSize(fm.horizontalAdvance(text), fm.ascent() + fm.descent());
    return true;
}

bool MeasureTextShared(const QFont* font, const QString& text, PixelRect& rect)
{
    if (!font || text.isEmpty())
        return false;
    // Held until the return, because the metrics below are read line by line after they are made.
    std::lock_guard lock(g_measureLock);
    const QFontMetrics fm(*font, MeasureDevice());
    const QStringList lines = SplitLines(text);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    rect.right = rect.left + width;
    // Empty lines add no width but a full row: three lines with ascent 10 and descent 3 give
    // bottom = top + 39.
    rect.bottom = rect.top + int(lines.size()) * (fm.ascent() + fm.descent());
    return true;
}

bool MeasureTextRect(QPainter* dc, const QFont* font, const QString& text, PixelRect& rect)
{
    if (!dc)
        return MeasureTextShared(font, text, rect);
    // On this path line breaks start no new row, unlike the shared measurement. A failed
    // measurement leaves the rectangle as it was.
    QSize size;
    if (!MeasureTextSize(text, dc, font, size))
        return false;
    rect.right = rect.left + size.width();
    rect.bottom = rect.top + size.height();
    return true;
}

// The height is ascent plus descent of the font, the same for any letter; the text only has to be
// non-empty.
int GetFontTextHeight(QPainter* dc, const QFont* font)
{
    PixelRect rect;
    if (!MeasureTextRect(dc, font, QStringLiteral("X"), rect))
        return 0;
    return rect.Height();
}

bool ShortenTextToWidth(QString& text, const QFont* font, int availableWidth, double minFraction)
{
    PixelRect rect;
    if (!MeasureTextRect(nullptr, font, text, rect))
        return false;
    int width = rect.Width();
    // Refuses before the first cut. With a width of 300 and minFraction 0.5, an available width of
    // 150 is refused and 160 goes on to the loop.
    if (width * minFraction >= availableWidth)
        return false;
    // Once only ".." is left a round no longer shortens the text, so this bound is what ends the
    // loop when even the dots are too wide. The text has then been cut down to "..".
    const qsizetype rounds = text.size() + 1;
    for (qsizetype round = 0; width > availableWidth; ++round)
    {
        if (round >= rounds)
            return false;
        // The dots of the previous round come off first; otherwise the two characters removed next
        // would be those dots and the text would never shrink. "abcdef" becomes "..cdef", then
        // "..ef".
        qsizetype dots = 0;
        while (dots < text.size() && text[dots] == QLatin1Char('.'))
            ++dots;
        text.remove(0, dots);
        text.remove(0, 2);
        text.prepend(QLatin1String(".."));
        rect = PixelRect{};
        MeasureTextRect(nullptr, font, text, rect);
        width = rect.Width();
    }
    return true;
}

// Beyond the special layouts for one to three panes, fills column by column, top to bottom, where
// SplitRectIntoGrid goes row by row. The order of the panes is the order in which callers find
// them in the list.
bool SplitRectIntoPanes(int count, const PixelRect& rect, std::vector<PixelRect>& panes, bool forceGrid)
{
    if (rect.IsEmpty())
        return false;
    if (!forceGrid && count == 1)
    {
        panes.push_back(rect);
        return true;
    }
    const int middle = TruncToInt(rect.top + 0.5 * rect.Height());
    if (!forceGrid && count == 2)
    {
        panes.push_back({rect.left, rect.top, rect.right, middle});
        panes.push_back({rect.left, middle, rect.right, rect.bottom});
        return true;
    }
    // With forceGrid three panes become three stacked rows instead of two quarters and a right
    // half.
    if (!forceGrid && count == 3)
    {
        const int centre = TruncToInt(rect.left + 0.5 * rect.Width());
        panes.push_back({rect.left, rect.top, centre, middle});
        panes.push_back({rect.left, middle, centre, rect.bottom});
        panes.push_back({centre, rect.top, rect.right, rect.bottom});
        return true;
    }
    // No panes is a success with nothing appended; returning here also keeps rows from being 0 in
    // the division below.
    if (count <= 0)
        return true;
    const int columns = count < 5 ? 1 : 2;
    // Rounds up: five panes give two columns of three rows, and the last cell of the second column
    // stays empty because the loops stop at count.
    const int rows = (count + columns - 1) / columns;
    const double rowHeight = rect.Height() / double(rows);
    const double columnWidth = rect.Width() / double(columns);
    int made = 0;
    int left = rect.left;
    for (int c = 0; c < columns && made < count; ++c)
    {
        // The last column ends at the rectangle's own edge and so takes up the pixels lost to
        // truncation: a width of 101 gives columns of 50 and 51.
        const int right = c == columns - 1 ? rect.right : TruncToInt(left + columnWidth);
        int top = rect.top;
        for (int r = 0; r < rows && made < count; ++r)
        {
            const int bottom = TruncToInt(top + rowHeight);
            panes.push_back({left, top, right, bottom});
            ++made;
            top = bottom;
        }
        left = right;
    }
    return true;
}

bool SplitRectIntoGrid(int columns, int count, const PixelRect& rect, std::vector<PixelRect>& panes)
{
    // Cleared ahead of the count check, so a refused call leaves an empty list.
    panes.clear();
    if (count < 1)
        return false;
    if (count == 1)
    {
        panes.push_back(rect);
        return true;
    }
    if (columns < 1)
    {
        if (count <= 4)
            columns = 1;
        else
        {
            // Takes the near-square grid, with one column less when that still holds all panes.
            // Count 5: e = 3 and 3 * 2 >= 5, so two columns and three rows; count 7: 6 < 7, so
            // three columns.
            const int e = std::max(1, int(std::ceil(std::sqrt(double(count)))));
            columns = e * (e - 1) >= count ? e - 1 : e;
        }
    }
    // Prevents empty columns: five columns asked for three panes become three.
    columns = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    const double rowHeight = rect.Height() / double(rows);
    const double columnWidth = rect.Width() / double(columns);
    int top = rect.top;
    for (int r = 0; r < rows && int(panes.size()) < count; ++r)
    {
        const int bottom = TruncToInt(top + rowHeight);
        int left = rect.left;
        for (int c = 0; c < columns && int(panes.size()) < count; ++c)
        {
            const int right = c == columns - 1 ? rect.right : TruncToInt(left + columnWidth);
            panes.push_back({left, top, right, bottom});
            left = right;
        }
        top = bottom;
    }
    return true;
}

bool SplitStackedGrid(int columns, int count, const PixelRect& rect, std::vector<PixelRect>& panes)
{
    if (!SplitRectIntoGrid(columns, count, rect, panes))
        return false;
    // A canvas draws into its client less one pixel (IGraph::RenderFrame).
    const auto fits = [](const std::vector<PixelRect>& grid, bool height) {
        // The one pixel less means that a pane must be at least 101 high and 201 wide to pass.
        return std::all_of(grid.begin(), grid.end(), [height](const PixelRect& pane) {
            return height ? pane.Height() - 1 >= kAxesMinHeight : pane.Width() - 1 >= kAxesMinWidth;
        });
    };
    // The columns of the grid made: the panes of its first row.
    int shown = 0;
    // Counted from the result, since SplitRectIntoGrid may have chosen or reduced the number asked
    // for.
    while (shown < int(panes.size()) && panes[size_t(shown)].top == panes.front().top)
        ++shown;
    if (fits(panes, true))
        return true;
    // The fewest more columns that give every pane its scales; none: as asked.
    std::vector<PixelRect> wider;
    // Four panes in one column of 900 x 300 are 75 high, too low; two columns make them 450 x 150,
    // which is taken. More columns only make panes narrower, so the first grid that is too narrow
    // ends the search and the original panes stay.
    for (int more = shown + 1; more <= count; ++more) {
        if (!SplitRectIntoGrid(more, count, rect, wider) || !fits(wider, false))
            break;
        if (fits(wider, true)) {
            panes.swap(wider);
            break;
        }
    }
    return true;
}

bool SplitRectThreePanes(const PixelRect& rect, std::vector<PixelRect>& panes)
{
    if (rect.IsEmpty())
        return false;
    // Integer halves: an odd pixel goes to the right and bottom panes, so a width of 101 splits
    // into 50 and 51.
    const int centre = rect.left + rect.Width() / 2;
    const int middle = rect.top + rect.Height() / 2;
    panes.push_back({rect.left, rect.top, centre, middle});
    panes.push_back({rect.left, middle, centre, rect.bottom});
    panes.push_back({centre, rect.top, rect.right, rect.bottom});
    return true;
}

bool WaterfallAngleFromPoint(const PixelRect& rect, QPoint point, double& angle, double& overlap)
{
    if (rect.IsEmpty())
        return false;
    // Keeps the overlap within 0 to 100 and the angle within 0 to 90 for points outside; point is
    // a copy, so the caller's stays as it was.
    ClampPointToRect(rect, point);
    // Integer division gives whole percents: 55 px down in a height of 200 is 27.
    overlap = double((point.y() - rect.top) * 100 / rect.Height());
    const int dx = point.x() - rect.left;
    // The angle is taken at the bottom-left corner: 100 px to the right and 100 px above the
    // bottom give 45 degrees. On the left edge dx is 0 and the division is avoided.
    angle = dx < 1 ? 90.0 : std::atan(double(rect.bottom - point.y()) / dx) * 57.29577951308232;
    // Along the bottom edge the angle would be 0 at full overlap; 90 is used instead.
    if (overlap >= 100.0 && angle <= 0.0)
        angle = 90.0;
    return true;
}

bool DragRectFromPoints(QPoint start, QPoint current, QRect& rect, int& flag)
{
    if (start.x() < 0 || start.y() < 0 || current.x() < 0 || current.y() < 0)
        return false;
    // Reset even when no branch below matches; the caller then has its old rectangle with flag 0.
    // A drag from (10, 40) to (30, 15) gives x 10, y 15, width 20, height 25.
    flag = 0;
    const int sx = start.x(), sy = start.y(), cx = current.x(), cy = current.y();
    if (sx < cx && cy < sy)
        rect = QRect(sx, cy, cx - sx, sy - cy);
    else if (cx < sx && cy < sy)
    {
        rect = QRect(cx, cy, sx - cx, sy - cy);
        flag = 1;
    }
    else if (cx < sx && sy < cy)
        rect = QRect(cx, sy, sx - cx, cy - sy);
    else if (sx < cx && sy < cy)
        rect = QRect(sx, sy, cx - sx, cy - sy);
    return true;
}

void ClampPointToRect(const PixelRect& rect, QPoint& point)
{
    // Right and bottom are themselves allowed values. For an inverted rectangle left and top win,
    // a case in which std::clamp would be undefined.
    point.setX(std::max(std::min(point.x(), rect.right), rect.left));
    point.setY(std::max(std::min(point.y(), rect.bottom), rect.top));
}

namespace {

// The member pointer lets one range check serve all the options. The global value is returned as
// it is, without a check against low and high.
int ViewOr(const GraphView* view, int32_t GraphView::*member, int low, int high, int global)
{
    if (view)
    {
        const int value = view->*member;
        if (value >= low && value <= high)
            return value;
    }
    return global;
}

} // namespace

int GetViewGrid(const GraphView* view)
{
    return ViewOr(view, &GraphView::Grid, 1, 4, GetUserSettings().Grid);
}

int GetViewSpecAxeTypeX(const GraphView* view)
{
    return ViewOr(view, &GraphView::SpecAxeTypeX, 1, 3, GetUserSettings().SpecTpAxeTypeX);
}

int GetViewSpecAxeTypeY(const GraphView* view)
{
    return ViewOr(view, &GraphView::SpecAxeTypeY, 1, 3, GetUserSettings().SpecTpAxeTypeY);
}

int GetViewLimitViewType(const GraphView* view)
{
    return ViewOr(view, &GraphView::LimitViewType, 1, 2, GetUserSettings().LimitView);
}

int GetViewBandViewType(const GraphView* view)
{
    return ViewOr(view, &GraphView::BandViewType, 1, 3, GetUserSettings().BandViewType);
}

int GetViewLegendPos(const GraphView* view, int& horizontal, int& vertical)
{
    int pos = 1;
    if (view)
        pos = view->LegendPos != 0 ? view->LegendPos : GetUserSettings().LegendAlign;
    return LegendPlaceFromPos(pos, horizontal, vertical);
}

int LegendPlaceFromPos(int pos, int& horizontal, int& vertical)
{
    // Runs clockwise from the top left; the middle of the plot is no place. Position 5 is entry 3,
    // {3, 2}: right, middle.
    static constexpr int kPlaces[8][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
    if (pos >= 2 && pos <= 9)
    {
        horizontal = kPlaces[pos - 2][0];
        vertical = kPlaces[pos - 2][1];
    }
    else
    {
        horizontal = 0;
        vertical = 0;
    }
    return pos - 2;
}

bool CAreaGraph::Layout(const PixelRect& rect, QPainter* dc, const QFont* axisFont, bool timeAxis, int yAxisCount)
{
    if (rect.IsEmpty())
        return false;
    // Too small for scales still succeeds, only without strips, so a true result does not imply
    // axes.
    if (rect.Width() < kAxesMinWidth || rect.Height() < kAxesMinHeight)
        return LayoutPlain(rect);
    area = rect;
    yAxisStrips.clear();

    PixelRect number;
    // This sample number sets the width of one axis strip, and its height is the unit for the
    // margins.
    MeasureTextRect(dc, axisFont, QStringLiteral("0.0000000000"), number);
    const int w = number.Width();
    const int h = number.Height();
    const int topMargin = TruncToInt((yAxisCount < 2 ? 1.5 : 2.5) * h);
    const int rightMargin = TruncToInt(1.5 * h);
    // Room for one strip is kept even with no Y axis; yAxisStrips then stays empty and
    // GetYAxisStrip returns the whole strip.
    const int yStripWidth = std::max(yAxisCount, 1) * w;
    int xStripHeight = 2 * h;
    twoRowTimeLabels = 0;
    if (timeAxis)
    {
        PixelRect date;
        MeasureTextRect(dc, axisFont, QStringLiteral("10.03.1876 12:00:00.000"), date);
        // Two full dates with a tenth to spare each must fit across the plot: for a date 130 px
        // wide, more than 286 px. Decided before the rectangles are set, as the third row raises
        // the bottom of both yStrip and plot.
        if (rect.right - rightMargin - yStripWidth - rect.left > 2 * 1.1 * date.Width())
        {
            twoRowTimeLabels = 1;
            xStripHeight = 3 * h;
        }
    }

    yStrip = {rect.left, rect.top + topMargin, rect.left + yStripWidth, rect.bottom - xStripHeight};
    xStrip = {rect.left + yStripWidth, rect.bottom - xStripHeight, rect.right - rightMargin, rect.bottom};
    plot = {rect.left + yStripWidth, rect.top + topMargin, rect.right - rightMargin, rect.bottom - xStripHeight};
    // Fills the gap below yStrip and left of xStrip, so both must be set first.
    corner = {yStrip.left, yStrip.bottom, xStrip.left, xStrip.bottom};

    if (yAxisCount >= 1)
    {
        const int stripWidth = yStripWidth / yAxisCount;
        for (int i = 0; i < yAxisCount; ++i)
        {
            // Strip 0 lies next to the plot and higher indices further left. With plot.left at 210
            // and three strips of 70 they span 140..210, 70..140 and 0..70.
            const int right = plot.left - i * stripWidth;
            const int left = i == yAxisCount - 1 ? yStrip.left : right - stripWidth;
            yAxisStrips.push_back({left, yStrip.top, right, yStrip.bottom});
        }
    }
    return true;
}

bool CAreaGraph::Layout(const PixelRect& rect, QPainter* dc, bool timeAxis, int yAxisCount)
{
    // The local shared_ptr keeps the scheme, and with it the font passed by address, alive during
    // the layout.
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    return Layout(rect, dc, scheme ? &scheme->Font(SchemeEntry::axe) : nullptr, timeAxis, yAxisCount);
}

bool CAreaGraph::LayoutPlain(const PixelRect& rect)
{
    area = rect;
    yAxisStrips.clear();
    // Both axis strips collapse to zero thickness on the edges, so code that reads them finds no
    // area.
    yStrip = {rect.left, rect.top, rect.left, rect.bottom};
    xStrip = {rect.left, rect.bottom, rect.right, rect.bottom};
    corner = {};
    plot = {rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
    twoRowTimeLabels = 0;
    return true;
}

PixelRect CAreaGraph::GetYAxisStrip(int i) const
{
    if (i >= 0 && i < int(yAxisStrips.size()))
        return yAxisStrips[size_t(i)];
    return yStrip;
}

bool GetChildOverflow(const PixelRect& parentClient, const PixelRect& childClient, int& left, int& top,
                      int& right, int& bottom, int bandHeight)
{
    left = top = right = bottom = 0;
    const PixelRect& p = parentClient;
    const PixelRect& c = childClient;
    // The band counts as part of the child: top 10 with a band of 18 reaches -8, which gives a top
    // overflow of -8 in a parent starting at 0. Rectangles that only touch still count as
    // overlapping.
    const int t = c.top - bandHeight;
    if (c.left > p.right || c.right < p.left || t > p.bottom || c.bottom < p.top)
        return false;
    if (c.left < p.left)
        left = c.left - p.left;
    if (t < p.top)
        top = t - p.top;
    if (p.right < c.right)
        right = p.right - c.right;
    if (p.bottom < c.bottom)
        bottom = p.bottom - c.bottom;
    return true;
}

bool ComposeGraphWithTitle(const QImage& client, const PixelRect& parentClient, const PixelRect& childClient,
                           const QString& title, const QFont* font, COLORREF textColour, COLORREF backColour,
                           QImage& picture)
{
    if (client.isNull() || !font)
        return false;
    PixelRect titleSize;
    // An untitled graph is measured with "X" so that its band keeps the height of one text row.
    if (!MeasureTextShared(font, title.isEmpty() ? QStringLiteral("X") : title, titleSize))
        return false;
    const int band = TruncToInt(1.5 * titleSize.Height());
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!GetChildOverflow(parentClient, childClient, left, top, right, bottom, band))
        return false;
    // The overflows are negative, so adding them crops. A 300 x 200 client with band 18, left -20
    // and top -8 gives a picture of 280 x 210, with the client drawn at (-20, 10).
    const int width = client.width() + left + right;
    const int height = client.height() + band + top + bottom;
    if (width <= 0 || height <= 0)
        return false;
    // Picture row 0 lies band + top rows above the client's first row.
    const int bandRows = band + top;
    picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is filled before anything is drawn.
    picture.fill(ColorFromRef(backColour));
    QPainter painter(&picture);
    painter.drawImage(QPoint(left, bandRows), client);
    // Not positive when the parent cuts off the whole band: band 18 with top -30 gives -12, and
    // the client's first 12 rows fall outside the picture too.
    if (bandRows > 0)
    {
        FillRectColor(&painter, {0, 0, client.width() - 1, bandRows - 1}, backColour);
        if (!title.isEmpty())
            DrawTextCentred(&painter, title, QPoint(width / 2, bandRows / 2), font, textColour);
    }
    return true;
}

bool CopyImageToClipboard(const QImage& picture)
{
    // The cast also fails for a plain QCoreApplication, which has no clipboard.
    if (picture.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setImageData(picture);
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

bool CopyGraphWithTitleToClipboard(const QImage& client, const PixelRect& parentClient,
                                   const PixelRect& childClient, const QString& title, const QFont* font,
                                   COLORREF textColour, COLORREF backColour)
{
    QImage picture;
    // The clipboard keeps its contents when no picture could be composed, since the second call is
    // then skipped.
    return ComposeGraphWithTitle(client, parentClient, childClient, title, font, textColour, backColour, picture) &&
           CopyImageToClipboard(picture);
}
