/*
 * Builds a small plant tree and checks how a selection of rows turns into a flat list of cells or
 * items, and how a cell finds its counterpart in another measuring point. The fixture creates the
 * tree anew for each test and keeps a pointer to every item, so the tables can name rows directly.
 * Results are compared as strings of item names, which checks content, order and duplicates in one
 * step.
 */
#include "PlantFixture.h"

#include "tree/TreeSelection.h"

#include <QStringList>

namespace {

// Plant / Site / M1 (P1: W1, S1; P2: S2), M2 (P3: W3; Speed), and M3 (P4: W4, S4)
// directly under the root.
class Collectors : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        // The order of these calls is the sibling order the expected strings spell out: W1 is
        // added before S1 and so is listed before it. Moving a line changes the expected results.
        site = AddBranch(Root(), kBranchPlain, "Site");
        m1 = AddBranch(site, kBranchMachine, "M1");
        p1 = AddBranch(m1, kBranchMeasPoint1D, "P1");
        w1 = AddCell(p1, DCK_Wideband, "W1");
        s1 = AddCell(p1, DCK_Spec, "S1");
        p2 = AddBranch(m1, kBranchMeasPoint2D, "P2");
        s2 = AddCell(p2, DCK_Spec, "S2");
        m2 = AddBranch(site, kBranchMachine, "M2");
        p3 = AddBranch(m2, kBranchMeasPoint3D, "P3");
        w3 = AddCell(p3, DCK_Wideband, "W3");
        speed = AddCell(m2, DCK_Speed, "Speed");
        m3 = AddBranch(Root(), kBranchMachine, "M3");
        p4 = AddBranch(m3, kBranchMeasPoint1D, "P4");
        w4 = AddCell(p4, DCK_Wideband, "W4");
        s4 = AddCell(p4, DCK_Spec, "S4");
    }

    template <class T>
    static QString Names(const std::vector<T*>& items)
    {
        // An empty vector gives an empty string, which is what the "nothing" case compares with.
        QStringList names;
        for (const T* item : items)
            names << item->GetName();
        return names.join(' ');
    }

    CBranch *site{}, *m1{}, *p1{}, *p2{}, *m2{}, *p3{}, *m3{}, *p4{};
    CDataCell *w1{}, *s1{}, *s2{}, *w3{}, *speed{}, *w4{}, *s4{};
};

TEST_F(Collectors, NestedSelectionsListEachItemOnceInRowOrder)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selected;
        QString cells;
        QString subtrees;
    };
    // In the first case m1 brings W1 S1 S2, so w1 and s2 add nothing more, and p3 adds W3. Speed
    // stays out because it hangs under M2 itself, not under P3.
    const Case cases[] = {
        {"machine with a cell and a point inside it, then a point elsewhere",
         {m1, w1, s2, p3},
         "W1 S1 S2 W3",
         "M1 P1 W1 S1 P2 S2 P3 W3"},
        {"a branch and one of its branches", {site, m1}, "W1 S1 S2 W3 Speed",
         "Site M1 P1 W1 S1 P2 S2 M2 P3 W3 Speed"},
        {"cells before their branch keep their place", {s4, m3}, "S4 W4", "S4 M3 P4 W4"},
        {"the root", {Root()}, "W1 S1 S2 W3 Speed W4 S4",
         "Plant Site M1 P1 W1 S1 P2 S2 M2 P3 W3 Speed M3 P4 W4 S4"},
        {"nothing", {}, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<CDataCell*> cells;
        TreeSelection::CollectDataCells(c.selected, cells);
        EXPECT_EQ(Names(cells), c.cells) << c.what;
        std::vector<I_DB_TreeItem*> items;
        TreeSelection::CollectSubtrees(c.selected, items);
        EXPECT_EQ(Names(items), c.subtrees) << c.what;
    }
}

TEST_F(Collectors, CellsAlreadyListedAreNotAddedAgain)
{
    // M1 alone would give W1 S1 S2. With S2 already in the list, it keeps its first place and the
    // other two are appended after it.
    std::vector<CDataCell*> cells{s2};
    TreeSelection::CollectDataCells({m1}, cells);
    EXPECT_EQ(Names(cells), "S2 W1 S1");
}

TEST_F(Collectors, MatchingCellIsTheSameKindInAnotherMeasuringPoint)
{
    struct Case
    {
        CDataCell* from;
        CDataCell* next;
        CDataCell* previous;
    };
    // The search crosses machines and branches: from W1 it leaves M1 for P3 under M2, and from W3
    // it leaves Site for P4 under M3.
    const Case cases[] = {
        // P2 holds no wideband cell: it is passed over.
        {w1, w3, nullptr},
        {w3, w4, w1},
        {w4, nullptr, w3},
        // The other spectrum of its own point is never taken.
        {s1, s2, nullptr},
        {s2, s4, s1},
        {s4, nullptr, s2},
        // A cell under a machine searches the points after it.
        {speed, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TreeSelection::FindNextMatchingCell(c.from), c.next) << c.from->GetName().toStdString();
        EXPECT_EQ(TreeSelection::FindPrevMatchingCell(c.from), c.previous) << c.from->GetName().toStdString();
    }
    EXPECT_EQ(TreeSelection::FindNextMatchingCell(nullptr), nullptr);
}

} // namespace
