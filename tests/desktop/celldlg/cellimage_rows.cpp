// The image page's rows on a real plant file: listing, adding, removing, two cells,
// leaving without OK and files that are no pictures.

#include "desktop/celldlg/CellDlgFixture.h"

#include "celldlg/CellImageRows.h"

#include "model/DataCellRecord.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QImage>

namespace {

class CellImageRowsTest : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        CellDlgFixture::SetUp();
        CellImageRows::InstallFileEncoder();
        a = dynamic_cast<CDataCellImg*>(AddCell(point1D, DCK_Img, "front"));
        b = dynamic_cast<CDataCellImg*>(AddCell(point1D, DCK_Img, "back"));
        ASSERT_TRUE(a && b);
        // The cap is a program-wide setting that one test changes, so it is kept here and put back
        // in TearDown.
        savedCap = GetUserSettings().MaxPictureFileMb;
    }
    void TearDown() override
    {
        GetUserSettings().MaxPictureFileMb = savedCap;
        CellDlgFixture::TearDown();
    }
    QString Picture(const QString& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    // Asks the cell and not the row list, so pending additions and removals do not show in the
    // count.
    int Stored(CDataCellImg* cell)
    {
        std::vector<CellImageInfo> list;
        EXPECT_TRUE(cell->ListImages(list));
        return int(list.size());
    }
    // A picture stored in cell through a first dialog run.
    void StoreOne(CDataCellImg* cell, const QString& name)
    {
        // The row object ends with this helper, so the test's own CellImageRows starts from what
        // was stored. A failed ASSERT here leaves only the helper; the calling test goes on.
        CellImageRows rows({cell});
        ASSERT_TRUE(rows.Load());
        ASSERT_EQ(rows.AddFile(Picture(name + ".png", 4, 3)), CellImageRows::AddResult::Added);
        ASSERT_TRUE(rows.ApplyChanges());
    }

    CDataCellImg* a = nullptr;
    CDataCellImg* b = nullptr;
    // TearDown also runs when SetUp stops early; this value is then what it writes back.
    int savedCap = 64;
};

TEST_F(CellImageRowsTest, AddedPictureIsStoredOnOkWithItsNameAndSize)
{
    CellImageRows rows({a});
    ASSERT_TRUE(rows.Load());
    EXPECT_TRUE(rows.Rows().empty());
    ASSERT_EQ(rows.AddFile(Picture("pump side.png", 40, 30)), CellImageRows::AddResult::Added);
    ASSERT_EQ(rows.Rows().size(), 1u);
    // The name is the file name without its extension, with the space kept.
    EXPECT_EQ(rows.Text(0, CellImageRows::ColName), "pump side");
    EXPECT_EQ(rows.Text(0, CellImageRows::ColSize), "40x30px");
    EXPECT_EQ(rows.Text(0, CellImageRows::ColNumber), "1");
    // AddFile only puts the picture on the list; the cell gets it in ApplyChanges.
    EXPECT_EQ(Stored(a), 0);
    ASSERT_TRUE(rows.ApplyChanges());

    // A second object knows nothing of the first one's list, so its row, with a positive image id,
    // must come from storage.
    CellImageRows again({a});
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Rows().size(), 1u);
    EXPECT_EQ(again.Rows()[0].name, "pump side");
    EXPECT_EQ(again.Rows()[0].width, 40);
    EXPECT_GT(again.Rows()[0].imageId, 0);
    EXPECT_TRUE(a->HasData());
}

TEST_F(CellImageRowsTest, FilesThatAreNoPicturesAreNotAdded)
{
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    const QString big = Picture("big.png", 20, 20);
    struct Case
    {
        const char* name;
        QString path;
        int capMb;
        CellImageRows::AddResult result;
    };
    const Case cases[] = {
        {"missing", dir.filePath("gone.png"), 64, CellImageRows::AddResult::NotFound},
        {"undecodable", text.fileName(), 64, CellImageRows::AddResult::NotPicture},
        {"over the size cap", big, 0, CellImageRows::AddResult::NotPicture},
        {"within the cap", big, 64, CellImageRows::AddResult::Added},
    };
    // A cap of 0 MB counts as 1 MB: bytes after the picture's end make the file larger.
    QFile padded(big);
    ASSERT_TRUE(padded.open(QIODevice::Append));
    // 1536 KB of zeros lift the file over 1 MB, so the 0 MB case refuses it while 64 MB lets it
    // pass. Appending leaves the picture's own bytes at the front intact, so it can still be
    // decoded.
    padded.write(QByteArray(1536 * 1024, '\0'));
    padded.close();
    ASSERT_GT(QFileInfo(big).size(), 1024 * 1024);
    for (const Case& c : cases) {
        GetUserSettings().MaxPictureFileMb = c.capMb;
        // New rows for each case, and none is confirmed, so the cell stays empty and the list
        // holds one row or none.
        CellImageRows rows({a});
        rows.Load();
        EXPECT_EQ(rows.AddFile(c.path), c.result) << c.name;
        EXPECT_EQ(rows.Rows().size(), c.result == CellImageRows::AddResult::Added ? 1u : 0u) << c.name;
    }
    CellImageRows none({});
    // The cap is back at 64 MB and this file was just accepted, so only the empty cell list can be
    // the reason for the refusal.
    EXPECT_EQ(none.AddFile(big), CellImageRows::AddResult::NoCells);
}

