/*
 * Prints a page by mapping its on-screen window rectangles into printer pixels. PrintTabTo fits
 * one sheet's proportions into the printable area, starts the job and calls CTab::PrintSheet once
 * per sheet. PrintSheet cuts out its slice with SheetSlice, maps the windows that touch it through
 * MapRectBetweenFrames and has each draw itself into the result. The fitted size and the slices
 * both rest on SheetHeight, so they must keep using the same sheet count and aspect.
 */
#include "pages/PagePrint.h"

#include "graph/ColorScheme.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "pages/TabWnd.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPrinter>

namespace {

// The outline of r on its last pixel row and column, as the sheet's frames.
void OutlineRect(QPainter& painter, const PxRect& r)
{
    // QPainter's drawRect with a one-pixel pen covers one pixel more than the given width and
    // height, hence the - 1; the lower bound of 0 keeps an empty rectangle from getting a negative
    // size.
    painter.drawRect(QRect(r.left, r.top, std::max(r.Width() - 1, 0), std::max(r.Height() - 1, 0)));
}

// The title bar's font: the graph axis font scaled to the device's
// vertical resolution (125 is the resolution the screen sizes refer to).
QFont TitleFont(const QPaintDevice* device)
{
    LOGFONT font = GetGraphColorScheme()->LogFont(SchemeEntry::axe);
    const int dpi = device ? device->logicalDpiY() : 96;
    // In a LOGFONT a negative height means character height rather than cell height. A stored
    // height of 20 at 600 dpi becomes -96.
    font.lfHeight = -int(std::lround(double(font.lfHeight) * dpi / 125.0));
    return CGraphColorScheme::FontFromLogFont(font);
}

} // namespace

PxRect MapRectBetweenFrames(const PxRect& source, const PxRect& rect, const PxRect& target)
{
    // a..c is the source axis, e..g the rectangle and l..o the target. Both ends are computed from
    // fractions of the whole target, so rounding of the start does not carry over into the end.
    // Source 0..1000, rectangle 250..500 and target 0..2000 give 500..1000. Nothing is clipped: a
    // rectangle reaching beyond the source also reaches beyond the target.
    const auto map = [](int a, int c, int e, int g, int l, int o, int& from, int& to) {
        double t = 0.0;
        double span = 0.0;
        if (c != a) {
            t = double(e - a) / double(c - a);
            span = double(g - e) / double(c - a);
        }
        from = l + int(double(o - l) * t);
        to = l + int((t + span) * double(o - l));
    };
    PxRect out;
    map(source.left, source.right, rect.left, rect.right, target.left, target.right, out.left, out.right);
    map(source.top, source.bottom, rect.top, rect.bottom, target.top, target.bottom, out.top, out.bottom);
    return out;
}

void FitSheetToPrintable(float sheetRatio, int& width, int& height)
{
    // Sizes that cannot be divided are left as they came; the negated comparison also catches a
    // NaN ratio.
    if (width <= 0 || height <= 0 || !(sheetRatio > 0.0f))
        return;
    const float ratio = float(height) / float(width);
    // With a sheet ratio of 1.5, an area of 1000 x 2000 becomes 1000 x 1500, and one of 3000 x
    // 1500 becomes 1000 x 1500.
    if (ratio > sheetRatio)
        height = int(float(width) * sheetRatio);
    else if (ratio < sheetRatio)
        width = int(float(height) / sheetRatio);
}

int SheetHeight(const PxRect& page, int sheets, float aspect)
{
    // Without a usable aspect, NaN included, the full page height stands in, so the division below
    // never sees zero.
    if (sheets < 2 || !(aspect > 0.0f))
        return page.Height();
    return int(float(page.Width()) / aspect);
}

PxRect SheetSlice(const PxRect& page, int sheets, float aspect, int sheet)
{
    PxRect slice = page;
    if (sheets < 2)
        return slice;
    const int height = SheetHeight(page, sheets, aspect);
    // The sheet number is not checked against sheets. Slices lie one exact sheet height apart, in
    // the same coordinates as page.
    slice.top = page.top + sheet * height;
    slice.bottom = slice.top + height;
    return slice;
}

void FillRectWithPen(QPainter& painter, const QColor& colour, const PxRect& r)
{
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    // The outline runs on the last pixel row and column inside r.
    painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter.restore();
}

