/*
 * Checks the tree structure that the database items share: order of children, paths, severities,
 * drop rules, searches in tree order, and saving with relatives. Plant builds a small tree of
 * folders, machines and measuring points without cells, and FakeDb records saves and transactions
 * and can be told to fail the save of a chosen item. The later tests depend on that record, since
 * they compare the order of saves, the commit and rollback counts and the IDs left behind. The
 * last tests cover the conversion of old band rows and the release of a whole tree.
 */
#include "model/Branch.h"
#include "model/BandXml.h"
#include "support/FakeDb.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A negative sortId keeps the number the constructor chose, which places the branch after its last
// sibling.
CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name, int sortId = -1)
{
    auto* b = new CBranch(parent->GetDb(), parent, type);
    b->Name = name;
    // The sort number must be set before AddChild, which uses it to find the place among the
    // siblings.
    if (sortId >= 0)
        b->SortId = sortId;
    parent->AddChild(b);
    return b;
}

// A plant:      Plant
//               +- F1
//               |  +- M1
//               |  |  +- P1 (1D)
//               |  |  +- P2 (3D)
//               |  +- M2
//               +- F2
//                  +- M3
struct Plant
{
    // Declared before root, so the database outlives the items that point to it.
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch *f1, *m1, *p1, *p2, *m2, *f2, *m3;

    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        f1 = AddBranch(root.get(), kBranchPlain, QStringLiteral("F1"));
        m1 = AddBranch(f1, kBranchMachine, QStringLiteral("M1"));
        p1 = AddBranch(m1, kBranchMeasPoint1D, QStringLiteral("P1"));
        p2 = AddBranch(m1, kBranchMeasPoint3D, QStringLiteral("P2"));
        m2 = AddBranch(f1, kBranchMachine, QStringLiteral("M2"));
        f2 = AddBranch(root.get(), kBranchPlain, QStringLiteral("F2"));
        m3 = AddBranch(f2, kBranchMachine, QStringLiteral("M3"));
    }
};

} // namespace

TEST(TreeItem, ChildrenOrderedBySortIdEqualKeysInOrderAdded)
{
    FakeDb db;
    CBranch root(&db, nullptr, kBranchPlain);
    // Equal keys, 2000 and 3000, occur twice. Each later one goes behind the earlier one: c stays
    // before d, and b before f.
    const struct { int sortId; const char* name; } added[] = {
        {1000, "a"}, {3000, "b"}, {2000, "c"}, {2000, "d"}, {500, "e"}, {3000, "f"}};
    for (const auto& a : added)
        AddBranch(&root, kBranchPlain, QString::fromLatin1(a.name), a.sortId);

    QStringList order;
    for (unsigned i = 0; i < root.GetChildCount(); ++i) {
        order << root.GetChild(i)->GetName();
        EXPECT_EQ(root.GetChild(i)->GetParent(), &root);
        EXPECT_EQ(root.GetChild(i)->GetLevel(), 1);
    }
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("e,a,c,d,b,f"));
    EXPECT_EQ(root.GetMaxChildSortId(), 3000);
    // An index past the end gives null, so callers can probe without checking the count first.
    EXPECT_EQ(root.GetChild(99), nullptr);
}

TEST(TreeItem, NewItemSortIdFollowsLastChild)
{
    FakeDb db;
    CBranch root(&db, nullptr, kBranchPlain);
    EXPECT_EQ(root.GetSortId(), 0);
    EXPECT_EQ(root.GetMaxChildSortId(), 0);
    CBranch* first = AddBranch(&root, kBranchPlain, QStringLiteral("a"));
    CBranch* second = AddBranch(&root, kBranchPlain, QStringLiteral("b"));
    // A new item takes the highest sort number among its siblings plus 1000. The empty parent
    // reports 0, hence 1000 and then 2000; the gaps leave room to insert between two items.
    EXPECT_EQ(first->GetSortId(), 1000);
    EXPECT_EQ(second->GetSortId(), 2000);

    EXPECT_TRUE(root.RemoveChild(first));
    // Removing an item that is no longer a child reports false and changes nothing.
    EXPECT_FALSE(root.RemoveChild(first));
    EXPECT_EQ(root.IndexOfChild(second), 0);
    // Removal detaches the item without deleting it, so it would leak without this line.
    delete first; // the caller owns a removed child
}

