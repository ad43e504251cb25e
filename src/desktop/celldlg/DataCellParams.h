#pragma once

#include "celldlg/CellParamRows.h"

#include "app/controls/MyTabCtrl.h"

#include <QWidget>

class CDataCellDlg;
class CellMeasDef;
class CPropertyGridCtrl;
struct SubTypeRec;

// The "Properties" page of the data-cell dialog: the rows of CellParamRows in a
// property grid. Each edit goes through the rows' checks, then the grid is rebuilt.
class CDataCellParams : public QWidget, public IInfoTab, public ITabPageInit
{
    Q_OBJECT
public:
    CDataCellParams(CDataCellDlg& dlg, QWidget* parent);
    ~CDataCellParams() override;

    // ITabPageInit: the first call adapts new cells' units and fills the rows.
    void OnInitDialog() override;
    // IInfoTab: refuses, naming the row, while a row to be written holds a value its cells cannot take.
    bool CheckPage() override;

    void FillRows();
    bool ApplyTemplate(const SubTypeRec* rec);
    // Reports texts that are not numbers and stores their fallbacks.
    void CollectConditions(CellMeasDef& def);
    void ApplyChanges();
    UnitDesc GetChosenUnit() const { return m_rows.GetChosenUnit(); }
    int GetTemplateId() const { return m_rows.GetTemplateId(); }
    void SetTemplateId(int id) { m_rows.SetTemplateId(id); }
    CellParamRows& Rows() { return m_rows; }
    CPropertyGridCtrl* Grid() const { return m_grid; }

    // A row's editor delivered text (queued: the grid is rebuilt afterwards).
    void OnRowEdited(int row, const QString& text);
    // How many edits were refused so far (each with its message).
    int RefusedEdits() const { return m_refusedEdits; }

private:
    void ShowRows();

    CDataCellDlg& m_dlg;
    CellParamRows m_rows;
    CPropertyGridCtrl* m_grid;
    bool m_initialised = false;
    int m_refusedEdits = 0;
};
