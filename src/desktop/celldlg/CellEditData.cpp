/*
 * Lists the stored records of the given cells in a table and lets the user delete, edit, add,
 * analyze or multiply them. The records and the rules about them live in m_rows;
 * StoredRecordsModel only turns them into texts for the view, and the page passes on the selection
 * as sorted row numbers. After each change to m_rows the model has to be reset and the buttons
 * updated, which Refresh does in one call. ApplyChanges finally hands the page's changes to m_rows
 * for a time range.
 */
#include "celldlg/CellEditData.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/EditStaticData.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A static inside the function is built on first use, so the hook can be set at any time, even
// during the start of the program.
CellEditData::EditFn& EditHook()
{
    static CellEditData::EditFn hook;
    return hook;
}

// Debug builds allow everyone; other builds need a current user who is an administrator, and no
// user means no.
bool DeveloperAllowed()
{
#ifndef NDEBUG
    return true;
#else
    const UserAccount* user = GetUserAccounts().GetCurrentUser();
    return user && user->IsAdmin;
#endif
}

// The current local wall-clock time, not UTC, in file-time ticks; 0 when the conversion fails.
// OnNew uses it for the time of a new record.
int64_t NowTicks()
{
    FILETIME ft;
    if (!SystemTimeToFileTime(GetLocalTime(), ft))
        return 0;
    return int64_t(FileTimeToTicks(ft));
}

} // namespace

// The virtual list: texts are made only for the rows shown.
class StoredRecordsModel : public QAbstractTableModel
{
public:
    // The rows are held by reference and seen live, but the column list is copied once, so a later
    // change of columns would not show.
    explicit StoredRecordsModel(StoredRecordRows& rows, QObject* parent)
        : QAbstractTableModel(parent), m_rows(rows), m_columns(rows.Columns())
    {
    }
    // A table has no child rows, so any valid parent gets 0, as Qt expects of flat models.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows.Count(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The view's column is a position in m_columns; the value stored there is the column
        // number that the rows understand.
        return m_rows.Text(index.row(), m_columns[size_t(index.column())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
            return {};
        return StoredRecordRows::Heading(m_columns[size_t(section)]);
    }
    // Called after the rows have changed, to make the view read everything again. A reset clears
    // the selection without a selectionChanged signal, so callers must update the buttons
    // themselves.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    StoredRecordRows& m_rows;
    std::vector<int> m_columns;
};

// Replaces the editor dialog for every page at once; an empty function brings the dialog back.
void CellEditData::SetEditHook(EditFn hook) { EditHook() = std::move(hook); }

CellEditData::CellEditData(const std::vector<CDataCell*>& cells, CDataCellDlg* dialog, QWidget* parent)
    : QWidget(parent)
    , m_rows(cells)
    , m_list(new QTableView(this))
    , m_delete(new QPushButton(g_strCommon.Delete, this))
    , m_edit(new QPushButton(g_strCommon.Edit, this))
    , m_new(new QPushButton(g_strCommon.New, this))
    , m_analyze(new QPushButton(g_strCommon.Analyze, this))
    , m_multiply(new QPushButton(QStringLiteral("## Spec FN ##"), this))
{
    Q_UNUSED(dialog);
    // Loading comes before the model, which takes its columns from the rows when it is built.
    m_rows.Load();
    m_model = new StoredRecordsModel(m_rows, this);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_multiply);
    buttons->addStretch(1);
    buttons->addWidget(m_analyze);
    buttons->addWidget(m_new);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_delete, &QPushButton::clicked, this, &CellEditData::OnDelete);
    connect(m_edit, &QPushButton::clicked, this, &CellEditData::OnEdit);
    connect(m_new, &QPushButton::clicked, this, &CellEditData::OnNew);
    connect(m_analyze, &QPushButton::clicked, this, &CellEditData::OnAnalyze);
    connect(m_multiply, &QPushButton::clicked, this, &CellEditData::OnMultiplySpectra);
    // The selection model exists only since setModel above; connecting earlier, or setting another
    // model later, would lose this link.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CellEditData::UpdateButtons);
    connect(m_list, &QTableView::doubleClicked, this, [this] {
        const std::vector<int> rows = SelectedRows();
        // The same test as for the Edit button on one row; with several rows selected a double
        // click does nothing.
        if (rows.size() == 1 && m_rows.CanEditRow(rows.front()))
            OnEdit();
    });

    const StoredRecordRows::Buttons b = m_rows.ButtonStates({});
    // Whether Analyze is shown is settled once, here; UpdateButtons later only enables or disables
    // it.
    m_analyze->setVisible(b.analyzeShown);
    // The key counts only if it is held down while the page is being built.
    m_multiply->setVisible(IsGraveKeyDown() && DeveloperAllowed());
    // Selects the first record; an empty list just gets its buttons updated.
    Refresh(0);
    SizeColumns();
}

