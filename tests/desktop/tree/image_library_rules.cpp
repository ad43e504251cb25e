/*
 * Checks the arithmetic and the pending-change logic behind the image dialogs without opening one.
 * The fitting tests call free functions on plain numbers and on a small painted box. The library
 * tests follow one path: store icons, Load them into an ImageLibraryRules, edit the list in
 * memory, then Apply. Until Apply runs the database must stay as it was, which a raw connection to
 * the same file confirms. Dropping the rules object without Apply is therefore a cancel.
 */
#include "desktop/tree/PlantFixture.h"

#include "model/dbinterface/Image.h"
#include "tree/ImageLibraryRules.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

TEST(ImageFitting, FitImageToRectTable)
{
    // Columns are box size, image size, expected result and expected output size. In the 100x50
    // box a 30x20 image would be 67 high at full width, so the height is set to 50 and the width
    // becomes 30 * 50 / 20 = 75. An image without width returns false and gets the size of the
    // box.
    const struct {
        int bw, bh, iw, ih;
        bool fits;
        int w, h;
    } rows[] = {
        {100, 100, 400, 100, true, 100, 25},  // wide: full width
        {100, 100, 100, 400, true, 25, 100},  // tall: full height
        {100, 100, 10, 10, true, 100, 100},   // small images are enlarged
        {200, 100, 100, 100, true, 100, 100}, // square in a wide box: full height
        {100, 50, 30, 20, true, 75, 50},      // height at full width 67 > 50
        {3, 2, 2, 3, true, 1, 2},             // 1.33 rounds to 1
        {0, 0, 5, 5, true, 0, 0},
        {100, 100, 0, 10, false, 100, 100},
    };
    for (const auto& r : rows) {
        // Starting from -1 shows that both outputs are written, even when the function returns
        // false.
        int w = -1, h = -1;
        EXPECT_EQ(FitImageToRect(r.bw, r.bh, r.iw, r.ih, w, h), r.fits) << r.iw << "x" << r.ih;
        EXPECT_EQ(w, r.w) << r.iw << "x" << r.ih;
        EXPECT_EQ(h, r.h) << r.iw << "x" << r.ih;
    }
}

TEST(ImageFitting, FitLongerSideTable)
{
    // Only the side over the limit forces a change, and the other side follows in proportion:
    // 129x3 gives 3 * 128 / 129 = 2.98, rounded to 3. At 64x64 nothing exceeds 128, so the result
    // is false and the size stays.
    const struct {
        int limit, w, h;
        bool changed;
        int ow, oh;
    } rows[] = {
        {128, 400, 100, true, 128, 32}, {128, 100, 400, true, 32, 128}, {128, 64, 64, false, 64, 64},
        {128, 300, 300, true, 128, 128}, {128, 129, 3, true, 128, 3},   {1024, 2050, 1025, true, 1024, 512},
    };
    for (const auto& r : rows) {
        int w = r.w, h = r.h;
        EXPECT_EQ(FitLongerSide(r.limit, w, h), r.changed);
        EXPECT_EQ(w, r.ow);
        EXPECT_EQ(h, r.oh);
    }
}

TEST(ImageFitting, PreviewKeysMagentaAndFrames)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    picture.setPixelColor(20, 10, Qt::blue);
    QImage box(60, 60, QImage::Format_ARGB32);
    // Red is neither the frame, the background nor the picture, so a spot the preview failed to
    // paint would show up in the checks below.
    box.fill(Qt::red);
    QPainter painter(&box);
    // The 40x20 picture is twice as wide as high, so it fills the width and leaves bands above and
    // below. Row 5 lies in the upper band, while (30, 30) falls on the enlarged blue pixel from
    // the picture's middle.
    DrawImagePreview(painter, QRect(0, 0, 60, 60), &picture);
    painter.end();
    EXPECT_EQ(box.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(box.pixelColor(30, 5), QColor(Qt::white)); // above the centred image
    EXPECT_EQ(box.pixelColor(10, 30), QColor(Qt::white)); // magenta is see-through
    EXPECT_EQ(box.pixelColor(30, 30), QColor(Qt::blue));
}

class ImageLibrary : public PlantFixture
{
protected:
    // Writes a real file, because AddFiles takes paths. The format is given explicitly and does
    // not depend on the name.
    QString Picture(const char* name, int w, int h)
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    int StoreIcon(const char* name, int subType = 0)
    {
        tImage image;
        image.Name = QString::fromLatin1(name);
        image.Type = 1;
        image.SubType = subType;
        image.Picture = std::make_unique<QImage>(16, 16, QImage::Format_RGB32);
        image.Picture->fill(Qt::gray);
        EXPECT_TRUE(db->SaveImage(image));
        return image.ID;
    }
};

