#pragma once

#include "celldlg/limits/StatPackGroups.h"

#include "app/controls/MyTabCtrl.h"

#include <QWidget>

#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CLimitsTool2;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The limit page of static cells: one pack for every edited cell, editable
// while their packs agree; "New Limits" gives them one pack when they do not.
// It edits copies; ApplyChanges on the dialog's OK writes them.
class CellStatAbsLimitsMulti : public QWidget, public IInfoTab, public ITabPageInit
{
    Q_OBJECT
public:
    CellStatAbsLimitsMulti(CDataCellDlg& dialog, const std::vector<CDataCell*>* cells, QWidget* parent);
    ~CellStatAbsLimitsMulti() override;

    void OnInitDialog() override;
    bool CheckPage() override;
    // True when stored values must be evaluated again.
    bool ApplyChanges();
    // The parameter page changed the cells' unit; false before the page was
    // shown or for "no unit".
    bool OnParamsUnitChanged();

    CStatPackGroups& Groups() { return m_groups; }
    QCheckBox* UseBox() const { return m_use; }
    QLabel* InfoText() const { return m_info; }
    QPushButton* NewLimitsButton() const { return m_newLimits; }
    QComboBox* UnitCombo() const { return m_unit; }
    CLimitsTool2* Tool() const { return m_tool.get(); }

    void OnNewLimits();
    void OnUseChanged();
    void OnUnitChosen(int index);

private:
    void FillUnitList(const UnitDesc& unit);
    void UpdateView();
    void WriteTool();

    CDataCellDlg& m_dialog;
    const std::vector<CDataCell*>* m_cells;
    CStatPackGroups m_groups;
    std::vector<UnitDesc> m_units;
    std::unique_ptr<CLimitsTool2> m_tool;
    bool m_initialised = false;
    QCheckBox* m_use = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_newLimits = nullptr;
    QLabel* m_unitLabel = nullptr;
    QComboBox* m_unit = nullptr;
    QWidget* m_placeholder = nullptr;
};
