/*
 * Shows the bearings of the edited branches in a table and turns buttons, the context menu and the
 * Delete key into calls on TreeBearingsModel. The table model keeps no copy of the lines: it asks
 * m_model at each request, so the page has to call Reset or Changed after altering the bearings.
 * Line numbers taken from the selection index both the table and the vectors of m_model, and they
 * hold only until the next Reset. Collecting the bearings waits until the page is first shown or
 * LoadList is called.
 */
#include "tree/itemdlg/TreeBearingsPage.h"

#include "app/controls/SmallControls.h"
#include "model/BearingLibrary.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "tree/BearingDialogs.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/itemdlg/TreeDlgTexts.h"

#include <algorithm>

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kValueColumnWidth = 58;

} // namespace

TreeBearingsListModel::TreeBearingsListModel(TreeBearingsModel& model, QObject* parent)
    : QAbstractTableModel(parent)
    , m_model(model)
{
}

// Runs after m_model has already changed, so begin and end stand together. A reset makes the view
// forget its selection and current line; callers read SelectedLines first and select again
// afterwards.
void TreeBearingsListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// Repaints columns 0 to 9 of one line and, unlike Reset, leaves the selection alone.
void TreeBearingsListModel::Changed(int line)
{
    Q_EMIT dataChanged(index(line, 0), index(line, 9));
}

int TreeBearingsListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_model.Bearings().size());
}

int TreeBearingsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 10;
}

QVariant TreeBearingsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t line = std::size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return TreeBearingsModel::CellText(m_model.Bearings()[line], index.column());
    case Qt::BackgroundRole:
        return SmallControlRules::ZebraRowColor(index.row());
    case Qt::ForegroundRole: {
        // A line without a matching BearingRow counts as not held by all and turns grey, instead
        // of being read past the end of Rows().
        const bool inAll = line < m_model.Rows().size() && m_model.Rows()[line].inAll;
        return QApplication::palette().color(inAll ? QPalette::WindowText : QPalette::PlaceholderText);
    }
    default:
        return {};
    }
}

QVariant TreeBearingsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check also guards the titles array below, which has exactly the entries 0 to 9.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 9)
        return {};
    // The order has to match the columns of TreeBearingsModel::CellText: 0 the name, 9 the fixed
    // ring.
    const QString* titles[] = {&g_strBearingsDlg.name, &g_strBearingsDlg.NB,  &g_strBearingsDlg.BD,
                               &g_strBearingsDlg.PD,   &g_strBearingsDlg.CA,  &g_strBearingsDlg.FTF,
                               &g_strBearingsDlg.BSF,  &g_strBearingsDlg.BPFO, &g_strBearingsDlg.BPFI,
                               &g_strBearingsDlg.Fixed};
    return *titles[section];
}

// Without prompts the page creates and owns its own; a given object is only borrowed and must
// outlive the page. m_ownPrompts is declared before m_prompts, so it is already set when m_prompts
// takes its pointer.
CTreeBearings::CTreeBearings(std::vector<CBranch*> selection, QWidget* parent, IBearingPrompts* prompts)
    : QWidget(parent)
    , m_model(std::move(selection))
    , m_ownPrompts(prompts ? nullptr : std::make_unique<BearingWidgetPrompts>(this))
    , m_prompts(prompts ? prompts : m_ownPrompts.get())
{
    m_lines = new TreeBearingsListModel(m_model, this);
    m_list = new QTableView(this);
    m_list->setModel(m_lines);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->setColumnWidth(0, 100);
    for (int c = 1; c < 9; ++c)
        m_list->setColumnWidth(c, kValueColumnWidth);
    // Column 9 takes the width left over, which is why the width loops stop at column 8.
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_add = new QPushButton(g_strBearings.Add, this);
    m_remove = new QPushButton(g_strBearings.Remove, this);
    m_expand = new QPushButton(QStringLiteral("Expand to all branches"), this);
    m_remove->setEnabled(false);
    m_expand->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_expand);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &CTreeBearings::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CTreeBearings::OnRemove);
    connect(m_expand, &QPushButton::clicked, this, [this] {
        // The selected lines are read here because the Reset that follows drops them.
        m_model.Expand(SelectedLines());
        m_lines->Reset();
        m_expand->setEnabled(false);
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CTreeBearings::SelectionChanged);
    connect(m_list, &QTableView::customContextMenuRequested, this, &CTreeBearings::ShowMenu);
}

CTreeBearings::~CTreeBearings() = default;

void CTreeBearings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LoadList();
}

