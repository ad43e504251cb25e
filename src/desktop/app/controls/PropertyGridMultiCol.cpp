/*
 * Shows property rows in a table view where one row can hold several editable cells. The grid owns
 * the rows in m_rows; the item model and the delegate only read them, so changes to the list are
 * bracketed by the model's begin and end calls. Painting runs from the delegate to the row and
 * then to the cell's own Draw. A left click goes to the cell's StartEdit, which asks back through
 * IsItemEnabled or CanEditItem, and a changed cell reports through OnItemChanged to have its row
 * repainted. Open editors are closed before rows are destroyed.
 */
#include "app/controls/PropertyGridMultiCol.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>

IPropertyItem* CPropGridRow::FindItem(const QString& cellName) const
{
    // Columns may hold null cells, so the pointer is tested before its name is read.
    for (const auto& cell : cells)
        if (cell && cell->GetName() == cellName)
            return cell.get();
    return nullptr;
}

int CPropGridRow::IndexOfCell(const IPropertyItem* cell) const
{
    // Empty columns are stored as null pointers, so without this test a search for null would
    // report the first empty column as a match.
    if (!cell)
        return -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].get() == cell)
            return static_cast<int>(i);
    return -1;
}

IPropertyItem* CPropGridRow::CellAt(int column) const
{
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].get()
                                                                   : nullptr;
}

CPropGridRow* CPropGridRowList::At(int index) const
{
    return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

void CPropGridRowList::Renumber()
{
    // Ids are rewritten from scratch, so an id is only good until the next insertion or deletion
    // and must not be kept as a lasting key.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->id = static_cast<int>(i);
}

int CPropGridRowList::Insert(CPropGridRow* row, int position)
{
    if (!row)
        return -1;
    // With three rows, position -5 becomes 0 and position 99 becomes 3, which appends.
    const int at = std::clamp(position, 0, Count());
    // The raw pointer becomes a unique_ptr here, so from now on the list deletes the row.
    m_rows.emplace(m_rows.begin() + at, row);
    Renumber();
    return at;
}

std::vector<int> CPropGridRowList::RemoveEditable(const std::vector<int>& indices)
{
    std::vector<int> removed;
    // Walks from the highest index down. For {1, 3} row 3 goes first and row 1 is still at 1; the
    // other way round, row 3 would have moved to 2. The indices must also be distinct, since a
    // repeated one would hit the row that moved into the gap.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const CPropGridRow* row = At(*it);
        // At gives null for an index out of range, so such an index is skipped just like a fixed
        // row.
        if (!row || !row->editable)
            continue;
        m_rows.erase(m_rows.begin() + *it);
        removed.push_back(*it);
    }
    Renumber();
    return removed;
}

