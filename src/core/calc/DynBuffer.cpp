/*
 * Keeps one record vector for each matching cell of a graph and decides which records are drawn. A
 * step or time search moves the current vector's index, pulls the other cells to the same z-value
 * and then calls ReloadShown, whose stacked helper collects the records of the window into
 * m_shown. The window is stored as its start alone; its end is worked out anew from the user's
 * window size. Public methods call one another with the lock held, so the mutex has to be
 * recursive.
 */
#include "calc/DynBuffer.h"

#include "calc/DataRights.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// ScaleType values that GetScaleType passes through; it reads any other value as kScaleAuto.
constexpr int kScaleAuto = 1;
constexpr int kScaleFixed = 2;

int StackedWindow()
{
    // Read on each call, so a changed setting takes effect at the next step or reload; 0 or a
    // negative setting gives a window of one.
    return std::max(1, GetUserSettings().StackedGraphCnt);
}

} // namespace

// The vectors are not made here, because during base construction the virtual MakeVector would not
// reach the derived class.
CDynBufferBase::CDynBufferBase(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag)
    : m_params(params), m_db(db), m_cancel(cancelFlag)
{
}

CDynBufferBase::~CDynBufferBase() { DeleteRecVectors(); }

bool CDynBufferBase::IsRecordListMode() { return false; }

bool CDynBufferBase::IsStackedView() { return false; }

// Appends to m_vectors without emptying it first, so it expects an empty list. If two entries
// carry the active cell's id, the first one becomes current.
void CDynBufferBase::CreateRecVectors()
{
    Lock lock(m_lock);
    m_current = nullptr;
    if (!m_params || !m_db)
        return;
    I_DB_TreeItem* root = m_db->TreeRoot.Get();
    int position = 0;
    for (const SVPXCRec* entry : m_params->Cells) {
        // Counted before the null and kind tests, so the position is the place in Cells and not in
        // m_vectors. With cells A, B, C where B is of another kind, C gets position 2 but vector
        // index 1.
        const int cellPosition = position++;
        if (!entry)
            continue;
        CDataCell* cell = FindDataCellById(root, entry->DataCellId);
        CRecVectorBase* vector = cell ? MakeVector(cell, cellPosition) : nullptr;
        if (!vector)
            continue;
        m_vectors.push_back(vector);
        if (entry->DataCellId == m_params->ActiveCell && !m_current)
            m_current = vector;
    }
    // The active cell gave no vector, so the first one takes over; SetCurrentVector also writes
    // its id back to ActiveCell.
    if (!m_current && !m_vectors.empty())
        SetCurrentVector(m_vectors.front());
}

void CDynBufferBase::DeleteRecVectors()
{
    Lock lock(m_lock);
    // Remembered so that the pause is lifted exactly when it was set here.
    const bool paused = DelayedMemoryReleaseExists();
    if (paused)
        SetReleasePause(true);
    for (CRecVectorBase* vector : m_vectors)
        QueueObjectRelease(vector);
    if (paused)
        SetReleasePause(false);
    // The shown list and m_current point into the vectors just queued for release, so they must be
    // emptied under the same lock.
    m_shown.clear();
    m_vectors.clear();
    m_current = nullptr;
}

void CDynBufferBase::SortRecords()
{
    {
        Lock lock(m_lock);
        for (CRecVectorBase* vector : m_vectors)
            vector->SortItems();
    }
    // The block above ends this method's lock before the reload, which may take long as it can
    // load records.
    ReloadShown();
}

CDynRec* CDynBufferBase::GetCurrentRecordBase()
{
    Lock lock(m_lock);
    return m_current ? m_current->GetCurrentRecord() : nullptr;
}

// Not a pure query: it slides the stored m_windowStart until the current position is inside, so a
// later call starts from the moved window.
bool CDynBufferBase::GetShownWindow(int& first, int& last)
{
    Lock lock(m_lock);
    int position = 0;
    int count = 0;
    if (m_vectors.size() >= 2) {
        if (!m_current)
            SetCurrentVector(m_vectors.front());
        // The vector's place in the list, which the shown window indexes; the
        // cell position would skip cells of other kinds.
        position = IndexOfVector(m_current);
        count = int(m_vectors.size());
    } else if (m_vectors.size() == 1) {
        CRecVectorBase* vector = m_vectors.front();
        if (!vector->EnsureLoaded())
            return false;
        position = vector->GetCurrentIndex();
        count = vector->GetCount();
    } else {
        return false;
    }
    // Step 0 only brings the current position into the window. With a count of 0 or 1 the window
    // is just that position, so a reader must still cope with a missing record.
    MoveRecordWindow(position, 0, count, m_windowStart, last, StackedWindow());
    first = m_windowStart;
    return true;
}

