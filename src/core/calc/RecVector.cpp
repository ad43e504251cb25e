/*
 * Keeps the index of a cell's dynamic records: one item per header, narrowed by the user's display
 * interval or by a choice in a dialog, and sorted for the buffer's view. Loading fills in headers
 * only; the record object behind an item is made when GetRecord first asks for it and stays owned
 * by the vector. The index loads itself on the first record access, whereas the count, index and Z
 * queries report just what is already there. A recursive mutex guards the items, so locked methods
 * can call each other; where the buffer's lock is needed too, it is taken first.
 */
#include "calc/RecVector.h"

#include "calc/DynBuffer.h"
#include "model/DataCellDynamic.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDayMs = 86400000.0;
constexpr int kUnitWeeks = 2;
constexpr int kUnitMonths = 3;
constexpr int kUnitYears = 4;
constexpr int kUnitRecords = 5;

// Months and years have fixed lengths, so 2 months are 60 days whatever the calendar says. Codes
// without a case of their own count as days.
double IntervalDays(int size, int unit)
{
    switch (unit) {
    case kUnitWeeks:
        return size * 7.0;
    case kUnitMonths:
        return size * 30.0;
    case kUnitYears:
        return size * 365.0;
    default:
        return size;
    }
}

} // namespace

CRecVectorBase::CRecVectorBase(CDynBufferBase* buffer, CDataCellDynamic* cell, int cellPosition)
    : m_buffer(buffer), m_cell(cell), m_cellPosition(cellPosition)
{
    if (cell)
        m_cellStamp = cell->GetModified();
}

// Deletes the records at once, unlike ReleaseRecords, which queues them. Items whose record was
// never made hold null, which delete ignores.
CRecVectorBase::~CRecVectorBase()
{
    for (RecIndexItem& item : m_items)
        delete item.Record;
}

bool CRecVectorBase::LoadIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Comes before any check, so a failed load leaves the vector empty and unloaded, and the next
    // EnsureLoaded tries again. Record pointers handed out earlier must not be used after this.
    ReleaseRecords();
    if (!m_cell)
        return false;
    if (!m_cell->IsHeaderCacheReady() && !m_cell->LoadHeaderCache())
        return false;
    const int n = m_cell->HeaderCount;
    const DynRecordEntry* headers = m_cell->Headers.get();
    if (n <= 0 || !headers)
        return false;

    const cUserGlobalSettings& settings = GetUserSettings();
    const int size = settings.DispTimeIntSize;
    const int unit = settings.DispTimeIntType;
    int first = 0;
    std::vector<RecIndexItem> kept;
    kept.reserve(size_t(n));
    // Three cases: a size of 0 or less keeps all headers, the records unit keeps a number of them,
    // and other units keep a time window. Two weeks, for example, reach back 14 * 86400000 =
    // 1209600000 ms from the newest record, both ends included.
    if (size > 0 && unit != kUnitRecords) {
        // "Newest" is the last header in cell order; later headers fall out.
        const double newest = double(GetRecordTimeMs(headers[n - 1]));
        const double oldest = newest - IntervalDays(size, unit) * kDayMs;
        for (int i = 0; i < n; ++i) {
            const double t = double(GetRecordTimeMs(headers[i]));
            if (oldest <= t && t <= newest)
                kept.push_back(RecIndexItem{headers[i], nullptr, this, 0});
        }
    } else {
        // With 10 headers and a size of 3, first becomes 7 and the items 7, 8 and 9 remain; a size
        // of 10 or more keeps everything.
        if (size > 0 && unit == kUnitRecords && size < n)
            first = n - size;
        for (int i = first; i < n; ++i)
            kept.push_back(RecIndexItem{headers[i], nullptr, this, 0});
    }
    // The ordinal fixes an item's place in cell order before sorting moves it.
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i].Ordinal = int32_t(i);
    kept.shrink_to_fit();
    m_items = std::move(kept);
    m_current = 0;
    // Must be set before SortItems, which returns without sorting while the index is not loaded.
    m_loaded = true;
    SortItems();
    return true;
}

namespace {
// Not owned here. Without a picker, SelectRecordsByDialog fails as soon as the cell has headers to
// offer.
IRecordPicker* g_picker = nullptr;
} // namespace

void SetRecordPicker(IRecordPicker* picker) { g_picker = picker; }

// Does not hold the vector's lock while the picker runs; GetItemHeaders and ReplaceItems each take
// it briefly. False leaves the current items as they were.
bool CRecVectorBase::SelectRecordsByDialog()
{
    CDataCellDynamic* cell = GetCell();
    if (!cell)
        return false;
    if (!cell->IsHeaderCacheReady() && !cell->LoadHeaderCache())
        return false;
    std::vector<DynRecordEntry> headers;
    for (int i = 0; i < cell->HeaderCount && cell->Headers; ++i)
        headers.push_back(cell->Headers[size_t(i)]);
    // Nothing to choose from counts as success: the list is emptied without asking the picker.
    if (headers.empty()) {
        ReplaceItems({});
        return true;
    }
    std::vector<DynRecordEntry> ticked;
    if (!g_picker || !g_picker->PickRecords(cell, headers, GetItemHeaders(), ticked))
        return false;
    // The ticked headers in the cell's order.
    std::vector<DynRecordEntry> kept;
    // Walking the cell's headers and matching by Id makes the order and any duplicates in ticked
    // irrelevant, and drops an Id the cell does not have.
    for (const DynRecordEntry& header : headers) {
        if (std::any_of(ticked.begin(), ticked.end(), [&](const DynRecordEntry& t) { return t.Id == header.Id; }))
            kept.push_back(header);
    }
    ReplaceItems(kept);
    return true;
}

