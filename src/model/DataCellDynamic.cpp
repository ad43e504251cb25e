/*
 * Implements the data cells whose records are arrays, such as spectra, waveforms, orbits and order
 * lists, on top of the database interface. CDataCellDynamic keeps a cache of record headers that
 * is checked against the database before use; header queries, edits and the copy and conversion
 * loops start from it, while the Store methods fill a header and pass the samples straight to the
 * database. Each concrete cell adds a typed Block with its measurement conditions, default values
 * for a new cell and accessors over the Block fields. Pointers into the cache last until the next
 * validity check may drop it, so loops work on a copy from GetRecordHeaders.
 */
#include "model/DataCellDynamic.h"

#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/Labels.h"
#include "model/TextFileImport.h"
#include "platform/InfoWnd.h"
#include "settings/StrManager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Marks an unknown speed. Valid speeds are tested with a strict less-than against it, so the
// marker itself is not taken for a number.
constexpr double kNoValue = std::numeric_limits<double>::max();
// A caller's transaction is committed and reopened after this many copied records.
constexpr int kRecordsPerCommit = 100;

// Shared body of the GetMeasConditions overrides. It replaces the whole definition, kind id
// included, so nothing the caller had in def survives.
template <class Block>
bool PutConditions(const Block& block, CellMeasDef& def)
{
    WriteMeasBlock(block, def);
    return true;
}

// Shared body of the SetMeasConditions overrides. The kind id in def is not compared with the
// cell's kind, so the caller must pass a definition of the same kind; the result is true either
// way.
template <class Block>
bool TakeConditions(Block& block, const CellMeasDef& def)
{
    block = ReadMeasBlock<Block>(def);
    return true;
}

// Channel getter for kinds with a single channel: with channel 3, which = 0 gives 3 and which = 1
// gives 0. Since 0 is also the default channel number, the result does not tell "no such channel"
// from channel 0.
int OneChannel(int32_t channel, int which) { return which == 0 ? channel : 0; }

DynRecordEntry* FindEntry(DynRecordEntry* entries, int count, int recordId)
{
    // The cache is in ascending id order, so halving finds an entry at once;
    // the full pass below covers an entry that was appended out of order.
    int low = 0;
    // For count 0 this is -1, so both loops are skipped and the result is null.
    int high = count - 1;
    while (low <= high) {
        // Written as a distance from low because low + high could overflow an int for very large
        // counts.
        const int middle = low + (high - low) / 2;
        if (entries[middle].Id == recordId)
            return &entries[middle];
        if (entries[middle].Id < recordId)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // An id that does not exist also ends up here, so a miss costs a pass over the whole list.
    for (int i = 0; i < count; ++i) {
        if (entries[i].Id == recordId)
            return &entries[i];
    }
    return nullptr;
}

// Commits an open transaction of db and begins a new one (a failed one is
// left for its outermost scope to roll back).
void CommitAndRestart(I_Db* db)
{
    if (!db || !db->IsInTransaction())
        return;
    // Committing makes the work so far permanent: a later failure can roll back only what came
    // after this point.
    CDbTransaction scope(db);
    scope.CommitAndRestart();
}

// Reads one record of source with the reader of its kind and writes it into
// target as a new record (same time and header) with the matching writer.
bool CopyOneRecord(CDataCellDynamic& source, CDataCell& target, int recordId, int& newId)
{
    I_Db* reader = source.Db;
    I_Db* writer = target.Db;
    if (!reader || !writer)
        return false;
    FILETIME time;
    DynRecordHeader header;
    // The writers below get the id by reference; it starts as -1 for a new record, and the caller
    // needs the resulting id to attach labels.
    newId = -1;
    switch (source.GetKind()) {
    case DCK_Spec:
    case DCK_EnvSpec: {
        ValueItem* lines = nullptr;
        const bool read = reader->ReadSpectrumRecord(&source, recordId, time, header, lines);
        // Ownership is taken before the result is tested, so a buffer from a failed read is
        // released too. The raw pointer stays usable for the writer until the end of this block.
        std::unique_ptr<ValueItem[]> owned(lines);
        return read && writer->SaveSpectrumRecord(&target, newId, time, header, lines);
    }
    case DCK_Time:
    case DCK_EnvTime: {
        ValueItem* samples = nullptr;
        const bool read = reader->ReadTimeRecord(&source, recordId, time, header, samples);
        std::unique_ptr<ValueItem[]> owned(samples);
        return read && writer->SaveTimeRecord(&target, newId, time, header, samples);
    }
    case DCK_Orbit:
    case DCK_KRYL: {
        PairItem* items = nullptr;
        // Orbit and KRYL records both hold PairItem arrays and share this reader; the writers
        // differ.
        const bool read = reader->ReadOrbitRecord(&source, recordId, time, header, items);
        std::unique_ptr<PairItem[]> owned(items);
        if (!read)
            return false;
        if (source.GetKind() == DCK_Orbit)
            return writer->SaveOrbitRecord(&target, newId, time, header, items);
        return writer->SaveKRYLRecord(&target, newId, time, header, items);
    }
    case DCK_Order: {
        unsigned char* payload = nullptr;
        int length = 0;
        int form = 0;
        const bool read = reader->ReadDynRecordData(&source, recordId, time, header, payload, length, form);
        // This payload is released with free, unlike the arrays above, which are released with
        // delete[]. Mixing the two is undefined behaviour.
        std::unique_ptr<unsigned char, decltype(&std::free)> owned(payload, &std::free);
        // The writer takes DataLength items: a shorter payload is not copied.
        if (!read || header.DataLength < 0 || length < header.DataLength * OrderItem::kStoredSize)
            return false;
        // The negative length was refused above, since the cast to size_t would turn it into a
        // huge allocation.
        std::vector<OrderItem> items(size_t(header.DataLength));
        // Items are unpacked one by one at steps of the stored size, which need not match
        // sizeof(OrderItem).
        for (int i = 0; i < header.DataLength; ++i)
            items[size_t(i)] = OrderItem::ReadFrom(payload + i * OrderItem::kStoredSize);
        return writer->SaveOrderRecord(&target, newId, time, header, items.data());
    }
    default:
        // Other kinds cannot be copied by this function, and CopyDataTo stops at their first
        // record.
        return false;
    }
}

} // namespace

