#pragma once

#include "model/dbinterface/DynRecordHeader.h"
#include "common/MemLimiter.h"
#include "common/TimeValue.h"

#include <cstdint>
#include <vector>

class CDataCell;
class CDataCellDynamic;
class CDynBufferBase;
class CRecVectorBase;
class GraphView;
struct RecIndexItem;

// z-axis kinds (the view's WaterfallAxeZ): the key by which records are
// sorted, stacked and aligned.
inline constexpr int kZAxisTime = 1;
inline constexpr int kZAxisOrdinal = 2;
inline constexpr int kZAxisSpeed = 3;
// Order type 2 shows the sorted records in reverse.
inline constexpr int kOrderReversed = 2;

// Base of the stored records of every dynamic kind. A record is made by its
// vector from one index item and lives until the vector releases its records;
// it may then be deleted later on the release thread, so a destructor touches
// only the record and what it owns (never its vector or buffer).
class CDynRec : public IReleaseObj
{
public:
    // cell, buffer and vector are not owned; buffer and vector may be null.
    CDynRec(const RecIndexItem& item, CDynBufferBase* buffer, CRecVectorBase* vector);
    CDynRec(const DynRecordEntry& header, CDataCellDynamic* cell);
    ~CDynRec() override;

    DynRecordEntry Header; // copy of the cell's cached header
    CDataCellDynamic* Cell = nullptr;
    CDynBufferBase* Buffer = nullptr;
    CRecVectorBase* Owner = nullptr;
    int32_t Ordinal = 0; // position among the headers kept at load time
};

// One header a record vector keeps; the record is made on first request.
struct RecIndexItem
{
    DynRecordEntry Header;
    CDynRec* Record = nullptr; // owned by the vector
    CRecVectorBase* Owner = nullptr;
    int32_t Ordinal = 0;
};

// The view's WaterfallAxeZ when 1 to 3, else 1 (also without a view).
int GetZAxisKind(const GraphView* view);
// The view's OrderType when 1 or 2, else the user's default.
int GetOrderType(const GraphView* view);

// Record time in ms since 2000 from the header's time, by 64-bit integer
// division of its FILETIME (whole milliseconds).
int64_t GetRecordTimeMs(const DynRecordEntry& header);
inline TimeValue GetRecordTime(const DynRecordEntry& header) { return TimeValue(GetRecordTimeMs(header)); }

// Machine speed of a record in Hz: 0 for a header speed of 0 or without a cell
// or parent branch; a measured speed times the branch's Tacho_Factor; for the
// no-value marker the branch's effective speed, or 0 with undefined set when
// no branch above defines one. undefined may be null.
double GetRecordSpeed(const CDataCell* cell, const DynRecordEntry& header, bool* undefined = nullptr);
// True when the cell's machine has a speed: its parent branch, or one above
// it, defines one (a record without a measured speed then shows 0).
bool HasMachineSpeed(const CDataCell* cell);

// Stores a new machine speed (Hz) of a stored record: below 0 or not below the
// no-value marker as the marker, else divided by the parent branch's tacho
// factor (1 when the factor is 0). Needs the data write right; false without
// cell, parent branch or right, or when the cell could not store it (the
// record's copy then stays as it was).
bool SetRecordSpeed(CDynRec* record, double speedHz);

// The record's sort key by the z-axis kind of its buffer (time without one).
double GetRecordZValue(const CDynRec* record);
double GetItemZValue(const RecIndexItem& item, int zAxisKind);
// GetRecordSpeed of the item's record, else of its header and owner's cell.
double GetItemSpeed(const RecIndexItem& item);

// -1, 0 or 1; a missing item compares equal.
int CompareItemsByTime(const RecIndexItem* a, const RecIndexItem* b);
int CompareItemsById(const RecIndexItem* a, const RecIndexItem* b);
int CompareItemsBySpeed(const RecIndexItem* a, const RecIndexItem* b);

// Swaps item i with count-1-i for every i below count/2.
void ReverseItems(RecIndexItem* items, int count);

// Unstable ascending sort by id (kind 2), speed (3) or time (else), then
// reversed for order type 2.
void SortIndexItems(std::vector<RecIndexItem>& items, int zAxisKind, int orderType);
