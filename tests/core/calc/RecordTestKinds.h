#pragma once

// A record kind, vector and buffer for the tests of the record buffers, and an
// I_Db that lists headers from memory.

#include "calc/DynBuffer.h"
#include "calc/RecVector.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/DataCellDynamic.h"

#include <atomic>
#include <map>
#include <vector>

namespace rectest {

class TestBuffer;
class TestVector;

// Counts the records made; sets the cancel flag when the given count is reached.
struct MakeCounter
{
    int made = 0;
    int cancelAt = -1;
    std::atomic<int32_t>* cancel = nullptr;
};
inline MakeCounter g_counter;
// Records deleted, also on the release thread.
inline std::atomic<int> g_deleted{0};

class TestRec : public CDynRec
{
public:
    TestRec(const RecIndexItem& item, TestBuffer* buffer, TestVector* vector);
    ~TestRec() override { ++g_deleted; }
};

class TestVector : public CSparseRecVector<TestRec, TestBuffer, TestVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

// Shows records by the rule of the stacked kinds.
class TestBuffer : public CBuffer_Dyn<TestRec, TestVector, CDataCellSpecType, TestBuffer>
{
public:
    using CBuffer_Dyn::CBuffer_Dyn;
    bool ReloadShown() override { return ReloadShownStacked(stacked); }
    bool IsStackedView() override { return stacked; }
    bool stacked = false;
};

// Shows every record of the first vector and steps through that list.
class ListBuffer : public TestBuffer
{
public:
    using TestBuffer::TestBuffer;
    bool IsRecordListMode() override { return true; }
    bool ReloadShown() override
    {
        std::vector<CDynRec*> shown;
        CRecVectorBase* first = GetRecVectorBase(0);
        if (!first || !first->EnsureLoaded())
            return false;
        for (int i = 0; i < first->GetCount(); ++i) {
            CDynRec* record = nullptr;
            if (first->GetRecord(i, record))
                shown.push_back(record);
        }
        SetShown(std::move(shown));
        return true;
    }
};

inline TestRec::TestRec(const RecIndexItem& item, TestBuffer* buffer, TestVector* vector)
    : CDynRec(item, buffer, vector)
{
    ++g_counter.made;
    if (g_counter.made == g_counter.cancelAt && g_counter.cancel)
        g_counter.cancel->store(1);
}

// Header lists per cell; a cell without a list fails to list.
class HeaderDb : public I_Db
{
public:
    HeaderDb() : I_Db(QStringLiteral("headers"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Headers"); }
    QString GetConnectionText() const override { return QString(); }
    bool ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd*, double, double) override
    {
        ++listCalls;
        entries = nullptr;
        count = 0;
        const auto found = lists.find(cell);
        if (found == lists.end())
            return false;
        count = int(found->second.size());
        if (count > 0) {
            entries = new DynRecordEntry[size_t(count)];
            std::copy(found->second.begin(), found->second.end(), entries);
        }
        return true;
    }
    bool CountDynRecords(CDataCell* cell, int& count) override
    {
        const auto found = lists.find(cell);
        count = found == lists.end() ? 0 : int(found->second.size());
        return found != lists.end();
    }
    bool GetCellModified(CDataCell* cell, SYSTEMTIME& modified) override
    {
        const auto found = stamps.find(cell);
        if (found == stamps.end())
            return false;
        modified = found->second;
        return true;
    }
    bool ReadCell(CDataCell* cell) override
    {
        const auto found = stamps.find(cell);
        if (found != stamps.end())
            cell->Modified = found->second;
        return found != stamps.end();
    }
    std::map<CDataCell*, std::vector<DynRecordEntry>> lists;
    std::map<CDataCell*, SYSTEMTIME> stamps;
    int listCalls = 0;
};

inline DynRecordEntry Entry(int id, double timeMs, double speedHz = 0.0)
{
    DynRecordEntry entry;
    entry.Id = id;
    entry.Time = TimeValueToTimestamp(timeMs);
    entry.Header.Speed_Hz = speedHz;
    return entry;
}

inline void AddCellEntry(GraphParams& params, int cellId)
{
    params.Cells.AddNew()->DataCellId = cellId;
}

} // namespace rectest