// Draws one sheet into 0, 0, width, height of the painter, whose state is saved and restored. The
// caller has to start the printer page first.
void CTab::PrintSheet(QPainter& painter, int sheet, int width, int height)
{
    painter.save();
    FillRectWithPen(painter, Qt::white, PxRect{0, 0, width, height});
    const PxRect page = PxRect::FromQRect(GetPageRect());
    const PxRect source = SheetSlice(page, m_sheets, GetPageAspect(), sheet);
    const PxRect target{0, 0, width, height};
    const QRect sourceRect = source.ToQRect();
    // The loop runs over a copy of the list, so a change to m_windows while a window draws cannot
    // invalidate the iteration.
    for (ITabWnd* window : std::vector<ITabWnd*>(m_windows)) {
        QWidget* w = window->GetWindow();
        // A window that straddles two sheets passes this test for both and is drawn on each, with
        // its mapped edges running past the target.
        if (!w->geometry().intersects(sourceRect))
            continue;
        if (window->IsGraphWnd()) {
            // The cast holds only as long as every window that answers IsGraphWnd with true is a
            // CPageGraphWnd.
            auto* graph = static_cast<CPageGraphWnd*>(window);
            const PxRect b = PxRect::FromQRect(w->geometry());
            // GetClientArea is relative to the graph window, while the slice and the geometry are
            // relative to its parent, so the window's position is added before mapping.
            const PxRect c = PxRect::FromQRect(graph->GetClientArea().translated(w->pos()));
            const PxRect k{b.left, b.top, b.right, c.top - 1};
            const PxRect b2 = MapRectBetweenFrames(source, b, target);
            const PxRect k2 = MapRectBetweenFrames(source, k, target);
            const PxRect c2 = MapRectBetweenFrames(source, c, target);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::white);
            OutlineRect(painter, b2);
            OutlineRect(painter, PxRect{b2.left, k2.bottom + 1, b2.right, b2.bottom});
            QString title;
            // Besides painting the graph, this call fills in title, so the caption can only be
            // drawn afterwards.
            window->DrawTo(&painter, c2.ToQRect(), sourceRect, &title, 1);
            // The caption strip is cleared after the graph was drawn, which removes anything the
            // graph painted into it.
            FillRectWithPen(painter, Qt::white, k2);
            const int inset = k2.Height() / 10;
            painter.setFont(TitleFont(painter.device()));
            painter.setPen(Qt::black);
            painter.setBackgroundMode(Qt::TransparentMode);
            const PxRect text{k2.left + inset, k2.top + inset, k2.right - inset, k2.bottom - inset};
            painter.drawText(text.ToQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
            painter.setPen(QPen(Qt::black, 1));
            const int right = b2.right - 1;
            const int bottom = b2.bottom - 1;
            // The outer frame is drawn again last because the white strip has just covered its
            // upper part.
            painter.drawLine(b2.left, b2.top, right, b2.top);
            painter.drawLine(right, b2.top, right, bottom);
            painter.drawLine(right, bottom, b2.left, bottom);
            painter.drawLine(b2.left, bottom, b2.left, b2.top);
        } else if (window->IsPageItem()) {
            const PxRect r = MapRectBetweenFrames(source, PxRect::FromQRect(w->geometry()), target);
            QString text;
            window->DrawTo(&painter, r.ToQRect(), sourceRect, &text, 1);
            // The item may have changed the pen. Its text is received but not drawn here, and it
            // gets no frame.
            painter.setPen(QPen(Qt::black, 1));
        }
    }
    painter.restore();
    // Back to their own size on screen: every graph of the page lays out anew.
    std::vector<CPageGraphWnd*> all;
    CollectGraphWnds(all);
    for (CPageGraphWnd* graph : all)
        graph->RequestLayout();
}

bool PrintTabTo(CTab& page, QPrinter& printer)
{
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    int width = printable.width();
    int height = printable.height();
    const PxRect pageRect = PxRect::FromQRect(page.GetPageRect());
    // Returns before the division by the page width and before a print job exists.
    if (pageRect.Width() <= 0)
        return false;
    const int sheetHeight = SheetHeight(pageRect, page.GetSheets(), page.GetPageAspect());
    FitSheetToPrintable(float(sheetHeight) / float(pageRect.Width()), width, height);
    // The document name has to be set before the painter begins on the printer.
    printer.setDocName(page.GetName());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int sheet = 0; sheet < page.GetSheets(); ++sheet) {
        // begin already opened the first page, so a new one is requested only from the second
        // sheet on.
        if (sheet > 0 && !printer.newPage()) {
            printer.abort();
            return false;
        }
        page.PrintSheet(painter, sheet, width, height);
    }
    return painter.end();
}