CDataCellDynamic::~CDataCellDynamic() = default;

bool CDataCellDynamic::IsDataCacheValid()
{
    // The cache is usable when it is loaded, not narrowed to a time range, and the cell has not
    // changed in the database. The order matters: the database is asked only after the two cheap
    // tests pass.
    if (HeadersLoaded && !HeaderRange && !ReloadIfChanged())
        return true;
    // Asking for validity therefore has a side effect: a stale or narrowed cache is released, and
    // pointers into Headers die with it.
    DropDataCache();
    return false;
}

// Loads the full header list unless a valid one is present. The percent values go to the database
// listing together with the progress window.
bool CDataCellDynamic::LoadDataCache(I_InfoWnd* progress, TimeValue fromPercent, TimeValue toPercent)
{
    if (IsDataCacheValid())
        return true;
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (Db && Db->ListDynRecords(this, entries, count, progress, fromPercent, toPercent)) {
        // Takes over the array from the database call. An empty list also counts as loaded, so
        // HeadersLoaded and not HeaderCount tells whether the cache exists.
        Headers.reset(entries);
        HeaderCount = count;
        HeaderCapacity = count;
        HeadersLoaded = true;
    } else {
        // A failed listing may still have allocated something; deleting null is harmless. The
        // cache stays unloaded, so the next call tries again.
        delete[] entries;
    }
    return HeadersLoaded;
}

// Answers false for a cache narrowed by LoadHeaderCache and drops it, as the validity check does.
bool CDataCellDynamic::IsHeaderCacheReady() { return IsDataCacheValid(); }

// Loads the headers and, given a range, keeps the records inside it. Code that wants the narrowed
// list has to use it before another method checks the cache, because that check discards it.
bool CDataCellDynamic::LoadHeaderCache(const RecordTimeRange* range)
{
    if (!LoadDataCache(nullptr, 0.0, 100.0))
        return false;
    if (!range)
        return true;
    // Compacts in place: kept never runs ahead of i, so no unread entry is overwritten. Both ends
    // are inclusive; times 10, 20, 30, 40 with a range from 20 to 30 leave two entries.
    int kept = 0;
    for (int i = 0; i < HeaderCount; ++i) {
        const TimeValue t = TimestampToTimeValue(Headers[size_t(i)].Time);
        if (range->from <= t && t <= range->to)
            Headers[size_t(kept++)] = Headers[size_t(i)];
    }
    HeaderCount = kept;
    // Marks the list as partial. A later load then starts from the full list again, so one range
    // is not applied on top of another.
    HeaderRange = *range;
    return true;
}

void CDataCellDynamic::DropDataCache()
{
    if (!HeadersLoaded)
        return;
    // Without this reset, the next full list would still be taken for a narrowed one and be
    // dropped at each check.
    HeaderRange.reset();
    Headers.reset();
    HeaderCount = 0;
    HeaderCapacity = 0;
    HeadersLoaded = false;
}

// Counts from the cache if it is valid and leaves the question to the base class otherwise, so
// asking for a count does not load the headers. A narrowed cache fails the check and cannot give a
// partial count.
bool CDataCellDynamic::GetDataCount(int& count)
{
    if (IsDataCacheValid()) {
        count = HeaderCount;
        return true;
    }
    return CDataCell::GetDataCount(count);
}

