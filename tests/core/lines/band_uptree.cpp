// The band of a guid found on an item or its nearest ancestor.

#include "lines/RecSpec.h"

#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Leaves branchId unset, so the owner ids 1 and 2 expected below must come from the lookup.
std::unique_ptr<BandXml> Band(const QString& guid, const QString& name)
{
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = name;
    return band;
}

// The list holds unique_ptr and cannot be copied, so callers move theirs in and lose it.
void Give(I_DB_TreeItem* item, std::vector<std::unique_ptr<BandXml>> bands)
{
    item->SetBands(bands);
}

} // namespace

TEST(FindBandXmlUpTree, NearestOwnerWins)
{
    // The tree has no database; ids are set by hand because nothing is saved.
    CBranch root(nullptr, nullptr, kBranchPlain);
    root.ID = 1;
    auto* machine = new CBranch(nullptr, &root, kBranchMachine);
    machine->ID = 2;
    root.AddChild(machine);
    auto* point = new CBranch(nullptr, machine, kBranchMeasPoint1D);
    point->ID = 3;
    machine->AddChild(point);
    CDataCell* cell = CreateDataCell(DCK_Spec, nullptr, point);
    point->AddChild(cell);

    std::vector<std::unique_ptr<BandXml>> rootBands;
    rootBands.push_back(Band("shared", "root shared"));
    rootBands.push_back(Band("top", "root only"));
    Give(&root, std::move(rootBands));
    std::vector<std::unique_ptr<BandXml>> machineBands;
    // The same guid as on the root under another name, which shows where the search stopped.
    machineBands.push_back(Band("shared", "machine shared"));
    Give(machine, std::move(machineBands));
    std::vector<std::unique_ptr<BandXml>> cellBands;
    cellBands.push_back(Band("own", "cell own"));
    Give(cell, std::move(cellBands));

    struct Row
    {
        I_DB_TreeItem* from;
        QString guid;
        QString name; // empty: none found
        // The id of the branch that owns the band, or -1 when the cell itself owns it; the 0 in
        // rows without a result is not checked.
        int branchId;
    };
    const Row rows[] = {
        {cell, "own", "cell own", -1},
        {cell, "shared", "machine shared", 2},
        {cell, "top", "root only", 1},
        {point, "shared", "machine shared", 2},
        {&root, "shared", "root shared", 1},
        {machine, "own", "", 0},
        {cell, "missing", "", 0},
        {cell, "", "", 0},
        {nullptr, "own", "", 0},
    };
    // The search only climbs: the machine does not find the band of the cell below it, while the
    // point, having no bands, gets the machine's. A null start simply finds nothing.
    for (const Row& row : rows) {
        std::unique_ptr<BandXml> found = FindBandXmlUpTree(row.from, row.guid);
        EXPECT_EQ(found != nullptr, !row.name.isEmpty()) << row.guid.toStdString();
        if (!found)
            continue;
        EXPECT_EQ(found->name, row.name);
        EXPECT_EQ(found->branchId, row.branchId) << row.name.toStdString();
    }
}