// Measures texts and headings, lets ColumnWidths work out the widths and then stretches the last
// column. It runs in the constructor, when the list is not yet visible and has no room to share
// out, and again at the first show.
void CellEditData::SizeColumns()
{
    std::vector<int> content;
    std::vector<int> heading;
    QHeaderView* header = m_list->horizontalHeader();
    // A long list is measured on its first and last rows: the texts of a column
    // differ little in width, and the row number is widest at the end.
    constexpr int kSample = 1000;
    const int rows = m_rows.Count();
    const QFontMetrics metrics(m_list->font());
    const std::vector<int> columns = m_rows.Columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            // With 5000 rows it measures 0 to 999, jumps at 1000 to 4000 and goes on to 4999. Up
            // to 2000 rows all are measured. The jump always lands beyond 1000, so it happens once
            // per column.
            if (r == kSample && rows > 2 * kSample)
                r = rows - kSample;
            widest = std::max(widest, metrics.horizontalAdvance(m_rows.Text(r, columns[c])));
        }
        // The 12 extra pixels keep the text clear of the cell's edges.
        content.push_back(widest + 12);
        heading.push_back(header->sectionSizeHint(int(c)));
    }
    std::vector<int> widths = StoredRecordRows::ColumnWidths(content, heading);
    if (!widths.empty()) {
        // The last column, whose heading the rule shares out, fills the room
        // the list has left and is never narrower than its heading (as a
        // last column sized with its heading fills the list on Windows).
        int others = 0;
        for (size_t c = 0; c + 1 < widths.size(); ++c)
            others += widths[c];
        const int left = m_list->isVisible() ? m_list->viewport()->width() - others : 0;
        // With a viewport of 600 and other columns of 450, 150 are left, so a last column of 60
        // with a heading of 80 becomes 150. When the others are wider than the viewport the rest
        // is negative and the heading wins.
        widths.back() = std::max({widths.back(), heading.back(), left});
    }
    for (size_t c = 0; c < widths.size(); ++c)
        m_list->setColumnWidth(int(c), widths[c]);
}

CellEditData::~CellEditData() = default;

std::vector<int> CellEditData::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise the rows in list order. Sorted, front() is the topmost selected row,
    // which OnEdit relies on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the whole selection. Row numbers outside the list are skipped, and an empty list of
// rows clears the selection.
void CellEditData::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_rows.Count())
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount({}) - 1));
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the keyboard position to the first row without touching the selection just
    // made.
    if (!rows.empty() && rows.front() >= 0 && rows.front() < m_rows.Count())
        m_list->selectionModel()->setCurrentIndex(m_model->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    UpdateButtons();
}

// The reset drops the old selection, so the row to select is given by the caller. A number outside
// the list, such as -1, leaves nothing selected.
void CellEditData::Refresh(int select)
{
    m_model->Reset();
    if (select >= 0 && select < m_rows.Count()) {
        SelectRows({select});
        m_list->scrollTo(m_model->index(select, 0));
    }
    UpdateButtons();
}

void CellEditData::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list's width is known once it shows; later shows keep the user's widths.
    if (!event->spontaneous() && !m_shownOnce) {
        m_shownOnce = true;
        SizeColumns();
    }
    // Shown for the first time the list starts at its first column.
    m_list->horizontalScrollBar()->setValue(0);
}

void CellEditData::UpdateButtons()
{
    const StoredRecordRows::Buttons b = m_rows.ButtonStates(SelectedRows());
    m_delete->setEnabled(b.remove);
    m_edit->setEnabled(b.edit);
    m_new->setEnabled(b.add);
    m_analyze->setEnabled(b.analyze);
}

