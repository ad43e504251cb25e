/*
 * Draws a fixed message into an in-memory picture and shows it through a small child widget. The
 * constructor and OnSize both go through RedrawPicture, which builds a new image at the current
 * client size. Painting the widget and DrawTo only copy that image, so neither lays out text. The
 * widget holds a pointer to the window's image member and therefore sees each replacement at its
 * next paint.
 */
#include "graph_windows/GraphWndEmpty.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "settings/StrCommon.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Shows the window's picture over the client area.
class CEmptyView : public QWidget
{
public:
    CEmptyView(const QImage* picture, QWidget* parent) : QWidget(parent), m_picture(picture)
    {
        // Qt no longer erases the widget before a paint, so paintEvent has to cover the whole
        // rectangle itself; its fillRect does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
        // Source and target are the same rectangle, so pixels are copied one to one; the last
        // column and row keep the plain background.
        const QRect inner = rect().adjusted(0, 0, -1, -1);
        painter.drawImage(inner, *m_picture, inner);
    }

private:
    const QImage* m_picture;
};

} // namespace

// Example: a client of 200 x 100 at the origin and a text of 80 x 20 give x = 199 / 2 = 99 and y =
// 99 / 2 = 49, so the box starts at (59, 29) and its 20 rows end just above 49.
QRect EmptyWndTextRect(const QRect& client, const QSize& text)
{
    const QRect inner(client.left(), client.top(), client.width() - 1, client.height() - 1);
    // The middle of the edges the window drew between, as integers.
    const int x = (inner.left() + inner.left() + inner.width()) / 2;
    const int y = (inner.top() + inner.top() + inner.height()) / 2;
    return QRect(x - text.width() / 2, y - text.height(), text.width(), text.height());
}

GraphWnd_Empty::GraphWnd_Empty(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    m_view = new CEmptyView(&m_picture, GetClientWidget());
    m_view->setGeometry(QRect(QPoint(0, 0), GetClientRect().size()));
    m_view->show();
    RedrawPicture();
}

GraphWnd_Empty::~GraphWnd_Empty() { StopWorker(); }

void GraphWnd_Empty::RedrawPicture()
{
    // A client without width or height would give a null image that QPainter cannot draw on, hence
    // at least 1 x 1.
    const QSize size = GetClientRect().size().expandedTo(QSize(1, 1));
    m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const QColor background = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg));
    m_picture.fill(background);
    QPainter painter(&m_picture);
    const QRect client(QPoint(0, 0), size);
    painter.fillRect(client.adjusted(0, 0, -1, -1), background);
    const QFont& font = GetGraphColorScheme()->Font(SchemeEntry::axe);
    painter.setFont(font);
    painter.setPen(ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::axe)));
    const QString text = g_strCommon.NoCompatibleCellsFound;
    const QFontMetrics metrics(font);
    const QRect box = EmptyWndTextRect(client, QSize(metrics.horizontalAdvance(text), metrics.height()));
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void GraphWnd_Empty::OnSize()
{
    if (m_view)
        m_view->setGeometry(QRect(QPoint(0, 0), GetClientRect().size()));
    RedrawPicture();
    if (m_view)
        m_view->update();
}

bool GraphWnd_Empty::DrawTo(QPainter* painter, const QRect& target, QString*)
{
    if (!painter || m_picture.isNull())
        return false;
    const QRect client(QPoint(0, 0), GetClientRect().size());
    // The client-sized picture is scaled to the target without keeping its proportions.
    painter->drawImage(target, m_picture, client);
    return true;
}
