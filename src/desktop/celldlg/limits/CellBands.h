#pragma once

#include "tree/itemdlg/TreeBands.h"

#include "common/StringPair.h"

#include <vector>

class CDataCell;
class CDataCellDlg;

// The "Bands" page of one spectrum cell: its own bands and those it inherits,
// in one grid. The rules live in BandRowModel (shared with the branch page);
// bands that the limit-pack page's working packs use are protected.
class CellBands : public BandsPageBase
{
    Q_OBJECT
public:
    CellBands(CDataCellDlg* dialog, const std::vector<CDataCell*>* cells, QWidget* parent = nullptr);

    // Writes the page into the cell; true when its own bands were replaced.
    bool ApplyChanges(bool& bandsChanged, bool& reevaluate);
    // (name, guid) of every band ticked Used, own and inherited, in row order.
    void GetUsedBands(std::vector<CStringPair>& bands);

    // Clearing Used of a band that a pack uses asks first.
    bool CanEditCell(int row, int column) override;

private:
    int PackUsers(const QString& guid) const;

    CDataCellDlg* m_dialog;
    CDataCell* m_cell;
};
