#pragma once

#include "calc/DynRec.h"
#include "common/MemLimiter.h"
#include "common/TimeValue.h"

#include <cstdint>
#include <mutex>
#include <vector>

class CDataCell;
class CDataCellDynamic;
class CDynBufferBase;

// The record picker: shows a cell's record headers with the current items
// ticked and hands back the ticked headers in header order; false on cancel.
// The user interface installs it (user-interface thread); tests install fakes.
class IRecordPicker
{
public:
    virtual ~IRecordPicker() = default;
    virtual bool PickRecords(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                             const std::vector<DynRecordEntry>& current, std::vector<DynRecordEntry>& ticked) = 0;
};
// Not owned; null: no picker (SelectRecordsByDialog answers false).
void SetRecordPicker(IRecordPicker* picker);

// The index of one data cell's stored records as a graph sees it: the headers
// of the user's display interval, sorted by the view's z-axis kind and order
// type, with records made only when asked for. Loaded lazily on first access.
//
// Locking: a recursive lock guards the items. Callers that also hold the
// buffer's lock take it first (buffer, then vector).
class CRecVectorBase : public IReleaseObj
{
public:
    // buffer may be null (the vector then sorts by time, in the user's order).
    CRecVectorBase(CDynBufferBase* buffer, CDataCellDynamic* cell, int cellPosition);
    // Deletes the records at once: the vector itself may be deleted on the
    // release thread.
    ~CRecVectorBase() override;
    CRecVectorBase(const CRecVectorBase&) = delete;
    CRecVectorBase& operator=(const CRecVectorBase&) = delete;

    // Rebuilds the items from the cell's header cache by the display interval
    // (All_Graph_v2 DispTimeIntSize and DispTimeIntType): true when items were
    // kept. A cell without records leaves the vector unloaded.
    virtual bool LoadIndex();
    // All of the cell's headers offered to the picker; on OK the ticked ones
    // become the items in the cell's order and the newest of them the current
    // record. A cell without records opens no picker and leaves the vector
    // empty (true); no picker, a cancel or an index that cannot be loaded give
    // false with nothing changed.
    virtual bool SelectRecordsByDialog();
    // Index of the cell in the graph's cell list.
    virtual int GetCellPosition() const;

    // LoadIndex unless loaded; whether loaded.
    bool EnsureLoaded();
    // The item's record, made on first request; an index at or above the count
    // means the last item. False without items.
    bool GetRecord(int index, CDynRec*& record);
    CDynRec* GetCurrentRecord();
    // False without items or for a record that is not one of them; unless its
    // buffer is stacked, the buffer's window start follows.
    bool SetCurrentRecord(const CDynRec* record);
    // Drops every item and record; records go to the release queue (paused
    // meanwhile) when the release thread runs.
    void ReleaseRecords();
    // Sorts loaded items by the buffer's view.
    void SortItems();

    // Index of the item whose z-value lies nearest to z (the first on ties);
    // 0 without items. No record is made.
    int FindNearestZ(double z, int zAxisKind);
    // z-value of item index without making its record; 0 outside the items.
    double GetItemZ(int index, int zAxisKind);

    bool IsLoaded();
    int GetCount();
    int GetCurrentIndex();
    // Clamped to the items.
    void SetCurrentIndex(int index);
    // Number of records made so far.
    int GetMadeCount();
    CDataCellDynamic* GetCell() const { return m_cell; }
    CDynBufferBase* GetBuffer() const { return m_buffer; }
    const SYSTEMTIME& GetCellStamp() const { return m_cellStamp; }
    void SetCellStamp(const SYSTEMTIME& stamp) { m_cellStamp = stamp; }
    std::recursive_mutex& GetLock() { return m_lock; }

protected:
    // A new record of the vector's kind for the item.
    virtual CDynRec* MakeRecord(const RecIndexItem& item) = 0;
    // The items become headers in their order (ordinals 0, 1, …); the records
    // are released first, the vector counts as loaded and is sorted by the
    // view. The current item is the last header, found again after the sort.
    void ReplaceItems(const std::vector<DynRecordEntry>& headers);
    // Headers of the current items, in item order.
    std::vector<DynRecordEntry> GetItemHeaders();

private:
    std::recursive_mutex m_lock;
    CDynBufferBase* m_buffer = nullptr;
    CDataCellDynamic* m_cell = nullptr;
    SYSTEMTIME m_cellStamp;
    int32_t m_current = 0;
    std::vector<RecIndexItem> m_items;
    bool m_loaded = false;
    int32_t m_cellPosition = 0;
};

// The vector of one record kind: Vector derives from this instance, Rec is
// made as Rec(item, buffer, vector). The buffer is taken as its base, since
// vectors are made while it is still being constructed; it is seen as Buffer
// only when records are made.
template <class Rec, class Buffer, class Vector>
class CSparseRecVector : public CRecVectorBase
{
public:
    CSparseRecVector(CDynBufferBase* buffer, CDataCellDynamic* cell, int cellPosition)
        : CRecVectorBase(buffer, cell, cellPosition)
    {
    }

    bool GetRecord(int index, Rec*& record)
    {
        CDynRec* made = nullptr;
        const bool found = CRecVectorBase::GetRecord(index, made);
        record = static_cast<Rec*>(made);
        return found;
    }
    Rec* GetCurrentRecord() { return static_cast<Rec*>(CRecVectorBase::GetCurrentRecord()); }

protected:
    CDynRec* MakeRecord(const RecIndexItem& item) override
    {
        return new Rec(item, static_cast<Buffer*>(GetBuffer()), static_cast<Vector*>(this));
    }
};
