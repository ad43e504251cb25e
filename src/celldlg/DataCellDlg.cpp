/*
 * Keeps the cells a dialog was opened for, answers for their database from the first one, and
 * drops the untouched mark on a later edit.
 */
#include "celldlg/DataCellDlg.h"

#include "model/DataCell.h"

CDataCellDlg::CDataCellDlg(QWidget* parent, const std::vector<CDataCell*>& cells, ICellDlgOwner* owner)
    : QDialog(parent), m_cells(cells), m_selection(cells), m_owner(owner)
{
    // One cell with a positive ID is enough; null entries are skipped.
    for (const CDataCell* cell : m_cells)
        if (cell && cell->ID > 0)
            m_settingsUntouched = false;
}

CDataCellDlg::~CDataCellDlg() = default;

I_Db* CDataCellDlg::GetDb() const
{
    // Callers must expect nullptr.
    return m_cells.empty() || !m_cells.front() ? nullptr : m_cells.front()->GetDb();
}

void CDataCellDlg::OnParamsEdited()
{
    m_settingsUntouched = false;
}

void CDataCellDlg::GetParamsUnit(UnitDesc& unit) const
{
    unit = UnitDesc();
}

bool CDataCellDlg::GetLimitsDisplayUnit(UnitDesc& unit) const
{
    unit = UnitDesc();
    return false;
}
