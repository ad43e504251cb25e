/*
 * Shows the bands of one cell in a grid and lets the user add, delete, rename and tick them. The
 * grid holds the user's latest edits while m_model holds the rows and their rules, so the handlers
 * that add, delete, apply, list or check first pull the grid into the model with ReadGrid. Adding
 * and deleting then rebuild the grid through Fill. The model calls back into PackUsers to learn
 * how many limit packs refer to a band.
 */
#include "celldlg/limits/CellBands.h"

#include "celldlg/DataCellDlg.h"
#include "celldlg/limits/CellSpecAbsLimits.h"

#include "tree/itemdlg/TreeBands.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyItems.h"
#include "common/DataPaths.h"
#include "graph/GraphUnits.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>

namespace {

constexpr int kUsedColumn = 0;

CDataCell* FirstCell(const std::vector<CDataCell*>* cells)
{
    return cells && !cells->empty() ? cells->front() : nullptr;
}

} // namespace

// Just the first cell is edited. The model's initialiser and its lambda read m_cell, so m_cell
// must stay declared before m_model.
CellBands::CellBands(CDataCellDlg* dialog, const std::vector<CDataCell*>* cells, QWidget* parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_cell(FirstCell(cells))
    , m_model(m_cell, [cell = m_cell](const QString& guid, QString& report) {
        return IsBandInUse(guid, cell, &report);
    })
    , m_grid(BandGrid::Create(this))
    , m_add(new QPushButton(g_strCommon.Add, this))
    , m_delete(new QPushButton(g_strCommon.Delete, this))
{
    m_add->setGeometry(404, 214, 80, 28);
    m_delete->setGeometry(492, 214, 80, 28);
    setMinimumSize(580, 250);
    m_model.SetPackUsers([this](const QString& guid) { return PackUsers(guid); });
    m_grid->SetCallBack(this);
    connect(m_add, &QPushButton::clicked, this, &CellBands::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CellBands::OnDelete);
    if (m_cell)
        m_model.Load();
    // Runs without a cell too, so that the Delete button gets its state.
    Fill(-1);
}

int CellBands::PackUsers(const QString& guid) const
{
    CellSpecAbsLimits* limits = m_dialog ? m_dialog->SpecLimitsPage() : nullptr;
    if (!limits)
        return 0;
    int users = 0;
    if (!limits->IsInitialised()) {
        // A limit page not shown yet works on copies it has not made: the cell's own packs.
        std::vector<LimitsPack*> packs;
        GetLimitPacks(m_cell, packs, true);
        for (const LimitsPack* pack : packs)
            users += pack && pack->bandGuid == guid ? 1 : 0;
        return users;
    }
    // From here on the limits page has its own list, which counts instead of the cell's packs.
    for (const auto& pack : limits->List().Packs()) {
        if (pack && pack->bandGuid == guid)
            ++users;
    }
    return users;
}

void CellBands::Fill(int select)
{
    BandGrid::Fill(m_grid, m_model, select);
    OnSelectionChanged();
}

void CellBands::ReadGrid()
{
    BandGrid::Read(m_grid, m_model);
}

void CellBands::OnAdd()
{
    QString name = g_strBands.Band;
    if (!TreeDlgPrompts::Name(this, g_strBands.AddBand, g_strCommon.Name, name))
        return;
    // Fill rebuilds the grid from the model, so edits not read back before it would be lost.
    ReadGrid();
    const int at = m_model.Add(name, GetUserSettings().DetectType, GetFreqUnitType(), CreateGuidString());
    Fill(at);
}

void CellBands::OnDelete()
{
    std::vector<int> rows;
    // The row numbers index the model as well, so grid and model must keep the same row order.
    m_grid->GetSelectedRows(rows);
    ReadGrid();
    QString warning;
    m_model.Delete(rows, warning);
    if (!warning.isEmpty())
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, warning);
    // The grid is refilled whether or not the model gave a warning.
    Fill(-1);
}

bool CellBands::ApplyChanges(bool& bandsChanged, bool& reevaluate)
{
    // Both flags are reset before the early return, so a page without a cell reports no change at
    // all.
    bandsChanged = false;
    reevaluate = false;
    if (!m_cell)
        return false;
    ReadGrid();
    return m_model.ApplyChanges(bandsChanged, &reevaluate);
}

void CellBands::GetUsedBands(std::vector<CStringPair>& bands)
{
    bands.clear();
    ReadGrid();
    for (const BandRow& r : m_model.Rows()) {
        if (r.used)
            bands.emplace_back(r.name, r.guid);
    }
}

bool CellBands::CheckPage()
{
    ReadGrid();
    const QString message = m_model.Validate();
    if (message.isEmpty())
        return true;
    ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, message);
    return false;
}

void CellBands::OnSelectionChanged()
{
    m_delete->setEnabled(m_grid->CanDeleteSelection());
}

void CellBands::OnDoubleClick()
{
    std::vector<int> rows;
    m_grid->GetSelectedRows(rows);
    if (rows.empty())
        return;
    CPropGridRow* row = m_grid->RowAt(rows.front());
    // The cast is unchecked: column 1 must hold a CEditTextProperty.
    auto* cell = row ? static_cast<CEditTextProperty*>(row->CellAt(1)) : nullptr;
    if (!cell)
        return;
    QString name = cell->GetValue();
    if (TreeDlgPrompts::Name(this, g_strCommon.ChangeName, g_strCommon.NewName, name)) {
        // Grid and model both get the new name; with the model alone changed, the next ReadGrid
        // would bring the old one back.
        cell->SetValue(name);
        m_model.Rename(rows.front(), name);
        m_grid->viewport()->update();
    }
}

void CellBands::OnKeyDown(int keyCode)
{
    if (keyCode == MultiColGridRules::kDeleteKey)
        OnDelete();
}

bool CellBands::CanEditCell(int row, int column)
{
    if (column != kUsedColumn)
        return true;
    const CPropGridRow* r = m_grid->RowAt(row);
    // A band not ticked at this moment can be ticked without a question; the user is asked just
    // when a tick is about to go from a band that a pack uses.
    if (!r || !static_cast<CCheckBoxProperty*>(r->CellAt(0))->value)
        return true;
    if (!m_model.IsUsedByPack(row))
        return true;
    return TreeDlgPrompts::Ask(this, g_strCommon.Warning, g_strBands.Msg_BndUsedInLimPck, true);
}
