/*
 * Derives a dynamic record's time, machine speed and sort keys from its header and its cell's
 * parent branch, and orders index items by them. Header speeds are kept without the branch's tacho
 * factor, so reading multiplies by it and SetRecordSpeed divides by it. The largest double marks a
 * record without a measured speed, for which the branch is asked instead. Item functions also work
 * before a record exists, using the item's header and its owner's cell.
 */
#include "calc/DynRec.h"

#include "calc/DataRights.h"
#include "calc/DynBuffer.h"
#include "calc/RecVector.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

// Looks at the direct parent alone. The class check has to come before the static_cast, which
// checks nothing itself; null means no cell, no parent, or a parent that is not a branch.
const CBranch* ParentBranch(const CDataCell* cell)
{
    if (!cell)
        return nullptr;
    const I_DB_TreeItem* parent = cell->GetParent();
    if (!parent || parent->GetItemClass() != kItemClassBranch)
        return nullptr;
    return static_cast<const CBranch*>(parent);
}

template <class T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

CDynRec::CDynRec(const RecIndexItem& item, CDynBufferBase* buffer, CRecVectorBase* vector)
    : Header(item.Header),
      Cell(vector ? vector->GetCell() : nullptr),
      Buffer(buffer),
      Owner(vector),
      Ordinal(item.Ordinal)
{
}

// Buffer stays null here, so GetRecordZValue gives such a record's time.
CDynRec::CDynRec(const DynRecordEntry& header, CDataCellDynamic* cell) : Header(header), Cell(cell) {}

CDynRec::~CDynRec() = default;

int GetZAxisKind(const GraphView* view)
{
    const int kind = view ? view->WaterfallAxeZ : 0;
    return kind >= kZAxisTime && kind <= kZAxisSpeed ? kind : kZAxisTime;
}

int GetOrderType(const GraphView* view)
{
    const int type = view ? view->OrderType : 0;
    return type >= 1 && type <= 2 ? type : GetUserSettings().OrderType;
}

int64_t GetRecordTimeMs(const DynRecordEntry& header)
{
    // A FILETIME tick is 100 ns, so 10000 make one millisecond. The division truncates toward
    // zero: 25000 ticks after the epoch give 2, and 15000 ticks before it give -1.
    const auto ticks = int64_t(FileTimeToTicks(TimestampToFileTime(header.Time)));
    return (ticks - kFileTimeEpoch2000) / 10000;
}

double GetRecordSpeed(const CDataCell* cell, const DynRecordEntry& header, bool* undefined)
{
    if (undefined)
        *undefined = false;
    const double stored = header.Header.Speed_Hz;
    if (stored == 0.0 || !cell)
        return 0.0;
    const CBranch* branch = ParentBranch(cell);
    if (!branch)
        return 0.0;
    // The exact comparison works because SetRecordSpeed stores the marker unchanged. The marker
    // must be told apart before the multiplication, since a factor of 2 would turn it into
    // infinity.
    if (stored != kNoValue)
        return stored * branch->Tacho_Factor;
    int notDefined = 0;
    const double speed = branch->GetSpeedHz(notDefined);
    if (notDefined != 0) {
        if (undefined)
            *undefined = true;
        return 0.0;
    }
    return speed;
}

bool HasMachineSpeed(const CDataCell* cell)
{
    const CBranch* branch = ParentBranch(cell);
    if (!branch)
        return false;
    int undefined = 0;
    branch->GetSpeedHz(undefined);
    return undefined == 0;
}