// Hands out a copy of the cached headers, which stays usable when the cache is dropped or
// reloaded. The caller owns it and must release it with delete[].
bool CDataCellDynamic::GetRecordHeaders(DynRecordEntry*& entries, int& count, I_InfoWnd* progress,
                                        double fromPercent, double toPercent)
{
    entries = nullptr;
    count = 0;
    if (!LoadDataCache(progress, fromPercent, toPercent))
        return false;
    // With no records the result is true with a null pointer and count 0, so callers must test the
    // return value and not the pointer.
    if (HeaderCount > 0) {
        entries = new DynRecordEntry[size_t(HeaderCount)];
        std::copy(Headers.get(), Headers.get() + HeaderCount, entries);
    }
    count = HeaderCount;
    return true;
}

bool CDataCellDynamic::HasRecordAtTime(const FILETIME& time)
{
    int recordId = 0;
    // The check has to run before Headers is touched, as it may release the array. The search also
    // yields the record's id, which is not needed here.
    if (IsDataCacheValid())
        return FindRecordIdByTime(HeaderCount, Headers.get(), recordId, time);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return false;
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    return FindRecordIdByTime(count, entries, recordId, time);
}

// Copies one cached header out. False covers a failed load, an empty cell and an unknown id alike,
// and leaves header as it was.
bool CDataCellDynamic::GetRecordInfo(int recordId, DynRecordHeader& header)
{
    if (!LoadDataCache(nullptr, 0.0, 1.0) || HeaderCount == 0)
        return false;
    const DynRecordEntry* entry = FindEntry(Headers.get(), HeaderCount, recordId);
    if (!entry)
        return false;
    header = entry->Header;
    return true;
}

// Common path for editing a stored record: fetch a copy of the header, let change edit it, write
// it to the database, then update the cache. The change function returns false when there is
// nothing to write. A null time means that no new time is passed on.
template <class Change>
bool CDataCellDynamic::ChangeRecord(int recordId, const FILETIME* time, Change change)
{
    if (recordId <= 0 || !Db)
        return false;
    DynRecordHeader header;
    if (!GetRecordInfo(recordId, header))
        return false;
    // Without a change there is nothing to write (and nothing to check again).
    if (!change(header))
        return true;
    // The database comes first and the edits so far are on a copy, so a failed write leaves the
    // cache in step with what is stored.
    if (!Db->UpdateDynRecordParams(this, recordId, header, time))
        return false;
    // GetRecordInfo has just checked the cache against the database; this
    // write does not change the cell's stamp, so the cache stays valid.
    if (HeadersLoaded) {
        // The entry is updated at its old position even if its time changes. The search goes by
        // id, so a new time does not upset it.
        if (DynRecordEntry* cached = FindEntry(Headers.get(), HeaderCount, recordId)) {
            cached->Header = header;
            if (time)
                cached->Time = FileTimeToTimestamp(*time);
        }
    }
    return true;
}

bool CDataCellDynamic::SetRecordSpeedParams(int recordId, const DynRecordSpeedParams& params)
{
    // Replaces just these four fields; the rest of the header is written back as it was read. The
    // function always reports a change, so a write follows even for equal values.
    return ChangeRecord(recordId, nullptr, [&params](DynRecordHeader& header) {
        header.Speed_Hz = params.Speed_Hz;
        header.DC_A = params.DC_A;
        header.DC_B = params.DC_B;
        header.Instrument = params.Instrument;
        return true;
    });
}

bool CDataCellDynamic::SetRecordTime(int recordId, const FILETIME& time)
{
    // The header stays as it is, yet the function must return true: false would end ChangeRecord
    // before the new time is written.
    return ChangeRecord(recordId, &time, [](DynRecordHeader&) { return true; });
}

bool CDataCellDynamic::SetRecordSeverity(int recordId, int alarmId)
{
    // Setting the severity the record already has returns true without a database write.
    return ChangeRecord(recordId, nullptr, [alarmId](DynRecordHeader& header) {
        if (header.MaxSeverityId == alarmId)
            return false;
        header.MaxSeverityId = alarmId;
        return true;
    });
}

// Stores full spectrum lines, both values of each pair, through the extended save call. The
// unnamed float is not stored.
bool CDataCellDynamic::StoreSpectrumPhase(int* recordId, int count, int window, const PairItem* lines, float,
                                          int instrument, const FILETIME& time, double step, double speedHz)
{
    if (!Db)
        return false;
    DynRecordHeader header;
    header.DataLength = count;
    header.FFTWindow = window;
    header.Instrument = instrument;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    // Stands in when the caller passes no id pointer. It asks for record 0, and whatever id the
    // save call puts there is lost on return.
    int localId = 0;
    return Db->SaveSpectrumRecordEx(this, recordId ? *recordId : localId, time, header, lines);
}