int CPropGridRowList::RowOfCell(const IPropertyItem* cell, int* column) const
{
    if (!cell)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int c = m_rows[i]->IndexOfCell(cell);
        if (c >= 0) {
            // The column is written only on a hit; a caller that needs to tell a miss must set its
            // own starting value.
            if (column)
                *column = c;
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace MultiColGridRules {

QColor StripeColor(int row)
{
    return row % 2 ? QColor(255, 255, 255) : QColor(255, 250, 205);
}

QColor TextColor(bool selected, bool editable)
{
    if (editable)
        return selected ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return selected ? QColor(80, 80, 80) : QColor(160, 160, 160);
}

std::vector<int> ColumnWidths(int width, int scrollBar, const std::vector<PropGridColumn>& columns)
{
    std::vector<int> widths;
    // Each width is truncated on its own, so the columns may fall short of the full width. For
    // width 316, scroll bar 17 and two halves, 299 * 0.5 = 149.5 gives 149 twice, which leaves one
    // pixel over.
    for (const PropGridColumn& column : columns)
        widths.push_back(static_cast<int>((width - scrollBar) * column.width));
    return widths;
}

} // namespace MultiColGridRules

// The rows as an item model: one column per descriptor, the cells' texts as
// display data (the delegate paints the cells themselves).
class PropGridRowModel : public QAbstractTableModel
{
public:
    // Holds a reference to the grid's row list, not a copy. The model is a QObject child of the
    // grid and so outlives the grid's members for a moment, which is why the grid empties the list
    // inside a reset in its destructor.
    PropGridRowModel(QObject* parent, CPropGridRowList& rows, std::vector<PropGridColumn> columns)
        : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent means a question about children of a cell; a flat table has none.
        return parent.isValid() ? 0 : m_rows.Count();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const CPropGridRow* row = m_rows.At(index.row());
        if (role != Qt::DisplayRole || !row)
            return {};
        // A group row gives its name in column 0 alone, which matches the span that UpdateSpans
        // lays over the whole row.
        if (row->group)
            return index.column() == 0 ? row->name : QString();
        const IPropertyItem* cell = row->CellAt(index.column());
        return cell ? cell->DisplayText() : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[static_cast<size_t>(section)].title;
        // Horizontal headers are centred by default; this lines the titles up with the
        // left-aligned cell texts.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    const std::vector<PropGridColumn>& Columns() const { return m_columns; }

    // These wrappers open up the protected notifications of the base class. Begin must run before
    // m_rows changes and End after it, or the view works with stale row counts.
    void BeginInsert(int at) { beginInsertRows(QModelIndex(), at, at); }
    void EndInsert() { endInsertRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Reports the full row, from the first to the last column, though a single cell may have
    // changed.
    void RowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }

private:
    CPropGridRowList& m_rows;
    std::vector<PropGridColumn> m_columns;
};

namespace {

class MultiColRowDelegate : public QStyledItemDelegate
{
public:
    explicit MultiColRowDelegate(CPropertyGridMultiColCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Takes the row object from the grid rather than the model's display text, because the
        // cells paint themselves.
        CPropGridRow* row = m_grid->RowAt(index.row());
        if (!row || m_grid->model()->columnCount() < 2)
            return;
        // From here on every way out has to restore the painter; the group branch does so before
        // its early return.
        painter->save();
        const QPalette& pal = option.palette;
        const QRect& rect = option.rect;
        if (row->group) {
            // The view passes the spanned rectangle for a group row, so the name has the whole row
            // width to itself.
            painter->fillRect(rect, pal.color(QPalette::Button));
            QFont bold = painter->font();
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(Qt::black);
            painter->drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              row->name);
            painter->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        // The active palette group is used whatever the focus, so selected rows keep their colour
        // when the grid loses it.
        painter->fillRect(rect, selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                         : MultiColGridRules::StripeColor(index.row()));
        if (IPropertyItem* cell = row->CellAt(index.column())) {
            PropertyPaint paint;
            // Cells draw in the row colour unless they report UsesItemColour; those choose between
            // text and grey by their enabled state.
            paint.row = MultiColGridRules::TextColor(selected, row->editable != 0);
            paint.text = pal.color(QPalette::Active, QPalette::WindowText);
            paint.grey = pal.color(QPalette::Disabled, QPalette::WindowText);
            // The resolution lets a font cell turn its height into points; 96 stands in when the
            // painter has no device.
            paint.dpiY = painter->device() ? painter->device()->logicalDpiY() : 96;
            cell->Draw(*painter, rect, paint);
        }
        painter->restore();
    }

private:
    CPropertyGridMultiColCtrl* m_grid;
};

} // namespace

CPropertyGridMultiColCtrl::CPropertyGridMultiColCtrl(const QRect& rect, QWidget* parent,
                                                     std::vector<PropGridColumn> columns)
{
    // Must be worked out before the next statement, which moves the columns away.
    const bool enough = columns.size() >= 2;
    m_model = new PropGridRowModel(this, m_rows, enough ? std::move(columns) : std::vector<PropGridColumn>{});
    setModel(m_model);
    setItemDelegate(new MultiColRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view's own editing stays off; editors are opened by the cells from mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(true);
    // The bar is always present because the column widths below already set its extent aside.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setModel installs a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CPropertyGridMultiColCtrl::OnSelection);
    if (!enough)
        return;
    m_created = true;
    setParent(parent);
    setGeometry(rect);
    const std::vector<int> widths = MultiColGridRules::ColumnWidths(
        rect.width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent), m_model->Columns());
    for (size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
    show();
}

CPropertyGridMultiColCtrl::~CPropertyGridMultiColCtrl()
{
    // Editors belong to cells, so they are closed while the cells still exist.
    CloseEditors();
    // The rows go before the model that shows them.
    m_model->BeginReset();
    m_rows.Clear();
    m_model->EndReset();
}

void CPropertyGridMultiColCtrl::UpdateSpans()
{
    // Spans are rebuilt from the group flags each time, since an insertion or removal shifts the
    // rows below it.
    clearSpans();
    const int columns = m_model->columnCount();
    for (int r = 0; r < m_rows.Count(); ++r)
        if (m_rows.At(r)->group && columns > 1)
            setSpan(r, 0, 1, columns);
}

bool CPropertyGridMultiColCtrl::InsertRow(CPropGridRow* row, int position)
{
    if (!row)
        return false;
    // The model must be told the real index before the row goes in, so the clamping happens here
    // first; the list's own clamp then leaves the value unchanged.
    const int at = std::clamp(position, 0, m_rows.Count());
    m_model->BeginInsert(at);
    m_rows.Insert(row, at);
    m_model->EndInsert();
    UpdateSpans();
    return true;
}

void CPropertyGridMultiColCtrl::RemoveAllRows()
{
    // Unlike DeleteSelectedRows, this drops fixed rows too.
    CloseEditors();
    m_model->BeginReset();
    m_rows.Clear();
    m_model->EndReset();
    clearSpans();
}

void CPropertyGridMultiColCtrl::GetSelectedRows(std::vector<int>& rows) const
{
    rows.clear();
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, while RemoveEditable needs ascending indices.
    std::sort(rows.begin(), rows.end());
}

bool CPropertyGridMultiColCtrl::IsRowSelected(int index) const
{
    if (index < 0 || index >= m_rows.Count())
        return false;
    return selectionModel()->isRowSelected(index, QModelIndex());
}

bool CPropertyGridMultiColCtrl::CanDeleteSelection() const
{
    std::vector<int> selected;
    GetSelectedRows(selected);
    // One editable row is enough; in a mixed selection DeleteSelectedRows leaves the fixed rows in
    // place.
    return std::any_of(selected.begin(), selected.end(), [this](int i) { return m_rows.At(i)->editable != 0; });
}

void CPropertyGridMultiColCtrl::DeleteSelectedRows()
{
    std::vector<int> selected;
    // Read before the reset below, which discards the selection.
    GetSelectedRows(selected);
    setUpdatesEnabled(false);
    CloseEditors();
    // Rows go from the last to the first, so the indices before them stay valid.
    m_model->BeginReset();
    m_rows.RemoveEditable(selected);
    m_model->EndReset();
    UpdateSpans();
    if (!selected.empty()) {
        selectionModel()->clearSelection();
        // The row now at the first old index is selected. Deleting rows 1 and 2 of five selects
        // the former row 3, now at 1; deleting only the last row, 4, leaves four rows and selects
        // nothing.
        if (selected.front() < m_rows.Count())
            SelectRow(selected.front());
    }
    setUpdatesEnabled(true);
}

void CPropertyGridMultiColCtrl::SelectRow(int index)
{
    // Runs before the range check, so an index such as -1 serves to clear the selection.
    selectionModel()->clearSelection();
    if (index < 0 || index >= m_rows.Count())
        return;
    const QModelIndex at = m_model->index(index, 0);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(at);
}

// Acts on every row with this name, group rows included, and leaves the selection of other rows as
// it was.
void CPropertyGridMultiColCtrl::SelectRowsByName(const QString& name, bool select)
{
    for (int r = 0; r < m_rows.Count(); ++r) {
        if (m_rows.At(r)->name != name)
            continue;
        const QModelIndex at = m_model->index(r, 0);
        if (select)
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            selectionModel()->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

QRect CPropertyGridMultiColCtrl::CellRect(int row, int column) const
{
    return visualRect(m_model->index(row, column));
}

void CPropertyGridMultiColCtrl::OnItemChanged(IPropertyItem* item)
{
    const int row = m_rows.RowOfCell(item);
    if (row >= 0)
        m_model->RowChanged(row);
}

bool CPropertyGridMultiColCtrl::IsItemEnabled(IPropertyItem* item)
{
    if (!item)
        return false;
    const int row = m_rows.RowOfCell(item);
    // A cell that sits in no row counts as enabled.
    return row < 0 || m_rows.At(row)->editable != 0;
}

bool CPropertyGridMultiColCtrl::CanEditItem(IPropertyItem* item)
{
    if (!m_owner || !item)
        return true;
    // RowOfCell fills in the column together with the row, so the owner can be asked about the
    // exact cell.
    int column = -1;
    const int row = m_rows.RowOfCell(item, &column);
    return row < 0 || m_owner->CanEditCell(row, column);
}

void CPropertyGridMultiColCtrl::OnSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_owner)
        return;
    // The signal lists cells, and the set folds them into rows. In a three-column grid, moving the
    // selection from row 2 to row 5 reports six cells but calls the owner twice.
    std::set<int> rows;
    for (const QModelIndex& index : selected.indexes())
        rows.insert(index.row());
    for (const QModelIndex& index : deselected.indexes())
        rows.insert(index.row());
    for (size_t i = 0; i < rows.size(); ++i)
        m_owner->OnSelectionChanged();
}

void CPropertyGridMultiColCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    CPropGridRow* row = index.isValid() ? m_rows.At(index.row()) : nullptr;
    if (row && !row->cells.empty() && event->button() == Qt::LeftButton) {
        // The clicked cell opens its editor; a taken click leaves the selection.
        IPropertyItem* cell = row->group ? nullptr : row->CellAt(index.column());
        // A cell may take the click without changing anything, as a check box does when its owner
        // refuses; only a false result lets the click go on to select the row.
        if (cell && cell->StartEdit(CellRect(index.row(), index.column())))
            return;
    }
    QTableView::mousePressEvent(event);
}

void CPropertyGridMultiColCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const CPropGridRow* row = index.isValid() ? m_rows.At(index.row()) : nullptr;
    // True for an editable row and for empty space below the rows; a fixed row keeps the owner
    // from being called.
    if (!(row && !row->editable) && m_owner)
        m_owner->OnDoubleClick();
    QTableView::mouseDoubleClickEvent(event);
}

void CPropertyGridMultiColCtrl::keyPressEvent(QKeyEvent* event)
{
    // Nothing is deleted here; the owner decides, and the key still goes on to the base class.
    if (m_owner && event->key() == Qt::Key_Delete)
        m_owner->OnKeyDown(MultiColGridRules::kDeleteKey);
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectAll();
        // NoUpdate moves the current cell to the top without disturbing the selection just made.
        if (m_rows.Count() > 0)
            selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
        // Comes on top of the per-row calls that OnSelection makes for selectAll.
        if (m_owner)
            m_owner->OnSelectionChanged();
        return;
    }
    QTableView::keyPressEvent(event);
}
