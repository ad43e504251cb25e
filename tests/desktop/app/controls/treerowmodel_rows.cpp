#include "app/controls/TreeRowModel.h"

#include "TreeFixture.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// root
//   A (1): A1 (1): A1a ; A2 (2)
//   B (2): B1
//   C (3)
struct Tree
{
    std::unique_ptr<TestNode> root = std::make_unique<TestNode>("root");
    TreeRowModel model;
    Tree()
    {
        TestNode* a = root->Add("A", 1);
        a->Add("A1", 1)->Add("A1a");
        a->Add("A2", 2);
        root->Add("B", 2)->Add("B1");
        root->Add("C", 3);
        model.SetClientHeight(100);
        model.AddItemTree(root.get());
    }
    TestNode* N(const char* name) { return root->Find(name); }
    QString Rows() const
    {
        QStringList names;
        for (int r = 0; r < model.RowCount(); ++r)
            names << model.GetItemAt(r)->GetName();
        return names.join(' ');
    }
    QString Selected() const
    {
        std::vector<I_TreeItem*> items;
        model.GetSelectedItems(items);
        QStringList names;
        for (I_TreeItem* i : items)
            names << i->GetName();
        return names.join(' ');
    }
    // The map agrees with the rows everywhere.
    bool MapConsistent() const
    {
        for (int r = 0; r < model.RowCount(); ++r)
            if (model.FindItemIndex(model.GetItemAt(r)) != r)
                return false;
        return true;
    }
};

struct CountingListener : ITreeRowListener
{
    int inserts = 0, removes = 0;
    void RowsAboutToBeInserted(int, int) override { ++inserts; }
    void RowsAboutToBeRemoved(int, int) override { ++removes; }
};

} // namespace

TEST(TreeRowModel, ExpandAndCollapse)
{
    struct Case
    {
        const char* name;
        std::function<void(Tree&)> act;
        const char* rows;
    } cases[] = {
        {"added tree shows its root alone", [](Tree&) {}, "root"},
        {"expand opens one level", [](Tree& t) { t.model.ExpandItem(t.N("root"), false); }, "root A B C"},
        {"expand all opens every level", [](Tree& t) { t.model.ExpandAll(t.N("root")); }, "root A A1 A1a A2 B B1 C"},
        {"collapse removes the whole shown subtree",
         [](Tree& t) { t.model.ExpandAll(t.N("root")); t.model.CollapseItem(t.N("A")); }, "root A B B1 C"},
        {"expanding again shows the children collapsed",
         [](Tree& t) {
             t.model.ExpandAll(t.N("root"));
             t.model.CollapseItem(t.N("A"));
             t.model.ExpandItem(t.N("A"), false);
         },
         "root A A1 A2 B B1 C"},
        {"hidden items get no row", [](Tree& t) { t.N("B1")->SetVisible(false); t.model.ExpandAll(t.N("root")); },
         "root A A1 A1a A2 B C"},
        {"expand all below a partly open item",
         [](Tree& t) { t.model.ExpandItem(t.N("root"), false); t.model.ExpandAll(t.N("A")); },
         "root A A1 A1a A2 B C"},
        {"collapse all leaves the root row", [](Tree& t) { t.model.ExpandAll(t.N("root")); t.model.CollapseAll(t.N("root")); },
         "root"},
        {"remove rows keeping the own row",
         [](Tree& t) { t.model.ExpandAll(t.N("root")); t.model.RemoveItemRows(t.N("A"), true); }, "root A B B1 C"},
        {"remove rows with the own row",
         [](Tree& t) { t.model.ExpandAll(t.N("root")); t.model.RemoveItemRows(t.N("A"), false); }, "root B B1 C"},
        {"toggle row opens and closes",
         [](Tree& t) { t.model.ToggleRow(0); t.model.ToggleRow(1); t.model.ToggleRow(1); }, "root A B C"},
    };
    for (const Case& c : cases) {
        Tree t;
        c.act(t);
        EXPECT_EQ(t.Rows(), c.rows) << c.name;
        EXPECT_TRUE(t.MapConsistent()) << c.name;
    }
    // A collapse keeps the flags of the descendants.
    Tree t;
    t.model.ExpandAll(t.N("root"));
    t.model.CollapseItem(t.N("root"));
    EXPECT_TRUE(t.N("A1")->IsExpanded());
    EXPECT_EQ(t.model.ExpandItem(t.N("A1a"), false), 0); // no children
    EXPECT_EQ(t.model.CollapseItem(t.N("root")), 0);      // already collapsed
}