TEST(TreeItem, Paths)
{
    Plant t;
    // With M1 nameless, the path of P1 has to read F1\P1, with one backslash and not two.
    t.m1->Name.clear(); // a nameless part adds no separator of its own
    const struct {
        const I_TreeItem* item;
        bool includeRoot;
        const char* path;
    } rows[] = {
        {t.root.get(), false, ""},
        {t.root.get(), true, "Plant"},
        {t.f1, false, "F1"},
        {t.f1, true, "Plant\\F1"},
        {t.p1, false, "F1\\P1"},
        {t.m3, true, "Plant\\F2\\M3"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.item->GetPath(r.includeRoot), QString::fromLatin1(r.path)) << r.path;

    t.m1->Name = QStringLiteral("M1");
    // The starting item itself is left out of the path.
    EXPECT_EQ(t.p1->GetPathFrom(t.f1), QStringLiteral("M1\\P1"));
    EXPECT_EQ(t.p1->GetPathFrom(t.m1), QStringLiteral("P1"));
    // M3 is not above P1, so there is no relative path; the result is the full path including the
    // root.
    EXPECT_EQ(t.p1->GetPathFrom(t.m3), QStringLiteral("Plant\\F1\\M1\\P1"));
    EXPECT_EQ(t.root->GetPathFrom(t.m3), QStringLiteral("Plant"));
}

TEST(TreeItem, SeverityIdAbove10000IsNone)
{
    FakeDb db;
    CBranch b(&db, nullptr, kBranchPlain);
    // The limit itself is still valid: 10000 is kept, and 10001 becomes -1.
    const struct { int set; int stored; } rows[] = {{10001, -1}, {10000, 10000}, {5, 5}, {-1, -1}};
    for (const auto& r : rows) {
        EXPECT_EQ(b.SetSeverityId(r.set), r.stored);
        EXPECT_EQ(b.GetSeverityId(), r.stored);
    }
    // Goes round the setter to show that the getter applies the limit as well.
    b.SeverityId = 20000; // a value written to the field directly
    EXPECT_EQ(b.GetSeverityId(), -1);
}

TEST(TreeItem, CompareTreeItemOrderOfLinkedItems)
{
    Plant t;
    // Same sort number as M3, so it is added behind it and becomes child 1, which the next line
    // relies on.
    AddBranch(t.f2, kBranchMachine, QStringLiteral("M4"), t.m3->SortId); // equal SortId sibling
    CBranch* m4 = static_cast<CBranch*>(t.f2->GetChild(1));
    // Plain nodes outside the tree; what is compared is the position of the items they link to.
    I_TreeItem a, b;
    const struct {
        I_DB_TreeItem* linkA;
        I_DB_TreeItem* linkB;
        int expected;
    } rows[] = {
        {t.p1, t.p2, -1}, {t.p2, t.p1, 1},  {t.m3, m4, 0},    {t.p1, t.m1, 1},
        {t.m1, t.p1, -1}, {t.p1, t.p1, 0},  {t.m3, t.p2, 1},  {t.root.get(), t.m3, -1},
    };
    // An item comes before its descendants, and items in different folders are ordered by those
    // folders: M3 follows P2 because F2 follows F1. Siblings with equal sort numbers compare as 0,
    // even though they are different items.
    for (const auto& r : rows) {
        a.LinkedItem = r.linkA;
        b.LinkedItem = r.linkB;
        int out = 99;
        // Fatal, because without a successful comparison out would still hold 99.
        ASSERT_TRUE(a.CompareTreeItemOrder(&b, out));
        EXPECT_EQ(out, r.expected) << r.linkA->GetName().toStdString() << " vs " << r.linkB->GetName().toStdString();
    }
    b.LinkedItem = nullptr;
    int out = 99;
    // With a link missing there is no order to report; the call returns false and leaves out
    // untouched.
    EXPECT_FALSE(a.CompareTreeItemOrder(&b, out));
    EXPECT_EQ(out, 99);
}

TEST(TreeItem, BranchDropRules)
{
    Plant t;
    CBranch folderWithMachine(&t.db, nullptr, kBranchPlain);
    // Owned by the folder from here on and released together with it when the test ends.
    folderWithMachine.AddChild(new CBranch(&t.db, &folderWithMachine, kBranchMachine));
    const struct {
        const I_DB_TreeItem* item;
        const I_DB_TreeItem* target;
        bool allowed;
        const char* what;
    } rows[] = {
        {nullptr, t.m1, true, "nothing"},
        {&folderWithMachine, t.m1, true, "folder holding a machine under a machine"},
        {t.m2, t.m1, false, "machine under machine"},
        {t.p1, t.m1, true, "point under machine"},
        {t.p1, t.p2, false, "point under point"},
        {t.m2, t.p2, false, "machine under point"},
        {t.f2, t.p2, true, "folder under point"},
        {t.m2, t.f2, true, "machine under folder"},
        {t.p1, t.f2, true, "point under folder"},
    };
    // Just the dragged item is looked at, not what it contains: a folder with a machine inside may
    // go under M1, while M2 itself may not. Points refuse machines and other points but take
    // folders, and folders take all three.
    for (const auto& r : rows)
        EXPECT_EQ(I_DB_TreeItem::CanPlaceUnder(r.item, r.target), r.allowed) << r.what;
}

TEST(TreeItem, CanAcceptItemsRefusesOwnAncestorsAndNull)
{
    Plant t;
    // Dropping an item below itself would close a loop in the tree. The F1 row is the one that
    // shows this check at work, because a folder under a point is allowed by the drop rules and is
    // refused here just for being an ancestor of P1.
    const struct {
        const I_DB_TreeItem* target;
        std::vector<I_DB_TreeItem*> items;
        bool accepted;
        const char* what;
    } rows[] = {
        {t.p1, {}, true, "empty list"},
        {t.f2, {t.m1, t.m2}, true, "machines into a folder"},
        {t.p1, {t.m1}, false, "own parent"},
        {t.p1, {t.f1}, false, "own grandparent"},
        {t.p1, {t.p1}, false, "itself"},
        {t.f2, {t.m1, nullptr}, false, "a null entry"},
        {t.m1, {t.m2}, false, "an entry refused by the drop rules"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.target->CanAcceptItems(r.items), r.accepted) << r.what;
}

TEST(TreeItem, TreeOrderSearchToTheLastMachine)
{
    Plant t;
    const struct {
        I_DB_TreeItem* start;
        // A pointer to the member function lets one table cover searches for machines and points,
        // forwards and backwards.
        CBranch* (I_DB_TreeItem::*find)();
        CBranch* expected;
        const char* what;
    } rows[] = {
        {t.root.get(), &I_DB_TreeItem::FindNextMachine, t.m1, "first machine"},
        {t.m1, &I_DB_TreeItem::FindNextMachine, t.m2, "machine after machine"},
        {t.p2, &I_DB_TreeItem::FindNextMachine, t.m2, "from inside a machine"},
        {t.m2, &I_DB_TreeItem::FindNextMachine, t.m3, "across folders"},
        {t.m3, &I_DB_TreeItem::FindNextMachine, nullptr, "last machine"},
        {t.root.get(), &I_DB_TreeItem::FindNextMeasPoint, t.p1, "first point"},
        {t.p1, &I_DB_TreeItem::FindNextMeasPoint, t.p2, "next point"},
        {t.p2, &I_DB_TreeItem::FindNextMeasPoint, nullptr, "last point"},
        {t.m2, &I_DB_TreeItem::FindPreviousMeasPoint, t.p2, "last point of the machine before"},
        {t.p1, &I_DB_TreeItem::FindPreviousMeasPoint, nullptr, "no point before"},
    };
    // The searches leave the starting item's subtree when it has no match: from P2 the walk climbs
    // to F1 and finds M2, and from there it crosses into F2. Backwards from M2 it meets P2 before
    // P1.
    for (const auto& r : rows)
        EXPECT_EQ((r.start->*r.find)(), r.expected) << r.what;

    // Without any cell no machine has data; the walk ends without returning the start.
    EXPECT_EQ(t.root->FindNextMachineWithData(), nullptr);
    EXPECT_EQ(t.m1->FindNextMachineWithData(), nullptr);
}

TEST(TreeItem, FindNextValueRangeAndClassFilter)
{
    Plant t;
    // P1 comes first in tree order but is a 1D point, so the search goes on to P2.
    EXPECT_EQ(I_DB_TreeItem::FindNext(t.root.get(), 0, kItemClassBranch, kBranchMeasPoint3D), t.p2);
    // Starting with 1 instead of 0 passes over F1 with its two machines, so the first match is M3
    // in F2.
    EXPECT_EQ(I_DB_TreeItem::FindNext(t.root.get(), 1, kItemClassBranch, kBranchMachine), t.m3);
    EXPECT_EQ(I_DB_TreeItem::FindNext(nullptr, 0, kItemClassBranch, kBranchMachine), nullptr);
    // Branches are not entered when cells are wanted.
    EXPECT_EQ(I_DB_TreeItem::FindNext(t.root.get(), 0, kItemClassCell, 0, 100), nullptr);
    // Two values form a range with both ends included: 1D to 3D matches P1 and P2, and going
    // backwards from F2 the nearer one is P2.
    EXPECT_EQ(I_DB_TreeItem::FindPrevious(t.f2, 0, kItemClassBranch, kBranchMeasPoint1D, kBranchMeasPoint3D), t.p2);
}

TEST(TreeItem, CollectSubtreeIsPreOrder)
{
    Plant t;
    std::vector<I_DB_TreeItem*> items;
    t.f1->CollectSubtree(items);
    const std::vector<I_DB_TreeItem*> expected = {t.f1, t.m1, t.p1, t.p2, t.m2};
    EXPECT_EQ(items, expected);

    // The null pointer and the plain node, which is no database item, have to be dropped by the
    // filter.
    std::vector<I_TreeItem*> nodes = {t.p1, nullptr, t.m2};
    I_TreeItem plainNode;
    nodes.push_back(&plainNode);
    std::vector<I_DB_TreeItem*> filtered;
    // The result counts the entries that were read, not the ones that were kept: 4 here, although
    // two items pass.
    EXPECT_EQ(FilterDbTreeItems(&nodes, &filtered), 4);
    EXPECT_EQ(filtered, (std::vector<I_DB_TreeItem*>{t.p1, t.m2}));
    // A null input list is accepted and counts as empty.
    EXPECT_EQ(FilterDbTreeItems(nullptr, &filtered), 0);
}

namespace {

struct SaveCase
{
    const char* what;
    bool failPoint; // the save of P1 fails
};

class SaveWithRelatives : public ::testing::TestWithParam<SaveCase>
{
};

} // namespace

TEST_P(SaveWithRelatives, SavesAncestorsDescendantsAndSelfInOneTransaction)
{
    Plant t;
    // Must be set before the call, as the fake decides at each save whether it fails.
    if (GetParam().failPoint)
        t.db.FailSave.insert(t.p1);

    const bool ok = t.m1->SaveWithRelatives();

    // Ancestors come first, nearest first, then the descendants in tree order and the item itself
    // last. M2, F2 and M3 are no relatives in this sense and are not saved.
    const std::vector<I_DB_TreeItem*> order = {t.f1, t.root.get(), t.p1, t.p2, t.m1};
    EXPECT_EQ(t.db.Saved, order); // every save runs, also after a failure
    for (bool inTransaction : t.db.SavedInTransaction)
        EXPECT_TRUE(inTransaction);
    // One transaction covers all five saves and is closed again before the call returns.
    EXPECT_EQ(t.db.Begins, 1);
    EXPECT_FALSE(t.db.InTransaction);
    if (GetParam().failPoint) {
        EXPECT_FALSE(ok);
        // A single failed save costs the other four as well: nothing is committed.
        EXPECT_EQ(t.db.Commits, 0);
        EXPECT_EQ(t.db.Rollbacks, 1);
        // The rows saved inside the rolled-back transaction are gone, so the
        // items are unsaved again.
        for (I_DB_TreeItem* item : order)
            EXPECT_EQ(item->ID, -1) << item->GetName().toStdString();
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(t.db.Commits, 1);
        EXPECT_EQ(t.db.Rollbacks, 0);
        for (I_DB_TreeItem* item : order)
            EXPECT_GT(item->ID, 0);
    }
}

// Test names may not contain spaces, so the suffix is derived from failPoint and not taken from
// the descriptions.
INSTANTIATE_TEST_SUITE_P(TreeItem, SaveWithRelatives,
                         ::testing::Values(SaveCase{"all saved", false}, SaveCase{"one save fails", true}),
                         [](const auto& info) { return info.param.failPoint ? "Failing" : "Succeeding"; });

TEST(TreeItem, SaveWithRelativesInsideOuterTransactionLeavesItOpen)
{
    Plant t;
    ASSERT_TRUE(t.db.BeginTransaction());
    // An open transaction is joined instead of nested: the save succeeds, but committing stays
    // with whoever began it.
    EXPECT_TRUE(t.p1->SaveWithRelatives());
    EXPECT_TRUE(t.db.InTransaction);
    EXPECT_EQ(t.db.Commits, 0);
    // A failure inside marks the outer transaction, which its owner rolls back.
    t.db.FailSave.insert(t.root.get());
    // The root is an ancestor of P2, so its failed save makes the whole call fail.
    EXPECT_FALSE(t.p2->SaveWithRelatives());
    EXPECT_TRUE(t.db.InTransaction);
    EXPECT_TRUE(t.db.TransactionFailed);
    // P2 counts as unsaved at once, without waiting for the owner to roll back.
    EXPECT_EQ(t.p2->ID, -1);

    // Without a database there is nowhere to save to, which is reported as a failure.
    CBranch orphan(nullptr, nullptr, kBranchPlain);
    EXPECT_FALSE(orphan.SaveWithRelatives());
}

TEST(TreeItem, ConvertOldBands)
{
    Plant t;
    // IDs are given by hand, so that old rows can refer to these branches without saving them
    // first.
    t.m1->ID = 7;
    t.p1->ID = 8;
    // Old unit and evaluation types with the new unit and detection expected for them. The second
    // row, for instance, turns 2 and 3 into 4 and 7; the unit number is translated, not copied.
    const struct { int unitType; int evalType; int unit; int detect; } rows[] = {
        {1, 0, 1, 1}, {2, 3, 4, 7}, {3, 4, 3, 7}, {4, 5, 5, 7}, {9, 6, 2, 1}};
    // The rows get IDs 50 to 54, and the loop at the end uses 50 + i to find each name and map
    // entry again.
    int rowId = 50;
    for (const auto& r : rows) {
        CellBandRec rec;
        rec.ID = rowId++;
        rec.CellId = t.m1->ID;
        rec.IsBranch = 1;
        rec.Name = QStringLiteral("b%1").arg(rec.ID);
        rec.FMin = 10.0;
        rec.FMax = 20.0;
        rec.UnitType = r.unitType;
        rec.EvalType = r.evalType;
        t.db.OldBands.push_back(rec);
    }
    // It has to survive the conversion, which leaves one old row out of six.
    CellBandRec cellRow; // same id, but of a cell: not the branch's
    cellRow.CellId = t.m1->ID;
    cellRow.IsBranch = 0;
    t.db.OldBands.push_back(cellRow);

    OldBandIdMap map;
    // The map receives the link from old to new bands, so the conversion refuses to run without
    // one.
    EXPECT_FALSE(t.m1->ConvertOldBands(nullptr));

    // A failed save of the branch must undo everything: the old rows stay, the new bands are taken
    // out again, and the map gets no entries. The same call can then be repeated, as happens
    // below.
    t.db.FailSave.insert(t.m1);
    EXPECT_FALSE(t.m1->ConvertOldBands(&map));
    EXPECT_EQ(t.db.OldBands.size(), 6u); // old rows kept
    EXPECT_EQ(t.m1->Bands->BandVect.GetCount(), 0);
    EXPECT_TRUE(map.empty());

    t.db.FailSave.clear();
    ASSERT_TRUE(t.m1->ConvertOldBands(&map));
    EXPECT_EQ(t.db.OldBands.size(), 1u);
    ASSERT_EQ(t.m1->Bands->BandVect.GetCount(), 5);
    // Fatal like the count before it, because the loop reads five bands.
    ASSERT_EQ(map.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const BandXml* band = t.m1->Bands->BandVect.GetAt(i);
        EXPECT_EQ(band->unit, rows[i].unit);
        EXPECT_EQ(band->detectTp, rows[i].detect);
        EXPECT_EQ(band->min, 10.0);
        EXPECT_EQ(band->max, 20.0);
        EXPECT_EQ(band->ignore, 0);
        EXPECT_EQ(band->branchId, -1);
        EXPECT_EQ(band->name, QStringLiteral("b%1").arg(50 + i));
        // Old row IDs lead to the generated guid of the new band, so references to an old band can
        // be carried over.
        EXPECT_EQ(map[50 + i], band->guid);
        EXPECT_FALSE(band->guid.isEmpty());
    }

    // Counted beforehand, since the branch above has already been saved by its own conversion.
    const size_t saves = t.db.Saved.size();
    EXPECT_TRUE(t.p1->ConvertOldBands(&map)); // no rows: nothing changes
    EXPECT_EQ(t.db.Saved.size(), saves);
}

// Covers both ways a tree is released: by FreeTree, and by the destructor of the database.
TEST(TreeItem, FreeTreeDeletesTheRootWithItsSubtree)
{
    auto* db = new FakeDb;
    auto* root = new CBranch(db, nullptr, kBranchPlain);
    // The inner call returns the machine, which becomes the parent of the point, so the tree is
    // three levels deep.
    AddBranch(AddBranch(root, kBranchMachine, QStringLiteral("M")), kBranchMeasPoint1D, QStringLiteral("P"));
    db->TreeRoot.Reset(root);
    db->FreeTree(); // a leak here is reported by the address sanitizer
    // The holder must be empty afterwards, or the destructor would delete the same root a second
    // time.
    EXPECT_FALSE(db->TreeRoot);
    db->TreeRoot.Reset(new CBranch(db, nullptr, kBranchPlain));
    delete db; // the destructor frees a tree that is still held
}
