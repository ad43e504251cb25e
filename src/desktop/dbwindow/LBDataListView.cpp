#include "dbwindow/LBDataListView.h"

#include "dbwindow/LBDataList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace {

const QColor kStripe(255, 250, 205);
const QColor kUnfocusedSelection(160, 160, 160);

class DataListDelegate : public QStyledItemDelegate
{
public:
    explicit DataListDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        QColor background = index.row() % 2 == 0 ? kStripe : QColor(Qt::white);
        QColor text = Qt::black;
        if (selected) {
            background = m_view->hasFocus() ? option.palette.color(QPalette::Active, QPalette::Highlight)
                                            : kUnfocusedSelection;
            text = Qt::white;
        }
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        painter->setFont(option.font);
        const int alignment = index.data(Qt::TextAlignmentRole).toInt();
        const QRect textRect = option.rect.adjusted(3, 0, -3, 0);
        const QString shown = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            textRect.width());
        painter->drawText(textRect, alignment, shown);

        const QVariant alarm = index.data(CLBDataList::AlarmColourRole);
        if (alarm.isValid()) {
            // A disc between 3 px below the top and 4 px above the bottom,
            // only where the column is wider than the disc.
            const QRect r = option.rect;
            const int top = r.top() + 3;
            const int bottom = r.top() + r.height() - 4;
            const int diameter = bottom - top;
            if (diameter > 0 && diameter < r.width()) {
                const int radius = diameter / 2;
                const QPointF centre(r.left() + r.width() / 2.0, (top + bottom) / 2.0);
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(QPen(Qt::black, 1));
                painter->setBrush(alarm.value<QColor>());
                painter->drawEllipse(centre, radius, radius);
            }
        }
        painter->restore();
    }

private:
    QTableView* m_view;
};

bool IsNavigationKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
           key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

CLBDataListView::CLBDataListView(CLBDataList* list, QWidget* parent) : QTableView(parent), m_list(list)
{
    setModel(list);
    setItemDelegate(new DataListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sideways only the few pixels the columns are wider than the list.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    // Fitted widths may be narrower than a header's usual minimum.
    horizontalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(list, &CLBDataList::CellShown, this, [this] {
        FitColumns();
        ShowSelectedRowWhole();
        // Once more when the scroll bars and the header have taken their new places.
        QMetaObject::invokeMethod(this, &CLBDataListView::ShowSelectedRowWhole, Qt::QueuedConnection);
    });
    connect(list, &CLBDataList::SelectedRowChanged, this, &CLBDataListView::FollowSelectedRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_following)
                    m_list->SetSelectedFromView(current.isValid() ? current.row() : -1);
            });
}

int CLBDataListView::MapKey(int key)
{
    if (key == Qt::Key_Left)
        return Qt::Key_Up;
    if (key == Qt::Key_Right)
        return Qt::Key_Down;
    return key;
}

void CLBDataListView::FitColumns()
{
    const int columns = m_list->columnCount();
    if (columns == 0)
        return;
    const int rows = m_list->rowCount();
    std::vector<int> cells;
    cells.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        // Only the rows in view are measured; the row numbers grow toward the end.
        int width = sizeHintForColumn(c);
        if (rows > 0 && m_list->GetColumns()[size_t(c)].content == DLC_RowNumber)
            width = std::max(width, fontMetrics().horizontalAdvance(m_list->GetItemText(rows - 1, c)) + 8);
        cells.push_back(width);
    }
    const auto wanted = [&] {
        std::vector<int> content;
        for (int c = 0; c < columns; ++c)
            content.push_back(std::max(cells[size_t(c)], horizontalHeader()->sectionSizeHint(c)));
        return content;
    };
    const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    // The scroll bar is always there, so the viewport is the width left of it.
    const int available = viewport()->width();
    std::vector<bool> whole;
    for (const DataListColumn& column : m_list->GetColumns())
        whole.push_back(column.content == DLC_RowNumber || column.content == DLC_DateTime);
    m_list->SetTitleBreaks({});
    std::vector<int> content = wanted();
    if (sum(content) > available) {
        // Titles wider than their values put their unit on a second line.
        std::vector<bool> breaks(size_t(columns), false);
        for (int c = 0; c < columns; ++c)
            breaks[size_t(c)] = content[size_t(c)] > cells[size_t(c)] && m_list->CanBreakTitle(c);
        m_list->SetTitleBreaks(breaks);
        content = wanted();
    }
    // Narrower than every title and value whole: each column keeps its room
    // and the list scrolls sideways, rather than cutting a title or a value.
    const std::vector<int> widths =
        sum(content) > available ? content : FitDataListColumns(content, available, whole);
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, widths[size_t(c)]);
    m_list->SetLastFittedWidth(width());
}

void CLBDataListView::ShowSelectedRowWhole()
{
    const int row = m_list->GetSelectedRow();
    if (row < 0)
        return;
    // The fitted columns may have made the header taller or brought the
    // horizontal scroll bar; the view's geometry follows them first.
    updateGeometries();
    const QModelIndex index = m_list->index(row, 0);
    if (!viewport()->rect().contains(visualRect(index)))
        scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CLBDataListView::FollowSelectedRow(int row)
{
    m_following = true;
    clearSelection();
    if (row >= 0) {
        const QModelIndex index = m_list->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A row partly in view counts as shown.
        if (!viewport()->rect().intersects(visualRect(index)))
            scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    m_following = false;
}

void CLBDataListView::keyPressEvent(QKeyEvent* event)
{
    // A list that shows a cell picked in the tree does not move with keys.
    if (!m_list->GetBoundGraph()) {
        event->ignore();
        return;
    }
    const int key = MapKey(event->key());
    // Home and End go to the first and last row, as in a list, not along the row.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Home || key == Qt::Key_End ? event->modifiers() | Qt::ControlModifier : event->modifiers();
    if (key != event->key() || modifiers != event->modifiers()) {
        QKeyEvent mapped(event->type(), key, modifiers, event->text(), event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&mapped);
    } else {
        QTableView::keyPressEvent(event);
    }
    if (IsNavigationKey(key))
        m_list->OnRowChosen();
}

void CLBDataListView::keyReleaseEvent(QKeyEvent* event)
{
    const int key = MapKey(event->key());
    if (key != event->key()) {
        QKeyEvent mapped(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                         ushort(event->count()));
        QTableView::keyReleaseEvent(&mapped);
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void CLBDataListView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_list->OnRowChosen();
}

void CLBDataListView::resizeEvent(QResizeEvent* event)
{
    setUpdatesEnabled(false);
    QTableView::resizeEvent(event);
    if (m_list->columnCount() > 0 && width() != m_list->GetLastFittedWidth())
        FitColumns();
    setUpdatesEnabled(true);
}
