// The OK of the image library when the database refuses the branches' icon
// change: the file is kept locked by another connection until the busy wait
// runs out.
#include "desktop/tree/PlantFixture.h"

#include "db/SqliteDb.h"
#include "model/dbinterface/Image.h"
#include "tree/ImageLibraryRules.h"

#include <QImage>

namespace {

class ImageLibraryRefused : public PlantFixture
{
protected:
    int StoreIcon(const char* name)
    {
        tImage image;
        image.Name = QString::fromLatin1(name);
        image.Type = 1;
        image.Picture = std::make_unique<QImage>(16, 16, QImage::Format_RGB32);
        image.Picture->fill(Qt::gray);
        EXPECT_TRUE(db->SaveImage(image));
        return image.ID;
    }
};

// A branch the database refuses keeps its icon, the image is not deleted and
// stays listed for deletion: the next OK, with the file free again, does both.
TEST_F(ImageLibraryRefused, ADeletedIconThatABranchCannotDropIsKeptUntilTheNextOk)
{
    const int gear = StoreIcon("gear");
    CBranch* machine = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
    machine->IcoId = gear;
    ASSERT_TRUE(db->SaveTreeItem(machine));
    db->SetBusyLimitMs(100);
    CSqliteDb other(nullptr);
    ASSERT_TRUE(other.Open(path, -1));
    ASSERT_TRUE(other.BeginWrite());
    const auto stored = [&](const QString& sql) {
        std::int32_t value = -1;
        EXPECT_TRUE(other.SelectOne(sql, {value}));
        return value;
    };
    const QString icoOf = QStringLiteral("SELECT IcoId FROM Tbl_Tree WHERE ID = %1;").arg(machine->ID);
    const QString images = QStringLiteral("SELECT COUNT(*) FROM Tbl_Images;");

    ImageLibraryRules rules(db.get(), 1, 128);
    rules.Load();
    ASSERT_EQ(rules.Delete({rules.RowOfId(gear)}), -1);
    sink.texts.clear();
    int refreshed = 0;
    EXPECT_FALSE(rules.Apply([&] { ++refreshed; }));
    EXPECT_TRUE(rules.StoreRefused());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(sink.texts.filter(QStringLiteral("database is locked")).size(), 1) << sink.texts.join(" | ").toStdString();
    EXPECT_EQ(machine->IcoId, gear);
    EXPECT_EQ(stored(icoOf), gear);
    EXPECT_EQ(stored(images), 1);
    EXPECT_EQ(rules.DeletedIds(), std::vector<int>{gear});

    ASSERT_TRUE(other.Rollback());
    EXPECT_TRUE(rules.Apply(nullptr));
    EXPECT_FALSE(rules.StoreRefused());
    EXPECT_EQ(machine->IcoId, 0);
    EXPECT_EQ(stored(icoOf), 0);
    EXPECT_EQ(stored(images), 0);
    other.Close();
}

} // namespace
