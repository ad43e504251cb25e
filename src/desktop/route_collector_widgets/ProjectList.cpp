/*
 * Shows an instrument's projects as a sortable table and ties that table to the content pane, to
 * drops and to drags. Refill turns the instrument's project vector into model rows. A selection
 * change asks the owner for one project's pane or the empty one. Sorting reorders the instrument's
 * vector and then refills, so the rows follow that vector's order. Rows keep bare project
 * pointers, so they must be cleared or refilled before a project goes away. Drag payloads carry a
 * handle and a count, and both are checked before a list is used.
 */
#include "route_collector_widgets/ProjectList.h"

#include "app/controls/DragFormats.h"
#include "instruments/Instrument.h"
#include "instruments/StrInstr.h"
#include "route_collector_widgets/ProjectsWnd.h"
#include "model/dbinterface/Route.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

const QColor kLightYellow(255, 250, 205);
const QColor kGreyText(160, 160, 160);

std::uint16_t FormatId(const char* name) { return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name)); }

// Copies the list out, so the caller no longer depends on the handle. A negative count is refused
// before the cast to size_t, which would make it huge. A payload that says 3 for a list of 2 is
// refused too.
bool ResolveTreeItems(const QByteArray& bytes, std::vector<I_DB_TreeItem*>& items)
{
    TreeLBPayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return false;
    const auto* list = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    if (!list || list->size() != size_t(payload.count))
        return false;
    items = *list;
    return true;
}

// Unlike ResolveTreeItems this returns the dragging side's own vector, not a copy, so the result
// may be used only while the handle is registered.
const std::vector<CRoute*>* ResolveRoutes(const QByteArray& bytes)
{
    RoutePayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return nullptr;
    const auto* routes = DragHandles::Resolve<std::vector<CRoute*>>(payload.routes);
    return routes && routes->size() == size_t(payload.count) ? routes : nullptr;
}

} // namespace

// The rows of the list as a table model; the project list fills it.
class CProjectListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<ProjectRow> rows)
    {
        // The reset makes attached views drop their selection and current index, which would
        // otherwise point at rows of the old list.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<ProjectRow>& Rows() const { return m_rows; }
    void RowsChanged()
    {
        // Rebuilds each row in place from its project pointer. Count and order stay the same, so
        // the selection survives, but every project must still exist.
        for (ProjectRow& row : m_rows)
            row = MakeProjectRow(row.project);
        // An empty table has no valid corner indexes to report.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ProjectColumnCount - 1));
    }

    // The table is flat: a valid parent is a cell, and cells have no rows below them.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ProjectColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const ProjectRow& row = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case ProjectColumnName: return row.name;
            case ProjectColumnType: return row.type;
            case ProjectColumnDate: return row.date;
            default: return {};
            }
        case Qt::DecorationRole:
            // The status column has no display text, only this picture; number 0 leaves the cell
            // blank.
            if (index.column() == ProjectColumnStatus && row.statusBitmap)
                return CProjectList::StatusPixmap(row.statusBitmap);
            return {};
        case Qt::TextAlignmentRole:
            return index.column() == ProjectColumnStatus ? int(Qt::AlignCenter)
                                                         : int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // Rows 1, 3, 5 and so on are tinted; the others keep the view's own background.
            return index.row() % 2 == 1 ? QVariant(kLightYellow) : QVariant();
        case Qt::ForegroundRole:
            return row.grey ? QVariant(kGreyText) : QVariant();
        case Qt::ToolTipRole:
            return row.name;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case ProjectColumnName: return g_strInstr.Name;
        case ProjectColumnType: return g_strInstr.Type;
        case ProjectColumnStatus: return g_strInstr.Status;
        case ProjectColumnDate: return g_strInstr.Date;
        default: return {};
        }
    }

private:
    std::vector<ProjectRow> m_rows;
};

CProjectList::CProjectList(CProjectsWnd* owner, CInstrument* instrument, QWidget* parent)
    : QTreeView(parent), m_owner(owner), m_instrument(instrument), m_model(new CProjectListModel(this))
{
    // Comes before the header and selection set-up: setModel gives the header its sections, so
    // that the column widths apply, and creates the selection model connected below.
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(15, 15));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    setColumnWidth(ProjectColumnName, 130);
    setColumnWidth(ProjectColumnType, 90);
    setColumnWidth(ProjectColumnStatus, 15);
    setColumnWidth(ProjectColumnDate, 60);
    connect(header(), &QHeaderView::sectionClicked, this, &CProjectList::SortByColumn);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CProjectList::OnSelectionChanged);

    // These are the two formats that DragOver and Drop have branches for; a further format needs a
    // branch in both.
    AddFormat(FormatId(kDragFormatTreeLB));
    AddFormat(FormatId(kDragFormatRoute));
    Register(viewport());
}