TEST(TreeRowModel, InsertPlacesBySortIdAndRefusesWhatCannotBeShown)
{
    struct Case
    {
        const char* name;
        const char* parent;
        int sortId;
        bool visible;
        bool keep;
        int row;
        const char* rows;
        bool collapsedAfter;
    } cases[] = {
        {"equal sort id goes after the sibling", "root", 2, true, false, 3, "root A B N C", true},
        {"smaller sort id goes first", "root", 0, true, false, 1, "root N A B C", true},
        {"largest goes last", "root", 9, true, false, 4, "root A B C N", true},
        {"hidden item is refused and left alone", "root", 1, false, false, -1, "root A B C", false},
        {"parent without row is refused, item collapsed", "A1", 1, true, false, -1, "root A B C", true},
        {"with the keep flag the item stays expanded", "A1", 1, true, true, -1, "root A B C", false},
    };
    for (const Case& c : cases) {
        Tree t;
        t.model.ExpandItem(t.N("root"), false);
        TestNode* node = t.N(c.parent)->Add("N", c.sortId);
        node->SetVisible(c.visible);
        node->SetExpanded(true);
        EXPECT_EQ(t.model.InsertItem(node, c.keep), c.row) << c.name;
        EXPECT_EQ(t.Rows(), c.rows) << c.name;
        EXPECT_EQ(!node->IsExpanded(), c.collapsedAfter) << c.name;
        EXPECT_TRUE(t.MapConsistent()) << c.name;
    }
    Tree t;
    t.model.ExpandItem(t.N("root"), false);
    EXPECT_EQ(t.model.InsertItem(t.N("B"), false), -1); // already shown
    EXPECT_EQ(t.N("B")->GetLevel(), 1);
}

TEST(TreeRowModel, KeysMoveCaretAndSelection)
{
    using M = Qt::KeyboardModifiers;
    struct Step
    {
        int key;
        M mods;
        bool handled;
        const char* selected;
        int caret;
        const char* rows;
    };
    // Rows after expanding all: root A A1 A1a A2 B B1 C; A is selected first.
    const Step steps[] = {
        {Qt::Key_Down, M(), true, "A1", 2, nullptr},
        {Qt::Key_Down, Qt::ShiftModifier, true, "A1 A1a", 3, nullptr},
        {Qt::Key_PageDown, M(), true, "C", 7, nullptr},
        {Qt::Key_Down, M(), false, "C", 7, nullptr},                  // last row: early stop
        {Qt::Key_PageUp, Qt::ShiftModifier, true, "root A A1 A1a A2 B B1 C", 0, nullptr},
        {Qt::Key_Up, M(), false, "root A A1 A1a A2 B B1 C", 0, nullptr}, // row 0: early stop
        {Qt::Key_Down, M(), true, "A", 1, nullptr},
        {Qt::Key_Left, M(), true, "root", 0, "root A B B1 C"},          // collapse, then up
        {Qt::Key_Down, M(), true, "A", 1, nullptr},
        {Qt::Key_Right, M(), true, "A1", 2, "root A A1 A2 B B1 C"},      // expand, then down
        {Qt::Key_A, Qt::ControlModifier, true, "root A A1 A2 B B1 C", 2, nullptr},
        {Qt::Key_Minus, Qt::KeypadModifier, true, "root", 2, "root"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, true, "root", 2, "root A A1 A1a A2 B B1 C"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, true, "root", 2, "root A B C"}, // all open: first level only
        {Qt::Key_Return, M(), true, "root", 2, "root A B B1 C"},        // caret row 2 is B
    };
    Tree t;
    t.model.ExpandAll(t.N("root"));
    t.model.SelectItem(t.N("A"));
    for (const Step& s : steps) {
        const auto result = t.model.OnKeyDown(s.key, s.mods);
        const QString where = QString("key %1 mods %2").arg(s.key).arg(int(s.mods));
        EXPECT_EQ(result.handled, s.handled) << where.toStdString();
        EXPECT_EQ(t.Selected(), s.selected) << where.toStdString();
        EXPECT_EQ(t.model.CaretRow(), s.caret) << where.toStdString();
        if (s.rows) {
            EXPECT_EQ(t.Rows(), s.rows) << where.toStdString();
        }
    }
}

