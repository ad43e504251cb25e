/*
 * A push button that paints itself whole and asks for a colour when the left button is let go over
 * it. The chooser is a replaceable function that starts from the current colour, and an invalid
 * answer leaves that colour as it is. The base class handles the release last.
 */
#include "graph_widgets/ColorButtonPicker.h"

#include "graph/ImageHelpers.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <memory>

namespace {

QColor AskColor(const QColor& initial, QWidget* parent) { return QColorDialog::getColor(initial, parent); }

} // namespace

CColorButtonPicker::CColorButtonPicker(QWidget* parent) : QPushButton(parent), m_chooser(&AskColor) {}

void CColorButtonPicker::SetColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CColorButtonPicker::SetChooser(Chooser chooser) { m_chooser = chooser ? std::move(chooser) : Chooser(&AskColor); }

void CColorButtonPicker::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect r = rect();
    const int h = r.height();
    const QColor grey(0x80, 0x80, 0x80);
    dc.fillRect(r, QColor(0xFF, 0xFA, 0xCD)); // light yellow
    dc.setPen(grey);
    dc.setBrush(Qt::white);
    // A one pixel pen draws one pixel beyond the rectangle at the right and bottom, so the size is
    // reduced by one to stay inside.
    dc.drawRect(r.adjusted(0, 0, -1, -1));
    // The picture box: a square at the left, 2 pixels inside.
    const QRect picture(QPoint(r.left() + 2, r.top() + 2), QPoint(r.left() + h - 2 - 2 - 1, r.bottom() - 2 - 2));
    std::unique_ptr<QImage> image;
    // If the picture cannot be loaded, its box stays white and the rest is drawn as usual.
    if (LoadPngResource(image, 507))
        DrawImageStretched(&dc, image.get(), picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1);
    // QRect corners are inclusive. In a button 100 wide and 24 high the picture spans 2 to 19 both
    // ways, and the swatch runs from x 23 to 97 and from y 2 to 21.
    const QRect swatch(QPoint(picture.right() + 1 + 3, picture.top()), QPoint(r.right() - 2, picture.bottom() + 2));
    dc.setPen(grey);
    dc.setBrush(m_colour);
    dc.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(QPoint(r.left() + h, r.top() + 3), QPoint(r.right() - 3, r.bottom() - 3)).adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
    }
}

void CColorButtonPicker::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the button asks nothing, which lets the user back out of a press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const QColor chosen = m_chooser ? m_chooser(m_colour, this) : QColor();
        if (chosen.isValid())
            m_colour = chosen;
        update();
    }
    // Called after the choice, so that slots of clicked() already read the new colour.
    QPushButton::mouseReleaseEvent(event);
}