// Keys arrive here when the focused child did not use them. Returning without the base call leaves
// the event accepted, so it does not travel on to the dialog.
void CellEditData::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        OnDelete();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_list->selectAll();
        UpdateButtons();
        return;
    }
    // Enter inside the page does nothing; Esc reaches the dialog and cancels it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QWidget::keyPressEvent(event);
}

void CellEditData::OnDelete()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Delete returns the row to select next, since the old row numbers no longer fit the list.
    Refresh(m_rows.Delete(rows));
}

// Asks for the values of one record, through the hook if one is set. False means cancelled, and
// the caller must then drop value, which the dialog edits in place; speedState and timeChecked are
// filled from the dialog only on acceptance.
bool CellEditData::RunEditor(const CDataCell* cell, StatValue& value, bool several, int& speedState,
                             bool& timeChecked)
{
    if (EditHook())
        return EditHook()(cell, value, several, speedState, timeChecked);
    EditStaticData_Dlg dialog(cell, &value, this, several);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    speedState = dialog.SpeedCheckState();
    timeChecked = dialog.TimeChecked();
    return true;
}

void CellEditData::OnEdit()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !m_rows.CanEditRow(rows.front()))
        return;
    const StoredRecordRow& first = m_rows.Rows()[size_t(rows.front())];
    // The editor works on a copy, so cancelling leaves the stored row as it was.
    StatValue value = first.value;
    int speedState = 0;
    bool timeChecked = false;
    if (!RunEditor(first.cell, value, rows.size() > 1, speedState, timeChecked))
        return;
    // The topmost record served as the template; its edited value goes to all selected rows,
    // together with the two check states that the editor returned.
    m_rows.ApplyEdit(rows, value, speedState, timeChecked);
    m_model->Reset();
    UpdateButtons();
}

void CellEditData::OnNew()
{
    if (!m_rows.ButtonStates({}).add)
        return;
    // The template stays outside the list until the editor is accepted, so cancelling needs no
    // clean-up. The check states are not used for a new record.
    StoredRecordRow row = m_rows.NewTemplate(SelectedRows(), NowTicks());
    int speedState = 0;
    bool timeChecked = false;
    if (!RunEditor(row.cell, row.value, false, speedState, timeChecked))
        return;
    Refresh(m_rows.AddNew(row));
}

void CellEditData::OnAnalyze()
{
    const std::vector<int> rows = SelectedRows();
    // A replay starts from one record, so none or several selected do nothing.
    if (rows.size() != 1)
        return;
    ReplayLaunch::Run(m_rows.Rows()[size_t(rows.front())], GetSimuloFolderSetting());
}

void CellEditData::OnMultiplySpectra()
{
    OneParamDlg ask(QStringLiteral("Násobení spekter"), QStringLiteral("K"), FormatNumber(0.1, 10), this);
    if (ask.exec() != QDialog::Accepted)
        return;
    double factor = 0;
    // Text that is not a number ends the command without a message.
    if (!TryParseFieldDouble(ask.GetValue(), factor))
        return;
    // Zero is refused because it would wipe out the spectra, and no later factor could bring them
    // back. Negative factors pass.
    if (factor == 0) {
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, QStringLiteral("K = 0 ???"));
        return;
    }
    // The spectra are rewritten at once, outside the dialog's OK: the data right
    // and a question first.
    if (!HasWriteRight(RIGHT_DATA)) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoPremision);
        return;
    }
    if (!GetCellDlgPrompts().AskYesNo(this, g_strCommon.Confirm,
                                      QStringLiteral("#K = %1 ?").arg(FormatNumber(factor, 10)),
                                      ICellDlgPrompts::Icon::Question))
        return;
    CInfoWindow info(QString(), QString(), true);
    m_rows.MultiplySpectra(SelectedRows(), factor, &info);
    m_model->Reset();
    UpdateButtons();
}

// The rows do the work and decide the result and the changed flag; the page adds only its
// m_reload.
bool CellEditData::ApplyChanges(double from, double to, I_InfoWnd* progress, bool& changed)
{
    return m_rows.ApplyChanges(from, to, progress, changed, m_reload);
}
