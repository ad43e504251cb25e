#pragma once

#include "graph_windows/GraphWnd.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

// Where the empty window's text goes in a client rectangle: the rectangle less
// one pixel at the right and at the bottom, the text of size text centred
// horizontally with its bottom on the vertical middle.
QRect EmptyWndTextRect(const QRect& client, const QSize& text);

// The window of a page entry that matches no data cell: the text "No
// compatible data cells found" in the axis font and colour on the graph
// background, drawn into a picture of the client size at every resize. It has
// no data, no worker stages, no menu and no commands; its page picture is the
// client picture stretched into place. User-interface thread only.
class GraphWnd_Empty : public CGraphWnd
{
    Q_OBJECT
public:
    GraphWnd_Empty(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_Empty() override;

    const QImage& GetPicture() const { return m_picture; }
    // Draws the picture afresh at the client size.
    void RedrawPicture();

    bool HasLabels() override { return true; }
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;

protected:
    void OnSize() override;

private:
    QImage m_picture;
    QWidget* m_view = nullptr;
};
