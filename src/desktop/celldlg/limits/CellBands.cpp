/*
 * Puts the bands of the first cell in the dialog's list into the shared grid and links that grid
 * with the limit-pack page. The model learns from PackUsers how many packs use a band, and
 * CanEditCell turns such a use into a question before the tick goes. ApplyChanges and GetUsedBands
 * call ReadGrid first, because both work on the model's rows.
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

// The base is built before m_cell exists, so the cell is looked up anew for each use; with a null
// or empty list each of them gets null and no bands are loaded.
CellBands::CellBands(CDataCellDlg* dialog, const std::vector<CDataCell*>* cells, QWidget* parent)
    : BandsPageBase(
          FirstCell(cells),
          [cell = FirstCell(cells)](const QString& guid, QString& report) { return IsBandInUse(guid, cell, &report); },
          true, parent)
    , m_dialog(dialog)
    , m_cell(FirstCell(cells))
{
    m_model.SetPackUsers([this](const QString& guid) { return PackUsers(guid); });
    if (m_cell)
        m_model.Load();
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
    // The working packs count here, applied or not, so deleting a pack on the limit page lowers
    // the count at once.
    for (const auto& pack : limits->List().Packs()) {
        if (pack && pack->bandGuid == guid)
            ++users;
    }
    return users;
}

bool CellBands::ApplyChanges(bool& bandsChanged, bool& reevaluate)
{
    // Both flags are cleared up front, so a caller without a cell reads false from them.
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

bool CellBands::CanEditCell(int row, int column)
{
    if (column != kUsedColumn || !IsTicked(row) || !m_model.IsUsedByPack(row))
        return true;
    return TreeDlgPrompts::Ask(this, g_strCommon.Warning, g_strBands.Msg_BndUsedInLimPck, true);
}
