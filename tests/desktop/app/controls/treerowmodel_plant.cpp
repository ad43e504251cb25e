#include "app/controls/TreeRowModel.h"

#include "model/TreeItem.h"

#include "QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The row model over plant items, whose structure it reads in place.

namespace {

struct CountingListener : ITreeRowListener
{
    int inserts = 0;
    void RowsAboutToBeInserted(int, int) override { ++inserts; }
};

// root
//   M2 (10, hidden): P4
//   M3 (10): H (hidden): H1 ; C2
//   M1 (20): P1 (5, expanded): C1 ; P2 (1) ; P3 (5, expanded, no children)
// shown as its root row alone.
// M1's children are linked in the order P1 P2 P3 and get their sort ids only
// afterwards, which does not reorder them.
struct PlantTree
{
    std::unique_ptr<I_DB_TreeItem> root = std::make_unique<I_DB_TreeItem>(nullptr);
    std::map<QString, I_DB_TreeItem*> items;
    TreeRowModel model;

    PlantTree()
    {
        root->Name = QStringLiteral("root");
        items["root"] = root.get();
        Add("root", "M1", 20);
        Add("root", "M2", 10)->Visible = 0;
        Add("root", "M3", 10);
        Add("M2", "P4", 0);
        Add("M3", "H", 0)->Visible = 0;
        Add("H", "H1", 0);
        Add("M3", "C2", 0);
        for (const char* p : {"P1", "P2", "P3"})
            Add("M1", p, 0);
        N("P1")->SetSortId(5);
        N("P2")->SetSortId(1);
        N("P3")->SetSortId(5);
        Add("P1", "C1", 0)->Level = 9; // a stale level
        model.SetClientHeight(100);
        model.AddItemTree(root.get()); // closes every visible item
        N("P1")->Expanded = 1;
        N("P3")->Expanded = 1;
    }
    I_DB_TreeItem* Add(const char* parent, const char* name, int sortId)
    {
        auto* item = new I_DB_TreeItem(nullptr);
        item->Name = QString::fromLatin1(name);
        item->SortId = sortId;
        items[item->Name] = item;
        N(parent)->AddChild(item);
        return item;
    }
    I_DB_TreeItem* N(const char* name) { return items.at(QString::fromLatin1(name)); }
    // Each row as name/level.
    QString Rows() const
    {
        QStringList rows;
        for (int r = 0; r < model.RowCount(); ++r)
            rows << QStringLiteral("%1/%2").arg(model.GetItemAt(r)->GetName()).arg(model.GetItemAt(r)->GetLevel());
        return rows.join(' ');
    }
    // The items that are expanded afterwards, in name order.
    QString Expanded() const
    {
        QStringList names;
        for (const auto& [name, item] : items)
            if (item->IsExpanded())
                names << name;
        return names.join(' ');
    }
};

} // namespace

TEST(TreeRowModelPlant, ExpandAllPlacesRowsBySortIdAndSetsTheStates)
{
    struct Case
    {
        const char* name;
        const char* from;
        bool rootOpen; // the root expanded one level first
        const char* rows;
        const char* expanded;
    } cases[] = {
        // Siblings out of order are placed by sort id, equal ids in child order;
        // hidden items get no row but are expanded like the others; P3, open but
        // without children, closes when its parent opens; C1 gets its level.
        {"the whole tree", "root", false, "root/0 M3/1 C2/2 M1/1 P2/2 P1/2 C1/3 P3/2", "H M1 M2 M3 P1 root"},
        {"one branch with rows above and below", "M1", true, "root/0 M3/1 M1/1 P2/2 P1/2 C1/3 P3/2", "M1 P1 root"},
        {"a branch whose first child is hidden", "M3", true, "root/0 M3/1 C2/2 M1/1", "H M3 P1 P3 root"},
        // An item without a row: its subtree is expanded, no row is placed.
        {"a hidden branch", "M2", true, "root/0 M3/1 M1/1", "M2 P1 P3 root"},
    };
    for (const Case& c : cases) {
        PlantTree t;
        if (c.rootOpen)
            t.model.ExpandItem(t.root.get(), false);
        t.model.ExpandAll(t.N(c.from));
        EXPECT_EQ(t.Rows(), c.rows) << c.name;
        QStringList expanded = t.Expanded().split(' ');
        expanded.sort();
        QStringList want = QString::fromLatin1(c.expanded).split(' ');
        want.sort();
        EXPECT_EQ(expanded, want) << c.name;
        for (int r = 0; r < t.model.RowCount(); ++r)
            EXPECT_EQ(t.model.FindItemIndex(t.model.GetItemAt(r)), r) << c.name;
        for (const char* hidden : {"M2", "P4", "H", "H1"})
            EXPECT_EQ(t.model.FindItemIndex(t.N(hidden)), -1) << c.name << " " << hidden;
    }
}

// Expanding a branch in the middle: the rows above and below keep their place,
// selection and kept heights; only the new rows are measured, once, and they
// arrive as one block.
TEST(TreeRowModelPlant, ExpandAllInTheMiddleKeepsTheOtherRows)
{
    PlantTree t;
    std::map<const I_TreeItem*, int> measured;
    auto heightOf = [](const I_TreeItem* item) { return item ? 10 + int(item->GetName().size()) : 7; };
    t.model.SetRowHeightsFunction([&](I_TreeItem* const* items, int* heights, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            ++measured[items[i]];
            heights[i] = heightOf(items[i]);
        }
    });
    t.model.ExpandItem(t.root.get(), false); // root M3 M1
    t.model.ExpandItem(t.N("M3"), false);    // root M3 C2 M1
    t.model.SetRowSelected(0, true);
    t.model.SetRowSelected(2, true);
    t.model.SetRowSelected(3, true);
    ASSERT_EQ(t.model.RowHeight(3), heightOf(t.N("M1")));
    measured.clear();
    CountingListener listener;
    t.model.SetListener(&listener);
    t.model.ExpandAll(t.N("M3"));
    t.model.SetListener(nullptr);
    EXPECT_EQ(t.Rows(), "root/0 M3/1 C2/2 M1/1");
    EXPECT_EQ(listener.inserts, 1);
    // C2 was shown before: it keeps its selection; M1 below keeps its own.
    for (int r = 0; r < t.model.RowCount(); ++r)
        EXPECT_EQ(t.model.IsRowSelected(r), r != 1) << r;

    t.model.ExpandAll(t.N("M1"));
    EXPECT_EQ(t.Rows(), "root/0 M3/1 C2/2 M1/1 P2/2 P1/2 C1/3 P3/2");
    EXPECT_EQ(t.model.GetSelectedCount(), 3);
    EXPECT_EQ(measured.size(), 5u) << "C2 again, and the four new rows";
    for (const char* name : {"P2", "P1", "C1", "P3"})
        EXPECT_EQ(measured[t.N(name)], 1) << name;
    EXPECT_EQ(measured.count(t.N("M1")), 0u) << "rows that stay are not measured again";
    for (int r = 0; r < t.model.RowCount(); ++r)
        EXPECT_EQ(t.model.RowHeight(r), heightOf(t.model.GetItemAt(r))) << r;
}
