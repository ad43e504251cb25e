/*
 * Checks that the tree in memory picks up rows that another connection has changed. A refresh
 * compares the time stamps of the items with those in the database and rereads the items that
 * differ. The tests on Refresh run twice, with stamps read by table and item by item, and must
 * give equal results. The table that finds a stamp by its row id is tested on its own at the end.
 */
#include "PlantFixture.h"

#include "tree/TreeRefresh.h"

#include "model/dbinterface/ModifiedStamps.h"
#include "model/dbinterface/SeverityRec.h"

namespace {

// The same back end without the one-read-per-table stamps: the refresh asks
// item by item, and must come to the same result.
class PerItemDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    // Calls the base version by name, which passes over the one of DB_SQLite.
    bool ReadModifiedStamps(ModifiedStamps& stamps) override { return I_Db::ReadModifiedStamps(stamps); }
};

// Plant / M (P: A, B), with a second connection on the file.
class Refresh : public PlantFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // The test's parameter picks the back end: true for the usual one, false for the one that asks
    // item by item.
    std::unique_ptr<DB_SQLite> CreateDb() override
    {
        if (GetParam())
            return PlantFixture::CreateDb();
        return std::make_unique<PerItemDb>(QStringLiteral("plant"), &sink);
    }
    void SetUp() override
    {
        PlantFixture::SetUp();
        m = AddBranch(Root(), kBranchMachine, "M");
        p = AddBranch(m, kBranchMeasPoint1D, "P");
        a = AddCell(p, DCK_Wideband, "A");
        b = AddCell(p, DCK_Wideband, "B");
        // A connection of its own on the same file, so its changes go past the tree in memory.
        raw = std::make_unique<dbtest::RawFile>(path);
        // What the tree holds differs from the rows: a re-read shows.
        for (I_DB_TreeItem* item : std::vector<I_DB_TreeItem*>{Root(), m, p, a, b})
            item->Name = "local";
    }
    void TearDown() override
    {
        // The second connection is closed before the base fixture cleans up the file.
        raw.reset();
        PlantFixture::TearDown();
    }
    bool Exec(const QString& sql) { return raw->Exec(sql); }
    // The names in the order root, M, P, A, B. "local" means that an item wasn't read again, its
    // own name that it was.
    QString Names() const
    {
        QStringList names;
        for (const I_DB_TreeItem* item : std::vector<const I_DB_TreeItem*>{Root(), m, p, a, b})
            names << item->Name;
        return names.join(' ');
    }

    CBranch *m{}, *p{};
    CDataCell *a{}, *b{};
    std::unique_ptr<dbtest::RawFile> raw;
};

// Each case changes rows from outside and lists which items must have been read again. The table
// also fixes how exact the comparison of stamps is.
TEST_P(Refresh, RowsChangedByAnotherConnectionAreReread)
{
    struct Case
    {
        const char* what;
        QString sql; // {A} the id of A, {M} of M
        bool changed;
        QString names;
    };
    // A cell's stamp may be off by 1 ms without a reread, but 2 ms count in either direction. For
    // a branch 1 ms is enough. A branch whose row is gone stays as it is and isn't reported, while
    // the cells below it are still compared.
    const Case cases[] = {
        {"nothing changed", "", false, "local local local local local"},
        {"a cell's stamp 1 ms later", "UPDATE Tbl_Cell SET Modified = Modified + 1 WHERE ID = {A}", false,
         "local local local local local"},
        {"a cell's stamp 2 ms later", "UPDATE Tbl_Cell SET Modified = Modified + 2 WHERE ID = {A}", true,
         "local local local A local"},
        {"a cell's stamp 2 ms earlier", "UPDATE Tbl_Cell SET Modified = Modified - 2 WHERE ID = {A}", true,
         "local local local A local"},
        {"a branch's stamp", "UPDATE Tbl_Tree SET Modified = Modified + 1 WHERE ID = {M}", true,
         "local M local local local"},
        {"the branch's row deleted", "DELETE FROM Tbl_Tree WHERE ID = {M}", false, "local local local local local"},
        {"a deleted branch's cell still changes", "DELETE FROM Tbl_Tree WHERE ID = {M}; "
                                                   "UPDATE Tbl_Cell SET Modified = Modified + 5 WHERE ID = {A}",
         true, "local local local A local"},
    };
    for (const Case& c : cases) {
        // Every case needs a plant that no other case has touched, so the fixture is rebuilt by
        // hand. The framework's own SetUp and TearDown still surround the test.
        TearDown();
        SetUp();
        if (!c.sql.isEmpty()) {
            QString sql = c.sql;
            // The ids are filled in here because the plant has just been built.
            sql.replace("{A}", QString::number(a->ID)).replace("{M}", QString::number(m->ID));
            // A case can hold two statements, which are run one at a time.
            for (const QString& statement : sql.split("; "))
                ASSERT_TRUE(Exec(statement)) << c.what;
        }
        EXPECT_EQ(TreeRefresh::RefreshChangedItems(Root()), c.changed) << c.what;
        EXPECT_EQ(Names(), c.names) << c.what;
        // A second refresh finds the re-read items in step.
        EXPECT_FALSE(TreeRefresh::RefreshChangedItems(Root())) << c.what;
    }
}