void CRecVectorBase::ReplaceItems(const std::vector<DynRecordEntry>& headers)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    ReleaseRecords();
    m_items.clear();
    for (size_t i = 0; i < headers.size(); ++i)
        m_items.push_back(RecIndexItem{headers[i], nullptr, this, int32_t(i)});
    // Set even for an empty choice; otherwise the next EnsureLoaded would call LoadIndex and
    // replace the choice with the display interval.
    m_loaded = true;
    SortItems();
    // The last kept header is current wherever the sort put it.
    const int32_t last = int32_t(m_items.size()) - 1;
    // If three headers are kept and sorting puts ordinal 2 at the front, the current index is 0.
    // An empty list also ends with 0, as last is then -1 and the loop does not run.
    m_current = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Ordinal == last)
            m_current = int32_t(i);
    }
}

std::vector<DynRecordEntry> CRecVectorBase::GetItemHeaders()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<DynRecordEntry> headers;
    for (const RecIndexItem& item : m_items)
        headers.push_back(item.Header);
    return headers;
}

int CRecVectorBase::GetCellPosition() const { return m_cellPosition; }

bool CRecVectorBase::EnsureLoaded()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_loaded || LoadIndex();
}

// An index past the end means the last record (9 of 5 items gives 4), but a negative one is
// refused. The vector keeps ownership of the record, and repeated calls return the same object
// until the items are released.
bool CRecVectorBase::GetRecord(int index, CDynRec*& record)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    record = nullptr;
    if (!EnsureLoaded() || m_items.empty())
        return false;
    const int count = int(m_items.size());
    if (index >= count)
        index = count - 1;
    if (index < 0)
        return false;
    RecIndexItem& item = m_items[size_t(index)];
    if (!item.Record)
        item.Record = MakeRecord(item);
    record = item.Record;
    return record != nullptr;
}

CDynRec* CRecVectorBase::GetCurrentRecord()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CDynRec* record = nullptr;
    // The upper bound also covers an empty list, where the current index is 0.
    if (!EnsureLoaded() || m_current < 0 || m_current >= int(m_items.size()))
        return nullptr;
    GetRecord(m_current, record);
    return record;
}

bool CRecVectorBase::SetCurrentRecord(const CDynRec* record)
{
    // Buffer before vector, as everywhere.
    std::unique_lock<std::recursive_mutex> bufferLock;
    if (m_buffer)
        bufferLock = std::unique_lock<std::recursive_mutex>(m_buffer->GetLock());
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!record || !EnsureLoaded() || m_items.empty())
        return false;
    // Compares pointers without dereferencing them, so a record from another vector is simply not
    // found.
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [record](const RecIndexItem& item) { return item.Record == record; });
    if (found == m_items.end())
        return false;
    m_current = int32_t(found - m_items.begin());
    if (m_buffer)
        m_buffer->OnCurrentRecordSet(this);
    return true;
}

void CRecVectorBase::ReleaseRecords()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The answer is stored so that the pause is lifted exactly when it was set.
    const bool paused = DelayedMemoryReleaseExists();
    if (paused)
        SetReleasePause(true);
    for (RecIndexItem& item : m_items) {
        QueueObjectRelease(item.Record);
        item.Record = nullptr;
    }
    if (paused)
        SetReleasePause(false);
    m_items.clear();
    m_items.shrink_to_fit();
    m_current = 0;
    m_loaded = false;
}

// Moves the items but not m_current, which is a plain index: LoadIndex accepts whatever lands at
// 0, and ReplaceItems searches for its item afterwards.
void CRecVectorBase::SortItems()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_loaded)
        return;
    const GraphView* view = m_buffer ? m_buffer->GetView() : nullptr;
    SortIndexItems(m_items, GetZAxisKind(view), GetOrderType(view));
}

// The strict comparison keeps the first of equal distances: for Z values 10, 20, 30 and z = 25 the
// answer is 1. An empty list gives 0 as well, so callers must check the count.
int CRecVectorBase::FindNearestZ(double z, int zAxisKind)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int best = 0;
    double bestDistance = 0.0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const double distance = std::fabs(GetItemZValue(m_items[i], zAxisKind) - z);
        if (i == 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

double CRecVectorBase::GetItemZ(int index, int zAxisKind)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (index < 0 || index >= int(m_items.size()))
        return 0.0;
    return GetItemZValue(m_items[size_t(index)], zAxisKind);
}

bool CRecVectorBase::IsLoaded()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_loaded;
}

int CRecVectorBase::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return int(m_items.size());
}

int CRecVectorBase::GetCurrentIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_current;
}

void CRecVectorBase::SetCurrentIndex(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int last = int(m_items.size()) - 1;
    // The outer max comes last so that an empty list, where last is -1, still gives 0. Unlike
    // SetCurrentRecord, this does not tell the buffer.
    m_current = std::max(0, std::min(index, last));
}

int CRecVectorBase::GetMadeCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return int(std::count_if(m_items.begin(), m_items.end(), [](const RecIndexItem& item) { return item.Record; }));
}