TEST(TreeRowModel, EditKeysGiveTheHooksInOrder)
{
    using C = TreeRowModel::Command;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        std::vector<C> commands;
    } cases[] = {
        {Qt::Key_Delete, {}, {C::CmdDelete}},
        {Qt::Key_Delete, Qt::ShiftModifier, {C::CmdCut}},
        {Qt::Key_Insert, Qt::ControlModifier, {C::CmdCopy}},
        {Qt::Key_Insert, Qt::ShiftModifier, {C::CmdPaste}},
        {Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, {C::CmdCopy, C::CmdPaste}},
        {Qt::Key_C, Qt::ControlModifier, {C::CmdCopy}},
        {Qt::Key_V, Qt::ControlModifier, {C::CmdPaste}},
        {Qt::Key_X, Qt::ControlModifier, {C::CmdCut}},
        {Qt::Key_X, {}, {}},
    };
    for (const Case& c : cases) {
        Tree t;
        EXPECT_EQ(t.model.OnKeyDown(c.key, c.mods).commands, c.commands) << c.key;
    }
}

TEST(TreeRowModel, MouseSelectsTogglesAndKeepsMultipleSelections)
{
    // Rows 16 pixels high: row r spans y = 16r .. 16r + 15, its middle at 16r + 8.
    Tree t;
    t.model.ExpandAll(t.N("root")); // root A A1 A1a A2 B B1 C
    auto row = [](int r) { return 16 * r + 8; };
    const Qt::KeyboardModifiers none;

    EXPECT_TRUE(t.model.OnLButtonDown(60, row(2), none));
    t.model.OnLButtonUp();
    EXPECT_EQ(t.Selected(), "A1");
    t.model.OnLButtonDown(60, row(4), Qt::ShiftModifier);
    EXPECT_EQ(t.Selected(), "A1 A1a A2");
    t.model.OnLButtonDown(60, row(6), Qt::ShiftModifier); // from the last shift-click
    EXPECT_EQ(t.Selected(), "A2 B B1");
    t.model.OnLButtonDown(60, row(5), Qt::ControlModifier);
    EXPECT_EQ(t.Selected(), "A2 B1");

    // A press on a selected row keeps the selection for a drag; a move starts one.
    t.model.OnLButtonDown(60, row(4), none);
    EXPECT_EQ(t.model.MouseState(), 2);
    EXPECT_EQ(t.Selected(), "A2 B1");
    EXPECT_FALSE(t.model.OnMouseMove(60, row(4), true, false));
    EXPECT_FALSE(t.model.OnMouseMove(61, row(4), true, true)); // a drag runs already
    // Released without a drag: narrowed to the clicked row.
    t.model.OnLButtonUp();
    EXPECT_EQ(t.Selected(), "A2");

    // The expander of A (level 1: x 6..14 around the middle) toggles without selecting.
    const int caret = t.model.CaretRow();
    EXPECT_FALSE(t.model.OnLButtonDown(10, row(1), none));
    EXPECT_EQ(t.Rows(), "root A B B1 C");
    EXPECT_EQ(t.Selected(), "");
    EXPECT_EQ(t.model.CaretRow(), caret);
    // The same area of a row without children changes no selection.
    t.model.SelectItem(t.N("B"));
    EXPECT_TRUE(t.model.OnLButtonDown(30, row(3), none)); // B1, level 2: x 26..34
    EXPECT_EQ(t.Selected(), "B");
    EXPECT_EQ(t.model.CaretRow(), 3);

    // Right-click inside a multiple selection keeps it, on empty space clears it.
    t.model.SelectRange(0, 2);
    t.model.OnRButtonDown(60, row(1), none);
    EXPECT_EQ(t.Selected(), "root A B");
    EXPECT_EQ(t.model.CaretRow(), 1);
    t.model.OnRButtonDown(60, row(9), none);
    EXPECT_EQ(t.Selected(), "");
    EXPECT_EQ(t.model.CaretRow(), -1);
    // Down from that caret starts at the first row.
    t.model.OnKeyDown(Qt::Key_Down, none);
    EXPECT_EQ(t.Selected(), "root");

    // Double click toggles a branch.
    t.model.OnLButtonDblClk(60, row(1));
    EXPECT_EQ(t.Rows(), "root A A1 A2 B B1 C");
}

