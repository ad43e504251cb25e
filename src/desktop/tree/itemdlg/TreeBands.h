#pragma once

#include "tree/itemdlg/BandRowModel.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/PropertyGridMultiCol.h"

#include <QWidget>

class CBranch;
class I_DB_TreeItem;
class QPushButton;

// The band grid that the bands pages of branches and of cells share: its seven
// columns, its rows from the model and the edits read back into it.
namespace BandGrid {
CPropertyGridMultiColCtrl* Create(QWidget* parent);
void Fill(CPropertyGridMultiColCtrl* grid, const BandRowModel& model, int select);
// Inherited rows give back only their Used box.
void Read(const CPropertyGridMultiColCtrl* grid, BandRowModel& model);
} // namespace BandGrid

// What the bands pages of branches and of cells share around the model: the
// grid, Add and Delete, renaming on double click, the Delete key and the page
// check. Each page keeps its own rule for switching a band off (CanEditCell).
class BandsPageBase : public QWidget, public CListCtrlCallBack, public IInfoTab
{
public:
    BandRowModel& Model() { return m_model; }
    CPropertyGridMultiColCtrl* Grid() const { return m_grid; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }

    void OnAdd();
    void OnDelete();
    // The grid's edits into the model.
    void ReadGrid();

    // IInfoTab: false after the warning about invalid own bands.
    bool CheckPage() override;
    // CListCtrlCallBack
    void OnSelectionChanged() override;
    void OnDoubleClick() override;
    void OnKeyDown(int keyCode) override;

protected:
    // renameInherited: a double click renames inherited rows in the grid too
    // (the cell page does; their names are never written back).
    BandsPageBase(I_DB_TreeItem* item, BandRowModel::InUseFn inUse, bool renameInherited, QWidget* parent);
    void Fill(int select);
    // Whether the row's Used box is ticked now.
    bool IsTicked(int row) const;

    BandRowModel m_model;

private:
    CPropertyGridMultiColCtrl* m_grid;
    QPushButton* m_add;
    QPushButton* m_delete;
    bool m_renameInherited;
};

// The "Bands" page of a branch: its own bands and those it inherits in one grid.
// The rules live in BandRowModel; the grid holds the edits until they are read
// back for the page check and for OK.
class TreeBands : public BandsPageBase
{
    Q_OBJECT
public:
    TreeBands(CBranch* branch, QWidget* parent = nullptr);

    // Writes the page into the branch; changed: the own bands were replaced.
    bool ApplyChanges(bool& changed);

    // Used may be cleared unless limit packs use the band (then a warning).
    bool CanEditCell(int row, int column) override;
};
