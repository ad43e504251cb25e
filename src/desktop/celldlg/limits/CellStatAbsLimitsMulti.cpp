/*
 * Edits one set of limits for several cells through copies held in m_groups; nothing reaches the
 * cells until ApplyChanges. OnInitDialog builds the groups once, and UpdateView then either opens
 * a levels editor on the shared pack or, when there is no editable pack, shows the notice and the
 * button. The levels editor holds typed values of its own, so handlers that change the pack and
 * rebuild the view call WriteTool first. The unit box and m_units run in parallel, row for row.
 */
#include "celldlg/limits/CellStatAbsLimitsMulti.h"

#include "celldlg/limits/LimitPackHelpers.h"
#include "celldlg/limits/LimitsTool2.h"

#include "celldlg/DataCellDlg.h"

#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>

CellStatAbsLimitsMulti::CellStatAbsLimitsMulti(CDataCellDlg& dialog, const std::vector<CDataCell*>* cells,
                                               QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_cells(cells)
{
    m_use = new QCheckBox(g_strLimitsPack.UseLimitPack, this);
    m_info = new QLabel(g_strLimitsPack.LimPckIsNotIdentic, this);
    m_info->hide();
    m_newLimits = new QPushButton(g_strLimitsPack.IncludeToAll, this);
    m_newLimits->hide();
    m_unitLabel = new QLabel(g_strCommon.Unit, this);
    m_unit = new QComboBox(this);
    m_placeholder = new QWidget(this);
    // The levels editor fills it and follows its size.
    (new QVBoxLayout(m_placeholder))->setContentsMargins(0, 0, 0, 0);
    m_placeholder->setMinimumSize(320, 60);

    auto* grid = new QGridLayout(this);
    // The use box and the notice share one grid cell, as do the button and the unit label below.
    // UpdateView shows only one of each pair at a time.
    grid->addWidget(m_use, 0, 0);
    grid->addWidget(m_info, 0, 0, 1, 3);
    grid->addWidget(m_newLimits, 1, 0);
    grid->addWidget(m_unitLabel, 1, 0);
    grid->addWidget(m_unit, 2, 0);
    grid->addWidget(m_placeholder, 1, 1, 2, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);

    // clicked and activated fire for user actions only, so UpdateView can set the check mark and
    // the current unit without calling these handlers again.
    connect(m_use, &QCheckBox::clicked, this, &CellStatAbsLimitsMulti::OnUseChanged);
    connect(m_newLimits, &QPushButton::clicked, this, &CellStatAbsLimitsMulti::OnNewLimits);
    connect(m_unit, &QComboBox::activated, this, &CellStatAbsLimitsMulti::OnUnitChosen);
}

// Defined here because the header only forward-declares CLimitsTool2, and the unique_ptr needs the
// full type to delete it.
CellStatAbsLimitsMulti::~CellStatAbsLimitsMulti() = default;

void CellStatAbsLimitsMulti::OnInitDialog()
{
    // A second call must not rebuild the groups, since that would discard edits already made on
    // the page.
    if (m_initialised || !m_cells || m_cells->empty())
        return;
    UnitDesc display;
    const bool hasDisplay = m_dialog.GetLimitsDisplayUnit(display);
    m_groups.Build(*m_cells, hasDisplay ? &display : nullptr);
    if (m_groups.Groups().empty())
        m_groups.MakeDefaultGroup(GetUserSettings().DetectType);
    UnitDesc unit;
    m_cells->front()->GetUnit(unit);
    FillUnitList(unit);
    UpdateView();
    m_initialised = true;
}

void CellStatAbsLimitsMulti::FillUnitList(const UnitDesc& unit)
{
    m_units = m_groups.UnitList(unit, GetUserSettings().UnitsSystem);
    m_unit->clear();
    for (size_t i = 0; i < m_units.size(); ++i)
        m_unit->addItem(GetUnitText(m_units[i]), int(i));
}

// Does nothing while the packs differ, because UpdateView then leaves no editor open.
void CellStatAbsLimitsMulti::WriteTool()
{
    if (m_tool)
        m_tool->WriteToPack();
}

void CellStatAbsLimitsMulti::UpdateView()
{
    LimitsPack* pack = m_groups.EditablePack();
    // The old editor goes first; values not yet written to its pack are lost here. Deleting it
    // also detaches it from the placeholder, so Qt does not delete it a second time.
    m_tool.reset();
    const bool editable = pack != nullptr;
    m_info->setVisible(!editable);
    m_newLimits->setVisible(!editable);
    m_use->setVisible(editable);
    m_unitLabel->setVisible(editable);
    m_unit->setVisible(editable);
    if (!editable)
        return;
    if (m_unit->count() == int(m_units.size())) {
        for (size_t i = 0; i < m_units.size(); ++i) {
            if (m_units[i].IsEqual(pack->unit)) {
                m_unit->setCurrentIndex(int(i));
                break;
            }
        }
    }
    CDataCell* first = m_cells->front();
    m_tool = std::make_unique<CLimitsTool2>(m_placeholder->rect(), pack, first->GetDb(), m_placeholder);
    m_placeholder->layout()->addWidget(m_tool.get());
    m_use->setChecked(pack->ignore == 0);
    const bool used = m_use->isChecked();
    m_unitLabel->setEnabled(used);
    m_unit->setEnabled(used);
    m_tool->setEnabled(used);
}

void CellStatAbsLimitsMulti::OnNewLimits()
{
    if (!m_groups.IncludeToAll())
        return;
    UpdateView();
}

// The pack stores the opposite of the check mark: checked gives ignore 0, unchecked gives 1.
void CellStatAbsLimitsMulti::OnUseChanged()
{
    WriteTool();
    if (!m_groups.Groups().empty())
        m_groups.Groups().front()->pack->ignore = m_use->isChecked() ? 0 : 1;
    UpdateView();
}

void CellStatAbsLimitsMulti::OnUnitChosen(int index)
{
    if (index < 0 || index >= int(m_units.size()) || m_groups.Groups().empty())
        return;
    // The values keep their numbers: this names their unit, it converts nothing.
    m_groups.Groups().front()->pack->unit = m_units[size_t(index)];
}

bool CellStatAbsLimitsMulti::OnParamsUnitChanged()
{
    if (!m_initialised)
        return false;
    UnitDesc unit;
    m_dialog.GetParamsUnit(unit);
    if (IsNoUnitDesc(unit))
        return false;
    WriteTool();
    m_groups.SetUnit(unit);
    // The list must hold the new units before UpdateView looks for the pack's unit in it.
    FillUnitList(unit);
    UpdateView();
    return true;
}

bool CellStatAbsLimitsMulti::CheckPage()
{
    WriteTool();
    return true;
}

bool CellStatAbsLimitsMulti::ApplyChanges()
{
    if (!m_cells || m_cells->empty())
        return false;
    // A page never shown still writes what it would have shown.
    if (!m_initialised)
        OnInitDialog();
    WriteTool();
    return m_groups.Apply();
}