TEST(TreeRowModel, WheelScrollsThreeRowsAndPagesScrollIntoView)
{
    auto root = MakeBigTree(200);
    TreeRowModel model;
    model.SetClientHeight(160); // ten rows
    model.AddItemTree(root.get());
    model.ExpandAll(root.get());
    const struct
    {
        int delta;
        int top;
    } wheel[] = {{-120, 3}, {-1, 6}, {500, 3}, {1, 0}, {1, 0}};
    for (const auto& w : wheel) {
        model.OnMouseWheel(w.delta);
        EXPECT_EQ(model.TopRow(), w.top) << w.delta;
    }
    model.SelectItem(model.GetItemAt(0));
    model.OnKeyDown(Qt::Key_PageDown, {});
    model.OnKeyDown(Qt::Key_PageDown, {});
    EXPECT_EQ(model.CaretRow(), 20);
    EXPECT_EQ(model.TopRow(), 11); // row 20 is the last wholly visible row
    model.SetTopRow(100000);
    EXPECT_EQ(model.TopRow(), model.RowCount() - 10);
}

TEST(TreeRowModel, TreeLinesAndExpanders)
{
    Tree t;
    t.model.ExpandAll(t.N("root")); // root A A1 A1a A2 B B1 C
    struct Case
    {
        int row;
        std::vector<QLine> lines;
        bool expander;
    } cases[] = {
        {0, {}, true}, // the first row: only its expander box
        // B, level 1 (x = 10): elbow, its later sibling C; the root has no later sibling.
        {5, {QLine(10, 0, 10, 8), QLine(10, 8, 20, 8), QLine(10, 0, 10, 16)}, true},
        // A1a, level 3 (x = 50): elbow; A1 has A2 after it (column 30), A has B (column 10).
        {3, {QLine(50, 0, 50, 8), QLine(50, 8, 60, 8), QLine(30, 0, 30, 16), QLine(10, 0, 10, 16)}, false},
        // A1, level 2: next row A1a has another parent; later sibling A2; A has B.
        {2, {QLine(30, 0, 30, 8), QLine(30, 8, 40, 8), QLine(30, 0, 30, 16), QLine(10, 0, 10, 16)}, true},
        // A, level 1: next row A1 is its child; later sibling B.
        {1, {QLine(10, 0, 10, 8), QLine(10, 8, 20, 8), QLine(10, 0, 10, 16)}, true},
        // B1 above C (another parent): no line down; B has C after it.
        {6, {QLine(30, 0, 30, 8), QLine(30, 8, 40, 8), QLine(10, 0, 10, 16)}, false},
    };
    for (const Case& c : cases) {
        const TreeRowDecoration d = t.model.Decorate(c.row, QRect(0, 0, 200, 16));
        EXPECT_EQ(d.lines, c.lines) << c.row;
        EXPECT_EQ(d.hasExpander, c.expander) << c.row;
    }
    const TreeRowDecoration a = t.model.Decorate(1, QRect(0, 0, 200, 16));
    EXPECT_EQ(a.expanderBox, QRect(QPoint(6, 4), QPoint(14, 12)));
    EXPECT_EQ(a.signs.size(), 1u); // expanded: a minus only
    EXPECT_EQ(a.content.left(), 22);
    t.model.CollapseItem(t.N("A"));
    EXPECT_EQ(t.model.Decorate(1, QRect(0, 0, 200, 16)).signs.size(), 2u);
}