CProjectList::~CProjectList() = default;

const std::vector<ProjectRow>& CProjectList::Rows() const { return m_model->Rows(); }

void CProjectList::DeleteRows() { m_model->SetRows({}); }

void CProjectList::RefreshRows() { m_model->RowsChanged(); }

// Without an instrument or a project vector the list ends up empty. Otherwise the rows are
// replaced as a whole, so the selection is lost.
void CProjectList::Refill()
{
    std::vector<CInstrumentProject*>* projects = m_instrument ? m_instrument->GetProjects() : nullptr;
    if (!projects) {
        DeleteRows();
        return;
    }
    // Null entries are passed over here and in MakeProjectRows, so a row number need not be a
    // vector index: A, null, B gives A in row 0 and B in row 1.
    for (CInstrumentProject* project : *projects)
        if (project)
            project->CreateContentWindow(m_owner);
    m_model->SetRows(MakeProjectRows(*projects));
    UpdateColumnWidths();
}

// Walks the rows from top to bottom, so the projects come in list order, not in the order they
// were clicked.
std::vector<CInstrumentProject*> CProjectList::SelectedProjects() const
{
    std::vector<CInstrumentProject*> projects;
    const std::vector<ProjectRow>& rows = m_model->Rows();
    for (int row = 0; row < int(rows.size()); ++row)
        if (selectionModel()->isRowSelected(row, QModelIndex()))
            projects.push_back(rows[size_t(row)].project);
    return projects;
}

void CProjectList::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, ProjectColumnCount - 1));
    // The current index is set first, without touching the selection, because the select call
    // below triggers OnSelectionChanged, which reads it. In the other order a single selected row
    // would be compared with the old current row and the empty pane would show.
    if (!rows.empty())
        selectionModel()->setCurrentIndex(m_model->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CProjectList::UpdateColumnWidths()
{
    const QFontMetrics metrics(font());
    std::vector<QString> dates;
    for (const ProjectRow& row : m_model->Rows())
        dates.push_back(row.date);
    // Header and cell texts are drawn inside margins of the style: measure them
    // with the wider of the two.
    const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) * 2;
    const int cellMargin = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) * 2 + 2;
    const int margin = std::max(headerMargin, cellMargin);
    // The viewport follows the list's own size only after its resize event.
    int client = width() - 2 * frameWidth();
    // A visible scroll bar takes its width from the columns: 300 pixels with a bar of 17 leave
    // 283.
    if (verticalScrollBar()->isVisible())
        client -= verticalScrollBar()->width();
    // m_widestType starts at -1, is filled by the first call and is reused by later ones, so the
    // type texts are not measured at each resize.
    const ProjectColumnWidths widths = ComputeProjectColumnWidths(
        client, dates, [&](const QString& text) { return metrics.horizontalAdvance(text) + margin; },
        m_widestType);
    setColumnWidth(ProjectColumnType, widths.type);
    setColumnWidth(ProjectColumnStatus, widths.status);
    setColumnWidth(ProjectColumnDate, widths.date);
    // The name column gets what the others leave, which can be 0 in a narrow list. With at least
    // 20 pixels it stays visible, and the columns together may then be wider than the list.
    setColumnWidth(ProjectColumnName, std::max(widths.name, 20));
}

void CProjectList::SortByColumn(int column)
{
    std::vector<CInstrumentProject*>* projects = m_instrument ? m_instrument->GetProjects() : nullptr;
    if (!projects)
        return;
    // Counted only when there is something to sort, so a click without a project vector does not
    // flip the direction.
    m_sort.Click(column);
    // The model reset in DeleteRows clears the selection without a selectionChanged signal, so
    // OnSelectionChanged does not run and the pane has to be emptied here.
    m_owner->ShowEmptyPane();
    DeleteRows();
    // Reorders the instrument's own vector; Refill then reads the new order from it.
    SortProjects(*projects, m_sort.Column(), m_sort.Descending());
    Refill();
}

QPixmap CProjectList::StatusPixmap(int bitmap)
{
    if (bitmap == 0)
        return {};
    QPixmap pixmap(15, 15);
    // The transparent ground lets the yellow of the odd rows show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour;
    switch (bitmap) {
    case 388: colour = QColor(30, 90, 220); break;
    case 361: colour = QColor(140, 140, 140); break;
    case 359: colour = QColor(210, 30, 30); break;
    // Number 360 has no case of its own and gets its green here, as does any other number that is
    // not 0.
    default: colour = QColor(30, 160, 50); break;
    }
    painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (bitmap == 359) {
        painter.drawLine(QPointF(3.5, 3.5), QPointF(11.5, 11.5));
        painter.drawLine(QPointF(11.5, 3.5), QPointF(3.5, 11.5));
    } else {
        QPainterPath tick;
        tick.moveTo(2.5, 8.0);
        tick.lineTo(6.0, 11.5);
        tick.lineTo(12.5, 3.5);
        painter.drawPath(tick);
    }
    return pixmap;
}

