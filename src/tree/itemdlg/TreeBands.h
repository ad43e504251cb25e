#pragma once

#include "tree/itemdlg/BandRowModel.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/PropertyGridMultiCol.h"

#include <QWidget>

class CBranch;
class QPushButton;

// The band grid that the bands pages of branches and of cells share: its seven
// columns, its rows from the model and the edits read back into it.
namespace BandGrid {
CPropertyGridMultiColCtrl* Create(QWidget* parent);
void Fill(CPropertyGridMultiColCtrl* grid, const BandRowModel& model, int select);
// Inherited rows give back only their Used box.
void Read(const CPropertyGridMultiColCtrl* grid, BandRowModel& model);
} // namespace BandGrid

// The "Bands" page of a branch: its own bands and those it inherits in one grid.
// The rules live in BandRowModel; the grid holds the edits until they are read
// back for the page check and for OK.
class TreeBands : public QWidget, public CListCtrlCallBack, public IInfoTab
{
    Q_OBJECT
public:
    TreeBands(CBranch* branch, QWidget* parent = nullptr);

    BandRowModel& Model() { return m_model; }
    CPropertyGridMultiColCtrl* Grid() const { return m_grid; }
    QPushButton* DeleteButton() const { return m_delete; }

    void OnAdd();
    void OnDelete();
    // The grid's edits into the model.
    void ReadGrid();
    // Writes the page into the branch; changed: the own bands were replaced.
    bool ApplyChanges(bool& changed);

    // IInfoTab: false after the warning about invalid own bands.
    bool CheckPage() override;
    // CListCtrlCallBack
    void OnSelectionChanged() override;
    void OnDoubleClick() override;
    void OnKeyDown(int keyCode) override;
    bool CanEditCell(int row, int column) override;

private:
    void Fill(int select);

    BandRowModel m_model;
    CPropertyGridMultiColCtrl* m_grid;
    QPushButton* m_add;
    QPushButton* m_delete;
};
