/*
 * Shows named rows whose further columns are cells edited in place, on top of a Qt table view. The
 * rows live in one vector owned by the list, and the item model only refers to it, so each change
 * to the rows has to be announced through the model's begin and end calls. Callers insert columns,
 * add a row, then add cells, which go to the row added last. A left click on a cell leads from the
 * mouse handler to the cell's StartEdit, which opens a floating editor. The editor's end comes
 * back through EndEdit, which repaints the row and then runs the owner's change function.
 */
#include "app/controls/PropLB.h"

#include "app/controls/InPlaceEditors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor kLightYellow(255, 250, 205);
const QColor kReadOnlyGrey(128, 128, 128);

} // namespace

// The text area starts 3 pixels in, and the ellipsis is measured against that reduced width: a
// cell 100 pixels wide leaves 97 for the text. The pen depends on the read-only flag alone, so the
// text stays black on a selected row.
void CProp::Draw(QPainter& painter, const QRect& rect)
{
    painter.setPen(IsReadOnly() ? kReadOnlyGrey : QColor(Qt::black));
    const QRect text = rect.adjusted(3, 1, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(Text(), Qt::ElideRight, text.width()));
}

CPropEdit::CPropEdit(CPropLB* list, QWidget* parent, PropChangeFunction change, int changeValue, QString* bound,
                     int flags)
    : CProp(list, flags), m_parent(parent), m_change(std::move(change)), m_changeValue(changeValue), m_bound(bound)
{
}

void CPropEdit::StartEdit(const QRect& rect)
{
    // One editor per cell at a time. The guarded pointer also turns null if the editor is
    // destroyed elsewhere, so the cell can be opened again.
    if (IsReadOnly() || m_editor)
        return;
    m_editor = new CFloatingEdit(m_list->viewport(), m_flags, rect, this, m_bound);
}

void CPropEdit::EndEdit(bool cancelled)
{
    // Cleared first, so that OpenEditor already reports none while the list and the owner's change
    // function run.
    m_editor = nullptr;
    if (m_abandoned)
        return;
    // The row is repainted after a cancel too. The change function comes last, when the row
    // already shows the new text, and its result is ignored.
    m_list->CellChanged(this);
    if (m_change && !cancelled)
        m_change(m_parent, m_changeValue);
}

void CPropEdit::Abandon()
{
    // The flag must be set before the delete: if closing the editor leads to EndEdit, that call
    // then returns before it touches the list or the owner. It is never reset, so this suits only
    // a cell that is about to be destroyed.
    m_abandoned = true;
    delete m_editor.data();
}

CPropCombo::CPropCombo(CPropLB* list, QWidget* parent, PropChangeFunction change, int changeValue, QString* bound,
                       const std::vector<QString>* items, int style, int flags)
    : CProp(list, flags), m_parent(parent), m_change(std::move(change)), m_changeValue(changeValue), m_bound(bound),
      m_items(items), m_style(style)
{
}

void CPropCombo::StartEdit(const QRect& rect)
{
    if (IsReadOnly() || m_editor)
        return;
    // The items are copied each time the drop-down opens, so a change to the owner's vector shows
    // at the next opening. A null vector gives an empty list.
    QStringList items;
    if (m_items)
        for (const QString& item : *m_items)
            items << item;
    // Any style other than kDropDownList opens the variant that is not limited to a choice.
    m_editor = new CFloatingCombo(m_list->viewport(), m_style == kDropDownList, m_flags, rect, this, items, m_bound);
}

void CPropCombo::EndEdit(bool cancelled)
{
    m_editor = nullptr;
    if (m_abandoned)
        return;
    m_list->CellChanged(this);
    if (m_change && !cancelled)
        m_change(m_parent, m_changeValue);
}

void CPropCombo::Abandon()
{
    m_abandoned = true;
    delete m_editor.data();
}

