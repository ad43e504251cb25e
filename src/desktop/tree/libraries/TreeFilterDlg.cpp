/*
 * Loads the criteria kept by the tree's filter into widgets, writes them back when a search starts
 * and shows the result in the tree. The constructor fills the fields before it connects their
 * signals; from then on edits of the text and level fields run UpdateButtons. OnFilter and
 * OnSelect begin with ReadCriteria, because the searches are handed no criteria and work from the
 * filter object. Filtering then applies visibility from the root down, while selecting opens
 * branches and selects rows. The Close button ends in reject, which drops the search scope.
 */
#include "tree/libraries/TreeFilterDlg.h"

#include "tree/DBTree.h"
#include "tree/DbTreeHost.h"
#include "tree/TreeFilter.h"

#include "app/controls/InfoWindow.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/SeverityRec.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The lowest byte is red, the next green, the third blue: 0x0000FF gives a red swatch and 0xFF0000
// a blue one, the reverse of Qt's own RGB order.
QIcon ColourIcon(int colorRef)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF));
    return QIcon(pixmap);
}

} // namespace

// The tree must not be null and must supply a filter, since both are used untested. Without a
// parent the dialog becomes a child of the tree and is destroyed with it.
TreeFilterDlg::TreeFilterDlg(CDBTree* tree, QWidget* parent)
    : QDialog(parent ? parent : tree), m_tree(tree), m_filter(tree->GetFilter())
{
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    auto* layout = new QVBoxLayout(this);
    m_case = new QCheckBox(g_strCommon.CaseSensitive, this);
    layout->addWidget(m_case);

    auto* itemGroup = new QGroupBox(t.TItemTypeNode, this);
    auto* itemLayout = new QGridLayout(itemGroup);
    m_all = new QRadioButton(t.TNodeTypeAll, itemGroup);
    m_machine = new QRadioButton(t.TNodeTypeMachine, itemGroup);
    m_point = new QRadioButton(t.TNodeTypeMeasPoint, itemGroup);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_all);
    radios->addWidget(m_machine);
    radios->addWidget(m_point);
    radios->addStretch();
    itemLayout->addLayout(radios, 0, 0, 1, 2);
    itemLayout->addWidget(new QLabel(t.FindTextCaption, itemGroup), 1, 0);
    m_item = new QLineEdit(itemGroup);
    itemLayout->addWidget(m_item, 1, 1);
    layout->addWidget(itemGroup);

    auto* cellGroup = new QGroupBox(t.SecDCellType, this);
    auto* cellLayout = new QGridLayout(cellGroup);
    cellLayout->addWidget(new QLabel(t.FindTextCaption, cellGroup), 0, 0);
    m_cell = new QLineEdit(cellGroup);
    cellLayout->addWidget(m_cell, 0, 1);
    cellLayout->addWidget(new QLabel(t.FindDCellTypeCaption, cellGroup), 1, 0);
    m_type = new QComboBox(cellGroup);
    m_type->setEditable(true);
    // Keeps a typed text out of the keyword list when Enter is pressed.
    m_type->setInsertPolicy(QComboBox::NoInsert);
    cellLayout->addWidget(m_type, 1, 1);
    cellLayout->addWidget(new QLabel(t.EqOrGreatAlert, cellGroup), 2, 0);
    m_level = new QComboBox(cellGroup);
    cellLayout->addWidget(m_level, 2, 1);
    layout->addWidget(cellGroup);

    m_message = new QLabel(this);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_message->hide();
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    m_filterButton = new QPushButton(t.DoFilterBtn, this);
    m_turnOff = new QPushButton(t.CancelFilterBtn, this);
    m_selectButton = new QPushButton(t.DoSelectBtn, this);
    auto* close = new QPushButton(g_strCommon.Close, this);
    buttons->addWidget(m_filterButton);
    buttons->addWidget(m_turnOff);
    buttons->addWidget(m_selectButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Enter in one of the fields therefore runs OnFilter, as long as the button is enabled.
    m_filterButton->setDefault(true);

    // Opening: the stored criteria.
    m_case->setChecked(TreeFilter::CaseSensitive());
    (m_filter->Node == TreeFilter::NodeMachines ? m_machine
     : m_filter->Node == TreeFilter::NodePoints ? m_point
                                                 : m_all)
        ->setChecked(true);
    m_item->setText(m_filter->ItemText);
    m_cell->setText(m_filter->CellText);
    for (const TreeFilter::Keyword& keyword : m_filter->Keywords())
        m_type->addItem(keyword.keyword);
    // Adding to an empty combo box selects its first entry. Deselecting it before the text is set
    // leaves only the stored text in the field, even when that is empty.
    m_type->setCurrentIndex(-1);
    m_type->setEditText(m_filter->TypeText);

    // Entry 0 stands for no level. UpdateButtons and ReadCriteria rely on this place: they take an
    // index above 0 as a chosen level.
    m_level->addItem(ColourIcon(0xFFFFFF), t.NoneAler, -1);
    QString storedName;
    std::vector<SeverityRec> levels;
    if (I_Db* db = m_tree->GetDb()) {
        db->GetSeverities(levels);
        SeverityRec stored;
        if (m_filter->LevelId != -1 && db->GetSeverity(m_filter->LevelId, stored))
            storedName = stored.Name;
    }
    // Stays 0, the entry for no level, when no level is stored, the database is absent or no name
    // fits.
    int selected = 0;
    for (const SeverityRec& level : levels) {
        m_level->addItem(ColourIcon(level.Color), level.Name, level.ID);
        // Compares by prefix without regard to case and keeps the first hit: a stored "Warn"
        // selects "Warning" if that comes first in the list.
        if (selected == 0 && !storedName.isEmpty() && level.Name.startsWith(storedName, Qt::CaseInsensitive))
            selected = m_level->count() - 1;
    }
    m_level->setCurrentIndex(selected);

    // A scope set before the dialog opens is kept; otherwise the search covers the tree from its
    // root. reject clears the scope, so the next opening starts from this choice again.
    if (!m_filter->GetScopeItem())
        m_filter->SetScopeItem(m_tree->GetRoot());
    I_DB_TreeItem* scope = m_filter->GetScopeItem();
    setWindowTitle(t.WndCaption + QStringLiteral(" - [") + (scope ? scope->GetPath(true) : QString()) +
                   QStringLiteral("]"));
    // No signal is connected yet, so filling the fields has not set the button states.
    UpdateButtons();
    if (!m_filter->ItemText.isEmpty()) {
        m_item->setFocus();
        m_item->selectAll();
    }

    // Takes effect at the click and not through ReadCriteria, so the choice stays even if the
    // dialog closes without a search.
    connect(m_case, &QCheckBox::toggled, this, [](bool on) { TreeFilter::SetCaseSensitive(on); });
    connect(m_item, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_cell, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_type, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(m_level, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    connect(m_filterButton, &QPushButton::clicked, this, &TreeFilterDlg::OnFilter);
    connect(m_turnOff, &QPushButton::clicked, this, &TreeFilterDlg::OnTurnOff);
    connect(m_selectButton, &QPushButton::clicked, this, &TreeFilterDlg::OnSelect);
    connect(close, &QPushButton::clicked, this, &TreeFilterDlg::OnClose);
    m_tree->viewport()->update();
}

// The search buttons follow the widgets, but the turn-off button follows the filter's own state.
// It must therefore also run after RunFilter and TurnOff, which no widget signal reports.
void TreeFilterDlg::UpdateButtons()
{
    const bool any = TreeFilter::HasCriteria(m_item->text(), m_cell->text(), m_type->currentText(),
                                             m_level->currentIndex() > 0);
    m_filterButton->setEnabled(any);
    m_selectButton->setEnabled(any);
    m_turnOff->setEnabled(m_filter->IsActive());
}

void TreeFilterDlg::ReadCriteria()
{
    m_filter->ItemText = m_item->text();
    m_filter->CellText = m_cell->text();
    m_filter->TypeText = m_type->currentText();
    const bool levelChosen = m_level->currentIndex() > 0;
    // The mode depends on which cell criteria are filled in, so it is derived after both texts
    // have been stored.
    m_filter->Mode = TreeFilter::SearchModeFor(m_filter->CellText, m_filter->TypeText, levelChosen);
    m_filter->Node = m_machine->isChecked() ? TreeFilter::NodeMachines
                     : m_point->isChecked() ? TreeFilter::NodePoints
                                            : TreeFilter::NodeAll;
    // Cleared first so that the id of an earlier search cannot remain when no level is chosen or
    // no name matches.
    m_filter->LevelId = -1;
    if (levelChosen) {
        std::vector<SeverityRec> levels;
        if (I_Db* db = m_tree->GetDb())
            db->GetSeverities(levels);
        // The levels are read afresh and compared by the full name shown in the box; the first
        // match gives the id.
        for (const SeverityRec& level : levels) {
            if (level.Name == m_level->currentText()) {
                m_filter->LevelId = level.ID;
                break;
            }
        }
    }
}

void TreeFilterDlg::ShowNotFound(bool notFound)
{
    m_message->setText(g_strTreeFilterDlg.MsgNotFound);
    m_message->setVisible(notFound);
}

void TreeFilterDlg::OnFilter()
{
    ReadCriteria();
    bool found = false;
    {
        // The block ends the progress window before the result is shown. Painting of the tree is
        // off during the search and must be switched on again before the block is left.
        CInfoWindow info(g_strCommon.Search, QStringLiteral("0%"), true);
        m_tree->setUpdatesEnabled(false);
        found = m_filter->RunFilter(&info);
        m_tree->setUpdatesEnabled(true);
    }
    ShowNotFound(!found);
    // Visibility is applied from the root and not from the scope, so items outside the scope are
    // brought up to date too.
    m_tree->ApplyVisibility(m_tree->GetRoot());
    UpdateButtons();
    m_tree->viewport()->update();
}

// Leaves the typed texts in place, so the same filter can be started again; only the item type
// returns to all.
void TreeFilterDlg::OnTurnOff()
{
    ShowNotFound(false);
    m_all->setChecked(true);
    m_filter->TurnOff();
    m_tree->ApplyVisibility(m_tree->GetRoot());
    UpdateButtons();
    m_item->setFocus();
    m_tree->viewport()->update();
}

void TreeFilterDlg::OnSelect()
{
    ReadCriteria();
    m_tree->Rows().ClearSelection();
    m_tree->setFocus();
    // Marks of an earlier search in this scope must go before the new search sets its own.
    TreeFilter::ClearMarks(m_filter->GetScopeItem());
    std::vector<I_DB_TreeItem*> marked;
    bool found = false;
    {
        CInfoWindow info(g_strCommon.Search, QStringLiteral("0%"), true);
        m_tree->setUpdatesEnabled(false);
        found = m_filter->Search(TreeFilter::ModeSelect, &info, &marked);
        for (I_DB_TreeItem* item : marked) {
            // An item without a row lies under a collapsed branch or is otherwise not shown, and
            // cannot be selected until it has one.
            if (m_tree->FindItemIndex(item) < 0) {
                // Open the way down from the nearest shown ancestor.
                std::vector<I_DB_TreeItem*> path;
                // Collects the hidden ancestors from the bottom up. With A shown and B, C and the
                // item nested below it, path becomes C, B.
                for (I_DB_TreeItem* up = item->GetParent(); up && m_tree->FindItemIndex(up) < 0; up = up->GetParent())
                    path.push_back(up);
                // The last entry is the topmost hidden ancestor, so its parent is the shown one: A
                // in the example. It is opened first.
                if (!path.empty() && path.back()->GetParent())
                    m_tree->ExpandItem(path.back()->GetParent(), true);
                // Runs backwards, so B opens before C and each item has its row when its turn
                // comes.
                for (auto it = path.rbegin(); it != path.rend(); ++it)
                    m_tree->ExpandItem(*it, true);
                // Covers the empty path, where the parent is shown but still collapsed.
                if (item->GetParent() && !item->GetParent()->IsExpanded())
                    m_tree->ExpandItem(item->GetParent(), true);
            }
            // Looked up only after the expansions, which change row numbers. An item that still
            // has no row is skipped.
            const int row = m_tree->FindItemIndex(item);
            if (row >= 0)
                m_tree->Rows().SetRowSelected(row, true);
        }
        m_tree->setUpdatesEnabled(true);
    }
    m_tree->viewport()->update();
    if (IDbTreeHost* host = m_tree->GetHost()) {
        host->EnsureFastviewPage();
        m_tree->UpdateFastview(true);
    }
    ShowNotFound(!found);
    // The tree was given the focus above; this makes the dialog the active window once more.
    activateWindow();
}

void TreeFilterDlg::OnClose()
{
    reject();
}

// Escape and the window's close button come here as well, through QDialog. The filter is not
// turned off, so its effect on the tree outlasts the dialog.
void TreeFilterDlg::reject()
{
    m_filter->SetScopeItem(nullptr);
    m_tree->viewport()->update();
    m_tree->setFocus();
    QDialog::reject();
}