TEST_F(ImageLibrary, AddedFilesAreNamedScaledAndTyped)
{
    ImageLibraryRules rules(db.get(), 1, 128);
    rules.Load();
    EXPECT_EQ(rules.Count(), 0);
    // A file that exists but cannot be decoded still gets a row, with size 0x0. The missing path
    // and the directory are skipped, so six paths give four rows.
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const int last = rules.AddFiles({Picture("wide.v2.final.png", 400, 100), Picture("tall.png", 100, 400),
                                     Picture("same.png", 64, 64), broken.fileName(), dir.filePath("missing.png"),
                                     dir.path()},
                                    true);
    ASSERT_EQ(rules.Count(), 4);
    // New images carry temporary negative ids, counting down from -1 in the order they were added.
    // AddFiles returns the id of the last one, here -4.
    EXPECT_EQ(last, -4);
    const struct {
        const char* name;
        const char* size;
    } rows[] = {{"wide", "128x32 px"}, {"tall", "32x128 px"}, {"same", "64x64 px"}, {"broken", "0x0 px"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rules.At(i).Name, QString::fromLatin1(rows[i].name));
        EXPECT_EQ(ImageLibraryRules::SizeText(rules.At(i)), QString::fromLatin1(rows[i].size));
        EXPECT_EQ(rules.At(i).Type, 1);
        EXPECT_EQ(rules.At(i).SubType, 0);
        EXPECT_EQ(rules.At(i).ID, -(i + 1));
    }
    // Nothing reaches the table before Apply; then every image gets its id.
    dbtest::RawFile raw(path);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;")), 0);
    ASSERT_TRUE(rules.Apply(nullptr));
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images WHERE Type = 1;")), 4);
    // Apply replaces the temporary id -1 in the list itself with the id from the database.
    EXPECT_GT(rules.At(0).ID, 0);
}

TEST_F(ImageLibrary, DefaultTypesAreUnique)
{
    StoreIcon("A", 1);
    StoreIcon("B", 0);
    StoreIcon("C", 2);
    ImageLibraryRules rules(db.get(), 1, 128);
    rules.Load();
    ASSERT_EQ(rules.Count(), 3);
    // The arguments are row and type, both 1 here: B becomes "Machine". A held that type and falls
    // back to 0, while C keeps its type 2.
    rules.SetDefaultType(1, 1);
    EXPECT_EQ(rules.At(0).SubType, 0);
    EXPECT_EQ(rules.At(1).SubType, 1);
    EXPECT_EQ(rules.At(2).SubType, 2);
    EXPECT_EQ(ImageLibraryRules::DefaultTypeText(rules.At(1).SubType), QStringLiteral("Machine"));
    EXPECT_EQ(ImageLibraryRules::DefaultTypeText(0), QStringLiteral("None"));
}

TEST_F(ImageLibrary, DeleteOnOkClearsEveryBranchAndCancelKeepsIt)
{
    const int gear = StoreIcon("gear");
    const int keep = StoreIcon("keep");
    CBranch* machine = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
    CBranch* hidden = AddBranch(machine, kBranchMachine, QStringLiteral("Motor"));
    CBranch* other = AddBranch(Root(), kBranchMachine, QStringLiteral("Fan"));
    machine->Expanded = 0; // the motor is not shown as a row
    machine->IcoId = gear;
    hidden->IcoId = gear;
    other->IcoId = keep;
    // The icon ids must be in the file before the delete, since the checks below compare stored
    // values as well as the branches in memory.
    for (CBranch* b : {machine, hidden, other})
        ASSERT_TRUE(db->SaveTreeItem(b));
    dbtest::RawFile raw(path);
    const QString icoOf = QStringLiteral("SELECT IcoId FROM Tbl_Tree WHERE ID = %1;");

    {
        // Cancel: the rules are dropped without Apply.
        ImageLibraryRules cancelled(db.get(), 1, 128);
        cancelled.Load();
        // One row remains after the delete, and 0 is its index. Deleting the only image gives -1
        // instead.
        EXPECT_EQ(cancelled.Delete({cancelled.RowOfId(gear)}), 0);
    }
    EXPECT_EQ(raw.Int(icoOf.arg(hidden->ID)), gear);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;")), 2);

    ImageLibraryRules rules(db.get(), 1, 128);
    rules.Load();
    int refreshed = 0;
    ASSERT_EQ(rules.Delete({rules.RowOfId(gear)}), 0);
    EXPECT_EQ(rules.DeletedIds(), std::vector<int>{gear});
    ASSERT_TRUE(rules.Apply([&] { ++refreshed; }));
    // Two branches lose their icon, yet the callback runs once for the whole Apply.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(machine->IcoId, 0);
    EXPECT_EQ(hidden->IcoId, 0);
    EXPECT_EQ(raw.Int(icoOf.arg(machine->ID)), 0);
    EXPECT_EQ(raw.Int(icoOf.arg(hidden->ID)), 0);
    EXPECT_EQ(raw.Int(icoOf.arg(other->ID)), keep);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;")), 1);
    // A successful Apply empties the list of pending deletions. When the database refuses the
    // change, the id stays there for the next attempt.
    EXPECT_TRUE(rules.DeletedIds().empty());
}

TEST(ImageResults, IdsHandedBackOnOk)
{
    // With a selection the selected id wins, as 9 over 7. Without one the current id is kept, but
    // a negative id such as -3 is turned into -1.
    const struct {
        int current, selected;
        bool has;
        int out;
    } icons[] = {{7, 9, true, 9}, {7, 0, false, 7}, {0, 0, false, 0}, {-3, 0, false, -1}};
    for (const auto& r : icons)
        EXPECT_EQ(ImageLibraryRules::IconIdAfterOk(r.current, r.selected, r.has), r.out);
    // The first argument decides: 1 hands back the given id 12, 0 gives 0 and 2 gives -1.
    EXPECT_EQ(ImageLibraryRules::PictureIdAfterOk(1, 12), 12);
    EXPECT_EQ(ImageLibraryRules::PictureIdAfterOk(0, 12), 0);
    EXPECT_EQ(ImageLibraryRules::PictureIdAfterOk(2, 12), -1);
}

} // namespace