TEST(TreeRowModel, ExpandAllOfFiftyThousandItemsIsOneBlock)
{
    auto root = MakeBigTree(50000);
    TreeRowModel model;
    CountingListener listener;
    model.AddItemTree(root.get());
    model.SetListener(&listener);
    model.ExpandAll(root.get());
    EXPECT_EQ(model.RowCount(), 50000);
    EXPECT_EQ(listener.inserts, 1);
    // Depth-first order, levels and map agree with a plain walk.
    std::vector<I_TreeItem*> expected;
    std::function<void(I_TreeItem*, int)> walk = [&](I_TreeItem* item, int level) {
        expected.push_back(item);
        EXPECT_EQ(item->GetLevel(), level);
        for (unsigned i = 0; i < item->GetChildCount(); ++i)
            walk(item->GetChild(i), level + 1);
    };
    walk(root.get(), 0);
    ASSERT_EQ(expected.size(), 50000u);
    for (int r = 0; r < model.RowCount(); ++r) {
        ASSERT_EQ(model.GetItemAt(r), expected[size_t(r)]) << r;
        ASSERT_EQ(model.FindItemIndex(expected[size_t(r)]), r) << r;
    }
    // Selected rows stay selected when the block below them is rebuilt.
    I_TreeItem* plant = root->GetChild(1);
    model.SelectItem(plant->GetChild(3));
    model.CollapseItem(root->GetChild(0));
    model.ExpandAll(root.get());
    EXPECT_TRUE(model.IsItemSelected(plant->GetChild(3)));
    EXPECT_EQ(model.GetSelectedCount(), 1);
    model.CollapseAll(root.get());
    EXPECT_EQ(model.RowCount(), 1);
    EXPECT_EQ(model.FindItemIndex(plant), -1);
}

// Kept heights: each row is measured once as it is placed, the kept heights move
// with their rows, and forgetting them measures every row once more.
TEST(TreeRowModel, KeptHeightsAreMeasuredOncePerPlacementAndMoveWithTheirRows)
{
    auto root = MakeBigTree(5000);
    TreeRowModel model;
    std::map<const I_TreeItem*, int> measured;
    int runs = 0;
    auto heightOf = [](const I_TreeItem* item) { return item ? 10 + int(item->GetName().size()) : 7; };
    model.SetRowHeightsFunction([&](I_TreeItem* const* items, int* heights, size_t count) {
        ++runs;
        for (size_t i = 0; i < count; ++i) {
            ++measured[items[i]];
            heights[i] = heightOf(items[i]);
        }
    });
    // Heights and the item-to-row map agree with the rows everywhere.
    auto heightsMatch = [&] {
        for (int r = 0; r < model.RowCount(); ++r)
            if (model.RowHeight(r) != heightOf(model.GetItemAt(r)) || model.FindItemIndex(model.GetItemAt(r)) != r)
                return false;
        return true;
    };
    model.AddItemTree(root.get());
    model.ExpandAll(root.get());
    ASSERT_EQ(model.RowCount(), 5000);
    EXPECT_EQ(measured.size(), 5000u);
    EXPECT_TRUE(std::all_of(measured.begin(), measured.end(), [](const auto& m) { return m.second == 1; }));
    EXPECT_LT(runs, 5000 / 16) << "measured in runs, not row by row";
    EXPECT_TRUE(heightsMatch());
    EXPECT_FALSE(model.RowHeightsUniform());
    EXPECT_EQ(model.RowHeight(-1), 7) << "no row: the owner's answer for none";

    // Rows leaving and coming back in the middle keep the others' heights in place.
    I_TreeItem* plant = root->GetChild(1);
    model.CollapseItem(plant->GetChild(4));
    model.CollapseItem(root->GetChild(0));
    EXPECT_TRUE(heightsMatch());
    model.ExpandItem(plant->GetChild(4), false);
    EXPECT_TRUE(heightsMatch());
    EXPECT_EQ(measured[plant->GetChild(4)->GetChild(0)], 2) << "placed again, measured again";
    EXPECT_EQ(measured[plant->GetChild(3)], 1) << "rows that stayed are not measured again";
    // Near the end only a few rows move.
    I_TreeItem* lastPlant = root->GetChild(root->GetChildCount() - 1);
    I_TreeItem* lastMachine = lastPlant->GetChild(lastPlant->GetChildCount() - 1);
    model.CollapseItem(lastMachine->GetChild(0));
    EXPECT_TRUE(heightsMatch());
    model.ExpandItem(lastMachine->GetChild(0), false);
    EXPECT_TRUE(heightsMatch());
    EXPECT_EQ(model.FindItemIndex(root->GetChild(0)->GetChild(0)), -1) << "collapsed rows leave the map";

    measured.clear();
    model.ForgetRowHeights();
    EXPECT_TRUE(measured.empty()) << "measured when next asked, not at once";
    EXPECT_TRUE(heightsMatch());
    EXPECT_EQ(int(measured.size()), model.RowCount());
    EXPECT_TRUE(std::all_of(measured.begin(), measured.end(), [](const auto& m) { return m.second == 1; }));

    model.SetRowHeightsFunction([](I_TreeItem* const*, int* heights, size_t count) { std::fill(heights, heights + count, 18); });
    EXPECT_TRUE(model.RowHeightsUniform());
    EXPECT_EQ(model.RowRect(3, 100), QRect(0, 54, 100, 18));
}

