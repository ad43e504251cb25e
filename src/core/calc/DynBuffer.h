#pragma once

#include "calc/DynRec.h"
#include "calc/RecVector.h"
#include "common/TimeValue.h"
#include "common/Units.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CDataCell;
class GraphParams;
class GraphView;
class I_Db;

// The records of one graph window: one record vector per data cell of the
// graph (of the buffer's kind), the current cell and record, the window of
// positions shown at once in the stacked view and the list of records to draw.
// Runs on the graph's worker and, for dialogs and commands, on the
// user-interface thread; the lock guards the vectors and the shown list (buffer
// lock before any vector lock). The shown list is rebuilt aside and swapped in
// under the lock; readers take copies (GetShownRecords).
class CDynBufferBase
{
public:
    // db, params and the cancel flag (non-zero: stop) are not owned and may be
    // null. The kind's constructor makes the vectors.
    CDynBufferBase(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag);
    virtual ~CDynBufferBase();
    CDynBufferBase(const CDynBufferBase&) = delete;
    CDynBufferBase& operator=(const CDynBufferBase&) = delete;

    // Fills the shown list; false when cancelled (the list then holds what was
    // added so far) or when nothing could be loaded.
    virtual bool ReloadShown() = 0;
    virtual bool IsRecordListMode();
    virtual bool IsStackedView();

    // Vectors for the graph's cells of this kind, in the graph's order; the
    // entry of ActiveCell (else the first) becomes current.
    void CreateRecVectors();
    // Vectors (with their records) go to the release queue, paused meanwhile.
    void DeleteRecVectors();
    // Sorts every loaded vector by the view, then ReloadShown.
    void SortRecords();

    // Null without a current vector, when it cannot load, or when its current
    // index is not below its count.
    CDynRec* GetCurrentRecordBase();
    // The stacked window over cells (two or more vectors) or over the one
    // vector's records; false without vectors or when the one cannot load.
    bool GetShownWindow(int& first, int& last);
    // Slides [start, end] of window positions the least distance that keeps
    // current + step (clamped into the count) inside it. A window below 1
    // counts as 1.
    static void MoveRecordWindow(int& current, int step, int count, int& start, int& end, int window);

    bool StepRecord(int step);
    bool StepToPreviousShown();
    bool StepToNextShown();
    bool StepCurrentCell(int step);
    bool SelectNearestTime(TimeValue time);
    // Moves every other vector to its record whose z-value is nearest to the
    // current record's.
    void AlignOtherCells();

    bool HasRecords();
    bool HasCellChanged();
    bool ContainsCell(const CDataCell* cell);
    // Largest severity id of the cells, -1 without vectors; always true.
    bool GetMaxSeverity(int& id);

    UnitDesc GetViewUnit();
    UnitDesc GetCurrentCellUnit();
    int GetScaleType();
    void SetScaleType(int type);
    bool IsAutoScale();
    // Copies the graph's view into the only cell's stored view and stores it;
    // needs the data write right.
    bool SaveViewToCell();
    QString GetTitleText();

    int GetZAxisKind() const;
    GraphView* GetView() const;
    GraphParams* GetGraphParams() const { return m_params; }
    I_Db* GetDb() const { return m_db; }
    std::vector<CDynRec*> GetShownRecords();
    int GetVectorCount();
    CRecVectorBase* GetRecVectorBase(int index);
    CRecVectorBase* GetCurrentVector();
    int GetWindowStart();
    std::recursive_mutex& GetLock() { return m_lock; }

    // A vector's current record changed (called with both locks held).
    void OnCurrentRecordSet(CRecVectorBase* vector);

protected:
    // A vector for the cell, or null when it is not of the buffer's kind.
    virtual CRecVectorBase* MakeVector(CDataCell* cell, int cellPosition) = 0;
    bool IsCancelled() const;
    // The rule of the stacked kinds: not stacked, the current record only;
    // stacked, the current record of each cell in the window (two or more
    // vectors) or the records of the window (one vector). The flag is tested
    // after each record added.
    bool ReloadShownStacked(bool stacked);
    void SetShown(std::vector<CDynRec*> shown);
    void SetCurrentVector(CRecVectorBase* vector);
    int IndexOfVector(const CRecVectorBase* vector) const;
    bool StepShown(int direction);
    void SetWindowStart(int start) { m_windowStart = start; }
    static int StackedWindowSize();

private:
    GraphParams* m_params = nullptr;
    I_Db* m_db = nullptr;
    std::vector<CDynRec*> m_shown;
    std::vector<CRecVectorBase*> m_vectors; // owned
    CRecVectorBase* m_current = nullptr;
    int32_t m_windowStart = -1;
    std::recursive_mutex m_lock;
    const std::atomic<int32_t>* m_cancel = nullptr;
};

// The buffer of one record kind; Buffer derives from this instance and its
// vectors are made as Vector(buffer base, cell, position) for cells of class
// Cell.
template <class Rec, class Vector, class Cell, class Buffer>
class CBuffer_Dyn : public CDynBufferBase
{
public:
    CBuffer_Dyn(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag)
        : CDynBufferBase(db, params, cancelFlag)
    {
        CreateRecVectors();
    }

    Rec* GetCurrentRecord() { return static_cast<Rec*>(GetCurrentRecordBase()); }
    Vector* GetRecVector(int index) { return static_cast<Vector*>(GetRecVectorBase(index)); }
    std::vector<Rec*> GetShown()
    {
        std::vector<Rec*> typed;
        for (CDynRec* record : GetShownRecords())
            typed.push_back(static_cast<Rec*>(record));
        return typed;
    }

protected:
    CRecVectorBase* MakeVector(CDataCell* cell, int cellPosition) override
    {
        auto* typed = dynamic_cast<Cell*>(cell);
        return typed ? new Vector(this, typed, cellPosition) : nullptr;
    }
};
