/*
 * Shows the rows of a CDataSelectModel in a table and turns the user's row selection into a list
 * of records. The table model holds no data and asks the picker model for each text, so the picker
 * model must outlive the dialog. PickRecords builds both on its stack and runs the dialog; OK
 * passes the selected rows to Collect, after which the chosen records are read back. Cancel leaves
 * the caller's list as it was.
 */
#include "graph_widgets/DataSelectDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

CDataSelectTableModel::CDataSelectTableModel(const CDataSelectModel* rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
}

int CDataSelectTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() || !m_rows ? 0 : m_rows->GetRowCount();
}

int CDataSelectTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CDataSelectTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_rows || !index.isValid())
        return QVariant();
    return m_rows->GetText(index.row(), index.column());
}

QVariant CDataSelectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_rows)
        return QVariant();
    const QStringList titles = m_rows->GetColumnTitles();
    // A section outside the titles gives an empty value instead of an index error.
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

CDataSelectDlg::CDataSelectDlg(CDataSelectModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_table(&model, this)
{
    setWindowTitle(model.GetCaption());
    // 296 x 274 dialog units of an 8-point dialog font.
    resize(444, 445);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableView(this);
    m_list->setModel(&m_table);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->installEventFilter(this);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The widths are worked out for 444 - 20 = 424 pixels, the dialog's width less 10 on each
    // side; no column gets less than 20.
    const std::vector<int> widths = CDataSelectModel::GetColumnWidths(444 - 2 * 10);
    for (int i = 0; i < 3; ++i)
        m_list->setColumnWidth(i, std::max(widths[size_t(i)], 20));
    m_list->setUpdatesEnabled(false);
    QItemSelection selection;
    // Each range spans columns 0 to 2, so whole rows are marked, and the single select call below
    // applies them together.
    for (int row : model.GetPreselectedRows())
        selection.select(m_table.index(row, 0), m_table.index(row, 2));
    m_list->selectionModel()->select(selection, QItemSelectionModel::Select);
    m_list->setUpdatesEnabled(true);
    m_list->setFocus();
}

bool CDataSelectDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses reach this filter before the list; returning true keeps Ctrl+A from being
    // handled a second time there.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            m_list->selectAll();
            m_list->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDataSelectDlg::accept()
{
    // The selection holds one index per cell, so a selected row turns up three times. The set
    // drops the repeats and sorts: cells of rows 5 and 2 give {2, 5}.
    std::set<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    // Collect runs before the dialog closes, because PickRecords reads GetChosen as soon as the
    // run returns.
    m_model.Collect(std::vector<int>(rows.begin(), rows.end()));
    QDialog::accept();
}

bool CRecordPickerDialog::PickRecords(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                                      const std::vector<DynRecordEntry>& current, std::vector<DynRecordEntry>& ticked)
{
    CDataSelectModel model(cell, headers, current);
    CDataSelectDlg dialog(model);
    const int result = m_runner ? m_runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    ticked = model.GetChosen();
    return true;
}

void RegisterRecordPickerDialog()
{
    // The static object lives until the program ends, so the registered pointer stays valid.
    static CRecordPickerDialog picker;
    SetRecordPicker(&picker);
}
