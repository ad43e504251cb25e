#pragma once

#include "model/dbinterface/TreeMarkRec.h"

#include <QString>
#include <QStringList>

#include <vector>

class CBranch;
class I_Db;

// The labels page without its window: the marks of one branch, all groups, as a
// working copy. Row r is the (r + 1)-th mark of the shown group. Additions,
// changes and deletions reach the database only through ApplyChanges, so Cancel
// of the properties dialog keeps every stored mark.
class TreeMarksModel
{
public:
    TreeMarksModel(I_Db* db, CBranch* branch);

    int Group() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int RowCount() const;
    const TreeMarkRec* Row(int row) const;

    // The unit texts of the drop-down, in order.
    static QStringList UnitTexts();
    static QString UnitText(const UnitDesc& unit);
    static UnitDesc UnitOfText(const QString& text);
    static QString ValueText(const TreeMarkRec& mark);

    // A new mark of the shown group with value 0 and the user's frequency unit.
    void Add(const QString& name);
    bool Rename(int row, const QString& name);
    // A number of 0 or more is stored; anything else is refused with error and
    // the old value stays.
    bool SetValueText(int row, const QString& text, QString& error);
    bool SetUnitText(int row, const QString& text);
    // Rows of the shown group; stored marks among them are deleted on ApplyChanges.
    void Delete(std::vector<int> rows);

    // Deletes the removed stored marks, then saves every mark; false when any
    // write failed (the others are still written).
    bool ApplyChanges();

    const std::vector<TreeMarkRec>& Marks() const { return m_marks; }

private:
    int IndexOfRow(int row) const;

    I_Db* m_db;
    CBranch* m_branch;
    std::vector<TreeMarkRec> m_marks;
    std::vector<int> m_deletedIds;
    int m_group = 0;
};
