#pragma once

#include "common/Units.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CDataCell;
class LimitsPack;

// The pack of a static cell is its first limit pack; the page edits one pack
// for several cells. Cells whose first packs have one name form a group; the
// group is identical when all those packs are the same. Packs after a cell's
// first are never shown and never touched.
struct PackGroup
{
    PackGroup();
    ~PackGroup();
    bool identical = true;
    std::unique_ptr<LimitsPack> pack; // as edited; its guid is not used
    // The pack as it was first shown (null for a pack made here): an unchanged
    // pack is not written back.
    std::unique_ptr<LimitsPack> shown;
    // The first member's pack as stored, before it was shown in the display unit.
    std::unique_ptr<LimitsPack> stored;
    // (cell, guid of the pack in that cell); a new guid for a cell that gets
    // the pack only on OK.
    std::vector<std::pair<CDataCell*, QString>> members;
};

class CStatPackGroups
{
public:
    CStatPackGroups();
    ~CStatPackGroups();
    CStatPackGroups(const CStatPackGroups&) = delete;
    CStatPackGroups& operator=(const CStatPackGroups&) = delete;

    // Groups of the cells' first packs, converted to displayUnit when given.
    void Build(const std::vector<CDataCell*>& cells, const UnitDesc* displayUnit);
    // Without any pack: one "Default" pack, switched off, with no values and the
    // least severe level, for every cell. False when the database has no level.
    bool MakeDefaultGroup(int detector);
    const std::vector<std::unique_ptr<PackGroup>>& Groups() const { return m_groups; }
    // The pack the page edits: one identical group covering every cell.
    LimitsPack* EditablePack() const;
    // "New Limits": the first group's pack for every cell.
    bool IncludeToAll();
    // Every group's pack takes unit (values not converted).
    void SetUnit(const UnitDesc& unit);

    // The units offered: those compatible with unit in system, then the
    // user-defined units of the cells not listed yet.
    std::vector<UnitDesc> UnitList(const UnitDesc& unit, int system) const;

    // Writes the groups into the cells; true when stored evaluations must be
    // made again (a pack removed, or a cell with data got another pack).
    bool Apply();

private:
    std::vector<CDataCell*> m_cells;
    std::vector<std::unique_ptr<PackGroup>> m_groups;
};
