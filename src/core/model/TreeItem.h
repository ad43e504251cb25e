#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class I_Db;
class I_InfoWnd;
class I_DB_TreeItem;
class CBranch;
class CDataCell;
class BandXml;
class BandsXml;

// Copies of bands handed to or taken from a tree item; the holder owns them.
using BandList = std::vector<std::unique_ptr<BandXml>>;
// Old Tbl_CellBands row id -> guid of the BandXml that replaced it.
using OldBandIdMap = std::map<int32_t, QString>;

// Item classes of GetItemClass.
inline constexpr int kItemClassNone = 0;
inline constexpr int kItemClassBranch = 1;
inline constexpr int kItemClassCell = 2;

// A node of any tree view: the plant tree, the route list and the instruments'
// route and measurement trees. The base changes nothing and answers 0, null or
// false (visible: true); plant-tree items implement the structure.
class I_TreeItem
{
public:
    I_TreeItem() = default;
    I_TreeItem(const I_TreeItem&) = delete;
    I_TreeItem& operator=(const I_TreeItem&) = delete;

    virtual ~I_TreeItem();
    virtual QString GetName() const;
    virtual int GetLevel() const;
    virtual void SetLevel(int level);
    virtual I_TreeItem* GetParent() const;
    virtual unsigned GetChildCount() const;
    virtual I_TreeItem* GetChild(unsigned index) const;
    virtual void SetChild(unsigned index, I_TreeItem* item);
    virtual bool RemoveChild(I_TreeItem* item);
    virtual int GetSortId() const;
    virtual void SetSortId(int sortId);
    virtual bool HasChildren() const;
    virtual bool IsExpanded() const;
    virtual void SetExpanded(bool expanded);
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible);
    // Instrument trees: 0 machine, 1 measuring point, 2 measurement; plant items 0.
    virtual int GetNodeType() const;

    // Names from the root down, joined by backslashes; the root's own name only
    // with includeRoot.
    QString GetPath(bool includeRoot) const;
    // Names from just below ancestor down; up to and including the root when
    // ancestor is not above this node.
    QString GetPathFrom(const I_TreeItem* ancestor) const;
    // Plant-tree order of the two LinkedItems: out -1, 0 or 1 (this before,
    // same place, after other). False, out untouched, when one has no LinkedItem.
    bool CompareTreeItemOrder(const I_TreeItem* other, int& out) const;
    // The sort id when the parent is none or root; else the parent's nested
    // index * 10 + the sort id (32-bit, wrapping). Numbers items for instruments.
    int32_t GetNestedIndex(const I_TreeItem* root) const;
    // ancestor is met on the way up from the parent (the item itself does not
    // count); true for null, since every chain ends there.
    bool IsUnder(const I_TreeItem* ancestor) const;

    // The plant-tree item this node stands for (instrument route items); not owned.
    I_DB_TreeItem* LinkedItem = nullptr;
};

// A node of a plant database: the tree structure (children owned, ordered by
// SortId), the database identity and the alarm state. Branches and data cells
// derive from it. Items take no locks; one thread changes a tree at a time.
class I_DB_TreeItem : public I_TreeItem
{
public:
    explicit I_DB_TreeItem(I_Db* db);
    // Deletes the whole subtree.
    ~I_DB_TreeItem() override;

    QString GetName() const override;
    // The tree structure is final and read in place: walks over a whole plant
    // tree, typed as plant items, call no function per item for it.
    int GetLevel() const final { return Level; }
    void SetLevel(int level) final { Level = level; }
    I_DB_TreeItem* GetParent() const final { return Parent; }
    unsigned GetChildCount() const final { return unsigned(m_children.size()); }
    I_DB_TreeItem* GetChild(unsigned index) const final
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    // Only database items are taken; the replaced pointer is not deleted.
    void SetChild(unsigned index, I_TreeItem* item) override;
    // Unlinks only; the caller owns the item afterwards.
    bool RemoveChild(I_TreeItem* item) override;
    int GetSortId() const final { return SortId; }
    // Does not reorder the siblings.
    void SetSortId(int sortId) final { SortId = sortId; }
    bool HasChildren() const final { return !m_children.empty(); }
    bool IsExpanded() const final { return Expanded != 0; }
    void SetExpanded(bool expanded) final { Expanded = expanded ? 1 : 0; }
    bool IsVisible() const final { return Visible != 0; }
    void SetVisible(bool visible) final { Visible = visible ? 1 : 0; }
    int GetNodeType() const override;

    // kItemClassBranch, kItemClassCell; 0 here.
    virtual int GetItemClass() const;
    virtual bool DeleteFromDb(I_InfoWnd* progress, double fromPercent, double toPercent);
    virtual bool HasData();
    // Writes the item's row.
    virtual bool SaveToDb();
    // A stored value above 10000 reads as -1.
    virtual int GetSeverityId() const;
    // Stores the value (above 10000 as -1) and returns what it stored.
    virtual int SetSeverityId(int severityId);
    // Data cells: their confirmation time when it is a valid time.
    virtual bool QueryConfirmTime(TimeValue& time) const;
    // Raises time to the latest alarm confirmation on the way to the root.
    virtual bool GetInheritedConfirmTime(TimeValue& time);
    virtual int GetReservedValue() const;
    // Empties bands, then appends copies of the item's bands (ignored ones only
    // with includeIgnored).
    virtual void GetBands(BandList& bands, bool includeIgnored) const;
    // A new copy of the item's band list, or null.
    virtual std::unique_ptr<BandsXml> CloneBands() const;
    // Replaces the item's bands by copies of the non-null entries.
    virtual void SetBands(const BandList& bands);
    // Replaces the item's band list by a copy of bands (an empty list for null).
    virtual void SetBandsXml(const BandsXml* bands);
    virtual QString GetIgnoredInheritedBands() const;
    virtual void SetIgnoredInheritedBands(const QString& text);
    // A band applies to the item (its own or inherited, CollectEffectiveBands).
    bool HasBands();
    // Spectrum-type cells only: a band that applies is in orders (unit 5).
    bool HasOrderBands();