// The incoming end is ignored and rebuilt from start. With count 10, window 4 and start 2 the
// window is 2 to 5: stepping from 5 to 6 gives 3 to 6, stepping from 2 to 1 gives 1 to 4, and
// stepping from 3 to 4 leaves it alone.
void CDynBufferBase::MoveRecordWindow(int& current, int step, int count, int& start, int& end, int window)
{
    // With nothing to slide over, the step is dropped and current is returned unclamped, even when
    // it is -1.
    if (count <= 1) {
        start = end = current;
        return;
    }
    window = std::max(1, window);
    const int last = count - 1;
    start = std::clamp(start, 0, last);
    end = std::max(start, std::min(start + window - 1, last));
    const int c = std::clamp(current + step, 0, last);
    if (c > end) {
        end = c;
        start = std::max(0, c - (window - 1));
    } else if (c < start) {
        start = c;
        end = std::max(start, std::min(c + window - 1, last));
    }
    current = c;
}

int CDynBufferBase::StackedWindowSize() { return StackedWindow(); }

// In record list mode there is nothing to step here and the shown list stays as it is, yet the
// result is true. Stepping past either end also gives true, since the index is clamped.
bool CDynBufferBase::StepRecord(int step)
{
    if (IsRecordListMode())
        return true;
    {
        Lock lock(m_lock);
        if (!m_current || !m_current->EnsureLoaded())
            return false;
        int current = m_current->GetCurrentIndex();
        int end = 0;
        MoveRecordWindow(current, step, m_current->GetCount(), m_windowStart, end, StackedWindow());
        m_current->SetCurrentIndex(current);
        // Done under the same lock as the index change, so no other thread that takes the lock
        // sees the cells half moved.
        AlignOtherCells();
    }
    ReloadShown();
    return true;
}

// Outside list mode this is an ordinary record step. In list mode it moves along m_shown: a
// current record that is not in the list gives true without moving, and running off either end
// gives false.
bool CDynBufferBase::StepShown(int direction)
{
    Lock lock(m_lock);
    if (!IsRecordListMode())
        return StepRecord(direction);
    CDynRec* current = GetCurrentRecordBase();
    const auto found = std::find(m_shown.begin(), m_shown.end(), current);
    if (!current || found == m_shown.end())
        return true;
    // The difference is signed, so stepping back from the first entry gives -1 and is caught
    // below.
    const auto index = found - m_shown.begin() + direction;
    if (index < 0 || index >= std::ptrdiff_t(m_shown.size()))
        return false;
    return !m_vectors.empty() && m_vectors.front()->SetCurrentRecord(m_shown[size_t(index)]);
}

bool CDynBufferBase::StepToPreviousShown() { return StepShown(-1); }

bool CDynBufferBase::StepToNextShown() { return StepShown(+1); }

// Moves between cells, not records. The shown list is not rebuilt here, so it keeps its old
// records until the next ReloadShown.
bool CDynBufferBase::StepCurrentCell(int step)
{
    Lock lock(m_lock);
    if (m_vectors.empty())
        return false;
    int position = IndexOfVector(m_current);
    int end = 0;
    MoveRecordWindow(position, step, int(m_vectors.size()), m_windowStart, end, StackedWindow());
    // MoveRecordWindow leaves the position alone when there is one vector; without a current
    // vector it would still be -1, which must not be used as an index.
    position = std::clamp(position, 0, int(m_vectors.size()) - 1);
    SetCurrentVector(m_vectors[size_t(position)]);
    return true;
}

// In list mode the search is limited to the shown records; otherwise it covers the records of the
// current vector.
bool CDynBufferBase::SelectNearestTime(TimeValue time)
{
    {
        Lock lock(m_lock);
        if (IsRecordListMode()) {
            if (m_shown.empty() || !m_current)
                return false;
            CDynRec* best = nullptr;
            double bestDistance = 0.0;
            for (CDynRec* record : m_shown) {
                const double distance = std::fabs(GetRecordTime(record->Header) - time);
                // Strictly less, so of two records equally far from the time the one earlier in
                // the list wins.
                if (!best || distance < bestDistance) {
                    best = record;
                    bestDistance = distance;
                }
            }
            if (!m_current->SetCurrentRecord(best))
                return false;
        } else {
            if (!m_current || !m_current->EnsureLoaded() || m_current->GetCount() == 0)
                return false;
            // Searches by time whatever z-axis the view uses; AlignOtherCells then matches the
            // other cells by the view's own axis.
            m_current->SetCurrentIndex(m_current->FindNearestZ(time, kZAxisTime));
        }
        AlignOtherCells();
    }
    ReloadShown();
    return true;
}

