#include "support/DbTestSupport.h"

// The upgrade of an old database marks each finished stage in the stored
// version, in the stage's own commit: an upgrade that stopped goes on from
// the stage after the last one done, and a program that opens the file while
// another one upgrades it finds the work done instead of doing it again.
#include "model/Branch.h"

#include <utility>

namespace {

using dbtest::Exec;
using dbtest::Query;

class UpgradeStages : public dbtest::DbFolderTest
{
protected:
    // Version 1 of program 1.2.3, with a picture of the old type 2 that stage
    // A makes type 1.
    void BuildOldDb()
    {
        MakeCurrentDb(path);
        ASSERT_EQ(Exec(path, "UPDATE Tbl_Info SET Version = 1, PVX_Version = 10203;"
                             "INSERT INTO Tbl_Images(Name, Type, SubType, Note) VALUES('Old', 2, 3, '');"),
                  QString());
    }
    std::unique_ptr<DB_SQLite> NewDb()
    {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        db->SetDbFilePath(path);
        return db;
    }
    QStringList Stored() const
    {
        return Query(path, QStringLiteral("SELECT Version, PVX_Version FROM Tbl_Info;"
                                          "SELECT Type FROM Tbl_Images WHERE Name = 'Old';"));
    }
};

TEST_F(UpgradeStages, StoppedUpgradeGoesOnAfterTheLastStageDone)
{
    BuildOldDb();
    // The mark of stage C cannot be written: stages A and B stay done.
    ASSERT_EQ(Exec(path, "CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Info WHEN NEW.Version = 9 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QString());
    {
        auto db = NewDb();
        int code = 1;
        EXPECT_TRUE(db->Open(code, false, nullptr));
        EXPECT_NE(db->TreeRoot.Get(), nullptr);
    }
    EXPECT_EQ(Stored(), (QStringList{"5|10203", "1"}));
    EXPECT_EQ(prompts.questions.size(), 1u);

    ASSERT_EQ(Exec(path, "DROP TRIGGER refuse"), QString());
    auto db = NewDb();
    int code = 1;
    ASSERT_TRUE(db->Open(code, false, nullptr));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(prompts.questions.size(), 1u) << "a version past 4 is not asked about again";
    EXPECT_EQ(Stored(), (QStringList{"10|20601", "1"}));
    EXPECT_EQ(db->Version, 10);
    EXPECT_EQ(db->PVX_Version, 20601);
}

// While the first program waits for the user's answer, a second one opens and
// upgrades the file. The first finds the new version under the write lock, runs
// no stage, and holds the tree as the file has it.
class AnsweringAfterAnotherOpen : public dbtest::ScriptedPrompts
{
public:
    bool AskYesNo(const QString& text, const QString& caption, Icon icon) override
    {
        if (DB_SQLite* db = std::exchange(other, nullptr)) {
            int code = 1;
            otherOpened = db->Open(code, false, nullptr);
            db->Close();
        }
        return ScriptedPrompts::AskYesNo(text, caption, icon);
    }
    DB_SQLite* other = nullptr;
    bool otherOpened = false;
};

TEST_F(UpgradeStages, SecondProgramFindsTheUpgradeDone)
{
    BuildOldDb();
    // One row of Runs for each picture row each images stage rewrites.
    ASSERT_EQ(Exec(path, "CREATE TABLE Runs (n INTEGER);"
                         "CREATE TRIGGER count_runs AFTER UPDATE ON Tbl_Images BEGIN INSERT INTO Runs VALUES (1); END"),
              QString());
    auto second = NewDb();
    AnsweringAfterAnotherOpen answering;
    answering.other = second.get();
    SetDbOpenPrompts(&answering);
    auto first = NewDb();
    int code = 1;
    EXPECT_TRUE(first->Open(code, false, nullptr));
    SetDbOpenPrompts(&prompts);
    EXPECT_TRUE(answering.otherOpened);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(answering.questions.size(), 2u);
    EXPECT_EQ(Stored(), (QStringList{"10|20601", "1"}));
    EXPECT_EQ(first->Version, 10);
    EXPECT_EQ(first->PVX_Version, 20601);
    ASSERT_NE(first->TreeRoot.Get(), nullptr);
    EXPECT_EQ(first->TreeRoot.Get()->Name, QStringLiteral("Plant"));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT COUNT(*) = (SELECT COUNT(*) FROM Tbl_Images) FROM Runs;")),
              QStringList{"1"})
        << "the images stage ran once";
}

} // namespace
