#include "PlantFixture.h"
#include "RecordingHost.h"
#include "support/AccountsTestSupport.h"

#include "tree/CopyMoveDlg.h"
#include "tree/DBTree.h"

#include "app/controls/DragFormats.h"
#include "app/controls/OneValueDialogs.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8RouteDropSource.h"
#include "route_collector/K8100ContentDropSource.h"

namespace {

class FakeZR8 : public IZR8RouteDropSource
{
public:
    int StoreIntoTree(QObject*, CBranch* branch, bool all) override
    {
        calls << QStringLiteral("store %1 %2").arg(branch->Name).arg(all);
        return 1;
    }
    bool CanDropOnCell(QObject*, CDataCell* cell) override { return cell->Name == accepted; }
    bool DropOnCell(CDataCell* cell, I_InfoWnd*, double from, double to) override
    {
        calls << QStringLiteral("drop %1 %2-%3").arg(cell->Name).arg(from).arg(to);
        return true;
    }
    QString accepted;
    QStringList calls;
};

class FakeK8100 : public IK8100ContentDropSource
{
public:
    int StoreIntoTree(QObject*, CBranch* branch, bool all) override
    {
        calls << QStringLiteral("store %1 %2").arg(branch->Name).arg(all);
        return 1;
    }
    bool CanDropOnCell(CDataCell* cell) override { return cell->Name == accepted; }
    bool DropOnCell(QObject*, CDataCell* cell) override
    {
        calls << "drop " + cell->Name;
        return true;
    }
    QString accepted;
    QStringList calls;
};

class FakeProject : public CInstrumentProject
{
public:
    FakeProject(const QString& name, QStringList& calls) : CInstrumentProject(nullptr, name), m_calls(calls) {}
    int StoreIntoTree(QObject*, CBranch* branch) override
    {
        m_calls << GetName() + " into " + branch->Name;
        return 1;
    }

private:
    QStringList& m_calls;
};

std::uint16_t Format(const char* name)
{
    return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name));
}

// Plant / Pump (machine) / P1, P2 (points) / cells A, B, C under P1
//       / Hall (folder) with 30 points H0..H29 (for scrolling)
class TreeDragTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        DragFormatRegistry::RegisterDragFormats();
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        TreeCopyPrompts::SetAskCopyMove([this](QWidget*, CopyMoveRules& rules) {
            dialogs.push_back(rules.Action);
            return true;
        });
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        p2 = AddBranch(pump, kBranchMeasPoint1D, "P2");
        a = AddCell(p1, DCK_Wideband, "A");
        b = AddCell(p1, DCK_Wideband, "B");
        c = AddCell(p1, DCK_Wideband, "C");
        hall = AddBranch(Root(), kBranchPlain, "Hall");
        for (int i = 0; i < 30; ++i)
            AddBranch(hall, kBranchMeasPoint1D, QStringLiteral("H%1").arg(i));
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 400);
        tree->show();
        tree->Reload();
        tree->ExpandItem(pump, false);
        tree->ExpandItem(p1, false);
        tree->SetDragClock([this] { return now; });
    }
    void TearDown() override
    {
        tree.reset();
        SetDialogMessageHook({});
        TreeCopyPrompts::SetAskCopyMove({});
        for (std::uint32_t h : handles)
            DragHandles::Remove(h);
        PlantFixture::TearDown();
    }
    // Points in the upper and the lower half of an item's row.
    QPoint Upper(I_DB_TreeItem* item) const
    {
        const QRect r = tree->Rows().RowRect(tree->FindItemIndex(item), tree->viewport()->width());
        return {r.left() + 40, r.top() + 1};
    }
    QPoint Lower(I_DB_TreeItem* item) const
    {
        const QRect r = tree->Rows().RowRect(tree->FindItemIndex(item), tree->viewport()->width());
        return {r.left() + 40, r.bottom() - 1};
    }
    QByteArray TreePayload(std::vector<I_DB_TreeItem*>& items)
    {
        TreeLBPayload p;
        p.source = DragHandles::Add(tree.get());
        p.items = DragHandles::Add(&items);
        p.count = int(items.size());
        handles << p.source << p.items;
        return EncodePayload(p);
    }
    template <class T>
    QByteArray SourcePayload(T* source)
    {
        SourceWindowPayload p;
        p.source = DragHandles::Add(source);
        handles << p.source;
        return EncodePayload(p);
    }

    accountstest::ScopedAccountStore accounts;
    RecordingHost host;
    std::unique_ptr<CDBTree> tree;
    QStringList messages;
    std::vector<int> dialogs;
    QList<std::uint32_t> handles;
    std::int64_t now = 0;
    CBranch *pump, *p1, *p2, *hall;
    CDataCell *a, *b, *c;
};