void CDynBufferBase::AlignOtherCells()
{
    Lock lock(m_lock);
    if (m_vectors.size() < 2 || !m_current)
        return;
    const CDynRec* record = m_current->GetCurrentRecord();
    if (!record)
        return;
    const double z = GetRecordZValue(record);
    const int kind = GetZAxisKind();
    for (CRecVectorBase* vector : m_vectors) {
        // EnsureLoaded may read a cell's records at this point; a cell that cannot load keeps its
        // index.
        if (vector == m_current || !vector->EnsureLoaded())
            continue;
        vector->SetCurrentIndex(vector->FindNearestZ(z, kind));
    }
}

bool CDynBufferBase::HasRecords()
{
    Lock lock(m_lock);
    for (CRecVectorBase* vector : m_vectors) {
        // A vector not yet loaded is answered from its cell, so the question does not trigger
        // loading.
        if (vector->IsLoaded() ? vector->GetCount() > 0 : (vector->GetCell() && vector->GetCell()->HasData()))
            return true;
    }
    return false;
}

// Reports a change once: the new stamp is stored and the search stops at the first changed cell.
// If two cells changed, two calls return true and the third returns false.
bool CDynBufferBase::HasCellChanged()
{
    Lock lock(m_lock);
    for (CRecVectorBase* vector : m_vectors) {
        CDataCellDynamic* cell = vector->GetCell();
        if (!cell)
            continue;
        cell->ReloadIfChanged();
        const SYSTEMTIME stamp = cell->GetModified();
        if (CompareSystemTimes(stamp, vector->GetCellStamp()) != 0) {
            vector->SetCellStamp(stamp);
            return true;
        }
    }
    return false;
}

bool CDynBufferBase::ContainsCell(const CDataCell* cell)
{
    Lock lock(m_lock);
    // The test for null keeps a null argument from matching a vector without a cell.
    return std::any_of(m_vectors.begin(), m_vectors.end(),
                       [cell](CRecVectorBase* vector) { return cell && vector->GetCell() == cell; });
}

bool CDynBufferBase::GetMaxSeverity(int& id)
{
    Lock lock(m_lock);
    id = -1;
    for (CRecVectorBase* vector : m_vectors) {
        if (vector->GetCell())
            id = std::max(id, vector->GetCell()->GetSeverityId());
    }
    return true;
}

// A unit set in the view wins; otherwise the current cell's unit is turned into the user's display
// unit. Without a current cell the result is a default UnitDesc.
UnitDesc CDynBufferBase::GetViewUnit()
{
    const GraphView* view = GetView();
    if (view && view->ViewUnit.row != UR_None)
        return view->ViewUnit;
    Lock lock(m_lock);
    UnitDesc shown;
    if (m_current && m_current->GetCell()) {
        UnitDesc unit;
        m_current->GetCell()->GetUnit(unit, 0);
        GetUserDisplayUnit(&unit, m_current->GetCell(), shown);
    }
    return shown;
}

UnitDesc CDynBufferBase::GetCurrentCellUnit()
{
    Lock lock(m_lock);
    UnitDesc unit;
    if (m_params && m_current && m_current->GetCell())
        m_current->GetCell()->GetUnit(unit, 0);
    return unit;
}

int CDynBufferBase::GetScaleType()
{
    const GraphView* view = GetView();
    const int type = view ? view->ScaleType : 0;
    return type == kScaleAuto || type == kScaleFixed ? type : kScaleAuto;
}

void CDynBufferBase::SetScaleType(int type)
{
    // Values of 3 and above are dropped. A 0 is stored, but GetScaleType reads it back as
    // kScaleAuto.
    if (GraphView* view = GetView(); view && type < 3)
        view->ScaleType = type;
}

bool CDynBufferBase::IsAutoScale()
{
    const GraphView* view = GetView();
    return !view || view->ScaleType != kScaleFixed;
}

bool CDynBufferBase::SaveViewToCell()
{
    // Asked before locking, because a refusal runs the installed warning function, which should
    // not hold up threads waiting for the buffer.
    if (!CheckDataWriteRight())
        return false;
    Lock lock(m_lock);
    if (!m_params || m_vectors.size() != 1)
        return false;
    CDataCellDynamic* cell = m_vectors.front()->GetCell();
    if (!cell || !cell->View)
        return false;
    m_params->ViewParams.CopyTo(cell->View.get());
    return cell->SaveGraphView();
}

