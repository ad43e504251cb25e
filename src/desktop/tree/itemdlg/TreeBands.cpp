/*
 * Shows a BandRowModel in a grid of seven columns and carries the user's edits back into it. Grid
 * line and model row correspond by index. Between a fill and the next read the grid holds the
 * newer values, so adding and deleting first read the grid, then change the model and fill the
 * grid again. TreeBands puts the page of a branch on top of this shared base and refuses to clear
 * Used while limit packs need the band.
 */
#include "tree/itemdlg/TreeBands.h"

#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyItems.h"
#include "common/DataPaths.h"
#include "graph/GraphUnits.h"
#include "model/Branch.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>

namespace {

constexpr int kUsedColumn = 0;

// Pairs text and value by position; values must be at least as long as texts, since the index is
// not checked.
TextIntList Choices(const QStringList& texts, const std::vector<int>& values)
{
    TextIntList list;
    for (int i = 0; i < texts.size(); ++i)
        list.emplace_back(texts[i], values[size_t(i)]);
    return list;
}

} // namespace

namespace BandGrid {

// The column numbers add up to 1.0, so a wider column has to take its share from another. The
// column order is also the cell order in Fill and Read.
CPropertyGridMultiColCtrl* Create(QWidget* parent)
{
    return new CPropertyGridMultiColCtrl(QRect(8, 8, 564, 200), parent,
                                         {{0.09, g_strCommon.Used},
                                          {0.26, g_strCommon.Name},
                                          {0.1, g_strCommon.Min},
                                          {0.1, g_strCommon.Max},
                                          {0.172, g_strCommon.DetectType},
                                          {0.1, g_strCommon.Unit},
                                          {0.178, g_strCommon.InheritedFroml}});
}

// Rebuilds every line, so edits not yet read into the model are lost. A negative select leaves the
// selection alone.
void Fill(CPropertyGridMultiColCtrl* grid, const BandRowModel& model, int select)
{
    grid->RemoveAllRows();
    const TextIntList detects = Choices(BandRowModel::DetectTexts(), BandRowModel::DetectValues());
    const TextIntList units = Choices(BandRowModel::UnitTexts(), {1, 2, 3, 4, 5});
    for (const BandRow& r : model.Rows()) {
        auto* row = new CPropGridRow(-1, r.guid, 0, r.editable ? 1 : 0);
        // Read casts the cells by position without checking their type, so a change in order or
        // type here has to be repeated there.
        row->AddCell(new CCheckBoxProperty(grid, g_strCommon.Used, r.used));
        row->AddCell(new CEditTextProperty(grid, g_strCommon.Name, r.name, true));
        row->AddCell(new CEditDblProperty(grid, g_strCommon.Min, r.min, 0, 100000, nullptr));
        row->AddCell(new CEditDblProperty(grid, g_strCommon.Max, r.max, 0, 100000, nullptr));
        row->AddCell(new CComboTextDataProperty(grid, g_strCommon.DetectType, detects, r.detect, nullptr));
        row->AddCell(new CComboTextDataProperty(grid, g_strCommon.Unit, units, r.unit, nullptr));
        row->AddCell(new CStaticProperty(grid, g_strCommon.InheritedFroml, r.inheritedFrom, r.ownerId));
        grid->InsertRow(row, grid->RowCount());
    }
    if (select >= 0)
        grid->SelectRow(select);
}

void Read(const CPropertyGridMultiColCtrl* grid, BandRowModel& model)
{
    for (int i = 0; i < grid->RowCount(); ++i) {
        BandRow* r = model.Row(i);
        const CPropGridRow* row = grid->RowAt(i);
        if (!r || !row)
            continue;
        r->used = static_cast<CCheckBoxProperty*>(row->CellAt(0))->value;
        // An inherited row's other cells are ignored, so a name changed in the grid gives way to
        // the model's name at the next Fill.
        if (!r->editable)
            continue;
        r->name = static_cast<CEditTextProperty*>(row->CellAt(1))->GetValue();
        r->min = static_cast<CEditDblProperty*>(row->CellAt(2))->value;
        r->max = static_cast<CEditDblProperty*>(row->CellAt(3))->value;
        r->detect = static_cast<CComboTextDataProperty*>(row->CellAt(4))->GetSelectedData();
        r->unit = static_cast<CComboTextDataProperty*>(row->CellAt(5))->GetSelectedData();
    }
}

} // namespace BandGrid

