/*
 * Edits a copy of a branch's point groups, taken in the constructor and put back by ApplyChanges.
 * Until then the branch keeps its own groups, so dropping the model discards the deletions. Member
 * paths are looked up in the live tree at each call and not stored.
 */
#include "tree/itemdlg/TreeGroupsModel.h"

#include "model/Branch.h"
#include "model/TreeParams.h"

#include <unordered_map>

// Without a branch or without groups on it the working copy is simply empty, so the other methods
// need no null check for m_groups.
TreeGroupsModel::TreeGroupsModel(CBranch* branch) : m_branch(branch), m_groups(std::make_unique<GroupsXml>())
{
    if (m_branch && m_branch->Groups)
        m_branch->Groups->CopyTo(m_groups.get());
}

// Defined here because the header only forward-declares GroupsXml, and unique_ptr needs the
// complete type to delete it.
TreeGroupsModel::~TreeGroupsModel() = default;

QStringList TreeGroupsModel::Names() const
{
    QStringList names;
    for (const GroupXml* g : m_groups->GroupVect)
        names << g->GroupName;
    return names;
}

QString TreeGroupsModel::MembersText(int row) const
{
    const GroupXml* group = m_groups->GroupVect.GetAt(row);
    if (!group || !m_branch)
        return {};
    std::vector<I_DB_TreeItem*> subtree;
    m_branch->CollectSubtree(subtree);
    std::unordered_map<int, const I_DB_TreeItem*> byId;
    for (const I_DB_TreeItem* item : subtree) {
        // Only branches enter the map, so an item of another class with the same ID can't be taken
        // for a member.
        if (item->GetItemClass() == kItemClassBranch)
            byId.emplace(item->ID, item);
    }
    QString text;
    for (const SDS_INT* id : group->MPoints) {
        const auto found = byId.find(id->iVal);
        if (found != byId.end())
            text += found->second->GetPathFrom(m_branch) + QStringLiteral("\r\n");
    }
    return text;
}

int TreeGroupsModel::Delete(int row)
{
    GroupXml* group = m_groups->GroupVect.GetAt(row);
    if (!group)
        return -1;
    // Taken out of the list before it is freed, so the list never holds a dangling pointer.
    m_groups->GroupVect.Remove(group);
    delete group;
    const int count = m_groups->GroupVect.GetCount();
    if (count == 0)
        return -1;
    // With three groups, deleting row 0 gives 0 again, and deleting row 2 leaves two groups and
    // gives 1.
    return row < count ? row : count - 1;
}

void TreeGroupsModel::ApplyChanges() const
{
    if (!m_branch)
        return;
    // A fresh record: reading the text of an empty list would keep the old groups.
    auto groups = std::make_unique<GroupsXml>();
    m_groups->CopyTo(groups.get());
    m_branch->Groups = std::move(groups);
}