TEST_P(Refresh, ARereadCellCarriesItsAlarmStateUpTheBranches)
{
    std::vector<SeverityRec> levels;
    db->GetSeverities(levels);
    // The levels are created just when the new database has none, as the test needs at least one.
    if (levels.empty()) {
        ASSERT_TRUE(db->CreateDefaultSeverities());
        db->GetSeverities(levels);
    }
    ASSERT_FALSE(levels.empty());
    const int danger = levels.back().ID;
    Root()->RecalcSeverity();
    // Makes sure the machine isn't at that level from the start, or the checks at the end would
    // prove nothing.
    ASSERT_NE(m->GetSeverityId(), danger);

    // Ten milliseconds are well past what is tolerated for a cell, so the new level is sure to be
    // read.
    ASSERT_TRUE(Exec(QString("UPDATE Tbl_Cell SET MaxSeverityId = %1, Modified = Modified + 10 WHERE ID = %2")
                         .arg(danger)
                         .arg(b->ID)));
    std::vector<CDataCell*> reread;
    EXPECT_TRUE(TreeRefresh::RefreshChangedItems(Root(), &reread));
    // The list receives the cells that were read again, here B alone.
    EXPECT_EQ(reread, std::vector<CDataCell*>{b});
    EXPECT_EQ(b->GetSeverityId(), danger);
    // No branch row was changed, so the level can have reached the three branches only from the
    // cell.
    EXPECT_EQ(p->GetSeverityId(), danger);
    EXPECT_EQ(m->GetSeverityId(), danger);
    EXPECT_EQ(Root()->GetSeverityId(), danger);
}

// Both A and the machine above it have changed, but the refresh starts at A.
TEST_P(Refresh, OnlyTheGivenSubtreeIsVisited)
{
    ASSERT_TRUE(Exec(QString("UPDATE Tbl_Cell SET Modified = Modified + 10 WHERE ID = %1").arg(a->ID)));
    ASSERT_TRUE(Exec(QString("UPDATE Tbl_Tree SET Modified = Modified + 10 WHERE ID = %1").arg(m->ID)));
    EXPECT_TRUE(TreeRefresh::RefreshChangedItems(a));
    // M keeps its local name: nothing above the starting item is looked at.
    EXPECT_EQ(Names(), "local local local A local");
    // Without a starting item there is nothing to do, and the answer is "no change".
    EXPECT_FALSE(TreeRefresh::RefreshChangedItems(nullptr));
}

// Fills the table with different patterns of ids and looks up each one, as well as ids that lie
// below, between and above them.
TEST(StampTable, FindsEveryRowWhetherIdsAreCloseOrFarApart)
{
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> ids; // in the order the rows come
        std::vector<std::int32_t> absent;
    };
    const Case cases[] = {
        {"row ids in order", {1, 2, 3, 5, 6}, {0, 4, 7, -1}},
        {"out of order", {6, 2, 5, 1, 3}, {0, 4, 7}},
        {"far apart", {3, 1000000, 70000000, 2000000000}, {2, 4, 999999, 2000000001}},
        {"none", {}, {1}},
    };
    for (const Case& c : cases) {
        StampTable table;
        for (std::int32_t id : c.ids) {
            DbTimestamp stamp;
            stamp.year = 2000;
            // Derived from the id, so a stamp found under a wrong neighbouring id shows: row 5
            // gets 5000 and row 6 gets 6000. The remainder keeps the result below one second in
            // nanoseconds.
            stamp.fraction = std::uint32_t(id % 1000000) * 1000u;
            table.Add(id, stamp);
        }
        // Comes after the last Add and before the first Find. The rows may have been added in any
        // order.
        table.Finish();
        for (std::int32_t id : c.ids) {
            const DbTimestamp* found = table.Find(id);
            // Stops here if the id is missing, as the next check reads through the pointer.
            ASSERT_NE(found, nullptr) << c.what << " " << id;
            EXPECT_EQ(found->fraction, std::uint32_t(id % 1000000) * 1000u) << c.what << " " << id;
        }
        for (std::int32_t id : c.absent)
            EXPECT_EQ(table.Find(id), nullptr) << c.what << " " << id;
    }
}

// Runs each test on Refresh with false and with true, and names the runs after the way the stamps
// are read.
INSTANTIATE_TEST_SUITE_P(StampReads, Refresh, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OneReadPerTable") : std::string("ItemByItem");
                         });

} // namespace
