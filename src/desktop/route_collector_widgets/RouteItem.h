#pragma once

#include "model/TreeItem.h"

#include <vector>

class CRoute;

// One line of the routes pane: a route's own line (no object) or a plant-tree
// branch or data cell on the way to the route's cells. Lines point to each
// other and to their route and object without owning them: the pane owns
// every line. User-interface thread.
class RouteItem : public I_TreeItem
{
public:
    RouteItem(CRoute* route, I_DB_TreeItem* object);

    // A route line shows the route's name; a line just below it its object's
    // plant parent, a backslash and its object; deeper lines their object.
    QString GetName() const override;
    int GetLevel() const override { return m_level; }
    void SetLevel(int level) override { m_level = level; }
    I_TreeItem* GetParent() const override;
    unsigned GetChildCount() const override { return unsigned(Children.size()); }
    I_TreeItem* GetChild(unsigned index) const override;
    // Only lines are taken.
    void SetChild(unsigned index, I_TreeItem* item) override;
    // The first occurrence; detaches only.
    bool RemoveChild(I_TreeItem* item) override;
    // Siblings are ordered as in the plant tree.
    int GetSortId() const override;
    bool HasChildren() const override;
    bool IsExpanded() const override { return m_expanded; }
    void SetExpanded(bool expanded) override { m_expanded = expanded; }
    bool IsVisible() const override { return true; }

    bool IsRouteLine() const { return Object == nullptr; }
    bool IsCellLine() const;
    // Links child in plant-tree order among its siblings.
    void AttachChild(RouteItem* child);
    // The names of the lines from the route line down to this one, joined by
    // backslashes.
    QString GetFullPath() const;

    CRoute* Route = nullptr;          // not owned
    I_DB_TreeItem* Object = nullptr;  // not owned; null for the route line
    RouteItem* ParentLine = nullptr;  // null for the route line
    std::vector<RouteItem*> Children; // not owned

private:
    bool m_expanded = false;
    int m_level = 0;
};
