// The OK of the tree item dialog when the database refuses the branch's row:
// the file is kept locked by another connection until the busy wait runs out.
#include "PlantFixture.h"

#include "tree/itemdlg/TreeDlgKinds.h"
#include "tree/itemdlg/TreeDlgOk.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "db/SqliteDb.h"
#include "model/dbinterface/I_Db.h"

#include <memory>

namespace {

const UnitDesc kRpm{UR_RPM, UP_None};

class TreeDlgOkRefused : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        fan = AddBranch(Root(), kBranchMachine, "Fan");
        pump->Speed_Hz = 25.0;
        ASSERT_TRUE(pump->SaveToDb());
        db->SetBusyLimitMs(100);
        ASSERT_TRUE(other.Open(path, -1));
        ASSERT_TRUE(other.BeginWrite());
    }
    void TearDown() override
    {
        other.Rollback();
        other.Close();
        PlantFixture::TearDown();
    }
    // The name and speed the file holds for the branch's id; empty without a row.
    QString Stored(int id)
    {
        QString name;
        double speed = 0.0;
        if (!other.SelectOne(QStringLiteral("SELECT Name, Speed_Hz FROM Tbl_Tree WHERE ID = %1;").arg(id), {name, speed}))
            return {};
        return QStringLiteral("%1 %2").arg(name).arg(speed);
    }

    CBranch* pump = nullptr;
    CBranch* fan = nullptr;
    CSqliteDb other{nullptr};
};

// What was typed stays in the pages; the branches keep their stored values
// and nothing after the refused row (labels, notes, placements) is written.
TEST_F(TreeDlgOkRefused, ARefusedRowPutsTheStoredValuesBackAndWritesNothingMore)
{
    struct Case
    {
        const char* what;
        bool newBranch;
        bool both; // pump and fan together
    };
    const Case cases[] = {
        {"rename of one branch", false, false},
        {"rename of two branches", false, true},
        {"new branch", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.texts.clear();
        std::unique_ptr<CBranch> made;
        std::vector<CBranch*> selection;
        if (c.newBranch) {
            made = std::make_unique<CBranch>(db.get(), pump, kBranchPlain);
            selection = {made.get()};
        } else {
            selection = c.both ? std::vector<CBranch*>{pump, fan} : std::vector<CBranch*>{pump};
        }
        TreeDlgKinds kinds(selection, [](int) { return -1; });
        kinds.Init();
        TreeSpeedModel speed(selection, kRpm);
        speed.Init();
        std::unique_ptr<TreeMarksModel> marks;
        if (!c.both) {
            marks = std::make_unique<TreeMarksModel>(db.get(), selection.front());
            marks->Add(QStringLiteral("Typed mark"));
        }
        TreeDlgOk::Pages pages;
        pages.name = QStringLiteral("Typed");
        pages.kinds = &kinds;
        pages.speed = &speed;
        pages.marks = marks.get();
        int stored = -1;
        EXPECT_EQ(TreeDlgOk::Run(selection, pages, true, nullptr, &stored), TreeDlgOk::Result::NotStored);
        EXPECT_EQ(stored, 0);
        // One refused write, said by the database.
        EXPECT_EQ(sink.texts.filter(QStringLiteral("database is locked")).size(), 1)
            << sink.texts.join(" | ").toStdString();
        if (c.newBranch) {
            EXPECT_LT(made->ID, 1);
            EXPECT_EQ(made->Name, QString());
            EXPECT_TRUE(sink.Saw(QStringLiteral("Failed to insert tree item!")));
        } else {
            EXPECT_EQ(pump->Name, QStringLiteral("Pump"));
            EXPECT_EQ(pump->Type, kBranchMachine);
            EXPECT_EQ(pump->Speed_Hz, 25.0);
            EXPECT_EQ(fan->Name, QStringLiteral("Fan"));
            EXPECT_EQ(Stored(pump->ID), QStringLiteral("Pump 25"));
            EXPECT_TRUE(sink.Saw(QStringLiteral("Error while saving tree item!")));
        }
        std::int32_t marksStored = -1;
        ASSERT_TRUE(other.SelectOne(QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeMarks;"), {marksStored}));
        EXPECT_EQ(marksStored, 0);
    }
}

} // namespace
