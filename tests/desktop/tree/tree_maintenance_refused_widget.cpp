// The tree's maintenance commands when the database refuses their writes: the
// file is kept locked by another connection until the busy wait runs out.
#include "PlantFixture.h"
#include "RecordingHost.h"
#include "support/AccountsTestSupport.h"

#include "tree/DBTree.h"
#include "tree/TreeCommands.h"
#include "tree/TreePrompts.h"

#include "app/controls/OneValueDialogs.h"
#include "db/SqliteDb.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"

#include <memory>

namespace {

// Plant / Sorted (folder: b, B, a10, a9) / Cells (point): Wide, Wide2 (values)
class TreeMaintenanceRefused : public PlantFixture
{
protected:
    // The order matters: whatever the tests need is written through db first, and the second
    // connection takes the write lock at the end. Taken earlier, the lock would refuse the
    // fixture's own writes.
    void SetUp() override
    {
        PlantFixture::SetUp();
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        TreePrompts::SetChoose([](QWidget*, const QString&, const QString&, const QStringList&, QString& chosen) {
            chosen = GetInstrumentTypeName(4);
            return true;
        });
        sorted = AddBranch(Root(), kBranchPlain, "Sorted");
        for (const char* name : {"b", "B", "a10", "a9"})
            AddBranch(sorted, kBranchPlain, name);
        cells = AddBranch(Root(), kBranchMeasPoint1D, "Cells");
        for (const char* name : {"Wide", "Wide2"}) {
            CDataCell* cell = AddCell(cells, DCK_Wideband, name);
            StatValue values[2];
            for (int i = 0; i < 2; ++i) {
                values[i].SetTimeValue(4.0e11 + i * 1000.0);
                values[i].Value = 1.0 + i;
                values[i].Mark = 1;
            }
            int count = 2;
            ASSERT_TRUE(db->SaveStatValues(cell, values, count, nullptr, 0.0, 100.0));
        }
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 600);
        tree->Reload();
        tree->ExpandAll(Root());
        // A short limit keeps the tests quick, since a refused write first waits this long for the
        // lock.
        db->SetBusyLimitMs(100);
        ASSERT_TRUE(other.Open(path, -1));
        ASSERT_TRUE(other.BeginWrite());
        // Drops what was logged during the setup, so that the tests see just the messages of their
        // own command.
        sink.texts.clear();
    }
    void TearDown() override
    {
        // The lock is released first, so that closing the tree and the base fixture does not run
        // into it. The message hook captures this and has to be cleared before the fixture object
        // is gone.
        other.Rollback();
        other.Close();
        tree.reset();
        SetDialogMessageHook({});
        TreePrompts::SetChoose({});
        PlantFixture::TearDown();
    }
    void Select(I_DB_TreeItem* item)
    {
        tree->Rows().ClearSelection();
        const int row = tree->FindItemIndex(item);
        ASSERT_GE(row, 0);
        tree->Rows().SetRowSelected(row, true);
        tree->Rows().SetCaretRow(row);
    }
    // Reads through the connection that holds the lock. It has changed nothing itself, so it sees
    // what the file really stores.
    QStringList Stored(const QString& query)
    {
        QStringList rows;
        QString text;
        other.SelectEach(query, {text}, [&] { rows << text; });
        return rows;
    }

    accountstest::ScopedAccountStore accounts;
    RecordingHost host;
    std::unique_ptr<CDBTree> tree;
    CSqliteDb other{nullptr};
    QStringList messages;
    CBranch* sorted = nullptr;
    CBranch* cells = nullptr;
};

// A refused sort keeps the order, in the file, the branch and its rows.
TEST_F(TreeMaintenanceRefused, ARefusedSortKeepsTheOrder)
{
    Select(sorted);
    tree->OnCommand(TreeCmd::SortChildren);
    QStringList names;
    for (I_DB_TreeItem* child : sorted->GetChildren())
        names << child->Name;
    // Had the sort gone through, the order would be B, a10, a9, b. The same old order is expected
    // in three places: the branch in memory, the SortId column and the rows of the widget.
    EXPECT_EQ(names, (QStringList{"b", "B", "a10", "a9"}));
    EXPECT_EQ(Stored(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Parent = %1 ORDER BY SortId;").arg(sorted->ID)),
              (QStringList{"b", "B", "a10", "a9"}));
    const int row = tree->FindItemIndex(sorted);
    EXPECT_EQ(tree->GetItemAt(row + 1)->GetName(), "b");
    EXPECT_EQ(tree->GetItemAt(row + 4)->GetName(), "a9");
    // The database error is expected in the log sink, not in a dialog.
    EXPECT_FALSE(sink.texts.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// A refused instrument change of several cells ends at the first and says
// how far it got; the file keeps every mark.
TEST_F(TreeMaintenanceRefused, ARefusedInstrumentChangeSaysHowFarItGot)
{
    Select(cells);
    tree->OnCommand(TreeCmd::ChangeInstrument);
    // Selecting the point covers both of its cells. One logged error shows that the command
    // stopped at the first cell; trying the second would have logged another.
    EXPECT_EQ(sink.texts.filter(QStringLiteral("database is locked")).size(), 1) << sink.texts.join(" | ").toStdString();
    EXPECT_EQ(messages, QStringList{"Warning: 0 of 2 items were saved; the database did not store the others."});
}

} // namespace
