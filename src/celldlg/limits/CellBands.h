#pragma once

#include "tree/itemdlg/BandRowModel.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/PropertyGridMultiCol.h"
#include "common/StringPair.h"

#include <QWidget>

#include <vector>

class CDataCell;
class CDataCellDlg;
class QPushButton;

// The "Bands" page of one spectrum cell: its own bands and those it inherits,
// in one grid. The rules live in BandRowModel (shared with the branch page);
// bands that the limit-pack page's working packs use are protected.
class CellBands : public QWidget, public CListCtrlCallBack, public IInfoTab
{
    Q_OBJECT
public:
    CellBands(CDataCellDlg* dialog, const std::vector<CDataCell*>* cells, QWidget* parent = nullptr);

    BandRowModel& Model() { return m_model; }
    CPropertyGridMultiColCtrl* Grid() const { return m_grid; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }

    void OnAdd();
    void OnDelete();
    // The grid's edits into the model.
    void ReadGrid();
    // Writes the page into the cell; true when its own bands were replaced.
    bool ApplyChanges(bool& bandsChanged, bool& reevaluate);
    // (name, guid) of every band ticked Used, own and inherited, in row order.
    void GetUsedBands(std::vector<CStringPair>& bands);

    bool CheckPage() override;
    void OnSelectionChanged() override;
    void OnDoubleClick() override;
    void OnKeyDown(int keyCode) override;
    bool CanEditCell(int row, int column) override;

private:
    void Fill(int select);
    int PackUsers(const QString& guid) const;

    CDataCellDlg* m_dialog;
    CDataCell* m_cell;
    BandRowModel m_model;
    CPropertyGridMultiColCtrl* m_grid;
    QPushButton* m_add;
    QPushButton* m_delete;
};
