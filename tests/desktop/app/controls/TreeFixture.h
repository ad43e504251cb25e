#pragma once

#include "model/TreeItem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A plain tree node for the tree list: name, sort id, flags; children owned.
class TestNode : public I_TreeItem
{
public:
    explicit TestNode(QString name, int sortId = 0) : m_name(std::move(name)), m_sortId(sortId) {}

    TestNode* Add(const QString& name, int sortId = 0)
    {
        m_children.push_back(std::make_unique<TestNode>(name, sortId));
        m_children.back()->m_parent = this;
        return m_children.back().get();
    }

    QString GetName() const override { return m_name; }
    int GetLevel() const override { return m_level; }
    void SetLevel(int level) override { m_level = level; }
    I_TreeItem* GetParent() const override { return m_parent; }
    unsigned GetChildCount() const override { return static_cast<unsigned>(m_children.size()); }
    I_TreeItem* GetChild(unsigned i) const override { return i < m_children.size() ? m_children[i].get() : nullptr; }
    int GetSortId() const override { return m_sortId; }
    bool HasChildren() const override { return !m_children.empty(); }
    bool IsExpanded() const override { return m_expanded; }
    void SetExpanded(bool e) override { m_expanded = e; }
    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool v) override { m_visible = v; }

    // Depth-first search by name.
    TestNode* Find(const QString& name)
    {
        if (m_name == name)
            return this;
        for (auto& c : m_children)
            if (TestNode* f = c->Find(name))
                return f;
        return nullptr;
    }

private:
    QString m_name;
    int m_sortId;
    int m_level = 0;
    bool m_expanded = false;
    bool m_visible = true;
    TestNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TestNode>> m_children;
};

// A plant-like tree of about total nodes: plants, machines, points, cells.
inline std::unique_ptr<TestNode> MakeBigTree(int total)
{
    auto root = std::make_unique<TestNode>("root");
    int made = 1;
    for (int p = 0; made < total; ++p) {
        TestNode* plant = root->Add(QString("P%1").arg(p), p);
        ++made;
        for (int m = 0; m < 10 && made < total; ++m) {
            TestNode* machine = plant->Add(QString("M%1").arg(m), m);
            ++made;
            for (int q = 0; q < 10 && made < total; ++q) {
                TestNode* point = machine->Add(QString("Q%1").arg(q), q);
                ++made;
                for (int c = 0; c < 8 && made < total; ++c, ++made)
                    point->Add(QString("C%1").arg(c), c);
            }
        }
    }
    return root;
}
