#include "celldlg/limits/CellBands.h"

#include "celldlg/DataCellDlg.h"
#include "celldlg/limits/CellSpecAbsLimits.h"

#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyItems.h"
#include "common/DataPaths.h"
#include "graph/GraphUnits.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QPushButton>

namespace {

constexpr int kUsedColumn = 0;

TextIntList Choices(const QStringList& texts, const std::vector<int>& values)
{
    TextIntList list;
    for (int i = 0; i < texts.size(); ++i)
        list.emplace_back(texts[i], values[size_t(i)]);
    return list;
}

CDataCell* FirstCell(const std::vector<CDataCell*>* cells)
{
    return cells && !cells->empty() ? cells->front() : nullptr;
}

} // namespace

CellBands::CellBands(CDataCellDlg* dialog, const std::vector<CDataCell*>* cells, QWidget* parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_cell(FirstCell(cells))
    , m_model(m_cell, [cell = m_cell](const QString& guid, QString& report) {
        return IsBandInUse(guid, cell, &report);
    })
    , m_grid(new CPropertyGridMultiColCtrl(QRect(8, 8, 564, 200), this,
                                           {{0.09, g_strCommon.Used},
                                            {0.26, g_strCommon.Name},
                                            {0.1, g_strCommon.Min},
                                            {0.1, g_strCommon.Max},
                                            {0.172, g_strCommon.DetectType},
                                            {0.1, g_strCommon.Unit},
                                            {0.178, g_strCommon.InheritedFroml}}))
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
    Fill(-1);
}

int CellBands::PackUsers(const QString& guid) const
{
    CellSpecAbsLimits* limits = m_dialog ? m_dialog->SpecLimitsPage() : nullptr;
    if (!limits)
        return 0;
    int users = 0;
    for (const auto& pack : limits->List().Packs()) {
        if (pack && pack->bandGuid == guid)
            ++users;
    }
    return users;
}

void CellBands::Fill(int select)
{
    m_grid->RemoveAllRows();
    const TextIntList detects = Choices(BandRowModel::DetectTexts(), BandRowModel::DetectValues());
    const TextIntList units = Choices(BandRowModel::UnitTexts(), {1, 2, 3, 4, 5});
    for (const BandRow& r : m_model.Rows()) {
        auto* row = new CPropGridRow(-1, r.guid, 0, r.editable ? 1 : 0);
        row->AddCell(new CCheckBoxProperty(m_grid, g_strCommon.Used, r.used));
        row->AddCell(new CEditTextProperty(m_grid, g_strCommon.Name, r.name, true));
        row->AddCell(new CEditDblProperty(m_grid, g_strCommon.Min, r.min, 0, 100000, nullptr));
        row->AddCell(new CEditDblProperty(m_grid, g_strCommon.Max, r.max, 0, 100000, nullptr));
        row->AddCell(new CComboTextDataProperty(m_grid, g_strCommon.DetectType, detects, r.detect, nullptr));
        row->AddCell(new CComboTextDataProperty(m_grid, g_strCommon.Unit, units, r.unit, nullptr));
        row->AddCell(new CStaticProperty(m_grid, g_strCommon.InheritedFroml, r.inheritedFrom, r.editable ? -1 : r.ownerId));
        m_grid->InsertRow(row, m_grid->RowCount());
    }
    if (select >= 0)
        m_grid->SelectRow(select);
    OnSelectionChanged();
}

void CellBands::ReadGrid()
{
    for (int i = 0; i < m_grid->RowCount(); ++i) {
        BandRow* r = m_model.Row(i);
        const CPropGridRow* row = m_grid->RowAt(i);
        if (!r || !row)
            continue;
        r->used = static_cast<CCheckBoxProperty*>(row->CellAt(0))->value;
        if (r->editable) {
            r->name = static_cast<CEditTextProperty*>(row->CellAt(1))->GetValue();
            r->min = static_cast<CEditDblProperty*>(row->CellAt(2))->value;
            r->max = static_cast<CEditDblProperty*>(row->CellAt(3))->value;
            r->detect = static_cast<CComboTextDataProperty*>(row->CellAt(4))->GetSelectedData();
            r->unit = static_cast<CComboTextDataProperty*>(row->CellAt(5))->GetSelectedData();
        }
    }
}

void CellBands::OnAdd()
{
    QString name = g_strBands.Band;
    if (!TreeDlgPrompts::Name(this, g_strBands.AddBand, g_strCommon.Name, name))
        return;
    ReadGrid();
    const int at = m_model.Add(name, GetUserSettings().DetectType, GetFreqUnitType(), CreateGuidString());
    Fill(at);
}

void CellBands::OnDelete()
{
    std::vector<int> rows;
    m_grid->GetSelectedRows(rows);
    ReadGrid();
    QString warning;
    m_model.Delete(rows, warning);
    if (!warning.isEmpty())
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, warning);
    Fill(-1);
}

bool CellBands::ApplyChanges(bool& bandsChanged, bool& reevaluate)
{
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
    auto* cell = row ? static_cast<CEditTextProperty*>(row->CellAt(1)) : nullptr;
    if (!cell)
        return;
    QString name = cell->GetValue();
    if (TreeDlgPrompts::Name(this, g_strCommon.ChangeName, g_strCommon.NewName, name)) {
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
    if (!r || !static_cast<CCheckBoxProperty*>(r->CellAt(0))->value)
        return true;
    if (!m_model.IsUsedByPack(row))
        return true;
    return TreeDlgPrompts::Ask(this, g_strCommon.Warning, g_strBands.Msg_BndUsedInLimPck, true);
}
