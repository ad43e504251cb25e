/*
 * Keeps a cell's record headers in memory and passes record reads, writes, copies and label
 * conversion to the database interface. Readers of the header list go through LoadDataCache, which
 * first lets IsDataCacheValid drop a stale or range-limited cache and then lists the records
 * again. Changes to one record go through ChangeRecord, which writes the database before the
 * cached entry, so a failed write leaves the cache as it was. Loops over records work on a copy
 * from GetRecordHeaders, because calls made meanwhile may drop or replace the shared array. The
 * Store methods build a header from their arguments and hand it on with the items.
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

// Marks a missing speed. Real values lie below it, so tests use < or >= against it.
constexpr double kNoValue = std::numeric_limits<double>::max();
// A caller's transaction is committed and reopened after this many copied records.
constexpr int kRecordsPerCommit = 100;

// Returns a pointer into the given array, valid only as long as that array lives, or null when the
// id is absent. With ids 3, 7, 9 and a search for 9, the middle is first 7, low moves to index 2
// and the next step hits.
DynRecordEntry* FindEntry(DynRecordEntry* entries, int count, int recordId)
{
    // The cache is in ascending id order, so halving finds an entry at once;
    // the full pass below covers an entry that was appended out of order.
    int low = 0;
    // For an empty array high is -1, so both loops are skipped and null is returned.
    int high = count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (entries[middle].Id == recordId)
            return &entries[middle];
        if (entries[middle].Id < recordId)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // An id that is not present at all also costs this full pass.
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
    // Without an open transaction nothing is begun here, so a caller that works without one keeps
    // working that way.
    if (!db || !db->IsInTransaction())
        return;
    CDbTransaction scope(db);
    scope.CommitAndRestart();
}

// One record's items read into a new[] array by read(items) and, when read,
// written by write(items); the array is freed either way.
template <class Item, class Read, class Write>
bool CopyRecordItems(Read read, Write write)
{
    Item* items = nullptr;
    const bool done = read(items);
    // Ownership is taken before the result is tested, so an array that a failing read had already
    // allocated is freed too. The write only borrows the pointer.
    std::unique_ptr<Item[]> owned(items);
    return done && write(items);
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
    newId = -1;
    switch (source.GetKind()) {
    case DCK_Spec:
    case DCK_EnvSpec:
        return CopyRecordItems<ValueItem>(
            [&](ValueItem*& lines) { return reader->ReadSpectrumRecord(&source, recordId, time, header, lines); },
            [&](ValueItem* lines) { return writer->SaveSpectrumRecord(&target, newId, time, header, lines); });
    case DCK_Time:
    case DCK_EnvTime:
        return CopyRecordItems<ValueItem>(
            [&](ValueItem*& samples) { return reader->ReadTimeRecord(&source, recordId, time, header, samples); },
            [&](ValueItem* samples) { return writer->SaveTimeRecord(&target, newId, time, header, samples); });
    // Both kinds hold PairItem arrays and share one reader; only the writer differs, so it is
    // chosen by kind inside the write step.
    case DCK_Orbit:
    case DCK_KRYL:
        return CopyRecordItems<PairItem>(
            [&](PairItem*& items) { return reader->ReadOrbitRecord(&source, recordId, time, header, items); },
            [&](PairItem* items) {
                if (source.GetKind() == DCK_Orbit)
                    return writer->SaveOrbitRecord(&target, newId, time, header, items);
                return writer->SaveKRYLRecord(&target, newId, time, header, items);
            });
    case DCK_Order: {
        unsigned char* payload = nullptr;
        int length = 0;
        int form = 0;
        const bool read = reader->ReadDynRecordData(&source, recordId, time, header, payload, length, form);
        // This payload is released with free, unlike the new[] arrays of the other kinds, so it
        // can't go through CopyRecordItems.
        std::unique_ptr<unsigned char, decltype(&std::free)> owned(payload, &std::free);
        // The writer takes DataLength items: a shorter payload is not copied.
        if (!read || header.DataLength < 0 || length < header.DataLength * OrderItem::kStoredSize)
            return false;
        // The payload is a packed byte sequence with kStoredSize bytes per item, so items are
        // decoded one at a time at offset i * kStoredSize instead of casting the buffer.
        std::vector<OrderItem> items(size_t(header.DataLength));
        for (int i = 0; i < header.DataLength; ++i)
            items[size_t(i)] = OrderItem::ReadFrom(payload + i * OrderItem::kStoredSize);
        return writer->SaveOrderRecord(&target, newId, time, header, items.data());
    }
    default:
        return false;
    }
}

} // namespace

CDataCellDynamic::~CDataCellDynamic() = default;

bool CDataCellDynamic::IsDataCacheValid()
{
    // The order of the tests matters: a cache that is not loaded, or holds only a range, is
    // rejected before ReloadIfChanged is asked. A false result has a side effect, since the cache
    // is then gone and pointers into Headers are dead.
    if (HeadersLoaded && !HeaderRange && !ReloadIfChanged())
        return true;
    DropDataCache();
    return false;
}

bool CDataCellDynamic::LoadDataCache(I_InfoWnd* progress, TimeValue fromPercent, TimeValue toPercent)
{
    // When this test fails the cache has been dropped, so HeadersLoaded is false below and becomes
    // true only if the listing succeeds.
    if (IsDataCacheValid())
        return true;
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (Db && Db->ListDynRecords(this, entries, count, progress, fromPercent, toPercent)) {
        // Headers takes over the listed array without copying. Capacity equals the count, so the
        // next appended entry makes UpsertCachedHeader grow the array.
        Headers.reset(entries);
        HeaderCount = count;
        HeaderCapacity = count;
        HeadersLoaded = true;
    } else {
        delete[] entries;
    }
    return HeadersLoaded;
}

bool CDataCellDynamic::IsHeaderCacheReady() { return IsDataCacheValid(); }

bool CDataCellDynamic::LoadHeaderCache(const RecordTimeRange* range)
{
    // A cache narrowed earlier fails the validity test and is listed in full again here. Narrowing
    // to 5..30 after 10..20 therefore starts from the whole list, not from the remains of the
    // first range.
    if (!LoadDataCache(nullptr, 0.0, 100.0))
        return false;
    if (!range)
        return true;
    // Compacts in place: kept never runs ahead of i, so no entry is overwritten before it has been
    // looked at, and id order is preserved. HeaderCapacity stays, as the array keeps its size.
    int kept = 0;
    for (int i = 0; i < HeaderCount; ++i) {
        const TimeValue t = TimestampToTimeValue(Headers[size_t(i)].Time);
        if (range->from <= t && t <= range->to)
            Headers[size_t(kept++)] = Headers[size_t(i)];
    }
    HeaderCount = kept;
    // Must be set after the narrowing, because it is what makes IsDataCacheValid refuse the
    // shortened list to readers of the whole one.
    HeaderRange = *range;
    return true;
}

void CDataCellDynamic::DropDataCache()
{
    if (!HeadersLoaded)
        return;
    HeaderRange.reset();
    Headers.reset();
    HeaderCount = 0;
    HeaderCapacity = 0;
    HeadersLoaded = false;
}

// Does not load the list just to count it: without a valid cache the base class answers.
bool CDataCellDynamic::GetDataCount(int& count)
{
    if (IsDataCacheValid()) {
        count = HeaderCount;
        return true;
    }
    return CDataCell::GetDataCount(count);
}

// The caller owns the returned copy and must delete[] it. A cell without records gives true with a
// null array and count 0, so null alone does not mean failure.
bool CDataCellDynamic::GetRecordHeaders(DynRecordEntry*& entries, int& count, I_InfoWnd* progress,
                                        double fromPercent, double toPercent)
{
    entries = nullptr;
    count = 0;
    if (!LoadDataCache(progress, fromPercent, toPercent))
        return false;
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
    // A valid cache is searched directly, without the copy made below. The id found is discarded,
    // since only the existence of a match is asked for.
    if (IsDataCacheValid())
        return FindRecordIdByTime(HeaderCount, Headers.get(), recordId, time);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return false;
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    return FindRecordIdByTime(count, entries, recordId, time);
}

// Hands out a copy of the cached header, so changing it does not touch the cache. False covers a
// failed load, an empty cell and an unknown id alike, and header is then left as it was.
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

// Shared path of the SetRecord methods: fetches the header, lets change edit that copy, then
// writes it. The change callback returns false to say the record already holds the wanted values,
// which counts as success without a write. A null time means the record's time is not being
// changed, and the cached time is then kept.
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
    if (!Db->UpdateDynRecordParams(this, recordId, header, time))
        return false;
    // GetRecordInfo has just checked the cache against the database; this
    // write does not change the cell's stamp, so the cache stays valid.
    if (HeadersLoaded) {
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
    // The header is left alone, but the callback must still return true, or ChangeRecord would
    // skip the write and the new time would be lost.
    return ChangeRecord(recordId, &time, [](DynRecordHeader&) { return true; });
}

bool CDataCellDynamic::SetRecordSeverity(int recordId, int alarmId)
{
    return ChangeRecord(recordId, nullptr, [alarmId](DynRecordHeader& header) {
        if (header.MaxSeverityId == alarmId)
            return false;
        header.MaxSeverityId = alarmId;
        return true;
    });
}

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
    int localId = 0;
    // Both arms are int variables, so the expression refers to the caller's own variable, not a
    // copy, and an id assigned through a reference reaches the caller. With a null recordId the
    // local one takes its place and is discarded.
    return Db->SaveSpectrumRecordEx(this, recordId ? *recordId : localId, time, header, lines);
}

bool CDataCellDynamic::StoreSpectrumAmplitudes(int* recordId, int count, int, const PairItem* lines, float, int,
                                               const FILETIME& time, double step, double speedHz)
{
    // A null lines pointer is accepted for count 0 only. The negative check must come before the
    // vector, whose size conversion would turn -1 into a huge number.
    if (!Db || count < 0 || (count > 0 && !lines))
        return false;
    // SaveSpectrumRecord takes ValueItem, not PairItem, so the first value and the status of each
    // line are repacked into a temporary array that lives until the save returns.
    std::vector<ValueItem> amplitudes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        amplitudes[size_t(i)].Value = lines[i].Value1;
        amplitudes[size_t(i)].Status = lines[i].Status;
    }
    DynRecordHeader header;
    header.DataLength = count;
    header.DataStep = step;
    header.Speed_Hz = speedHz;
    header.FFTWindow = kFftWindowHanning;
    header.Instrument = 1;
    int localId = 0;
    return Db->SaveSpectrumRecord(this, recordId ? *recordId : localId, time, header, amplitudes.data());
}

// Orders carry no DataStep, so that header field keeps its default, as do the DC fields.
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
    // The list holds a single id, -1, which stands for all records of the cell rather than naming
    // one.
    const int all[] = {-1};
    return Db && Db->DeleteDynRecords(this, all, 1, nullptr, 0.0, 100.0);
}

bool CDataCellDynamic::HasDataInTimeFilter()
{
    auto range = [this](TimeValue& oldest, TimeValue& newest) {
        return Db->GetDynTimeRange(this, oldest, newest);
    };
    // Both ends of the interval count as inside, and the search stops at the first hit. The return
    // value tells whether the list could be read; whether a record lies in the interval is
    // reported through found.
    auto anyIn = [this](TimeValue from, TimeValue to, bool& found) {
        DynRecordEntry* entries = nullptr;
        int count = 0;
        if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
            return false;
        std::unique_ptr<DynRecordEntry[]> owned(entries);
        for (int i = 0; i < count && !found; ++i) {
            const TimeValue t = TimestampToTimeValue(entries[i].Time);
            found = from <= t && t <= to;
        }
        return true;
    };
    return CellHasDataInTimeFilter(*this, range, anyIn);
}

bool CDataCellDynamic::CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    // Kinds must match because the writer is picked from the source's kind and its items would not
    // fit a cell of another kind.
    if (!target || target->GetKind() != GetKind())
        return false;
    DynRecordEntry* entries = nullptr;
    int count = 0;
    if (!GetRecordHeaders(entries, count, nullptr, 0.0, 0.0))
        return false;
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    const QString path = target->GetPath(true);
    for (int i = 0; i < count; ++i) {
        int newId = -1;
        // Stops at the first record that fails. Records copied before it are not removed here, and
        // those in batches already committed outlast a rollback by the caller. CopyOneRecord also
        // checks both Db pointers, which the lines below rely on.
        if (!CopyOneRecord(*this, *target, entries[i].Id, newId))
            return false;
        Labels labels;
        // Labels need newId, so they follow the record itself. Labels that can't be read do not
        // stop the copy.
        if (Db->ReadDynRecordLabels(this, entries[i].Id, labels) && labels.vLabels.GetCount() > 0)
            target->Db->SaveDynRecordLabels(target, newId, labels);
        target->SetSeverityId(GetSeverityId());
        // True after records 100, 200 and so on, as i counts from 0: i = 99 gives 99 % 100 == 99.
        // Record and labels are both written by then, so a commit does not separate them.
        if (i % kRecordsPerCommit == kRecordsPerCommit - 1)
            CommitAndRestart(target->Db);
        if (progress) {
            // Scales the index into the caller's share of the bar: from 50 to 100 with i = 20 of
            // 80 gives 62.5. The last record still reports slightly less than toPercent. count
            // can't be 0 inside the loop.
            const double percent = fromPercent + (toPercent - fromPercent) * i / count;
            progress->SetText(FormatPrintf(QStringLiteral("%2.1f%% - %s (%d/%d)"), {percent, path, i, count}));
            progress->SetProgress(percent);
        }
    }
    return true;
}

// Merges each record's graph marks into its labels, then saves the cell itself. A failure returns
// at once, so SaveToDb is reached only after all records went through; labels saved for earlier
// records are not undone here.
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
        AppendGraphMarkLabels(labels, marks, *this, recordId);
        if (!Db->SaveDynRecordLabels(this, recordId, labels))
            return false;
    }
    return SaveToDb();
}

int CDataCellSpecType::GetDefaultDetectType() const { return GetViewDetectType(true); }

double CDataCellSpecType::GetSpeedInUnit(double speedHz, const UnitDesc& unit) const
{
    // The class check must precede the static_cast below, which does not verify the type itself.
    if (!Parent || Parent->GetItemClass() != kItemClassBranch)
        return kNoValue;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset))
        return kNoValue;
    const auto* branch = static_cast<const CBranch*>(Parent);
    // A speed of 0 counts as not measured and falls through to the branch's speed. Otherwise, with
    // Tacho_Factor 2, a record at 25 Hz and a unit of factor 60 and offset 0, the result is 2 * 25
    // * 60 = 3000.
    if (speedHz > 0.0 && speedHz < kNoValue)
        return branch->Tacho_Factor * speedHz * factor + offset;
    QString path;
    int undefined = 0;
    const double speed = branch->GetSpeedSource(path, undefined);
    // Unlike the record's speed, a branch speed of exactly 0 is accepted. No Tacho_Factor is
    // applied to this speed here.
    if (undefined != 0 || speed < 0.0 || speed >= kNoValue)
        return kNoValue;
    return speed * factor + offset;
}

int CDataCellOrderType::GetDefaultDetectType() const { return GetViewDetectType(true); }

bool CDataCellKRYL::HasKRYLSampleRate() const { return true; }
float CDataCellKRYL::GetKRYLSampleRate() const { return Block.samplingFrequency; }
// Changes the block in memory only; this call does not write to the database.
void CDataCellKRYL::SetKRYLSampleRate(float hz) { Block.samplingFrequency = hz; }

// Spectrum and time cells share one importer, which receives the cell itself.
bool CDataCellSpecType::ImportTextFile(const QString& path) { return ImportCellTextFile(this, path); }

bool CDataCellTimeType::ImportTextFile(const QString& path) { return ImportCellTextFile(this, path); }