    I_Db* GetDb() const { return Db; }
    void SetName(const QString& name) { Name = name; }
    // Links item as a child, after the children of a lower or equal SortId.
    // item must not be in another children list; this item owns it from then on.
    void AddChild(I_DB_TreeItem* item);
    const std::vector<I_DB_TreeItem*>& GetChildren() const { return m_children; }
    // Asks for the lines of each child's walked members (its first 64 bytes, up
    // to the children list): the items of a large tree lie scattered, and asked
    // for together their waits overlap instead of queueing one by one.
    void PrefetchChildrenState() const
    {
        for (const I_DB_TreeItem* child : m_children) {
            __builtin_prefetch(child);
            __builtin_prefetch(reinterpret_cast<const char*>(&child->m_children + 1) - 1);
        }
    }
    // Asks for the list of children itself, which lies apart from the item.
    void PrefetchChildList() const
    {
        if (!m_children.empty()) {
            __builtin_prefetch(m_children.data());
            __builtin_prefetch(&m_children.back());
        }
    }
    bool IsSelfOrDescendantOf(const I_DB_TreeItem* other) const;
    I_DB_TreeItem* GetRoot();
    // 0 without children.
    int GetMaxChildSortId() const;
    int IndexOfChild(const I_DB_TreeItem* item) const;

    // Drop rules: may item become a child of target?
    static bool CanPlaceUnder(const I_DB_TreeItem* item, const I_DB_TreeItem* target);
    // Asked on the drop target before pasting or dropping.
    bool CanAcceptItems(const std::vector<I_DB_TreeItem*>& items) const;

    // Appends the cells of the subtree (this item when it is a cell) in tree
    // order, leaving out cells already in the list.
    void CollectCells(std::vector<CDataCell*>& cells);
    // Appends every branch in pre-order and every cell not yet in the list.
    void CollectSubtree(std::vector<I_DB_TreeItem*>& items);

    // Tree-order search from child startIndex of container, then onwards after
    // container; highValue < 0 means lowValue. The value of a branch is its type,
    // of a cell its kind id.
    static I_DB_TreeItem* FindNext(I_DB_TreeItem* container, int startIndex, int itemClass, int lowValue,
                                   int highValue = -1);
    static I_DB_TreeItem* FindPrevious(I_DB_TreeItem* container, int startIndex, int itemClass,
                                       int lowValue, int highValue = -1);
    CBranch* FindNextMachine();
    CBranch* FindNextMeasPoint();
    CBranch* FindPreviousMeasPoint();
    // Next machine with a cell holding data in the time filter; never this item.
    CBranch* FindNextMachineWithData();
    // Nearest measuring point above, starting at the parent; null when none.
    CBranch* GetMeasPointAbove() const;
    // A branch above (from the parent) has a sensor in placement n (1-6).
    bool HasSensorAbove(int n) const;

    bool SaveDescendants();
    bool SaveAncestors();
    // Saves parent, further ancestors, descendants and the item in one
    // transaction; false without a database or when a save failed (the
    // transaction is then rolled back when this scope began it).
    bool SaveWithRelatives();

    // Turns the item's old Tbl_CellBands rows into bands; map receives old id -> guid.
    bool ConvertOldBands(OldBandIdMap* map);
    // ConvertOldBands over the subtree, then the old limit tables of its cells.
    bool ConvertOldBandsAndLimits();

    // What the walks over a whole tree read (rows, heights, alarm states) lies
    // together with the vtable pointer in the item's first 64 bytes: one or
    // two cache lines per item.
    int32_t SortId = 0;
    int32_t Visible = 1;
    int32_t Expanded = 0;
    int32_t Level = 0;
    int32_t SeverityId = -1; // Tbl_Severity id; -1 none
    int32_t IcoId = -1;

private:
    std::vector<I_DB_TreeItem*> m_children; // owned

public:
    I_DB_TreeItem* Parent = nullptr; // not owned; null for the root
    I_Db* Db = nullptr; // not owned
    QString Name;
    int32_t ID = -1;    // -1 while never saved
    // Written by the tree filter: 1 while the item matched its last search.
    int32_t FilterMark = 0;
};

// Appends the database items of nodes to out, in order; returns the number of
// input entries (0 and nothing done when a list is missing).
int FilterDbTreeItems(const std::vector<I_TreeItem*>* nodes, std::vector<I_DB_TreeItem*>* out);
// CollectCells of every non-null entry, in order.
void CollectCellsOfItems(const std::vector<I_DB_TreeItem*>* items, std::vector<CDataCell*>* out);

// Adds to the front of out the bands that apply to item: those of the root first,
// down to item's own, less the inherited bands that an item on the way ignores
// by guid. own: include the item's bands flagged ignore; nested: a cell's own
// filter is not applied. Callers ask with (1, 0) for an item's whole collection
// and (1, 1) for a cell's own bands. 1, or 0 (out unchanged) for an item that is
// neither branch nor cell.
int CollectEffectiveBands(I_DB_TreeItem* item, BandList& out, int own, int nested);

// Depth-first in child order among item's descendants: the data cell with that
// database id, or null.
CDataCell* FindDataCellById(I_DB_TreeItem* item, int id);

// A copy of text with a buffer of its own (a null text stays null). A tree
// item keeps its texts for as long as the tree lives; sharing the buffer of a
// read row would keep that row's memory, and the rows around it, in use.
QString OwnCopy(const QString& text);
