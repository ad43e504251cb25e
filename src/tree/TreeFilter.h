#pragma once

class I_DB_TreeItem;
class QWidget;

// The filter of a plant tree view: whether it is active and which item is its
// scope. The filter's dialog and the marking of items build on this.
// User-interface thread only.
class TreeFilter
{
public:
    // owner: the tree view; flags reserved (0).
    TreeFilter(QWidget* owner, int flags);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Null when the filter has no scope.
    I_DB_TreeItem* GetScopeItem() const { return m_scope; }
    void SetScopeItem(I_DB_TreeItem* item) { m_scope = item; }
    QWidget* Owner() const { return m_owner; }

private:
    QWidget* m_owner = nullptr;
    I_DB_TreeItem* m_scope = nullptr;
    bool m_active = false;
};
