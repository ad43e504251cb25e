#pragma once

#include "model/dbinterface/BearingRec.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CBranch;

// One line of the Bearings page.
struct BearingRow
{
    // Every edited branch holds the bearing (one branch: it owns it rather than an ancestor).
    bool inAll = false;
    // (bearing id, branch id), one per edited branch that holds it.
    std::vector<std::pair<int, int>> occurrences;
};

// The Bearings page of the tree item properties without its window: the
// bearings of the edited branches as lines, changed in memory (removals go to
// the database at once) and written by ApplyChanges.
class TreeBearingsModel
{
public:
    explicit TreeBearingsModel(std::vector<CBranch*> selection);

    // Collects and builds the lines on the first call only.
    void Load();
    const std::vector<BearingRec>& Bearings() const { return m_bearings; }
    const std::vector<BearingRow>& Rows() const { return m_rows; }

    // Several branches: the bearings of each; one: its own and inherited ones,
    // each with the id of its owner.
    static std::vector<BearingRec> CollectBearings(const std::vector<CBranch*>& selection);
    static void BuildRows(const std::vector<CBranch*>& selection, std::vector<BearingRec>& bearings,
                          std::vector<BearingRow>& rows);
    static bool SameBearing(const BearingRec& a, const BearingRec& b);
    // Column 0 the name, 1-8 the values ("< None >" for the geometry of
    // bearings given directly), 9 the fixed ring.
    static QString CellText(const BearingRec& bearing, int column);

    // False when a line has that name (exact case); the bearing gets the next
    // temporary id and an occurrence in every edited branch.
    bool AddBearing(BearingRec bearing);
    // Adds each; the names refused, each followed by ", \n".
    QString AddBearings(const std::vector<BearingRec>& chosen);

    bool RemoveEnabled(const std::vector<int>& lines) const;
    bool MenuAllowed(const std::vector<int>& lines) const;
    // Removes the lines that an edited branch holds, from the branches and the
    // database; a line whose bearing the database keeps stays, and ends it.
    void Remove(std::vector<int> lines);
    void SetFixedRing(const std::vector<int>& lines, int outer);
    void Expand(const std::vector<int>& lines);

    // Returns 0, as the dialog expects.
    int ApplyChanges();

private:
    bool HeldByEdited(const BearingRow& row) const;
    CBranch* BranchOfId(int id) const;

    std::vector<CBranch*> m_selection;
    std::vector<BearingRec> m_bearings;
    std::vector<BearingRow> m_rows;
    int m_nextTempId = 0;
    bool m_loaded = false;
};