// Stores a spectrum without its second values: a line with Value1 2.5 and Value2 90 is saved as
// 2.5 with its status. The unnamed window, float and instrument arguments are ignored.
bool CDataCellDynamic::StoreSpectrumAmplitudes(int* recordId, int count, int, const PairItem* lines, float, int,
                                               const FILETIME& time, double step, double speedHz)
{
    // The lines are read here, unlike in the other Store methods, so a negative count and a
    // missing array must be refused first. A count of 0 with null lines passes and saves an empty
    // record.
    if (!Db || count < 0 || (count > 0 && !lines))
        return false;
    std::vector<ValueItem> amplitudes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        amplitudes[size_t(i)].Value = lines[i].Value1;
        amplitudes[size_t(i)].Status = lines[i].Status;
    }
    DynRecordHeader header;
    header.DataLength = count;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    // Fixed values, whatever the caller passed in the unnamed window and instrument parameters.
    header.FFTWindow = kFftWindowHanning;
    header.Instrument = 1;
    int localId = 0;
    return Db->SaveSpectrumRecord(this, recordId ? *recordId : localId, time, header, amplitudes.data());
}

// Orders have no step between samples, so DataStep and the DC fields keep the header's defaults.
bool CDataCellDynamic::StoreOrder(int* recordId, int count, int averages, const OrderItem* items, int instrument,
                                  const FILETIME& time, double speedHz)
{
    if (!Db)
        return false;
    DynRecordHeader header;
    header.DataLength = count;
    header.Avg = averages;
    header.Instrument = instrument;
    header.Speed_Hz = speedHz;
    int localId = 0;
    return Db->SaveOrderRecord(this, recordId ? *recordId : localId, time, header, items);
}

// A waveform has one channel, so its DC value goes to DC_A while DC_B keeps its default.
bool CDataCellDynamic::StoreTime(int* recordId, int count, int averages, const ValueItem* samples, float dc,
                                 int instrument, const FILETIME& time, double step, double speedHz)
{
    if (!Db)
        return false;
    DynRecordHeader header;
    header.DataLength = count;
    header.Avg = averages;
    header.DC_A = dc;
    header.Instrument = instrument;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    int localId = 0;
    return Db->SaveTimeRecord(this, recordId ? *recordId : localId, time, header, samples);
}

// The record id comes by value, so an id set by the save call does not reach the caller, unlike in
// the methods that take a pointer. The two unnamed floats are not stored; the DC values of the two
// channels go to DC_A and DC_B.
bool CDataCellDynamic::StoreOrbit(int recordId, int count, int averages, const PairItem* points, float, float,
                                  float dcA, float dcB, int instrument, const FILETIME& time, double step,
                                  double speedHz)
{
    if (!Db)
        return false;
    DynRecordHeader header;
    header.DataLength = count;
    header.Avg = averages;
    header.DC_A = dcA;
    header.DC_B = dcB;
    header.Instrument = instrument;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    return Db->SaveOrbitRecord(this, recordId, time, header, points);
}

// Like StoreOrbit this takes the id by value and saves pairs, but with one DC value and no
// averages, so Avg keeps its default.
bool CDataCellDynamic::StoreKRYL(int recordId, int count, const PairItem* items, float dc, int instrument,
                                 const FILETIME& time, double step, double speedHz)
{
    if (!Db)
        return false;
    DynRecordHeader header;
    header.DataLength = count;
    header.DC_A = dc;
    header.Instrument = instrument;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    return Db->SaveKRYLRecord(this, recordId, time, header, items);
}

bool CDataCellDynamic::DeleteAllData()
{
    // The single id -1 stands for all records of the cell, so no list of ids has to be loaded.
    const int all[] = {-1};
    return Db && Db->DeleteDynRecords(this, all, 1, nullptr, 0.0, 100.0);
}

// Supplies two questions to the shared filter test: range asks the database for the oldest and
// newest record time, and anyIn goes through the actual records. The second is needed because a
// span can overlap a filter without having a record inside it: records at 10 and 50 have none
// between 20 and 30.
bool CDataCellDynamic::HasDataInTimeFilter()
{
    auto range = [this](TimeValue& oldest, TimeValue& newest) {
        return Db->GetDynTimeRange(this, oldest, newest);
    };
    // The return value says whether the records could be read, and found carries the answer, so a
    // read error is not mistaken for "nothing there".
    auto anyIn = [this](TimeValue from, TimeValue to, bool& found) {
        DynRecordEntry* entries = nullptr;
        int count = 0;
        if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
            return false;
        std::unique_ptr<DynRecordEntry[]> owned(entries);
        // Stops at the first hit. The loop does not run at all if found is already true on entry,
        // so it must arrive false.
        for (int i = 0; i < count && !found; ++i) {
            const TimeValue t = TimestampToTimeValue(entries[i].Time);
            found = from <= t && t <= to;
        }
        return true;
    };
    return CellHasDataInTimeFilter(*this, range, anyIn);
}

