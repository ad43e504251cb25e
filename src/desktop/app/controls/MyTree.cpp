/*
 * Connects the row rules in m_rows to a Qt list view. Mouse, wheel and keys go to m_rows first and
 * then to the virtual hooks of the derived list, while m_rows reports its changes through
 * TreeListItemModel, which passes them on as Qt model signals and scroll updates. Painting runs
 * from the delegate to PaintRow, which draws background, tree lines and expander and leaves the
 * content to DrawRowContent. The top row lives both in m_rows and in the scroll bar, and m_syncing
 * stops the two from answering each other.
 */
#include "app/controls/MyTree.h"

#include "model/TreeItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Hands painting and row height back to the tree, so that derived lists change both by overriding
// CMyTree's virtual methods.
class TreeRowDelegate : public QStyledItemDelegate
{
public:
    explicit TreeRowDelegate(CMyTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_tree->PaintRow(*painter, option.rect, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(option.rect.width(), m_tree->GetRowHeight(m_tree->GetItemAt(index.row())));
    }

private:
    CMyTree* m_tree;
};

} // namespace

TreeListItemModel::TreeListItemModel(TreeRowModel& rows, CMyTree* view)
    : QAbstractListModel(view), m_rows(rows), m_view(view)
{
}

int TreeListItemModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat for Qt: rows have no children, and the tree's depth is known to m_rows
    // only.
    return parent.isValid() ? 0 : m_rows.RowCount();
}

QModelIndex TreeListItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows.RowCount())
        return QModelIndex();
    return createIndex(row, column);
}

QVariant TreeListItemModel::data(const QModelIndex& index, int role) const
{
    I_TreeItem* item = m_rows.GetItemAt(index.row());
    if (!item)
        return {};
    if (role == Qt::DisplayRole)
        return item->GetName();
    if (role == Qt::UserRole)
        return QVariant::fromValue(static_cast<void*>(item));
    return {};
}

void TreeListItemModel::RowsAboutToBeInserted(int first, int count)
{
    // Qt wants the last row inclusive: first 3 with count 2 announces rows 3 to 4. This call must
    // come before rowCount() changes, and RowsInserted after it.
    beginInsertRows(QModelIndex(), first, first + count - 1);
}

void TreeListItemModel::RowsInserted()
{
    endInsertRows();
}

void TreeListItemModel::RowsAboutToBeRemoved(int first, int count)
{
    beginRemoveRows(QModelIndex(), first, first + count - 1);
}

void TreeListItemModel::RowsRemoved()
{
    endRemoveRows();
    // Only after endRemoveRows may the view lay out again, which the scroll update can force.
    m_view->SyncScrollFromRows();
}

void TreeListItemModel::StateChanged()
{
    m_view->SyncScrollFromRows();
}

CMyTree::CMyTree(QWidget* parent) : QListView(parent), m_model(nullptr)
{
    m_model = new TreeListItemModel(m_rows, this);
    m_rows.SetListener(m_model);
    // The same function serves the delegate's sizeHint, so the heights m_rows calculates with
    // agree with the rows the view lays out.
    m_rows.SetRowHeightFunction([this](I_TreeItem* item) { return GetRowHeight(item); });
    setModel(m_model);
    setItemDelegate(new TreeRowDelegate(this));
    // Selection is kept in m_rows; a second one in Qt's selection model would compete with it.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Scrolling per item makes the bar's value a row number, which the handler below passes on as
    // the top row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_rows.SetTopRow(value);
        m_syncing = false;
    });
}

CMyTree::~CMyTree()
{
    // m_rows is destroyed before QObject deletes the child m_model. Without a listener it can no
    // longer call back into a tree that is partly gone.
    m_rows.SetListener(nullptr);
}

void CMyTree::SyncScrollFromRows()
{
    if (!m_syncing) {
        m_syncing = true;
        if (verticalScrollBar()->value() != m_rows.TopRow()) {
            // The view lays its rows out late; the bar needs its range first.
            executeDelayedItemsLayout();
            // setValue clamps to the bar's range: with an old maximum of 20, a top row of 80 would
            // end at 20 without the layout above.
            verticalScrollBar()->setValue(m_rows.TopRow());
        }
        m_syncing = false;
    }
    // Outside the guard, so that a scroll begun at the bar also repaints.
    viewport()->update();
}

I_TreeItem* CMyTree::ItemFromPoint(const QPoint& point, int* row) const
{
    return m_rows.ItemFromPoint(point.x(), point.y(), row);
}