void CTreeBearings::LoadList()
{
    m_model.Load();
    m_lines->Reset();
    // Texts such as "< None >" and long names whole, never below the first widths.
    for (int c = 0; c < 9; ++c) {
        const int first = c == 0 ? 100 : kValueColumnWidth;
        // Fits the column to its texts, then raises it to the minimum: a value column needing 40
        // pixels gets 58, one needing 80 keeps 80.
        m_list->resizeColumnToContents(c);
        m_list->setColumnWidth(c, std::max(first, m_list->columnWidth(c)));
    }
    if (m_lines->rowCount() == 0)
        return;
    m_list->setFocus();
    m_list->selectionModel()->setCurrentIndex(m_lines->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> CTreeBearings::SelectedLines() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows follows the order of selection, not of the table, so the lines are put in
    // ascending order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CTreeBearings::SelectionChanged()
{
    m_remove->setEnabled(m_model.RemoveEnabled(SelectedLines()));
}

void CTreeBearings::OnAdd()
{
    const QString library = GetBearingLibraryPath();
    if (!QFileInfo::exists(library)) {
        m_prompts->Tell(IBearingPrompts::Icon::Info, g_strCommon.Info, g_strTreeDlg.MsgUsrBearingsIsEmpty);
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::vector<BearingRec> chosen;
    const bool ok = m_prompts->RunImport(library, g_strBearings.WndCptBSett, chosen);
    // Restored before the result is looked at, so that a cancelled import does not leave the busy
    // cursor behind.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    // The count tells whether anything was added: with 3 lines before and 4 after, index 3 is
    // selected; if every name was refused, nothing is.
    const int before = m_lines->rowCount();
    QString refused = m_model.AddBearings(chosen);
    m_lines->Reset();
    if (m_lines->rowCount() > before) {
        m_list->setFocus();
        m_list->selectionModel()->setCurrentIndex(m_lines->index(m_lines->rowCount() - 1, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Cuts the separator after the last name: "A, \nB, \n" becomes "A, \nB". The empty test comes
    // first because back() needs a character.
    while (!refused.isEmpty() && (refused.back() == QLatin1Char(',') || refused.back().isSpace()))
        refused.chop(1);
    if (!refused.isEmpty())
        m_prompts->Tell(IBearingPrompts::Icon::Info, g_strCommon.Info,
                        FormatPrintf(g_strTreeDlg.MsgBearingsAlreadyExist, {refused}));
}

void CTreeBearings::OnRemove()
{
    const std::vector<int> lines = SelectedLines();
    if (lines.empty())
        return;
    // Asked first because the removal reaches the database at once and Cancel of the dialog does
    // not bring the bearings back.
    if (!TreeDlgPrompts::Ask(this, g_strTreeDlg.Bearings, g_strTreeDlg.RemoveBearings))
        return;
    m_model.Remove(lines);
    m_lines->Reset();
    if (m_lines->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_lines->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A model reset clears the selection without emitting selectionChanged, so the button is
    // updated by hand; with no lines left nothing else would do it.
    SelectionChanged();
}

// outer is stored as the ring: 0 for inner, 1 for outer.
void CTreeBearings::SetFixedRing(int outer)
{
    const std::vector<int> lines = SelectedLines();
    m_model.SetFixedRing(lines, outer);
    for (int line : lines)
        m_lines->Changed(line);
}

void CTreeBearings::ShowMenu(const QPoint& at)
{
    const std::vector<int> lines = SelectedLines();
    if (!m_model.MenuAllowed(lines))
        return;
    QMenu menu(this);
    QAction* del = menu.addAction(g_strBearingsDlg.PopUpDelete);
    QMenu* ring = menu.addMenu(g_strBearingsDlg.PopUpDiameter);
    QAction* inner = ring->addAction(g_strBearingsDlg.PopUpInner);
    QAction* outer = ring->addAction(g_strBearingsDlg.PopUpOuter);
    inner->setCheckable(true);
    outer->setCheckable(true);
    // Ticks are set for a single line only, as several lines may differ; a Fixed other than 0 or 1
    // ticks neither entry.
    if (lines.size() == 1) {
        const int fixed = m_model.Bearings()[std::size_t(lines.front())].Fixed;
        inner->setChecked(fixed == 0);
        outer->setChecked(fixed == 1);
    }
    // exec returns null when the menu is dismissed, which matches none of the actions. The
    // position arrives in viewport coordinates.
    QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at));
    if (chosen == del)
        OnRemove();
    else if (chosen == inner)
        SetFixedRing(0);
    else if (chosen == outer)
        SetFixedRing(1);
}

void CTreeBearings::keyPressEvent(QKeyEvent* event)
{
    // Delete acts only while the list has the focus; other keys go on to the base class.
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        OnRemove();
        return;
    }
    QWidget::keyPressEvent(event);
}