TEST_F(CellImageRowsTest, RemovingStoredAndAddedRows)
{
    StoreOne(a, "old");
    CellImageRows rows({a});
    ASSERT_TRUE(rows.Load());
    ASSERT_EQ(rows.Rows().size(), 1u);
    ASSERT_EQ(rows.AddFile(Picture("fresh.png", 2, 2)), CellImageRows::AddResult::Added);
    // The added one only leaves the list.
    rows.Remove({1});
    EXPECT_TRUE(rows.Removed().empty());
    rows.Remove({0});
    // A stored picture moves to the Removed list and stays in the cell until ApplyChanges, so the
    // count is still 1 here and 0 after it.
    ASSERT_EQ(rows.Removed().size(), 1u);
    EXPECT_EQ(Stored(a), 1);
    ASSERT_TRUE(rows.ApplyChanges());
    EXPECT_EQ(Stored(a), 0);
    // Confirming empties the list, so a second confirmation has nothing left to delete.
    EXPECT_TRUE(rows.Removed().empty());
}

TEST_F(CellImageRowsTest, TwoCellsListTheFirstAndStoreNewPicturesInBoth)
{
    StoreOne(a, "first");
    StoreOne(b, "second");
    CellImageRows rows({a, b});
    ASSERT_TRUE(rows.Load());
    ASSERT_EQ(rows.Rows().size(), 1u);
    EXPECT_EQ(rows.Rows()[0].name, "first");
    // The column that names the cells comes only with several cells: five columns here, four for a
    // alone at the end.
    EXPECT_EQ(rows.Columns().size(), 5u);
    EXPECT_EQ(rows.Text(0, CellImageRows::ColCell), "front");
    ASSERT_EQ(rows.AddFile(Picture("both.png", 3, 3)), CellImageRows::AddResult::Added);
    // The listed picture belongs to the first cell alone, but a new one goes to every selected
    // cell and names them all.
    EXPECT_EQ(rows.Text(1, CellImageRows::ColCell), "front, back");
    rows.Remove({0});
    ASSERT_TRUE(rows.ApplyChanges());
    EXPECT_EQ(Stored(a), 1); // first removed, both added
    EXPECT_EQ(Stored(b), 2); // second kept, both added
    EXPECT_EQ(CellImageRows({a}).Columns().size(), 4u);
}

TEST_F(CellImageRowsTest, LeavingWithoutOkStoresAndDeletesNothing)
{
    StoreOne(a, "kept");
    dbtest::RawFile file(path);
    // Counted after the first picture is stored, so any difference later comes from the block
    // below.
    const long long before = file.Count("Tbl_Cell_Bin");
    {
        CellImageRows rows({a});
        ASSERT_TRUE(rows.Load());
        ASSERT_EQ(rows.AddFile(Picture("dropped.png", 2, 2)), CellImageRows::AddResult::Added);
        // Row 0 is the stored picture, so an addition and a removal are both pending when the
        // object goes out of scope unconfirmed.
        rows.Remove({0});
    }
    EXPECT_EQ(file.Count("Tbl_Cell_Bin"), before);
    EXPECT_EQ(Stored(a), 1);
}

TEST_F(CellImageRowsTest, MixedSelectionsListNothing)
{
    CDataCell* wideband = AddCell(point1D, DCK_Wideband, "w");
    CellImageRows rows({a, wideband});
    // One cell of another kind is enough for Load to fail, even though the first cell is an image
    // cell.
    EXPECT_FALSE(rows.Load());
    EXPECT_TRUE(rows.Rows().empty());
}

} // namespace
