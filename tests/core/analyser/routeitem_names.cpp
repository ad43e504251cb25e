/*
 * Checks how a path of tree names is cut down to a maximum length. The names are collected from
 * the item upwards, stopping before a given ancestor, then joined from the top with slashes and
 * shortened in steps until the text fits. The tests build a chain of nodes where index 0 is the
 * top and mostly serves as the stop.
 */
#include "analyser/RouteItemName.h"

#include "model/TreeItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A chain of named nodes, the first the top.
class Node : public I_TreeItem
{
public:
    Node(QString name, Node* parent) : m_name(std::move(name)), m_parent(parent) {}
    QString GetName() const override { return m_name; }
    I_TreeItem* GetParent() const override { return m_parent; }

private:
    QString m_name;
    Node* m_parent;
};

struct Chain
{
    explicit Chain(const QStringList& names)
    {
        Node* parent = nullptr;
        for (const QString& name : names) {
            // Each node points to the one before it. The vector may move its unique_ptrs as it
            // grows, but the nodes stay where they are, so the parent pointers remain valid.
            nodes.push_back(std::make_unique<Node>(name, parent));
            parent = nodes.back().get();
        }
    }
    Node* operator[](size_t i) const { return nodes[i].get(); }
    Node* Last() const { return nodes.back().get(); }
    std::vector<std::unique_ptr<Node>> nodes;
};

TEST(RouteItemName, ShortensStepByStep)
{
    const Chain chain({"Site", "Plant A", "Pump 1", "Motor bearing", "Velocity"});
    const struct {
        int max;
        const char* name;
    } rows[] = {
        {40, "Plant A/Pump 1/Motor bearing/Velocity"},
        {35, "Plant A/Pump 1/Mot..ring/Velocity"},
        {32, "Plant A/Pump 1/Mot..ing/Velocity"},
        {31, "Plant A/Pump 1/Mo..ing/Velocity"},
        {30, "Pl.t A/Pump 1/Mo.ing/Velocity"},
        {25, "P. A/P. 1/M.ng/Velocity"},
        {20, "P.A/P.1/M.g/Velocity"},
        {15, "t A/p 1/ing/ity"},
    };
    for (const auto& row : rows) {
        // chain[0] is the stop, so "Site" never appears. The full path has 37 characters and fits
        // into 40; for 35 only the longest name is cut, from 13 to 9 characters, which gives 33.
        const QString name = MakeRouteItemName(chain.Last(), chain[0], row.max);
        EXPECT_EQ(name, QString(row.name)) << row.max;
        EXPECT_LE(name.size(), row.max);
    }
}

TEST(RouteItemName, PathEndsAtTheStopOrTheRoot)
{
    const Chain chain({"Root", "A", "B", "C"});
    QStringList names;
    CollectPathNames(chain.Last(), names, chain[1]);
    // The item itself comes first and the stop is left out.
    EXPECT_EQ(names, (QStringList{"C", "B"}));
    names.clear();
    CollectPathNames(chain.Last(), names, nullptr);
    EXPECT_EQ(names, (QStringList{"C", "B", "A", "Root"}));
    // A stop that is not an ancestor: up to the root.
    const Chain other({"Elsewhere"});
    names.clear();
    CollectPathNames(chain.Last(), names, other[0]);
    EXPECT_EQ(names.size(), 4);

    EXPECT_EQ(MakeRouteItemName(nullptr, nullptr, 10), QString());
    // Directly under the stop: the own name, shortened only by removal.
    EXPECT_EQ(MakeRouteItemName(chain[1], chain[0], 1), QString("A"));
    const Chain single({"Top", "Measurement"});
    EXPECT_EQ(MakeRouteItemName(single[1], single[0], 40), QString("Measurement"));
    // Removal takes characters from the front, so the last five remain.
    EXPECT_EQ(MakeRouteItemName(single[1], single[0], 5), QString("ement"));
}

TEST(RouteItemName, NameOfExactlyTheStepLengthStaysWhole)
{
    // 9 characters stay whole with step (9, 3, 4); 10 become 3 + 2 dots + 4. One
    // less and step (8, 3, 3) shortens both.
    const Chain chain({"Top", "ABCDEFGHI", "ABCDEFGHIJ", "x"});
    // With the 9 characters kept whole the text would need 9 + 1 + 9 + 1 + 1 = 21. For 20 the next
    // step cuts both names to 8, which gives 19.
    EXPECT_EQ(MakeRouteItemName(chain.Last(), chain[0], 20), QString("ABC..GHI/ABC..HIJ/x"));
    EXPECT_EQ(MakeRouteItemName(chain.Last(), chain[0], 21), QString("ABCDEFGHI/ABC..GHIJ/x"));
    EXPECT_EQ(MakeRouteItemName(chain.Last(), chain[0], 22), QString("ABCDEFGHI/ABCDEFGHIJ/x"));
}

TEST(RouteItemName, TooSmallAMaximumEndsWithEveryNameEmptied)
{
    const Chain chain({"Top", "AB", "CD", "EF"});
    // Two separators cannot be removed: the shortest text there is.
    EXPECT_EQ(MakeRouteItemName(chain.Last(), chain[0], 1), QString("//"));
    // For a maximum of 1 the result is still two characters long, so a caller with so small a
    // limit cannot rely on the text fitting.
    EXPECT_EQ(MakeRouteItemName(chain.Last(), chain[0], 2), QString("//"));
}

} // namespace