// Rows and columns of the list as an item model; the delegate paints them.
class PropLBModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the list's own vector, not a copy. The list must therefore outlive its
    // use here, and whoever changes the vector must call the matching Begin and End methods around
    // the change.
    PropLBModel(QObject* parent, std::vector<std::unique_ptr<CPropRow>>& rows)
        : QAbstractTableModel(parent), m_rows(rows)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= rowCount())
            return {};
        const CPropRow& row = *m_rows[static_cast<size_t>(index.row())];
        if (index.column() == 0)
            return row.name;
        // Column 1 is cell 0, column 2 is cell 1. Rows may have fewer cells than there are
        // columns; the surplus columns give an empty text.
        const size_t cell = static_cast<size_t>(index.column() - 1);
        return cell < row.cells.size() ? row.cells[cell]->Text() : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return {};
        return m_titles[static_cast<size_t>(section)];
    }
    // Returns the position really used, which can differ from the one asked for: with 2 columns,
    // index 99 becomes 2 and index -1 becomes 0.
    int InsertColumn(int index, const QString& title)
    {
        const int at = std::clamp(index, 0, columnCount());
        beginInsertColumns(QModelIndex(), at, at);
        m_titles.insert(m_titles.begin() + at, title);
        endInsertColumns();
        return at;
    }
    void RemoveColumns()
    {
        beginResetModel();
        m_titles.clear();
        endResetModel();
    }
    // Call before the row is pushed, because the position comes from the present size: with 3 rows
    // the new one is announced as row 3. EndAppend must follow the push.
    void BeginAppend()
    {
        const int at = rowCount();
        beginInsertRows(QModelIndex(), at, at);
    }
    void EndAppend() { endInsertRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Covers the whole row, not just one cell: with 3 columns the range runs from column 0 to
    // column 2.
    void RowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1))); }

private:
    std::vector<std::unique_ptr<CPropRow>>& m_rows;
    std::vector<QString> m_titles;
};

namespace {

class PropLBDelegate : public QStyledItemDelegate
{
public:
    explicit PropLBDelegate(CPropLB* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const QRect& rect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(rect, selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                         : pal.color(QPalette::Active, QPalette::Base));
        // Looked up again for each cell painted; the early return has to restore the painter
        // because its state was saved above.
        CPropRow* row = m_list->RowAt(index.row());
        if (!row) {
            painter->restore();
            return;
        }
        // The row's own brush is painted over the highlight, so a row with a brush looks the same
        // selected or not. Without one, unselected rows 0, 2, 4 and so on get the yellow stripe.
        if (row->brush)
            painter->fillRect(rect, *row->brush);
        else if (!selected && index.row() % 2 == 0)
            painter->fillRect(rect, kLightYellow);
        if (index.column() == 0) {
            // The order of the tests sets the priority: a brush forces black even for a disabled
            // row, and a disabled row keeps its grey name even when selected.
            QColor name;
            if (row->brush)
                name = Qt::black;
            else if (!row->enabled)
                name = pal.color(QPalette::Disabled, QPalette::WindowText);
            else
                name = selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                : pal.color(QPalette::Active, QPalette::WindowText);
            painter->setPen(name);
            const QRect text = rect.adjusted(2, 1, 0, 0);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(row->name, Qt::ElideRight, text.width()));
        } else {
            const size_t cell = static_cast<size_t>(index.column() - 1);
            if (cell < row->cells.size())
                row->cells[cell]->Draw(*painter, rect);
        }
        painter->restore();
    }

private:
    CPropLB* m_list;
};

} // namespace

// The model is given m_rows in the initializer list. This works because m_rows is declared before
// m_model and so is already constructed.
CPropLB::CPropLB(QWidget* dialog, QWidget* placeholder, SelectionCallback selection, DoubleClickCallback doubleClick)
    : QTableView(dialog), m_parent(dialog), m_selection(std::move(selection)), m_doubleClick(std::move(doubleClick)),
      m_model(new PropLBModel(this, m_rows))
{
    setObjectName(QStringLiteral("1"));
    setModel(m_model);
    setItemDelegate(new PropLBDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (placeholder && dialog) {
        QRect rect(placeholder->mapTo(dialog, QPoint(0, 0)), placeholder->size());
        // Moving the left and top edges leaves the right and bottom ones in place, so the size
        // shrinks as well: a placeholder at (10, 20) of 100 x 50 gives (11, 21) and 99 x 49.
        rect.setLeft(rect.left() + 1);
        rect.setTop(rect.top() + 1);
        setGeometry(rect);
    }
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        if (m_selection)
            m_selection(m_parent);
    });
    show();
}

CPropLB::~CPropLB()
{
    // Done while the list is still whole. The open editors are children of the viewport and would
    // otherwise outlive the cells they report to, since the base class deletes its children only
    // after m_rows is gone.
    RemoveAllRows();
}

int CPropLB::InsertColumn(int index, const QString& title, int width)
{
    // The width is set at the clamped position the model returns, not at the index passed in.
    const int at = m_model->InsertColumn(index, title);
    setColumnWidth(at, width);
    return at;
}

int CPropLB::ColumnCount() const
{
    return m_model->columnCount();
}