// The grid starts without rows: the derived page loads the model and calls Fill in its own
// constructor.
BandsPageBase::BandsPageBase(I_DB_TreeItem* item, BandRowModel::InUseFn inUse, bool renameInherited,
                             QWidget* parent)
    : QWidget(parent)
    , m_model(item, std::move(inUse))
    , m_grid(BandGrid::Create(this))
    , m_add(new QPushButton(g_strCommon.Add, this))
    , m_delete(new QPushButton(g_strCommon.Delete, this))
    , m_renameInherited(renameInherited)
{
    m_add->setGeometry(404, 214, 80, 28);
    m_delete->setGeometry(492, 214, 80, 28);
    setMinimumSize(580, 250);
    m_grid->SetCallBack(this);
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

void BandsPageBase::Fill(int select)
{
    BandGrid::Fill(m_grid, m_model, select);
    // Delete's enabled state is refreshed by hand to match the selection after the refill.
    OnSelectionChanged();
}

void BandsPageBase::ReadGrid()
{
    BandGrid::Read(m_grid, m_model);
}

void BandsPageBase::OnAdd()
{
    QString name = g_strBands.Band;
    if (!TreeDlgPrompts::Name(this, g_strBands.AddBand, g_strCommon.Name, name))
        return;
    // Reading comes after the prompt, so cancelling changes nothing, and before Add, so that
    // pending edits survive the refill and edited names count for the new row's place.
    ReadGrid();
    const int at = m_model.Add(name, GetUserSettings().DetectType, GetFreqUnitType(), CreateGuidString());
    Fill(at);
}

void BandsPageBase::OnDelete()
{
    // The selection is fetched first because the refill at the end discards the lines it refers
    // to.
    std::vector<int> rows;
    m_grid->GetSelectedRows(rows);
    ReadGrid();
    QString warning;
    m_model.Delete(rows, warning);
    // A warning does not mean that nothing was deleted: selected bands that no pack uses are gone
    // by now.
    if (!warning.isEmpty())
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, warning);
    Fill(-1);
}

bool BandsPageBase::CheckPage()
{
    ReadGrid();
    const QString message = m_model.Validate();
    if (message.isEmpty())
        return true;
    ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, message);
    return false;
}

void BandsPageBase::OnSelectionChanged()
{
    m_delete->setEnabled(m_grid->CanDeleteSelection());
}

void BandsPageBase::OnDoubleClick()
{
    std::vector<int> rows;
    m_grid->GetSelectedRows(rows);
    if (rows.empty())
        return;
    CPropGridRow* row = m_grid->RowAt(rows.front());
    // Of several selected lines only the first is renamed.
    const bool renames = row && (row->editable || m_renameInherited);
    auto* cell = renames ? static_cast<CEditTextProperty*>(row->CellAt(1)) : nullptr;
    if (!cell)
        return;
    QString name = cell->GetValue();
    if (TreeDlgPrompts::Name(this, g_strCommon.ChangeName, g_strCommon.NewName, name)) {
        // The name goes into both the cell and the model, which avoids a refill that would drop
        // other pending edits. For an inherited row Rename refuses, so the new name lives in the
        // grid alone.
        cell->SetValue(name);
        m_model.Rename(rows.front(), name);
        m_grid->viewport()->update();
    }
}

// The key bypasses the button's enabled state; Delete in the model drops inherited rows itself and
// does nothing for an empty selection.
void BandsPageBase::OnKeyDown(int keyCode)
{
    if (keyCode == MultiColGridRules::kDeleteKey)
        OnDelete();
}

// Asks the grid rather than the model, whose flag may be older than the last click.
bool BandsPageBase::IsTicked(int row) const
{
    const CPropGridRow* r = m_grid->RowAt(row);
    return r && static_cast<CCheckBoxProperty*>(r->CellAt(0))->value;
}

// Both the callback and the model keep the branch pointer, so the branch must outlive the page.
TreeBands::TreeBands(CBranch* branch, QWidget* parent)
    : BandsPageBase(
          branch, [branch](const QString& guid, QString& report) { return IsBandInUse(guid, branch, &report); }, false,
          parent)
{
    m_model.Load();
    Fill(-1);
}

// No re-evaluation flag is requested, so the model's comparison stops at the first difference.
bool TreeBands::ApplyChanges(bool& changed)
{
    ReadGrid();
    return m_model.ApplyChanges(changed);
}

bool TreeBands::CanEditCell(int row, int column)
{
    // A ticked box is about to be cleared, which is the one edit that needs the model's consent;
    // ticking and other columns pass.
    if (column != kUsedColumn || !IsTicked(row))
        return true;
    QString warning;
    if (m_model.CanSwitchOff(row, warning))
        return true;
    ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, warning);
    return false;
}