// Appends copies of this cell's records to target one at a time, with labels and progress. A
// failing record ends the copy with false, and the records copied before it are not removed here.
bool CDataCellDynamic::CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    // The kinds must match because CopyOneRecord picks the writer by the source's kind and uses it
    // on the target.
    if (!target || target->GetKind() != GetKind())
        return false;
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return false;
    // Working from a private copy keeps the loop independent of cache reloads while it reads and
    // writes.
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    const QString path = target->GetPath(true);
    for (int i = 0; i < count; ++i) {
        int newId = -1;
        if (!CopyOneRecord(*this, *target, entries[i].Id, newId))
            return false;
        Labels labels;
        // Labels are a best effort: one that cannot be read or saved does not stop the copy. They
        // are saved under the new record's id, so this has to follow CopyOneRecord.
        if (Db->ReadDynRecordLabels(this, entries[i].Id, labels) && labels.vLabels.GetCount() > 0)
            target->Db->SaveDynRecordLabels(target, newId, labels);
        // Inside the loop, so a source without records leaves the target's severity alone.
        target->SetSeverityId(GetSeverityId());
        // True for i = 99, 199 and so on, that is after each full hundred. If record 231 of 250
        // fails, the first 200 may already be committed and stay when the caller rolls back.
        if (i % kRecordsPerCommit == kRecordsPerCommit - 1)
            CommitAndRestart(target->Db);
        if (progress) {
            // The double product comes before the division, so nothing is truncated. From 0 to 100
            // with 4 records the steps are 0, 25, 50 and 75; toPercent itself is left for the
            // caller to report.
            const double percent = fromPercent + (toPercent - fromPercent) * i / count;
            progress->SetText(FormatPrintf(QStringLiteral("%2.1f%% - %s (%d/%d)"), {percent, path, i, count}));
            progress->SetProgress(percent);
        }
    }
    return true;
}

// Turns the graph marks of each record into labels, added to those the record already has. A
// failure returns at once, and records handled before it keep their new labels.
bool CDataCellDynamic::ConvertGraphMarks()
{
    if (!Db)
        return false;
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return false;
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    for (int i = 0; i < count; ++i) {
        const int recordId = entries[i].Id;
        std::vector<GraphMarkRec> marks;
        if (!Db->ReadGraphMarks(this, recordId, marks))
            return false;
        if (marks.empty())
            continue;
        // Storing the marks over labels that could not be read would lose them.
        Labels labels;
        if (!Db->ReadDynRecordLabels(this, recordId, labels))
            return false;
        // Adds to the labels just read, so the save below writes old and converted labels
        // together.
        AppendGraphMarkLabels(labels, marks, *this, recordId);
        if (!Db->SaveDynRecordLabels(this, recordId, labels))
            return false;
    }
    // Reached when each record went through, including the case of a cell with no records or no
    // marks; the cell itself is saved last.
    return SaveToDb();
}

int CDataCellSpecType::GetDefaultDetectType() const { return GetViewDetectType(true); }

// Gives the machine speed in the wanted unit, or kNoValue. A speed measured with the record wins;
// without one, the branch's own speed source is used.
double CDataCellSpecType::GetSpeedInUnit(double speedHz, const UnitDesc& unit) const
{
    // Also protects the static_cast below, which is valid only for a parent that is a branch.
    if (!Parent || Parent->GetItemClass() != kItemClassBranch)
        return kNoValue;
    double factor = 1.0;
    double offset = 0.0;
    // Yields a linear conversion from Hz, applied as value * factor + offset in both cases below.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset))
        return kNoValue;
    const auto* branch = static_cast<const CBranch*>(Parent);
    // A record speed of 0 counts as not measured. Tacho_Factor scales only this measured value: 25
    // Hz with a tacho factor of 2, a unit factor of 60 and no offset gives 3000.
    if (speedHz > 0.0 && speedHz < kNoValue)
        return branch->Tacho_Factor * speedHz * factor + offset;
    QString path;
    int undefined = 0;
    const double speed = branch->GetSpeedSource(path, undefined);
    // Unlike a record speed, 0 from the branch's source is accepted as a real value.
    if (undefined != 0 || speed < 0.0 || speed >= kNoValue)
        return kNoValue;
    return speed * factor + offset;
}

int CDataCellOrderType::GetDefaultDetectType() const { return GetViewDetectType(true); }

// Spectrum.

CDataCellSpec::CDataCellSpec(I_Db* db, I_DB_TreeItem* parent) : CDataCellSpecType(db, parent)
{
    // Defaults for a new cell; without them the block would hold zeros, for example 0 averages and
    // 0 lines. With 1600 lines up to 1600 Hz a line is 1 Hz wide.
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.overlap = 0.0f;
    Block.lines = 1600;
    Block.freqMin = 10.0f;
    Block.freqRange = 1600.0f;
    Block.unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    Block.window = kFftWindowHanning;
}

// An existing cell takes its block from the database row, so the defaults above do not apply to
// it.
CDataCellSpec::CDataCellSpec(I_Db* db, const CellItemRec& row)
    : CDataCellSpecType(db, row), Block(MeasBlockFromRow<MeasSpec>(row))
{
}