bool SetRecordSpeed(CDynRec* record, double speedHz)
{
    if (!CheckDataWriteRight())
        return false;
    if (!record || !record->Cell)
        return false;
    const CBranch* branch = ParentBranch(record->Cell);
    if (!branch)
        return false;
    // Negative, NaN and too large speeds keep the marker; NaN fails both comparisons. With a
    // factor of 2, 50 Hz is stored as 25, and GetRecordSpeed returns 25 * 2 = 50.
    double stored = kNoValue;
    if (speedHz >= 0.0 && speedHz < kNoValue) {
        const double factor = branch->Tacho_Factor != 0.0 ? branch->Tacho_Factor : 1.0;
        stored = speedHz / factor;
    }
    DynRecordSpeedParams params;
    params.Speed_Hz = stored;
    params.DC_A = record->Header.Header.DC_A;
    params.DC_B = record->Header.Header.DC_B;
    params.Instrument = record->Header.Header.Instrument;
    if (!record->Cell->SetRecordSpeedParams(record->Header.Id, params))
        return false;
    record->Header.Header.Speed_Hz = stored;
    return true;
}

double GetItemZValue(const RecIndexItem& item, int zAxisKind)
{
    switch (zAxisKind) {
    case kZAxisOrdinal:
        return item.Ordinal;
    case kZAxisSpeed:
        return GetItemSpeed(item);
    default:
        return GetRecordTime(item.Header);
    }
}

double GetRecordZValue(const CDynRec* record)
{
    if (!record)
        return 0.0;
    switch (record->Buffer ? record->Buffer->GetZAxisKind() : kZAxisTime) {
    case kZAxisOrdinal:
        return record->Ordinal;
    case kZAxisSpeed:
        return GetRecordSpeed(record->Cell, record->Header);
    default:
        return GetRecordTime(record->Header);
    }
}

double GetItemSpeed(const RecIndexItem& item)
{
    // Once a record exists its own header is read, because SetRecordSpeed updates that copy and
    // not the item's.
    if (item.Record)
        return GetRecordSpeed(item.Record->Cell, item.Record->Header);
    return GetRecordSpeed(item.Owner ? item.Owner->GetCell() : nullptr, item.Header);
}

int CompareItemsByTime(const RecIndexItem* a, const RecIndexItem* b)
{
    if (!a || !b)
        return 0;
    return CompareTimestamps(a->Header.Time, b->Header.Time);
}

int CompareItemsById(const RecIndexItem* a, const RecIndexItem* b)
{
    if (!a || !b)
        return 0;
    return Sign(a->Header.Id, b->Header.Id);
}

int CompareItemsBySpeed(const RecIndexItem* a, const RecIndexItem* b)
{
    if (!a || !b)
        return 0;
    return Sign(GetItemSpeed(*a), GetItemSpeed(*b));
}

void ReverseItems(RecIndexItem* items, int count)
{
    if (!items)
        return;
    // With 5 items this swaps 0 with 4 and 1 with 3 and leaves item 2 in place; a count below 2
    // swaps nothing.
    for (int i = 0; i < count / 2; ++i)
        std::swap(items[i], items[count - 1 - i]);
}

void SortIndexItems(std::vector<RecIndexItem>& items, int zAxisKind, int orderType)
{
    // The keys are those of the comparisons above, computed once per item:
    // a time compares as its whole milliseconds.
    std::vector<std::pair<double, size_t>> keys(items.size());
    // Each key carries its item's index, so the sort moves small pairs and the speed lookup runs
    // once per item, not once per comparison.
    for (size_t i = 0; i < items.size(); ++i) {
        const RecIndexItem& item = items[i];
        double key = 0.0;
        if (zAxisKind == kZAxisOrdinal)
            key = item.Header.Id;
        else if (zAxisKind == kZAxisSpeed)
            key = GetItemSpeed(item);
        else
            key = double(GetRecordTimeMs(item.Header));
        keys[i] = {key, i};
    }
    std::sort(keys.begin(), keys.end(),
              [](const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) { return a.first < b.first; });
    std::vector<RecIndexItem> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.push_back(items[key.second]);
    // The copies carry the Record pointers along, and nothing is deleted. The vector gets new
    // storage, so pointers and references to its items taken before the sort are no longer valid.
    items = std::move(sorted);
    if (orderType == kOrderReversed)
        ReverseItems(items.data(), int(items.size()));
}
