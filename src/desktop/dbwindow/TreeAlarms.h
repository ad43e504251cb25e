#pragma once

#include "common/TimeValue.h"

#include <cstdint>
#include <unordered_map>

class CDataCell;
class I_DB_TreeItem;

// Evaluating the tree's alarms from its root, as a database window's refresh
// (Manual, Auto) and its settings change do. A cell whose newest stored data
// are not those the window saw last (another connection, the collection
// service, stored new values or records) evaluates its stored data against its
// limits: the static kinds and the spectra, the only kinds with alarm levels.
// Each such cell is read again and evaluated inside one transaction of its
// database: the static values are read and written back whole, and a value
// another connection stores meanwhile waits for the lock instead of being
// overwritten. A database in view-only mode is not written: its cells keep the
// states they were read with. Cells whose data did not change keep their
// states, which come from those data already. Then every branch takes the
// worst state of its children. User-interface thread.
class CTreeAlarms
{
public:
    // The newest data time of every cell of the subtree, as the tree was read:
    // the states it was read with hold for those data.
    void Remember(I_DB_TreeItem* item);
    // Evaluates the subtree as above; a cell met for the first time is only
    // remembered. The branches above the item follow too. True when the state
    // of any of these items changed (the tree then wants a repaint).
    bool EvaluateSubtree(I_DB_TreeItem* item);

private:
    // True when the cell's data changed since it was last seen; remembers them.
    bool DataChanged(const CDataCell& cell);
    static bool EvaluateCell(CDataCell& cell);

    std::unordered_map<std::int32_t, SYSTEMTIME> m_seen; // cell ID: LastMeasured as last seen
};