// The new row becomes the target of all following cells until the next AddRow. The brush is kept
// as a pointer, so it must live as long as the row.
bool CPropLB::AddRow(const QString& name, int enabled, int editable, const QBrush* brush)
{
    auto row = std::make_unique<CPropRow>();
    row->name = name;
    row->enabled = enabled;
    row->editable = editable;
    row->brush = brush;
    m_model->BeginAppend();
    m_rows.push_back(std::move(row));
    m_model->EndAppend();
    return true;
}

bool CPropLB::AddCell(CProp* cell)
{
    // Ownership is taken before the first test, so the cell is freed even when there is no row to
    // hold it.
    std::unique_ptr<CProp> owned(cell);
    if (m_rows.empty())
        return false;
    CPropRow& row = *m_rows.back();
    // Looks at the row only now, when the cell is added: clearing enabled later does not make
    // existing cells read-only, though the mouse handler then refuses to edit them.
    if (!row.enabled)
        owned->SetFlags(owned->Flags() | PropCellFlags::kReadOnly);
    row.cells.push_back(std::move(owned));
    m_model->RowChanged(RowCount() - 1);
    return true;
}

bool CPropLB::AddEditCell(QString* bound, int flags, PropChangeFunction change, int changeValue)
{
    if (m_rows.empty())
        return false;
    return AddCell(new CPropEdit(this, m_parent, std::move(change), changeValue, bound, flags));
}

bool CPropLB::AddComboCell(int style, int flags, const std::vector<QString>* items, QString* bound,
                           PropChangeFunction change, int changeValue)
{
    if (m_rows.empty())
        return false;
    return AddCell(new CPropCombo(this, m_parent, std::move(change), changeValue, bound, items, style, flags));
}

bool CPropLB::AddStaticCell(const QString& text)
{
    if (m_rows.empty())
        return false;
    return AddCell(new CPropStatic(this, text));
}

void CPropLB::RemoveAllRows()
{
    // Open editors go first and quietly: their cells are about to go.
    for (const auto& row : m_rows)
        for (const auto& cell : row->cells)
            cell->Abandon();
    // The rows are destroyed inside the reset, so the view drops its indexes and selection with
    // them. Qt clears the selection without a signal here, so the selection callback does not run.
    m_model->BeginReset();
    m_rows.clear();
    m_model->EndReset();
}

void CPropLB::Clear()
{
    RemoveAllRows();
    m_model->RemoveColumns();
}

bool CPropLB::IsRowSelected(int index) const
{
    return index >= 0 && index < RowCount() && selectionModel()->isRowSelected(index, QModelIndex());
}

CPropRow* CPropLB::RowAt(int index) const
{
    return index >= 0 && index < RowCount() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

QRect CPropLB::CellRect(int row, int column) const
{
    return visualRect(m_model->index(row, column));
}

// Finds the cell by address, as cells do not know their row. A cell that is in no row changes
// nothing.
void CPropLB::CellChanged(const CProp* cell)
{
    for (int r = 0; r < RowCount(); ++r)
        for (const auto& c : m_rows[static_cast<size_t>(r)]->cells)
            if (c.get() == cell) {
                m_model->RowChanged(r);
                return;
            }
}

int CPropLB::FirstSelectedRow() const
{
    for (int r = 0; r < RowCount(); ++r)
        if (selectionModel()->isRowSelected(r, QModelIndex()))
            return r;
    return -1;
}

void CPropLB::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    // Clicks on names, on empty space and with other buttons follow the normal table selection.
    // Past this point the column is at least 1, so the subtraction below cannot wrap.
    if (event->button() != Qt::LeftButton || !index.isValid() || index.column() == 0) {
        QTableView::mousePressEvent(event);
        setFocus(Qt::MouseFocusReason);
        return;
    }
    CPropRow& row = *m_rows[static_cast<size_t>(index.row())];
    // A click on a cell selects nothing and takes the selection off the topmost selected row only:
    // with rows 1 and 3 selected, row 3 stays selected.
    const int first = FirstSelectedRow();
    if (first >= 0)
        selectionModel()->select(m_model->index(first, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const size_t cell = static_cast<size_t>(index.column() - 1);
    // A column without a cell, a disabled row or a held Ctrl key only moves the focus to the list.
    if (cell >= row.cells.size() || !row.enabled || (event->modifiers() & Qt::ControlModifier)) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // The cell can still refuse, as StartEdit checks its own read-only flag.
    if (row.editable)
        row.cells[cell]->StartEdit(CellRect(index.row(), index.column()));
}

void CPropLB::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (m_doubleClick)
        m_doubleClick(m_parent, FirstSelectedRow());
}