// Content is shown only if exactly one row is selected and it is also the current row. With rows 2
// and 5 selected, a Ctrl+click that deselects row 5 leaves row 5 current and row 2 selected, so
// the empty pane appears.
void CProjectList::OnSelectionChanged()
{
    const std::vector<CInstrumentProject*> selected = SelectedProjects();
    const QModelIndex current = currentIndex();
    if (selected.size() == 1 && current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_owner->ShowContent(selected.front());
        return;
    }
    m_owner->ShowEmptyPane();
}

void CProjectList::keyPressEvent(QKeyEvent* event)
{
    // The key is used up here and not passed to the tree view. With nothing selected the command
    // receives an empty vector.
    if (event->key() == Qt::Key_Delete) {
        m_owner->Commands().RemoveFromList(SelectedProjects());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CProjectList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPoint = event->position().toPoint();
    // BeginDrag sets this flag to 1; a new press clears it, so the next move can start a drag
    // again.
    dragging = 0;
    QTreeView::mousePressEvent(event);
}

void CProjectList::mouseMoveEvent(QMouseEvent* event)
{
    // Horizontal and vertical travel are added: with a start distance of 10, a move of 6 right and
    // 4 down begins the drag. Returning early keeps the tree view from treating that move as a
    // change of selection.
    if ((event->buttons() & Qt::LeftButton) && !dragging && !SelectedProjects().empty()
        && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        BeginDrag();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CProjectList::BeginDrag()
{
    // The array lives until the drag has ended; the payload names it by a handle
    // that resolves only inside this program.
    std::vector<CInstrumentProject*> projects;
    std::uint32_t handle = 0;
    const QByteArray bytes = DragPayload(projects, handle);
    // Set before the drag starts, so that a mouse move handled meanwhile cannot begin a second
    // one.
    dragging = 1;
    StartDrag(this, FormatId(kDragFormatInstrProj), kDropEffectCopy, bytes);
    // Must happen before the local vector is destroyed, or the handle would name a dead object.
    DragHandles::Remove(handle);
}

// The handle stands for the caller's vector itself, so that vector must stay in place and
// unchanged until the handle is removed. It is filled first because the count is taken from it.
QByteArray CProjectList::DragPayload(std::vector<CInstrumentProject*>& projects, std::uint32_t& handle) const
{
    projects = SelectedProjects();
    InstrProjPayload payload;
    payload.projects = DragHandles::Add(&projects);
    payload.count = std::int32_t(projects.size());
    handle = payload.projects;
    return EncodePayload(payload);
}

// The name column takes up the change in width; the others depend only on their texts.
void CProjectList::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    UpdateColumnWidths();
}

// Applies the same payload checks as Drop, so a copy effect is offered only for data that Drop
// would pass on. The key state plays no part: the answer is copy or none.
int CProjectList::DragOver(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    if (QWidget* frame = window()) {
        frame->raise();
        frame->activateWindow();
    }
    if (formatId == FormatId(kDragFormatTreeLB)) {
        std::vector<I_DB_TreeItem*> items;
        return ResolveTreeItems(bytes, items) && !items.empty() ? kDropEffectCopy : kDropEffectNone;
    }
    if (formatId == FormatId(kDragFormatRoute))
        return ResolveRoutes(bytes) ? kDropEffectCopy : kDropEffectNone;
    return kDropEffectNone;
}

// The payload is resolved before the pane is emptied, so a bad one leaves the shown content alone.
// The result is 1 only if the command reports success.
int CProjectList::Drop(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint&)
{
    if (formatId == FormatId(kDragFormatTreeLB)) {
        std::vector<I_DB_TreeItem*> items;
        if (!ResolveTreeItems(bytes, items) || items.empty())
            return 0;
        m_owner->ShowEmptyPane();
        return m_owner->Commands().DropTreeItems(items) ? 1 : 0;
    }
    if (formatId == FormatId(kDragFormatRoute)) {
        const std::vector<CRoute*>* routes = ResolveRoutes(bytes);
        if (!routes)
            return 0;
        m_owner->ShowEmptyPane();
        // Hands over a copy of the pointers, so the command does not work on the dragging side's
        // vector.
        return m_owner->Commands().DropStoredRoutes({routes->begin(), routes->end()}) ? 1 : 0;
    }
    return 0;
}