int CDataCellSpec::GetKind() const { return DCK_Spec; }
// These two move the whole block at once, while the accessors below change single fields in
// memory. None of them writes to the database.
bool CDataCellSpec::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellSpec::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
// Fills the caller's unit and returns the same value. The second argument is ignored, as the block
// holds one unit.
UnitDesc CDataCellSpec::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellSpec::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellSpec::HasFmin() const { return true; }
float CDataCellSpec::GetFmin() const { return Block.freqMin; }
void CDataCellSpec::SetFmin(float hz) { Block.freqMin = hz; }
bool CDataCellSpec::HasLines() const { return true; }
int CDataCellSpec::GetLines() const { return Block.lines; }
void CDataCellSpec::SetLines(int lines) { Block.lines = lines; }
bool CDataCellSpec::HasFmax() const { return true; }
// The upper frequency lives in freqRange; it is an absolute limit and not a width added to
// freqMin.
float CDataCellSpec::GetFmax() const { return Block.freqRange; }
void CDataCellSpec::SetFmax(float hz) { Block.freqRange = hz; }
bool CDataCellSpec::HasWindowType() const { return true; }
int CDataCellSpec::GetWindowType() const { return Block.window; }
void CDataCellSpec::SetWindowType(int window) { Block.window = window; }
bool CDataCellSpec::HasAverages() const { return true; }
int CDataCellSpec::GetAverages() const { return Block.averages; }
void CDataCellSpec::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellSpec::HasAveragingType() const { return true; }
int CDataCellSpec::GetAveragingType() const { return Block.averagingType; }
void CDataCellSpec::SetAveragingType(int type) { Block.averagingType = type; }
bool CDataCellSpec::HasOverlap() const { return true; }
float CDataCellSpec::GetOverlap() const { return Block.overlap; }
void CDataCellSpec::SetOverlap(float overlap) { Block.overlap = overlap; }
int CDataCellSpec::GetChannel(int which) const { return OneChannel(Block.channel, which); }
// The selector is ignored when setting: SetChannel(3, 1) still sets the one channel to 3, while
// GetChannel(1) goes on returning 0.
void CDataCellSpec::SetChannel(int value, int) { Block.channel = value; }

// Envelope spectrum.

CDataCellEnvSpec::CDataCellEnvSpec(I_Db* db, I_DB_TreeItem* parent) : CDataCellSpecType(db, parent)
{
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.overlap = 0.0f;
    Block.lines = 1600;
    // Upper limit of the envelope's spectrum. It is independent of the filter limits below, which
    // describe the band taken from the raw signal.
    Block.freqRange = 1600.0f;
    Block.envFilterLow = 500.0f;
    Block.envFilterHigh = 25600.0f;
    Block.unit = UnitDesc(UR_G, UP_None);
    Block.window = kFftWindowHanning;
}

CDataCellEnvSpec::CDataCellEnvSpec(I_Db* db, const CellItemRec& row)
    : CDataCellSpecType(db, row), Block(MeasBlockFromRow<MeasEnvSpec>(row))
{
}

int CDataCellEnvSpec::GetKind() const { return DCK_EnvSpec; }
bool CDataCellEnvSpec::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellEnvSpec::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellEnvSpec::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellEnvSpec::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellEnvSpec::HasLines() const { return true; }
int CDataCellEnvSpec::GetLines() const { return Block.lines; }
void CDataCellEnvSpec::SetLines(int lines) { Block.lines = lines; }
bool CDataCellEnvSpec::HasFmax() const { return true; }
float CDataCellEnvSpec::GetFmax() const { return Block.freqRange; }
void CDataCellEnvSpec::SetFmax(float hz) { Block.freqRange = hz; }
bool CDataCellEnvSpec::HasWindowType() const { return true; }
int CDataCellEnvSpec::GetWindowType() const { return Block.window; }
void CDataCellEnvSpec::SetWindowType(int window) { Block.window = window; }
bool CDataCellEnvSpec::HasAverages() const { return true; }
int CDataCellEnvSpec::GetAverages() const { return Block.averages; }
void CDataCellEnvSpec::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellEnvSpec::HasAveragingType() const { return true; }
int CDataCellEnvSpec::GetAveragingType() const { return Block.averagingType; }
void CDataCellEnvSpec::SetAveragingType(int type) { Block.averagingType = type; }
bool CDataCellEnvSpec::HasOverlap() const { return true; }
float CDataCellEnvSpec::GetOverlap() const { return Block.overlap; }
void CDataCellEnvSpec::SetOverlap(float overlap) { Block.overlap = overlap; }
bool CDataCellEnvSpec::HasDemodFmax() const { return true; }
// The demodulation limits map to the envelope filter fields, separate from GetFmax, which returns
// the spectrum's own upper frequency.
float CDataCellEnvSpec::GetDemodFmax() const { return Block.envFilterHigh; }
void CDataCellEnvSpec::SetDemodFmax(float hz) { Block.envFilterHigh = hz; }
bool CDataCellEnvSpec::HasDemodFmin() const { return true; }
float CDataCellEnvSpec::GetDemodFmin() const { return Block.envFilterLow; }
void CDataCellEnvSpec::SetDemodFmin(float hz) { Block.envFilterLow = hz; }
int CDataCellEnvSpec::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellEnvSpec::SetChannel(int value, int) { Block.channel = value; }