TEST_F(TreeDragTest, EffectsOverRowsOfTheTree)
{
    std::vector<I_DB_TreeItem*> cellA{a};
    std::vector<I_DB_TreeItem*> point{p2};
    std::vector<I_DB_TreeItem*> root{Root()};
    const std::uint16_t tlb = Format(kDragFormatTreeLB);
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*>* items;
        QPoint at;
        int keys;
        int effect;
    };
    const Case cases[] = {
        {"cell over the upper half of a sibling", &cellA, Upper(c), 0, 8},
        {"cell over the lower half of a sibling", &cellA, Lower(c), 0, 16},
        {"cell over itself", &cellA, Upper(a), 0, 0},
        {"point over the upper half of a sibling point", &point, Upper(p1), 0, 8},
        {"point over the lower half of a sibling point", &point, Lower(p1), 0, 16},
        {"cell over another point, upper half", &cellA, Upper(p2), 0, 1},
        {"cell over another point, lower half", &cellA, Lower(p2), 0, 2},
        {"cell over a folder, which takes no cells", &cellA, Upper(hall), 0, 0},
        {"Ctrl over another point", &cellA, Lower(p2), 8, 1},
        {"Shift over another point", &cellA, Upper(p2), 4, 2},
        {"the root alone", &root, Upper(hall), 0, 0},
        {"nowhere", &cellA, QPoint(40, 399), 0, 0},
    };
    for (const Case& cs : cases) {
        const QByteArray payload = TreePayload(*cs.items);
        EXPECT_EQ(tree->DragOver(tlb, payload, cs.keys, cs.at), cs.effect) << cs.what;
    }
}

TEST_F(TreeDragTest, AForeignTokenOrNoRightGivesNothing)
{
    std::vector<I_DB_TreeItem*> items{a};
    TreeLBPayload foreign;
    foreign.source = 0x7fff0001;
    foreign.items = 0x7fff0002;
    foreign.count = 1;
    const std::uint16_t tlb = Format(kDragFormatTreeLB);
    EXPECT_EQ(tree->DragOver(tlb, EncodePayload(foreign), 0, Lower(c)), 0);
    EXPECT_EQ(tree->Drop(tlb, EncodePayload(foreign), 16, Lower(c)), 0);
    // A count that does not match the array.
    TreeLBPayload wrong;
    wrong.source = DragHandles::Add(tree.get());
    wrong.items = DragHandles::Add(&items);
    wrong.count = 2;
    handles << wrong.source << wrong.items;
    EXPECT_EQ(tree->DragOver(tlb, EncodePayload(wrong), 0, Lower(c)), 0);

    accounts.Store().SetAccountsEnabled(1);
    const QByteArray payload = TreePayload(items);
    EXPECT_EQ(tree->DragOver(tlb, payload, 0, Lower(c)), 0);
    tree->Drop(tlb, payload, 16, Lower(c));
    EXPECT_EQ(p1->GetChildren().front(), a);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TreeDragTest, DropsReorderWithoutADialogAndMoveOrCopyWithOne)
{
    std::vector<I_DB_TreeItem*> items{a};
    const std::uint16_t tlb = Format(kDragFormatTreeLB);
    tree->Drop(tlb, TreePayload(items), 16, Lower(c));
    EXPECT_EQ((std::vector<I_DB_TreeItem*>(p1->GetChildren())), (std::vector<I_DB_TreeItem*>{b, c, a}));
    EXPECT_TRUE(dialogs.empty());
    tree->Drop(tlb, TreePayload(items), 8, Upper(b));
    EXPECT_EQ((std::vector<I_DB_TreeItem*>(p1->GetChildren())), (std::vector<I_DB_TreeItem*>{a, b, c}));

    tree->Drop(tlb, TreePayload(items), 2, Lower(p2));
    EXPECT_EQ(dialogs, std::vector<int>{2});
    EXPECT_EQ(a->GetParent(), p2);
    tree->Drop(tlb, TreePayload(items), 1, Upper(p1));
    EXPECT_EQ(dialogs, (std::vector<int>{2, 1}));
    ASSERT_EQ(p1->GetChildCount(), 3u);
    EXPECT_EQ(p1->GetChildren().back()->Name, "A");
    EXPECT_EQ(a->GetParent(), p2);
}