// A model takes over the memory of one destroyed before it (and of the lists
// it replaces itself): nothing of the old rows, selection, heights or
// item-to-row entries may show through, whether the new tree is as large,
// larger or smaller.
TEST(TreeRowModel, ABuiltModelShowsNothingOfAnEarlierOne)
{
    const struct Case
    {
        int before;
        int after;
    } cases[] = {{50000, 40000}, {3000, 40000}, {40000, 300}};
    auto heightOf = [](const I_TreeItem* item) { return item ? 10 + int(item->GetName().size()) : 7; };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.before) + " then " + std::to_string(c.after);
        auto oldRoot = MakeBigTree(c.before);
        {
            TreeRowModel old;
            old.SetRowHeightsFunction([](I_TreeItem* const*, int* heights, size_t count) {
                std::fill(heights, heights + count, 99);
            });
            old.AddItemTree(oldRoot.get());
            old.ExpandAll(oldRoot.get());
            old.SelectAll();
            old.CollapseAll(oldRoot.get());
            old.ExpandAll(oldRoot.get());
            ASSERT_EQ(old.RowCount(), c.before) << name;
            old.SelectAll();
        }
        auto root = MakeBigTree(c.after);
        TreeRowModel model;
        model.SetRowHeightsFunction([&](I_TreeItem* const* items, int* heights, size_t count) {
            for (size_t i = 0; i < count; ++i)
                heights[i] = heightOf(items[i]);
        });
        model.AddItemTree(root.get());
        model.ExpandAll(root.get());
        ASSERT_EQ(model.RowCount(), c.after) << name;
        EXPECT_EQ(model.GetSelectedCount(), 0) << name;
        // Rows leave near the start and come back: the entries move.
        model.CollapseItem(root->GetChild(0));
        model.ExpandAll(root->GetChild(0));
        // Row 2 is the first machine, whose ten points of eight cells go.
        model.SetRowSelected(2, true);
        model.CollapseItem(root->GetChild(0)->GetChild(0));
        ASSERT_EQ(model.RowCount(), c.after - 90) << name;
        std::vector<I_TreeItem*> selected;
        model.GetSelectedItems(selected);
        EXPECT_EQ(selected, std::vector<I_TreeItem*>{root->GetChild(0)->GetChild(0)}) << name;
        bool agree = true;
        for (int r = 0; r < model.RowCount() && agree; ++r)
            agree = model.FindItemIndex(model.GetItemAt(r)) == r && model.RowHeight(r) == heightOf(model.GetItemAt(r));
        EXPECT_TRUE(agree) << name;
        std::function<int(I_TreeItem*)> foundOld = [&](I_TreeItem* item) {
            int found = model.FindItemIndex(item) >= 0 ? 1 : 0;
            for (unsigned i = 0; i < item->GetChildCount(); ++i)
                found += foundOld(item->GetChild(i));
            return found;
        };
        EXPECT_EQ(foundOld(oldRoot.get()), 0) << name;
        EXPECT_EQ(model.FindItemIndex(root->GetChild(0)->GetChild(0)->GetChild(0)), -1) << name;
    }
}