// Time waveform.

CDataCellTime::CDataCellTime(I_Db* db, I_DB_TreeItem* parent) : CDataCellTimeType(db, parent)
{
    // The block has no averaging type, so just the number of averages is set here.
    Block.channel = 0;
    Block.averages = 1;
    Block.freqMin = 10.0f;
    Block.freqMax = 1000.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_G, UP_None);
}

CDataCellTime::CDataCellTime(I_Db* db, const CellItemRec& row)
    : CDataCellTimeType(db, row), Block(MeasBlockFromRow<MeasTime>(row))
{
}

int CDataCellTime::GetKind() const { return DCK_Time; }
bool CDataCellTime::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellTime::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellTime::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellTime::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellTime::HasLength() const { return true; }
float CDataCellTime::GetLength() const { return Block.duration; }
void CDataCellTime::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellTime::HasFmin() const { return true; }
float CDataCellTime::GetFmin() const { return Block.freqMin; }
void CDataCellTime::SetFmin(float hz) { Block.freqMin = hz; }
bool CDataCellTime::HasBandFmax() const { return true; }
// The upper limit is offered as a band limit and not as GetFmax, the name the spectrum cells use
// for the end of their frequency axis.
float CDataCellTime::GetBandFmax() const { return Block.freqMax; }
void CDataCellTime::SetBandFmax(float hz) { Block.freqMax = hz; }
bool CDataCellTime::HasAverages() const { return true; }
int CDataCellTime::GetAverages() const { return Block.averages; }
void CDataCellTime::SetAverages(int averages) { Block.averages = averages; }
int CDataCellTime::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellTime::SetChannel(int value, int) { Block.channel = value; }

// Envelope time waveform.

CDataCellEnvTime::CDataCellEnvTime(I_Db* db, I_DB_TreeItem* parent) : CDataCellTimeType(db, parent)
{
    // Starts with the same 500 to 25600 Hz filter band as the envelope spectrum, but this block
    // has no averages to set.
    Block.channel = 0;
    Block.envFilterLow = 500.0f;
    Block.envFilterHigh = 25600.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_G, UP_None);
}

CDataCellEnvTime::CDataCellEnvTime(I_Db* db, const CellItemRec& row)
    : CDataCellTimeType(db, row), Block(MeasBlockFromRow<MeasEnvTime>(row))
{
}

int CDataCellEnvTime::GetKind() const { return DCK_EnvTime; }
bool CDataCellEnvTime::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellEnvTime::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellEnvTime::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellEnvTime::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellEnvTime::HasLength() const { return true; }
float CDataCellEnvTime::GetLength() const { return Block.duration; }
void CDataCellEnvTime::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellEnvTime::HasDemodFmax() const { return true; }
float CDataCellEnvTime::GetDemodFmax() const { return Block.envFilterHigh; }
void CDataCellEnvTime::SetDemodFmax(float hz) { Block.envFilterHigh = hz; }
bool CDataCellEnvTime::HasDemodFmin() const { return true; }
float CDataCellEnvTime::GetDemodFmin() const { return Block.envFilterLow; }
void CDataCellEnvTime::SetDemodFmin(float hz) { Block.envFilterLow = hz; }
int CDataCellEnvTime::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellEnvTime::SetChannel(int value, int) { Block.channel = value; }

// Orbit.

CDataCellOrbit::CDataCellOrbit(I_Db* db, I_DB_TreeItem* parent) : CDataCellDynamic(db, parent)
{
    // Both channels start as 0, so a useful orbit needs the second one to be set to a different
    // input.
    Block.channel1 = 0;
    Block.channel2 = 0;
    Block.averages = 1;
    Block.freqMax = 25600.0f;
    Block.duration = 1.0f;
    Block.unit = UnitDesc(UR_Meter, UP_Micro);
}

CDataCellOrbit::CDataCellOrbit(I_Db* db, const CellItemRec& row)
    : CDataCellDynamic(db, row), Block(MeasBlockFromRow<MeasOrbit>(row))
{
}