TEST_F(TreeDragTest, AMoveIsRefusedWhileTheOnlineLockIsSet)
{
    ASSERT_TRUE(db->SetOnlineDb(1));
    ASSERT_TRUE(db->SetOnlineLock("host-a"));
    std::vector<I_DB_TreeItem*> items{a};
    const std::uint16_t tlb = Format(kDragFormatTreeLB);
    for (int effect : {2, 16}) {
        messages.clear();
        EXPECT_EQ(tree->Drop(tlb, TreePayload(items), effect, Lower(p2)), 0) << effect;
        EXPECT_EQ(messages, QStringList{"Warning: Can not delete or move tree item when running online data "
                                        "collection (database is lock)."})
            << effect;
        EXPECT_EQ(a->GetParent(), p1);
    }
}

TEST_F(TreeDragTest, InstrumentDataOntoBranchesAndCells)
{
    FakeZR8 zr8;
    zr8.accepted = "B";
    FakeK8100 k8100;
    k8100.accepted = "C";
    const QByteArray zr8Payload = SourcePayload<IZR8RouteDropSource>(&zr8);
    const QByteArray kPayload = SourcePayload<IK8100ContentDropSource>(&k8100);
    const std::uint16_t zf = Format(kDragFormatZR8Tree);
    const std::uint16_t kf = Format(kDragFormatK8100Tree);
    EXPECT_EQ(tree->DragOver(zf, zr8Payload, 0, Upper(p1)), 1);
    EXPECT_EQ(tree->DragOver(zf, zr8Payload, 0, Upper(b)), 1);
    EXPECT_EQ(tree->DragOver(zf, zr8Payload, 0, Upper(c)), 0);
    EXPECT_EQ(tree->DragOver(kf, kPayload, 0, Upper(c)), 1);
    EXPECT_EQ(tree->DragOver(kf, kPayload, 0, Upper(b)), 0);
    // A handle of the other source type resolves to nothing.
    EXPECT_EQ(tree->DragOver(kf, zr8Payload, 0, Upper(p1)), 0);

    tree->Drop(zf, zr8Payload, 1, Upper(b));
    tree->Drop(zf, zr8Payload, 1, Upper(p2));
    EXPECT_EQ(zr8.calls, (QStringList{"drop B 0-100", "store P2 0"}));
    tree->Drop(kf, kPayload, 1, Upper(c));
    tree->Drop(kf, kPayload, 1, Upper(p1));
    EXPECT_EQ(k8100.calls, (QStringList{"drop C", "store P1 0"}));

    QStringList projectCalls;
    FakeProject first("R1", projectCalls), second("R2", projectCalls);
    std::vector<CInstrumentProject*> projects{&first, &second};
    InstrProjPayload p;
    p.projects = DragHandles::Add(&projects);
    p.count = 2;
    handles << p.projects;
    const std::uint16_t pf = Format(kDragFormatInstrProj);
    EXPECT_EQ(tree->DragOver(pf, EncodePayload(p), 0, Upper(a)), 0);
    EXPECT_EQ(tree->Drop(pf, EncodePayload(p), 1, Upper(a)), 0);
    EXPECT_EQ(tree->DragOver(pf, EncodePayload(p), 0, Upper(p2)), 1);
    EXPECT_EQ(tree->Drop(pf, EncodePayload(p), 1, Upper(p2)), 2);
    EXPECT_EQ(projectCalls, (QStringList{"R1 into P2", "R2 into P2"}));
}

TEST_F(TreeDragTest, HoverScrollsInTheBottomBandAndExpandsAfterResting)
{
    std::vector<I_DB_TreeItem*> items{a};
    const std::uint16_t tlb = Format(kDragFormatTreeLB);
    tree->BeginDrag(); // forgets the hover item (nothing selected: no drag)
    ASSERT_FALSE(hall->IsExpanded());
    const QByteArray payload = TreePayload(items);
    const QPoint over = Upper(hall);
    tree->DragOver(tlb, payload, 0, over);
    now = 1100;
    tree->DragOver(tlb, payload, 0, over);
    EXPECT_FALSE(hall->IsExpanded());
    now = 1101;
    tree->DragOver(tlb, payload, 0, over);
    EXPECT_TRUE(hall->IsExpanded());
    EXPECT_EQ(tree->DragHoverItem(), hall);

    const int height = tree->viewport()->height();
    const QPoint bottom(40, height - 2);
    ASSERT_GT(tree->Rows().MaxTopRow(), 0);
    const int top = tree->Rows().TopRow();
    now = 2000;
    tree->DragOver(tlb, payload, 0, bottom);
    now = 2060;
    tree->DragOver(tlb, payload, 0, bottom);
    EXPECT_EQ(tree->Rows().TopRow(), top);
    now = 2061;
    tree->DragOver(tlb, payload, 0, bottom);
    EXPECT_EQ(tree->Rows().TopRow(), top + 1);
    now = 2130;
    tree->DragOver(tlb, payload, 0, bottom);
    EXPECT_EQ(tree->Rows().TopRow(), top + 2);
}

} // namespace