void CMyTree::PaintRow(QPainter& painter, const QRect& rect, int row) const
{
    painter.save();
    I_TreeItem* item = m_rows.GetItemAt(row);
    const QPalette& pal = palette();
    QColor text;
    if (m_rows.IsRowSelected(row)) {
        // The highlight turns grey without the focus, which is why both focus events repaint the
        // viewport.
        painter.fillRect(rect, hasFocus() ? pal.color(QPalette::Active, QPalette::Highlight) : QColor(160, 160, 160));
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        const QBrush brush = item ? GetRowBrush(item) : QBrush();
        painter.fillRect(rect, brush.style() == Qt::NoBrush ? pal.brush(QPalette::Base) : brush);
        text = pal.color(QPalette::Text);
    }
    if (item) {
        const TreeRowDecoration d = m_rows.Decorate(row, rect);
        // Lines run up to but excluding their end point.
        auto drawLine = [&](const QLine& l) {
            // QPainter draws both end points, so the end moves back by one pixel along each axis
            // in the line's direction. From (10, 5) to (10, 15) the step is (0, 1) and the last
            // pixel is (10, 14). Equal end points draw nothing.
            const QPoint step((l.x2() > l.x1()) - (l.x2() < l.x1()), (l.y2() > l.y1()) - (l.y2() < l.y1()));
            if (l.p1() != l.p2())
                painter.drawLine(l.p1(), l.p2() - step);
        };
        painter.setPen(QColor(128, 128, 128));
        for (const QLine& l : d.lines)
            drawLine(l);
        if (d.hasExpander) {
            painter.fillRect(d.expanderBox, Qt::white);
            painter.setPen(Qt::black);
            painter.drawRect(d.expanderBox);
            for (const QLine& l : d.signs)
                drawLine(l);
            painter.setPen(QColor(160, 160, 160));
            for (const QLine& l : d.shadow)
                drawLine(l);
        }
        painter.setPen(text);
        painter.setBackgroundMode(Qt::TransparentMode);
        DrawRowContent(painter, d.content, item);
    }
    // Also undoes whatever pen, font or clipping DrawRowContent left behind, so it cannot leak
    // into the next row.
    painter.restore();
}

void CMyTree::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus before m_rows sees the press lets an editor elsewhere handle its focus loss
    // before the selection can change.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    dragging = 0;
    if (event->button() == Qt::LeftButton) {
        // The left-button hook runs only when m_rows returns true, whereas the right-button hook
        // below always runs.
        if (m_rows.OnLButtonDown(p.x(), p.y(), event->modifiers()))
            AfterLButtonDown(event->modifiers(), p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        m_rows.OnRButtonDown(p.x(), p.y(), event->modifiers());
        AfterRButtonDown(event->modifiers(), p.x(), p.y());
    }
    viewport()->update();
}

void CMyTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_rows.OnLButtonUp();
    dragging = 0;
    AfterLButtonUp(event->modifiers(), p.x(), p.y());
    viewport()->update();
}

void CMyTree::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Passing the drag state lets m_rows tell a drag already under way from one that could start;
    // BeginDrag runs only on its true result.
    if (m_rows.OnMouseMove(p.x(), p.y(), event->buttons() & Qt::LeftButton, dragging != 0))
        BeginDrag();
}

void CMyTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_rows.OnLButtonDblClk(p.x(), p.y());
    AfterLButtonDblClk(event->modifiers(), p.x(), p.y());
}

void CMyTree::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel movement has a vertical delta of 0 and is swallowed without
    // scrolling.
    if (delta != 0)
        m_rows.OnMouseWheel(delta);
    event->accept();
}

void CMyTree::keyPressEvent(QKeyEvent* event)
{
    const bool keypadStar = event->key() == Qt::Key_Asterisk && (event->modifiers() & Qt::KeypadModifier);
    if (keypadStar)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const TreeRowModel::KeyResult result = m_rows.OnKeyDown(event->key(), event->modifiers());
    // Restored before any hook runs, so a dialog opened by one does not show the wait cursor.
    // Override cursors form a stack, so each set needs its restore.
    if (keypadStar)
        QApplication::restoreOverrideCursor();
    // Accepted even when m_rows did not handle the key, so it does not travel on to the parent
    // widget.
    event->accept();
    if (!result.handled)
        return;
    // The commands run after OnKeyDown has returned, so hooks that add or remove rows do not
    // change them in the middle of its work.
    for (TreeRowModel::Command command : result.commands) {
        switch (command) {
        case TreeRowModel::CmdDelete: DeleteSelection(); break;
        case TreeRowModel::CmdCopy: CopySelection(); break;
        case TreeRowModel::CmdCut: CutSelection(); break;
        case TreeRowModel::CmdPaste: PasteSelection(); break;
        }
    }
    // A command hook may have moved the focus. It comes back before AfterKeyDown, which can still
    // send it elsewhere.
    setFocus(Qt::OtherFocusReason);
    AfterKeyDown(event->key());
    viewport()->update();
}

void CMyTree::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The viewport's height, not the widget's, is what the rows can fill.
    m_rows.SetClientHeight(viewport()->height());
}

void CMyTree::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void CMyTree::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}
