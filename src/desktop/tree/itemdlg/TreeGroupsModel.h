#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CBranch;
class GroupsXml;

// The point groups page without its window: a working copy of a machine's groups
// that the properties dialog writes back into the branch on its OK.
class TreeGroupsModel
{
public:
    explicit TreeGroupsModel(CBranch* branch);
    ~TreeGroupsModel();

    QStringList Names() const;
    // The paths below the branch of the group's members that still exist, each
    // followed by "\r\n"; empty for no row.
    QString MembersText(int row) const;
    // Removes the group; the row that takes its place (the new last when the last
    // went), -1 when none is left or row is no group.
    int Delete(int row);

    const GroupsXml& Groups() const { return *m_groups; }
    // The branch's groups become a copy of the working copy.
    void ApplyChanges() const;

private:
    CBranch* m_branch;
    std::unique_ptr<GroupsXml> m_groups;
};
