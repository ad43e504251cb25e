// Operations the database interface answers itself, for every back end: a back
// end that does not implement them (the fake here, a server back end) gets the
// same answers as the SQLite one.
#include "support/FakeDb.h"

#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/DataCellFactory.h"
#include "common/TimeValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Lists one stored record at a fixed time, and answers the two limit-group
// reads with the id they were asked for.
class ListingDb : public FakeDb
{
public:
    bool ListDynRecords(CDataCell*, DynRecordEntry*& entries, int& count, I_InfoWnd*, double, double) override
    {
        ++Lists;
        entries = new DynRecordEntry[1];
        entries[0].Id = 3;
        entries[0].Time = FileTimeToTimestamp(Stored);
        count = 1;
        return true;
    }
    bool ReadCellLimitGroups(int cellId, int kind, std::vector<LimitGroupRec>& groups) override
    {
        Reads.emplace_back(cellId, kind);
        return Answer(cellId, groups);
    }
    bool ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) override
    {
        Reads.emplace_back(0, -1);
        return Answer(0, groups);
    }

    FILETIME Stored = TimeValueToFileTime(6.5e11 + 1234.0);
    int Lists = 0;
    bool FailReads = false;
    std::vector<std::pair<int, int>> Reads; // cell id and kind; 0, -1 for all

private:
    bool Answer(int id, std::vector<LimitGroupRec>& groups) const
    {
        LimitGroupRec group;
        group.DataCellId = id;
        groups.push_back(group); // a failed read leaves what it had read so far
        return !FailReads;
    }
};

TEST(DbInterfaceOwnBodies, TableNamesFollowTheRouteFormat)
{
    struct Case
    {
        int routeFormat;
        bool withCell;
        const char* stat;
        const char* dyn;
    };
    const std::vector<Case> cases = {
        {1, true, "Tbl_Cell_Stats", "Tbl_Cell_Dyns"},
        {1, false, "Tbl_Cell_Stats", "Tbl_Cell_Dyns"},
        {0, true, "Tbl_Cell_Stat_42", "Tbl_Cell_Dyn_42"},
        {2, true, "Tbl_Cell_Stat_42", "Tbl_Cell_Dyn_42"},
        {0, false, "", ""},
    };
    ListingDb db;
    std::unique_ptr<CDataCell> cell(CreateDataCell(1, &db, nullptr));
    ASSERT_TRUE(cell);
    cell->ID = 42;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routeFormat);
        db.Route_Format = c.routeFormat;
        CDataCell* asked = c.withCell ? cell.get() : nullptr;
        EXPECT_EQ(db.GetStatTableName(asked).toStdString(), c.stat);
        EXPECT_EQ(db.GetDynTableName(asked).toStdString(), c.dyn);
    }
}

TEST(DbInterfaceOwnBodies, RecordAtTimeIsFoundInTheCellsHeaders)
{
    ListingDb db;
    std::unique_ptr<CDataCell> spectrum(CreateDataCell(7, &db, nullptr));
    std::unique_ptr<CDataCell> wideband(CreateDataCell(1, &db, nullptr));
    ASSERT_TRUE(spectrum && wideband);
    const FILETIME other = TimeValueToFileTime(6.5e11 + 1235.0);

    struct Case
    {
        const char* name;
        CDataCell* cell;
        FILETIME time;
        bool found;
        int lists; // header lists read so far
    };
    const std::vector<Case> cases = {
        {"static cell", wideband.get(), db.Stored, false, 0},
        {"no cell", nullptr, db.Stored, false, 0},
        {"headers read through the cell", spectrum.get(), db.Stored, true, 1},
        {"a millisecond later, from the cache", spectrum.get(), other, false, 1},
        {"the same time again, from the cache", spectrum.get(), db.Stored, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.HasDynRecordAtTime(c.cell, c.time), c.found);
        EXPECT_EQ(db.Lists, c.lists);
    }
}

TEST(DbInterfaceOwnBodies, ReadLimitGroupsChoosesTheReadByCellId)
{
    struct Case
    {
        int cellId;
        bool fail;
        std::pair<int, int> read;
        size_t groups;
    };
    const std::vector<Case> cases = {
        {7, false, {7, 4}, 1},  // the cell's groups of every kind
        {0, false, {0, -1}, 1}, // every group
        {-3, false, {0, -1}, 1},
        {7, true, {7, 4}, 0}, // a failed read gives no groups
        {0, true, {0, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellId);
        ListingDb db;
        db.FailReads = c.fail;
        std::vector<LimitGroupRec> groups;
        EXPECT_EQ(db.ReadLimitGroups(c.cellId, groups), !c.fail);
        ASSERT_EQ(db.Reads.size(), 1u);
        EXPECT_EQ(db.Reads[0], c.read);
        EXPECT_EQ(groups.size(), c.groups);
    }
}

} // namespace
