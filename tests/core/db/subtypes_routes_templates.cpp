/*
 * Exercises the stored sub-types, routes and page templates, and compares the lists DB_SQLite
 * keeps in memory with the rows in the file. Tests write through db, look at the rows with plain
 * SQL through raw, and read them back, in places through a second DB_SQLite with lists of its own.
 * Saving an entry with ID -1 inserts a row and sets the ID; saving it again updates that row. A
 * successful save of a route or template also hands the object to db, while after a failed one it
 * still belongs to the caller.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/CellMeasDef.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;
using RawFile = dbtest::RawTextFile;

// The room of a route row in the older program: 32768 ids.
constexpr int kFullRoute = 32768;

// Gives each test a new database file, opened twice: as db, the object under test, and as raw,
// which runs SQL on the file without touching db's lists.
class Catalogues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.wqd"));
        auto maker = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(maker->CreateDbFile(path));
        // The maker lives until SetUp ends, so it is closed here, before db opens the same file.
        // The qualified name calls this class's Close directly, without virtual dispatch.
        maker->CSqliteDb::Close();
        db = Reopen();
        ASSERT_TRUE(db);
        raw = std::make_unique<RawFile>(path);
    }
    void TearDown() override
    {
        raw.reset();
        db.reset();
    }
    // Opens one more database object on the file and leaves db open. Its lists are separate from
    // db's, so it must read again to see what db has changed since.
    std::unique_ptr<DB_SQLite> Reopen()
    {
        return dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
    }
    static MeasConditionsBlock Preset(int number)
    {
        CellMeasDef def;
        QString name;
        EXPECT_TRUE(GetCellMeasDefPreset(number, def, name));
        // Zeroed first, so any byte WriteTo leaves alone has a fixed value and whole blocks can be
        // compared.
        MeasConditionsBlock block{};
        def.WriteTo(block.data());
        return block;
    }
    // A new route of the given cells, owned by the caller until it is stored.
    CRoute* NewRoute(const QString& name, int cells, int firstId = 1)
    {
        auto row = std::make_unique<RouteRow>();
        row->ID = -1;
        row->Name = name;
        // The guid is made from the name's length, so "Full" gets {4}; names of equal length share
        // one.
        row->Guid = QStringLiteral("{%1}").arg(name.size());
        // The row brings no cells. The ids are pushed straight into CellIds, consecutive from
        // firstId, past AddCell and its limit, and need not belong to cells in the tree.
        auto* route = new CRoute(db.get(), *row);
        for (int c = 0; c < cells; ++c)
            route->CellIds.push_back(firstId + c);
        return route;
    }
    long long Rows(const char* table) const
    {
        // The table name is put into the SQL text because SQLite cannot bind an identifier as a
        // parameter.
        return raw->Int(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }

    // Members are destroyed in reverse order, so the folder, which QTemporaryDir removes in its
    // destructor, outlives both connections, and sink outlives db, which holds its address.
    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<RawFile> raw;
};

TEST_F(Catalogues, SubTypesAreSavedReadBackUpdatedAndDeleted)
{
    const MeasConditionsBlock wideband = Preset(1);
    const MeasConditionsBlock spectrum = Preset(5);
    // Passed by reference: -1 asks for a new row, and the save writes the row's ID back.
    int first = -1, second = -1, third = -1;
    ASSERT_TRUE(db->SaveSubType(first, QStringLiteral("Motor's DE"), wideband));
    ASSERT_TRUE(db->SaveSubType(second, QStringLiteral("Spectrum"), spectrum));
    // Names differing only in case are separate sub-types, and the lookup is case-sensitive:
    // "SPECTRUM" finds neither.
    ASSERT_TRUE(db->SaveSubType(third, QStringLiteral("spectrum"), spectrum));
    EXPECT_EQ(second, raw->Int(QStringLiteral("SELECT ID FROM Tbl_SubTypes WHERE Name = 'Spectrum'")));
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT length(Data) FROM Tbl_SubTypes WHERE ID = %1").arg(first)), 2052);
    ASSERT_EQ(db->SubTypes.size(), 3u);
    ASSERT_TRUE(db->FindSubTypeByName(QStringLiteral("spectrum")));
    EXPECT_EQ(db->FindSubTypeByName(QStringLiteral("spectrum"))->ID, third);
    EXPECT_EQ(db->FindSubTypeByName(QStringLiteral("SPECTRUM")), nullptr);

    // Writes that must not happen: no row changes, the cache stays.
    int zero = 0, unknown = third + 100, belowMinusOne = -7;
    // Only -1 means a new entry. Zero, an ID without a row and other negative numbers are refused,
    // not turned into inserts.
    EXPECT_FALSE(db->SaveSubType(zero, QStringLiteral("x"), wideband));
    EXPECT_FALSE(db->SaveSubType(unknown, QStringLiteral("x"), wideband));
    EXPECT_FALSE(db->SaveSubType(belowMinusOne, QStringLiteral("x"), wideband));
    EXPECT_FALSE(db->DeleteSubType(unknown));
    EXPECT_EQ(Rows("Tbl_SubTypes"), 3);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_SubTypes WHERE Name = 'x'")), 0);
    int rowZero = 0;
    // The row-level call returns true for ID 0 although no row is added, so its result alone does
    // not show that something was written; SaveSubType refuses the same ID.
    EXPECT_TRUE(db->SaveSubTypeRow(rowZero, QStringLiteral("x"), wideband));
    EXPECT_EQ(Rows("Tbl_SubTypes"), 3);

    // Same ID, so name and data are replaced in place. The double space in the name must come back
    // as it is.
    ASSERT_TRUE(db->SaveSubType(first, QStringLiteral("Motor DE  new name"), spectrum));
    EXPECT_EQ(db->FindSubType(first)->Name, QStringLiteral("Motor DE  new name"));

    auto other = Reopen();
    ASSERT_TRUE(other->ReadSubTypes());
    ASSERT_EQ(other->SubTypes.size(), 3u);
    EXPECT_EQ(other->SubTypes[0].ID, first);
    EXPECT_EQ(other->SubTypes[0].Name, QStringLiteral("Motor DE  new name"));
    EXPECT_EQ(other->SubTypes[0].Data, spectrum);
    EXPECT_EQ(other->SubTypes[2].Name, QStringLiteral("spectrum"));

    ASSERT_TRUE(db->DeleteSubType(first));
    ASSERT_EQ(db->SubTypes.size(), 2u);
    EXPECT_EQ(db->SubTypes[0].ID, second);
    // The second object learns of the deletion only by reading again.
    ASSERT_TRUE(other->ReadSubTypes());
    EXPECT_EQ(other->SubTypes.size(), 2u);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(Catalogues, EmptyTablesReadAsEmpty)
{
    // A non-null marker that is never dereferenced. With no rows ReadRoutes returns true, sets
    // count to 0 and leaves the pointer alone, so a caller must go by count and not test the
    // pointer.
    RouteRow* rows = reinterpret_cast<RouteRow*>(this);
    unsigned count = 5;
    EXPECT_TRUE(db->ReadRoutes(rows, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rows, reinterpret_cast<RouteRow*>(this));
    EXPECT_TRUE(db->ReadSubTypes());
    EXPECT_TRUE(db->SubTypes.empty());
    EXPECT_TRUE(db->ReadTabTemplates());
    EXPECT_TRUE(db->TabTemplates.empty());
}

TEST_F(Catalogues, RoutesAreStoredReadBackAndRenumberedOnDelete)
{
    const struct
    {
        QString name;
        int cells;
    } routes[] = {{QStringLiteral("Route 'North'"), 3}, {QStringLiteral("Empty"), 0},
                  {QStringLiteral("Full"), kFullRoute}};
    for (const auto& r : routes) {
        // Ids start at 1000, so the full route holds 1000 to 33767, and its first two are e8 03 00
        // 00 and e9 03 00 00 in the blob.
        CRoute* route = NewRoute(r.name, r.cells, 1000);
        ASSERT_TRUE(db->SaveRoute(route));
        EXPECT_GT(route->ID, 0);
        EXPECT_EQ(route->ListIndex, int(db->Routes.size()) - 1);
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT length(CellList) FROM Tbl_Routes WHERE ID = %1").arg(route->ID)),
                  r.cells * 4);
    }
    EXPECT_TRUE(db->RouteNameExists(QStringLiteral("Route 'North'")));
    EXPECT_FALSE(db->RouteNameExists(QStringLiteral("route 'north'")));
    // Cell ids are stored little-endian: 1000 = e8 03 00 00.
    EXPECT_EQ(raw->Text(QStringLiteral("SELECT hex(substr(CellList, 1, 8)) FROM Tbl_Routes WHERE Name = 'Full'")),
              QStringLiteral("E8030000E9030000"));

    CRoute* north = db->Routes[0].Get();
    north->Name = QStringLiteral("Route 'South'");
    // Shorter than before, so the old ids must not linger in the row; the negative id shows that
    // the sign survives storage.
    north->CellIds = {7, -2};
    ASSERT_TRUE(db->SaveRoute(north));
    EXPECT_EQ(db->Routes.size(), 3u);

    RouteRow* rows = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(db->ReadRoutes(rows, count));
    // ReadRoutes allocates the array and the caller must free it with delete[], which the array
    // form of unique_ptr does.
    std::unique_ptr<RouteRow[]> owned(rows);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(rows[0].Name, QStringLiteral("Route 'South'"));
    EXPECT_EQ(rows[0].CellCount, 2);
    EXPECT_EQ(rows[0].CellList[1], -2);
    EXPECT_EQ(rows[1].CellCount, 0);
    EXPECT_EQ(rows[1].CellList.size(), 0u);
    ASSERT_EQ(rows[2].CellCount, kFullRoute);
    EXPECT_EQ(rows[2].CellList.size(), size_t(kFullRoute));
    const CRoute full(db.get(), rows[2]);
    ASSERT_EQ(full.CellIds.size(), size_t(kFullRoute));
    EXPECT_EQ(full.CellIds.back(), 1000 + kFullRoute - 1);
    EXPECT_EQ(full.Guid, db->Routes[2]->Guid);

    CRoute* never = NewRoute(QStringLiteral("never"), 1);
    // Still at ID -1, so there is no row to delete: the call succeeds, and neither the list nor
    // the object is touched.
    EXPECT_TRUE(db->DeleteRoute(never));
    EXPECT_EQ(db->Routes.size(), 3u);
    // Borrows the ID of a stored route without being the object in db's list. The delete is
    // refused and the row stays.
    never->ID = db->Routes[1]->ID;
    EXPECT_FALSE(db->DeleteRoute(never));
    EXPECT_EQ(Rows("Tbl_Routes"), 3);
    // Neither DeleteRoute call destroyed the object, so it is still the test's to free.
    delete never;

    // Removes the middle route; "Full" moves from index 2 to 1 and its ListIndex must follow.
    ASSERT_TRUE(db->DeleteRoute(db->Routes[1].Get()));
    ASSERT_EQ(db->Routes.size(), 2u);
    EXPECT_EQ(db->Routes[0]->ListIndex, 0);
    EXPECT_EQ(db->Routes[1]->ListIndex, 1);
    EXPECT_EQ(db->Routes[1]->GetName(), QStringLiteral("Full"));
    EXPECT_EQ(Rows("Tbl_Routes"), 2);
}

TEST_F(Catalogues, RouteLongerThanTheOldRowRoomIsStoredWhole)
{
    // 33768 ids, 1000 more than AddCell would allow, make a blob of 135072 bytes. Saving and
    // reading must not cut it at 32768.
    const int cells = kFullRoute + 1000;
    CRoute* route = NewRoute(QStringLiteral("Long"), cells, 7);
    ASSERT_TRUE(db->SaveRoute(route));
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT length(CellList) FROM Tbl_Routes WHERE ID = %1").arg(route->ID)),
              cells * 4);
    RouteRow* rows = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(db->ReadRoutes(rows, count));
    std::unique_ptr<RouteRow[]> owned(rows);
    ASSERT_EQ(count, 1u);
    const CRoute back(db.get(), rows[0]);
    EXPECT_EQ(back.CellIds, route->CellIds);
}

// A row whose count claims more ids than its list holds is refused, not read past.
TEST_F(Catalogues, RowCountBeyondItsListIsNotStored)
{
    RouteRow row;
    row.ID = -1;
    row.Name = QStringLiteral("Short list");
    row.CellList = {1, 2};
    for (int countOfRow : {3, -1}) {
        row.CellCount = countOfRow;
        EXPECT_FALSE(db->SaveRouteRow(row)) << countOfRow;
    }
    EXPECT_EQ(Rows("Tbl_Routes"), 0);
    row.CellCount = 3;
    // The constructor is lenient where SaveRouteRow is strict: with a count of 3 over two ids it
    // takes the two that exist.
    EXPECT_EQ(CRoute(db.get(), row).CellIds, (std::vector<int32_t>{1, 2}));
    // Once the count matches the list the same row is accepted, so the count was the reason for
    // the refusals.
    row.CellCount = 2;
    ASSERT_TRUE(db->SaveRouteRow(row));
    EXPECT_EQ(Rows("Tbl_Routes"), 1);
}

// A stored count never hands out more ids than the blob holds.
TEST_F(Catalogues, StoredCellCountIsClampedToTheBlob)
{
    // The expected number is the smaller of the stored count and the whole ids in the blob, and
    // never below zero. A count of 10 over 12 bytes gives 3; a count of 3 over 7 bytes gives 1,
    // the three odd bytes being dropped; a NULL blob or a negative count gives none.
    const struct
    {
        int storedCount;
        const char* blob; // SQL literal
        std::vector<int32_t> cells;
    } cases[] = {
        {10, "x'010000000200000003000000'", {1, 2, 3}},
        {2, "x'0100000002000000FFFFFFFF'", {1, 2}},
        {3, "x'01000000020000'", {1}},
        {5, "NULL", {}},
        {-4, "x'01000000'", {}},
    };
    // Inserted by plain SQL, because SaveRouteRow refuses a row whose count does not fit its list.
    for (const auto& c : cases)
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Routes(Name, Guid, CellCount, CellList) "
                                             "VALUES('r', 'g', %1, %2)")
                                  .arg(c.storedCount)
                                  .arg(QLatin1String(c.blob))));
    RouteRow* rows = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(db->ReadRoutes(rows, count));
    std::unique_ptr<RouteRow[]> owned(rows);
    ASSERT_EQ(count, std::size(cases));
    // Rows are matched to cases by position, so this relies on ReadRoutes returning them in the
    // order they were inserted.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].blob);
        EXPECT_EQ(rows[i].CellCount, int(cases[i].cells.size()));
        EXPECT_EQ(std::vector<int32_t>(rows[i].CellList.begin(), rows[i].CellList.begin() + rows[i].CellCount),
                  cases[i].cells);
    }
}

TEST_F(Catalogues, PageTemplatesRoundTripTheirTextAndAreDeleted)
{
    auto* first = new Protocol;
    // The apostrophe here, the angle brackets in the page name and the backslash and braces in the
    // item text must all come back unchanged from the stored form.
    first->Name = QStringLiteral("Operator's page");
    ProtocolTab* page = first->Tabs.AddNew();
    page->Name = QStringLiteral("Spectrum <1>");
    page->TabType = ProtocolTab::kA5;
    page->Items.AddNew()->text = QStringLiteral("{\\rtf1 x}");
    first->Tabs.AddNew()->Name = QStringLiteral("Trend");
    ASSERT_TRUE(db->SaveTabTemplate(first));
    EXPECT_GT(first->ID, 0);
    auto* second = new Protocol;
    second->Name = QStringLiteral("Empty");
    ASSERT_TRUE(db->SaveTabTemplate(second));
    ASSERT_EQ(db->TabTemplates.size(), 2u);
    second->Name = QStringLiteral("Renamed");
    // The template has its ID by now, so the row is updated and db's list does not grow.
    ASSERT_TRUE(db->SaveTabTemplate(second));
    EXPECT_EQ(db->TabTemplates.size(), 2u);
    EXPECT_EQ(Rows("Tbl_TabTempl"), 2);

    auto other = Reopen();
    ASSERT_TRUE(other->ReadTabTemplates());
    ASSERT_EQ(other->TabTemplates.size(), 2u);
    // Refers into the other object's list, which the last ReadTabTemplates of this test empties;
    // it is used only before that.
    const Protocol& read = *other->TabTemplates[0];
    EXPECT_EQ(read.ID, first->ID);
    EXPECT_EQ(read.Name, QStringLiteral("Operator's page"));
    ASSERT_EQ(read.Tabs.GetCount(), 2);
    EXPECT_EQ(read.Tabs.GetAt(0)->Name, QStringLiteral("Spectrum <1>"));
    EXPECT_EQ(read.Tabs.GetAt(0)->TabType, ProtocolTab::kA5);
    ASSERT_EQ(read.Tabs.GetAt(0)->Items.GetCount(), 1);
    EXPECT_EQ(read.Tabs.GetAt(0)->Items.GetAt(0)->text, QStringLiteral("{\\rtf1 x}"));
    // Compares the whole text form, and so also covers what the single checks above leave out.
    EXPECT_EQ(read.ToText(), first->ToText());
    EXPECT_EQ(other->TabTemplates[1]->Name, QStringLiteral("Renamed"));

    // Not in this object's list: the row goes and the object is destroyed anyway.
    auto* loose = new Protocol;
    // With the ID of second, deleting loose removes second's row, while second itself stays in
    // db's list.
    loose->ID = second->ID;
    ASSERT_TRUE(db->DeleteTabTemplate(loose));
    EXPECT_EQ(db->TabTemplates.size(), 2u);
    ASSERT_TRUE(db->DeleteTabTemplate(first));
    // The list still holds second, whose row went with loose, so one entry stands against no rows.
    ASSERT_EQ(db->TabTemplates.size(), 1u);
    EXPECT_EQ(Rows("Tbl_TabTempl"), 0);
    ASSERT_TRUE(other->ReadTabTemplates());
    EXPECT_TRUE(other->TabTemplates.empty());
}

// Writes into missing tables fail, report, and leave every cache as it was.
TEST_F(Catalogues, FailedWritesLeaveTheCachesAlone)
{
    // Dropped through raw while db is open, so db meets the missing tables only when it next uses
    // them.
    ASSERT_TRUE(raw->Exec(QStringLiteral("DROP TABLE Tbl_SubTypes; DROP TABLE Tbl_Routes; DROP TABLE Tbl_TabTempl;")));
    int id = -1;
    EXPECT_FALSE(db->SaveSubType(id, QStringLiteral("a"), Preset(1)));
    // Still -1, so the caller can save again later as a new entry.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(db->SubTypes.empty());
    ASSERT_FALSE(sink.texts.isEmpty());
    // Only the end of the message is compared, so text in front of it may vary.
    EXPECT_TRUE(sink.texts.last().endsWith(QStringLiteral("Err saving subtype")));

    // The failed save must not take the route over: the unique_ptr frees it, and a second owner
    // would free it twice. The template below is held the same way.
    std::unique_ptr<CRoute> route(NewRoute(QStringLiteral("r"), 2));
    EXPECT_FALSE(db->SaveRoute(route.get()));
    EXPECT_EQ(route->ID, -1);
    EXPECT_TRUE(db->Routes.empty());
    RouteRow* rows = reinterpret_cast<RouteRow*>(this);
    unsigned count = 4;
    // The count is reset from 4 to 0 on failure too, so a caller looping over it never touches the
    // marker pointer.
    EXPECT_FALSE(db->ReadRoutes(rows, count));
    EXPECT_EQ(count, 0u);

    auto tabTemplate = std::make_unique<Protocol>();
    EXPECT_FALSE(db->SaveTabTemplate(tabTemplate.get()));
    EXPECT_TRUE(db->TabTemplates.empty());
    EXPECT_FALSE(db->ReadTabTemplates());
}

} // namespace
