/*
 * Moves a spectrum graph's current record, by a count, to a neighbour or to the nearest time. In
 * the waterfall and stacked views a step goes through the list of shown records; in the other
 * views it changes the record index of the current cell. A move by index or by time then lets the
 * other cells follow by time and ends with ReloadShown, so the shown set is built from the new
 * indexes. The lock is recursive, because these methods call one another while holding it.
 */
#include "lines/BufferSpec.h"

#include <algorithm>
#include <cmath>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

bool CBuffer_Spec::HasShownList()
{
    const int type = GetViewType();
    return type == kSpecViewWaterfall || type == kSpecViewStacked;
}

// With no current record, or one that is not shown, there is nothing to step from and the result
// is true; false is kept for the ends of the list. With five shown records and the last one
// current, +1 gives next = 5 and returns false.
bool CBuffer_Spec::StepShownList(int direction)
{
    Lock lock(GetLock());
    const std::vector<CRecSpec*> shown = GetShown();
    CRecSpec* current = GetCurrentRecord();
    const auto found = std::find(shown.begin(), shown.end(), current);
    if (!current || found == shown.end())
        return true;
    const std::ptrdiff_t next = (found - shown.begin()) + direction;
    if (next < 0 || next >= std::ptrdiff_t(shown.size()))
        return false;
    MakeRecordCurrent(shown[size_t(next)]);
    return true;
}

bool CBuffer_Spec::PrevRecord()
{
    Lock lock(GetLock());
    return HasShownList() ? StepShownList(-1) : MoveCurrentRecord(-1);
}

bool CBuffer_Spec::NextRecord()
{
    Lock lock(GetLock());
    return HasShownList() ? StepShownList(+1) : MoveCurrentRecord(+1);
}

bool CBuffer_Spec::StepRecords(int n)
{
    if (HasShownList())
        return true;
    MoveCurrentRecord(n);
    return true;
}

bool CBuffer_Spec::MoveCurrentRecord(int n)
{
    {
        Lock lock(GetLock());
        CRecVectorBase* vector = GetCurrentVector();
        if (!vector || !vector->EnsureLoaded())
            return false;
        const int count = vector->GetCount();
        int current = vector->GetCurrentIndex();
        int end = 0;
        // The stacked view keeps its own window: a step there moves a copy.
        int start = GetWindowStart();
        MoveRecordWindow(current, n, count, start, end, StackedWindowSize());
        if (GetViewType() != kSpecViewStacked)
            SetWindowStart(start);
        // With count 0 the upper bound would be -1, below the lower one, which std::clamp does not
        // allow; 0 is stored instead.
        vector->SetCurrentIndex(count > 0 ? std::clamp(current, 0, count - 1) : 0);
        AlignOtherCells();
    }
    ReloadShown();
    return true;
}

bool CBuffer_Spec::SelectNearestTime(TimeValue t)
{
    {
        Lock lock(GetLock());
        if (HasShownList()) {
            CRecSpec* best = nullptr;
            double bestDistance = 0.0;
            for (CRecSpec* record : GetShown()) {
                const double distance = std::fabs(GetRecordTime(record->Header) - t);
                // Strictly less keeps the earlier of two equal distances: for t = 2000 and records
                // at 1000 and 3000 the first stays.
                if (!best || distance < bestDistance) {
                    best = record;
                    bestDistance = distance;
                }
            }
            if (!best || !MakeRecordCurrent(best))
                return false;
        } else {
            CRecVectorBase* vector = GetCurrentVector();
            if (!vector || !vector->EnsureLoaded() || vector->GetCount() == 0)
                return false;
            vector->SetCurrentIndex(vector->FindNearestZ(t, kZAxisTime));
        }
        AlignOtherCells();
    }
    ReloadShown();
    return true;
}

// Changes indexes and reloads nothing, so callers run ReloadShown afterwards. A cell that cannot
// be loaded or has no records keeps its index.
void CBuffer_Spec::AlignOtherCells()
{
    Lock lock(GetLock());
    CRecVectorBase* current = GetCurrentVector();
    if (GetVectorCount() < 2 || !current)
        return;
    const CDynRec* record = current->GetCurrentRecord();
    if (!record)
        return;
    const TimeValue time = GetRecordTime(record->Header);
    for (int i = 0; i < GetVectorCount(); ++i) {
        CRecVectorBase* other = GetRecVectorBase(i);
        if (!other || other == current || !other->EnsureLoaded() || other->GetCount() == 0)
            continue;
        other->SetCurrentIndex(other->FindNearestZ(time, kZAxisTime));
    }
}