int CDataCellOrbit::GetKind() const { return DCK_Orbit; }
bool CDataCellOrbit::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellOrbit::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellOrbit::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellOrbit::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellOrbit::HasLength() const { return true; }
float CDataCellOrbit::GetLength() const { return Block.duration; }
void CDataCellOrbit::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellOrbit::HasBandFmax() const { return true; }
float CDataCellOrbit::GetBandFmax() const { return Block.freqMax; }
void CDataCellOrbit::SetBandFmax(float hz) { Block.freqMax = hz; }
bool CDataCellOrbit::HasAverages() const { return true; }
int CDataCellOrbit::GetAverages() const { return Block.averages; }
void CDataCellOrbit::SetAverages(int averages) { Block.averages = averages; }

int CDataCellOrbit::GetChannel(int which) const
{
    // Selector 0 gives the first channel and 1 the second; other values give 0.
    if (which == 0)
        return Block.channel1;
    return which == 1 ? Block.channel2 : 0;
}

// Here a selector other than 0 writes the second channel, so a value set with which = 2 is read
// back with which = 1.
void CDataCellOrbit::SetChannel(int value, int which)
{
    (which == 0 ? Block.channel1 : Block.channel2) = value;
}

// Order analysis.

CDataCellOrder::CDataCellOrder(I_Db* db, I_DB_TreeItem* parent) : CDataCellOrderType(db, parent)
{
    // An order cell has neither lines nor a frequency limit; its extent is the number of orders, 4
    // at first.
    Block.channel = 0;
    Block.averages = 1;
    Block.averagingType = 1;
    Block.orders = 4;
    Block.unit = UnitDesc(UR_MeterPerSec, UP_Milli);
}

CDataCellOrder::CDataCellOrder(I_Db* db, const CellItemRec& row)
    : CDataCellOrderType(db, row), Block(MeasBlockFromRow<MeasOrder>(row))
{
}

int CDataCellOrder::GetKind() const { return DCK_Order; }
bool CDataCellOrder::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellOrder::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellOrder::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellOrder::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellOrder::HasAverages() const { return true; }
int CDataCellOrder::GetAverages() const { return Block.averages; }
void CDataCellOrder::SetAverages(int averages) { Block.averages = averages; }
bool CDataCellOrder::HasAveragingType() const { return true; }
int CDataCellOrder::GetAveragingType() const { return Block.averagingType; }
void CDataCellOrder::SetAveragingType(int type) { Block.averagingType = type; }
bool CDataCellOrder::HasOrders() const { return true; }
int CDataCellOrder::GetOrders() const { return Block.orders; }
void CDataCellOrder::SetOrders(int orders) { Block.orders = orders; }
int CDataCellOrder::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellOrder::SetChannel(int value, int) { Block.channel = value; }

// KRYL.

CDataCellKRYL::CDataCellKRYL(I_Db* db, I_DB_TreeItem* parent) : CDataCellDynamic(db, parent)
{
    Block.channel = 0;
    Block.unit = UnitDesc(UR_G, UP_None);
    Block.freqMin = 500.0f;
    // Together with the duration this spans 1024 * 4 = 4096 sample periods, so changing one of the
    // two changes the amount of data.
    Block.samplingFrequency = 1024.0f;
    Block.duration = 4.0f;
}

CDataCellKRYL::CDataCellKRYL(I_Db* db, const CellItemRec& row)
    : CDataCellDynamic(db, row), Block(MeasBlockFromRow<MeasKRYL>(row))
{
}

int CDataCellKRYL::GetKind() const { return DCK_KRYL; }
bool CDataCellKRYL::GetMeasConditions(CellMeasDef& def) const { return PutConditions(Block, def); }
bool CDataCellKRYL::SetMeasConditions(const CellMeasDef& def) { return TakeConditions(Block, def); }
UnitDesc CDataCellKRYL::GetUnit(UnitDesc& unit, int) const { return unit = Block.unit; }
void CDataCellKRYL::SetUnit(const UnitDesc& unit) { Block.unit = unit; }
bool CDataCellKRYL::HasLength() const { return true; }
float CDataCellKRYL::GetLength() const { return Block.duration; }
void CDataCellKRYL::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellKRYL::HasFmin() const { return true; }
float CDataCellKRYL::GetFmin() const { return Block.freqMin; }
void CDataCellKRYL::SetFmin(float hz) { Block.freqMin = hz; }
bool CDataCellKRYL::HasKRYLSampleRate() const { return true; }
// The rate is a float in this block, so it is passed through without rounding.
float CDataCellKRYL::GetKRYLSampleRate() const { return Block.samplingFrequency; }
void CDataCellKRYL::SetKRYLSampleRate(float hz) { Block.samplingFrequency = hz; }
int CDataCellKRYL::GetChannel(int which) const { return OneChannel(Block.channel, which); }
void CDataCellKRYL::SetChannel(int value, int) { Block.channel = value; }

// Spectrum and waveform cells hand themselves to the same import function, so changes to the text
// format belong there and not in these methods.
bool CDataCellSpecType::ImportTextFile(const QString& path) { return ImportCellTextFile(this, path); }

bool CDataCellTimeType::ImportTextFile(const QString& path) { return ImportCellTextFile(this, path); }
