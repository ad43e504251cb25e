#pragma once

#include "pages/PageLayouts.h"

#include <QColor>
#include <QString>

class CTab;
class QPainter;
class QPrinter;

// Printing a graph page sheet by sheet. The geometry is pure; PrintTabTo
// drives a printer that is already set up (the print dialog's part done).
// User-interface thread only.

// rect given in the coordinates of frame source, mapped into frame target by
// the fractions of the source's width and height (0 for a source of zero
// width or height); the edges are truncated towards zero.
PxRect MapRectBetweenFrames(const PxRect& source, const PxRect& rect, const PxRect& target);

// The proportions of one sheet fitted into a printable area of width x
// height pixels: sheetRatio = sheet height / page width. A relatively taller
// area keeps its width and loses height, a wider one keeps its height.
// Single precision, truncated to whole pixels, as the printed sheets expect.
void FitSheetToPrintable(float sheetRatio, int& width, int& height);

// The height of one sheet of a page sheets sheets long: the page
// rectangle's height for one sheet, else the page width / aspect
// (single precision, truncated).
int SheetHeight(const PxRect& page, int sheets, float aspect);
// Sheet number sheet (from 0) of the page rectangle: the whole page for a
// page of one sheet, else the slice of one sheet height.
PxRect SheetSlice(const PxRect& page, int sheets, float aspect, int sheet);

// A rectangle filled with colour and outlined in the same colour with a
// one-pixel pen; the painter's pen and brush are kept.
void FillRectWithPen(QPainter& painter, const QColor& colour, const PxRect& r);

// Prints every sheet of the page on the printer: each printed sheet keeps
// the sheet's proportions in the printable area's top left corner. False when
// the printer could not start or a page could not be started (the job is
// then aborted).
bool PrintTabTo(CTab& page, QPrinter& printer);