QString CDynBufferBase::GetTitleText()
{
    Lock lock(m_lock);
    if (!m_current || !m_current->GetCell())
        return QString();
    const QString path = m_current->GetCell()->GetPath(true);
    if (const CDynRec* record = m_current->GetCurrentRecord())
        return path + QStringLiteral("     ") + FormatFileTimeMs(TimestampToFileTime(record->Header.Time));
    return path;
}

// The member hides the free function of the same name, hence the leading colons.
int CDynBufferBase::GetZAxisKind() const { return ::GetZAxisKind(GetView()); }

GraphView* CDynBufferBase::GetView() const { return m_params ? &m_params->ViewParams : nullptr; }

// Copies the pointers, not the records: the list stays stable while a reload swaps m_shown, but
// the records still belong to the vectors and go with them.
std::vector<CDynRec*> CDynBufferBase::GetShownRecords()
{
    Lock lock(m_lock);
    return m_shown;
}

int CDynBufferBase::GetVectorCount()
{
    Lock lock(m_lock);
    return int(m_vectors.size());
}

CRecVectorBase* CDynBufferBase::GetRecVectorBase(int index)
{
    Lock lock(m_lock);
    return index >= 0 && index < int(m_vectors.size()) ? m_vectors[size_t(index)] : nullptr;
}

CRecVectorBase* CDynBufferBase::GetCurrentVector()
{
    Lock lock(m_lock);
    return m_current;
}

int CDynBufferBase::GetWindowStart()
{
    Lock lock(m_lock);
    return m_windowStart;
}

// Outside the stacked view the window start follows the current cell or record, so switching to
// stacked opens there. In the stacked view it is left alone, as MoveRecordWindow slides it by the
// least distance.
void CDynBufferBase::OnCurrentRecordSet(CRecVectorBase* vector)
{
    Lock lock(m_lock);
    if (IsStackedView())
        return;
    if (m_vectors.size() >= 2)
        m_windowStart = IndexOfVector(m_current);
    else if (vector)
        m_windowStart = vector->GetCurrentIndex();
}

bool CDynBufferBase::IsCancelled() const { return m_cancel && m_cancel->load() != 0; }

// The result tells only whether the run was cancelled; an empty list because nothing could be
// loaded still gives true.
bool CDynBufferBase::ReloadShownStacked(bool stacked)
{
    Lock lock(m_lock);
    std::vector<CDynRec*> shown;
    bool complete = true;
    auto add = [&](CDynRec* record) {
        if (record)
            shown.push_back(record);
        // Tested after the push, so the record fetched before a cancel stays in the list; a null
        // record is skipped but the flag is still checked.
        complete = !IsCancelled();
        return complete;
    };
    int first = 0;
    int last = -1;
    if (!stacked) {
        if (CDynRec* record = GetCurrentRecordBase())
            add(record);
    } else if (m_vectors.size() >= 2) {
        if (GetShownWindow(first, last)) {
            for (int position = first; position <= last; ++position) {
                CRecVectorBase* vector = m_vectors[size_t(position)];
                CDynRec* record = nullptr;
                // Loading comes first because the count depends on it; the index test keeps out an
                // empty vector, where index 0 is not below count 0.
                if (vector->EnsureLoaded() && vector->GetCurrentIndex() < vector->GetCount())
                    vector->GetRecord(vector->GetCurrentIndex(), record);
                if (!add(record))
                    break;
            }
        }
    } else if (m_vectors.size() == 1 && GetShownWindow(first, last)) {
        for (int index = first; index <= last; ++index) {
            CDynRec* record = nullptr;
            m_vectors.front()->GetRecord(index, record);
            if (!add(record))
                break;
        }
    }
    // Swapped in even after a cancel, so m_shown then holds the partial list.
    m_shown = std::move(shown);
    return complete;
}

void CDynBufferBase::SetShown(std::vector<CDynRec*> shown)
{
    Lock lock(m_lock);
    m_shown = std::move(shown);
}

// Takes no lock, so the caller must hold it. A null vector clears m_current but leaves ActiveCell
// unchanged.
void CDynBufferBase::SetCurrentVector(CRecVectorBase* vector)
{
    m_current = vector;
    if (m_params && vector && vector->GetCell())
        m_params->ActiveCell = vector->GetCell()->ID;
}

// Gives -1 for null or an unknown vector, so a caller must clamp or test the result before
// indexing.
int CDynBufferBase::IndexOfVector(const CRecVectorBase* vector) const
{
    const auto found = std::find(m_vectors.begin(), m_vectors.end(), vector);
    return found == m_vectors.end() ? -1 : int(found - m_vectors.begin());
}
