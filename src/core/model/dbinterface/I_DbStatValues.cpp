#include "model/dbinterface/I_Db.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/StatValue.h"
#include "common/SharedBuffer.h"
#include "platform/InfoWnd.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

// The cell's blocks as ListStatBlocks lists them, owned by blocks.
bool ListedBlocks(I_Db& db, CDataCell* cell, std::unique_ptr<StatBlockInfo[]>& blocks, int& count)
{
    StatBlockInfo* listed = nullptr;
    if (!db.ListStatBlocks(cell, listed, count))
        return false;
    blocks.reset(listed);
    return true;
}

constexpr int kValueBytes = StatValue::kStoredSize;
constexpr std::uint32_t kMaxBlockBytes = std::uint32_t(I_Db::kStatBlockValues) * kValueBytes;
constexpr double kDayMs = 86400000.0;

// Milliseconds since 2000-01-01, truncated toward zero exactly as
// FileTimeToTimeValue does; values are sorted and compared by this.
inline std::int64_t TimeMs(const StatValue& v)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(v.Time) - std::uint64_t(kFileTimeEpoch2000)) /
           10000;
}

void PutDouble(double v, unsigned char* out) { qToLittleEndian(std::bit_cast<std::uint64_t>(v), out); }
double GetDouble(const unsigned char* in) { return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(in)); }

// The 64-byte stored form, field by field.
void PutValue(const StatValue& v, unsigned char* out)
{
    qToLittleEndian(v.Time, out);
    PutDouble(v.Value, out + 8);
    PutDouble(v.Value2, out + 16);
    PutDouble(v.SpeedHz, out + 24);
    PutDouble(v.DcA, out + 32);
    PutDouble(v.DcB, out + 40);
    qToLittleEndian(v.Flags, out + 48);
    qToLittleEndian(v.AlarmId, out + 52);
    out[56] = v.Mark;
    std::memcpy(out + 57, v.Reserved, StatValue::kReservedSize);
}

void GetValue(const unsigned char* in, StatValue& v)
{
    v.Time = qFromLittleEndian<std::int64_t>(in);
    v.Value = GetDouble(in + 8);
    v.Value2 = GetDouble(in + 16);
    v.SpeedHz = GetDouble(in + 24);
    v.DcA = GetDouble(in + 32);
    v.DcB = GetDouble(in + 40);
    v.Flags = qFromLittleEndian<std::uint32_t>(in + 48);
    v.AlarmId = qFromLittleEndian<std::int32_t>(in + 52);
    v.Mark = in[56];
    std::memcpy(v.Reserved, in + 57, StatValue::kReservedSize);
}

FILETIME FileTimeOf(const StatValue& v) { return TicksToFileTime(static_cast<std::uint64_t>(v.Time)); }

// 2000-01-01 00:00 when the value's time does not convert.
SYSTEMTIME SystemTimeOf(const StatValue& v)
{
    SYSTEMTIME st = TimeValueToSystemTime(0.0);
    FileTimeToSystemTime(FileTimeOf(v), st);
    return st;
}

void Report(IDbError* sink, const QString& format, const QList<PrintfArg>& values = {})
{
    if (sink)
        sink->ReportError(format, values);
}

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocPtr = std::unique_ptr<unsigned char, FreeDeleter>;

// The bytes the block's values take unpacked (its Size in the raw form),
// once the row's count and form fit its stored data; false, reported, when
// they do not.
bool UnpackedLength(IDbError* sink, const StatBlockInfo& block, const unsigned char* data, std::uint32_t& length)
{
    length = 0;
    if (block.Count < 1 || block.Count > I_Db::kStatBlockValues) {
        Report(sink, QStringLiteral("Error stat: block %d has a wrong count (%d)"), {block.Id, block.Count});
        return false;
    }
    const std::uint32_t needed = std::uint32_t(block.Count) * kValueBytes;
    const std::uint32_t size = block.Size > 0 ? std::uint32_t(block.Size) : 0;
    const auto tooShort = [&](std::uint32_t bytes) {
        Report(sink, QStringLiteral("Error stat: block %d holds %u bytes for %d values"), {block.Id, bytes, block.Count});
        return false;
    };
    if (block.Flags == 0) {
        if (size < needed)
            return tooShort(size);
        length = size;
        return true;
    }
    if (block.Flags != 1) {
        Report(sink, QStringLiteral("Error stat: block %d has an unknown form (%d)"), {block.Id, block.Flags});
        return false;
    }
    QString error;
    std::uint32_t unpacked = 0;
    if (!ReadBlobUnpackedLength(data, size, unpacked, &error)) {
        Report(sink, QStringLiteral("Error stat: block %d cannot be unpacked: %s"), {block.Id, error});
        return false;
    }
    if (unpacked < needed)
        return tooShort(unpacked);
    // No block holds more than 10000 values: a larger header is damage, not a
    // reason to allocate what it asks for.
    if (unpacked > kMaxBlockBytes) {
        Report(sink, QStringLiteral("Error stat: block %d claims %u unpacked bytes"), {block.Id, unpacked});
        return false;
    }
    length = unpacked;
    return true;
}

enum class BlockValues { Read, ChecksumDiffers, Refused };

// Fills dest (the length of UnpackedLength) with the block's value bytes and
// checks them against the block's checksum; Refused is reported.
BlockValues FillBlockValues(IDbError* sink, const StatBlockInfo& block, const unsigned char* data, unsigned char* dest,
                            std::uint32_t length)
{
    if (block.Flags == 0) {
        std::memcpy(dest, data, length);
    } else {
        QString error;
        std::uint32_t capacity = length;
        const std::uint32_t size = block.Size > 0 ? std::uint32_t(block.Size) : 0;
        if (!UnpackBlob(data, size, dest, capacity, &error)) {
            Report(sink, QStringLiteral("Error stat: block %d cannot be unpacked: %s"), {block.Id, error});
            return BlockValues::Refused;
        }
    }
    const std::uint32_t needed = std::uint32_t(block.Count) * kValueBytes;
    return static_cast<std::int32_t>(ComputeCrc32(dest, needed)) == block.CRC ? BlockValues::Read
                                                                               : BlockValues::ChecksumDiffers;
}

// True the first time a block of the cell is found not to match its checksum.
bool FirstChecksumReport(std::mutex& lock, std::set<std::pair<int32_t, int32_t>>& reported, const CDataCell* cell,
                         const StatBlockInfo& block)
{
    std::lock_guard guard(lock);
    return reported.insert({cell->ID, block.Id}).second;
}

// The value bytes of one block with what its row describes them by (all but
// Id and Size).
void MakeBlock(const StatValue* values, int n, std::vector<unsigned char>& raw, StatBlockInfo& info)
{
    raw.resize(std::size_t(n) * kValueBytes);
    for (int i = 0; i < n; ++i)
        PutValue(values[i], raw.data() + std::size_t(i) * kValueBytes);
    info.TimeFrom = FileTimeToTimestamp(FileTimeOf(values[0]));
    info.TimeTo = FileTimeToTimestamp(FileTimeOf(values[n - 1]));
    info.Count = n;
    info.CRC = static_cast<std::int32_t>(ComputeCrc32(raw.data(), static_cast<std::uint32_t>(raw.size())));
    info.Flags = 1;
}

bool SameBlock(const StatBlockInfo& stored, const StatBlockInfo& made)
{
    return stored.CRC == made.CRC && stored.Count == made.Count &&
           CompareTimestamps(stored.TimeFrom, made.TimeFrom) == 0 &&
           CompareTimestamps(stored.TimeTo, made.TimeTo) == 0;
}

enum class StoreResult { Stored, NoBuffer, Failed };

// Packs into the shared scratch buffer, held until the row is written.
StoreResult PackAndStore(I_Db& db, CDataCell* cell, const std::vector<unsigned char>& raw, StatBlockInfo& info)
{
    const auto rawLength = static_cast<std::uint32_t>(raw.size());
    const std::uint32_t bound = GetPackBlobBound(rawLength);
    CSharedBufferLock lock(GetSharedBuffer(), bound, false, __FILE__, __LINE__);
    auto* buffer = static_cast<std::uint8_t*>(lock.Data());
    if (!buffer || bound == 0)
        return StoreResult::NoBuffer;
    std::uint32_t blobLength = 0;
    QString error;
    if (!PackBlobInto(raw.data(), rawLength, buffer, bound, blobLength, &error)) {
        Report(db.ErrorSink, QStringLiteral("%s"), {error});
        return StoreResult::Failed;
    }
    info.Size = static_cast<std::int32_t>(blobLength);
    return db.StoreStatBlock(cell, info, buffer) ? StoreResult::Stored : StoreResult::Failed;
}

// A new[] array that grows as blocks come in and is handed over as it is.
class ValueArray
{
public:
    void Reserve(std::int64_t n)
    {
        if (n > m_capacity && n <= std::numeric_limits<int>::max())
            Grow(static_cast<int>(n));
    }
    bool Append(const unsigned char* bytes, int n)
    {
        if (std::int64_t(m_size) + n > std::numeric_limits<int>::max())
            return false;
        if (m_size + n > m_capacity) {
            const std::int64_t wanted = std::max<std::int64_t>(m_size + n, std::int64_t(m_capacity) * 2);
            Grow(static_cast<int>(std::min<std::int64_t>(wanted, std::numeric_limits<int>::max())));
        }
        for (int i = 0; i < n; ++i)
            GetValue(bytes + std::size_t(i) * kValueBytes, m_data[m_size + i]);
        m_size += n;
        return true;
    }
    int Size() const { return m_size; }
    const StatValue& operator[](int i) const { return m_data[i]; }
    // The values from first on; the array is empty afterwards.
    StatValue* ReleaseFrom(int first, int& count)
    {
        count = m_size - first;
        if (count <= 0) {
            count = 0;
            return nullptr;
        }
        if (first == 0) {
            m_size = m_capacity = 0;
            return m_data.release();
        }
        auto* out = new StatValue[count];
        std::copy(m_data.get() + first, m_data.get() + m_size, out);
        return out;
    }

private:
    void Grow(int capacity)
    {
        auto grown = std::make_unique<StatValue[]>(capacity);
        std::copy(m_data.get(), m_data.get() + m_size, grown.get());
        m_data = std::move(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<StatValue[]> m_data;
    int m_size = 0;
    int m_capacity = 0;
};

} // namespace

void I_Db::SortStatValues(StatValue* values, int count)
{
    if (!values || count < 2)
        return;
    for (int i = 1; i < count; ++i) {
        if (TimeMs(values[i - 1]) > TimeMs(values[i])) {
            std::sort(values, values + count,
                      [](const StatValue& a, const StatValue& b) { return TimeMs(a) < TimeMs(b); });
            return;
        }
    }
}

bool I_Db::SortAndThinStatValues(StatValue* values, int& count)
{
    if (!values || count < 2)
        return true;
    // Values stored before and saved again are in order already: one pass
    // finds that, without the sort's check and the thinning pass after it.
    int ordered = 1;
    while (ordered < count && TimeMs(values[ordered - 1]) < TimeMs(values[ordered]))
        ++ordered;
    if (ordered == count)
        return true;
    SortStatValues(values, count);
    int kept = 1;
    std::int64_t previous = TimeMs(values[0]);
    for (int i = 1; i < count; ++i) {
        const std::int64_t time = TimeMs(values[i]);
        if (time > previous) {
            if (kept != i)
                values[kept] = values[i];
            ++kept;
        }
        previous = time;
    }
    count = kept;
    return true;
}

bool I_Db::ReadAllStatBlocks(CDataCell* cell, std::vector<StatBlockInfo>& blocks, std::vector<unsigned char*>& data)
{
    blocks.clear();
    data.clear();
    int count = 0;
    std::unique_ptr<StatBlockInfo[]> list;
    if (!ListedBlocks(*this, cell, list, count))
        return false;
    std::vector<MallocPtr> read;
    for (int i = 0; i < count; ++i) {
        unsigned char* stored = nullptr;
        if (!ReadStatBlock(cell, list[i], stored))
            return false;
        read.emplace_back(stored);
    }
    blocks.assign(list.get(), list.get() + count);
    for (MallocPtr& bytes : read)
        data.push_back(bytes.release());
    return true;
}

bool I_Db::ReadStatBlockValues(CDataCell* cell, StatBlockInfo& block, unsigned char*& values)
{
    values = nullptr;
    unsigned char* stored = nullptr;
    if (!ReadStatBlock(cell, block, stored))
        return false;
    return UnpackStatBlockValues(cell, block, stored, values);
}

bool I_Db::UnpackStatBlockValues(CDataCell* cell, const StatBlockInfo& block, unsigned char* stored,
                                 unsigned char*& values)
{
    values = nullptr;
    const MallocPtr data(stored);
    std::uint32_t length = 0;
    if (!UnpackedLength(ErrorSink, block, data.get(), length))
        return false;
    MallocPtr out(static_cast<unsigned char*>(std::malloc(length)));
    if (!out)
        return false;
    const BlockValues read = FillBlockValues(ErrorSink, block, data.get(), out.get(), length);
    if (read == BlockValues::Refused)
        return false;
    // The values are used as stored even when the checksum disagrees.
    if (read == BlockValues::ChecksumDiffers && FirstChecksumReport(m_crcReportLock, m_crcReported, cell, block))
        Report(ErrorSink, QStringLiteral("Error stat: block %d does not match its checksum"), {block.Id});
    values = out.release();
    return true;
}

bool I_Db::SaveStatValues(CDataCell* cell, StatValue* values, int& count, I_InfoWnd* progress, double from,
                          double to)
{
    if (!cell || !cell->IsStatic() || count < 0 || (count > 0 && !values))
        return false;
    CDbTransaction tr(this);
    // The write lock could not be had (reported), or the caller's transaction
    // is lost already.
    if (tr.IsFailed())
        return false;
    if (count > 1)
        SortAndThinStatValues(values, count);
    if (cell->IsAPS()) {
        for (int i = 0; i < count; ++i)
            values[i].Flags |= StatValue::kFlagPhasor;
    }

    int oldCount = 0;
    std::unique_ptr<StatBlockInfo[]> oldBlocks;
    if (!ListedBlocks(*this, cell, oldBlocks, oldCount))
        return false;
    return WriteStatBlocks(cell, values, count, oldBlocks.get(), oldCount, progress, from, to, tr, false);
}

bool I_Db::WriteStatBlocks(CDataCell* cell, const StatValue* values, int count, const StatBlockInfo* oldBlocks,
                           int oldCount, I_InfoWnd* progress, double from, double to, CDbTransaction& tr,
                           bool dataStateOnly)
{
    double position = from;
    const double step = (to - from) / (count / kStatBlockValues + 1);
    if (progress)
        progress->SetProgress(from);

    std::vector<unsigned char> raw;
    int e = 0;
    for (int first = 0; first < count; first += kStatBlockValues, ++e) {
        if (progress) {
            progress->SetProgress(position);
            position += step;
        }
        StatBlockInfo info;
        MakeBlock(values + first, std::min(kStatBlockValues, count - first), raw, info);
        if (e < oldCount && SameBlock(oldBlocks[e], info))
            continue;
        info.Id = e < oldCount ? oldBlocks[e].Id : 0;
        const StoreResult result = PackAndStore(*this, cell, raw, info);
        if (result == StoreResult::NoBuffer) {
            Report(ErrorSink, QStringLiteral("Error stat: failed alloc for storing comp data (%d/%d)"), {e, oldCount});
            tr.SetFailed();
            return false;
        }
        if (result == StoreResult::Failed) {
            Report(ErrorSink, QStringLiteral("Error stat: storing comp data (%d/%d)"), {e, oldCount});
            tr.SetFailed();
            return false;
        }
    }
    if (progress)
        progress->SetProgress(to);

    for (int old = e; old < oldCount; ++old) {
        if (!DeleteStatBlock(cell, oldBlocks[old])) {
            Report(ErrorSink, QStringLiteral("Error stat: inserting data(delete) (%d/%d)"), {e, oldCount});
            tr.SetFailed();
            return false;
        }
    }

    // LastMeasured may move back: it is the newest value now stored.
    const SYSTEMTIME lastBefore = cell->LastMeasured;
    const auto flagsBefore = cell->DbFlags;
    const SYSTEMTIME last = count > 0 ? SystemTimeOf(values[count - 1]) : TimeValueToSystemTime(0.0);
    if (CompareSystemTimes(last, cell->LastMeasured) != 0)
        cell->LastMeasured = last;
    if (count > 0)
        cell->DbFlags |= kCellFlagHasData;
    else
        cell->DbFlags &= ~kCellFlagHasData;
    // Committed here, so that a commit that fails is this call's false.
    if (tr.Check(dataStateOnly ? SaveCellDataState(cell) : cell->SaveToDb()) && tr.Commit())
        return true;
    cell->LastMeasured = lastBefore;
    cell->DbFlags = flagsBefore;
    return false;
}

namespace {

// A cell's newest block is not rewritten for each value appended after it:
// those values gather in a small block of their own behind it, the cell's
// tail, and are merged into the newest block in one rewrite once the tail
// would hold kTailValues (or when MergeStatTail asks). Each append then
// rewrites at most a tail and a share of one newest block, however full that
// is, so a long backlog drains at a steady rate; once merged the blocks are
// those that one append after the other gives. The last block is a tail when
// the block before it is not full; every block stays an ordinary block of at
// most 10000 values that any reader reads in id order.
constexpr int kTailValues = 256;

// The block's values appended to out; false (reported) when it cannot be read.
bool AppendBlockValues(I_Db& db, CDataCell* cell, StatBlockInfo block, std::vector<StatValue>& out)
{
    unsigned char* bytes = nullptr;
    if (!db.ReadStatBlockValues(cell, block, bytes)) {
        Report(db.ErrorSink, QStringLiteral("Error stat append: reading data"));
        return false;
    }
    const MallocPtr owned(bytes);
    const std::size_t at = out.size();
    out.resize(at + std::size_t(block.Count));
    for (int i = 0; i < block.Count; ++i)
        GetValue(bytes + std::size_t(i) * kValueBytes, out[at + std::size_t(i)]);
    return true;
}

// Whether a value comes after every value of the block by its row alone (the
// row's last time is whole milliseconds; one more keeps clear of its rounding).
// A row whose count cannot be right is left to the read that refuses it.
bool AfterBlock(const StatBlockInfo& block, const StatValue& value)
{
    return block.Count >= 1 && block.Count <= I_Db::kStatBlockValues && block.TimeTo.year > 0 &&
           double(TimeMs(value)) > TimestampToTimeValue(block.TimeTo) + 1.0;
}

// Stores the sorted values in blocks of 10000 from the start: the first into
// the row ids[0], the next into ids[1] and so on (0: a new row), rows after in
// new rows; rows of ids left over are deleted. A failure marks tr failed.
bool StoreBlocks(I_Db& db, CDataCell* cell, const std::vector<StatValue>& values, const std::vector<std::int32_t>& ids,
                 CDbTransaction& tr)
{
    const int total = int(values.size());
    std::vector<unsigned char> raw;
    std::size_t e = 0;
    for (int first = 0; first < total; first += I_Db::kStatBlockValues, ++e) {
        StatBlockInfo info;
        const int n = std::min(I_Db::kStatBlockValues, total - first);
        MakeBlock(values.data() + first, n, raw, info);
        info.Id = e < ids.size() ? ids[e] : 0;
        const StoreResult result = PackAndStore(db, cell, raw, info);
        if (result == StoreResult::NoBuffer) {
            Report(db.ErrorSink, QStringLiteral("Error stat append: failed alloc for storing comp data (%d)"),
                   {n * kValueBytes});
            tr.SetFailed();
            return false;
        }
        if (result == StoreResult::Failed) {
            Report(db.ErrorSink, QStringLiteral("Error stat append: storing comp data (%d)"), {info.Id});
            tr.SetFailed();
            return false;
        }
    }
    for (; e < ids.size(); ++e) {
        if (ids[e] < 1)
            continue;
        StatBlockInfo gone;
        gone.Id = ids[e];
        if (!db.DeleteStatBlock(cell, gone)) {
            Report(db.ErrorSink, QStringLiteral("Error stat append: deleting merged block (%d)"), {gone.Id});
            tr.SetFailed();
            return false;
        }
    }
    return true;
}

// The merged values sorted, thinned and stored as StoreBlocks stores them.
bool StoreMerged(I_Db& db, CDataCell* cell, std::vector<StatValue>& merged, const std::vector<std::int32_t>& ids,
                 CDbTransaction& tr)
{
    int total = static_cast<int>(merged.size());
    if (total > 1)
        I_Db::SortAndThinStatValues(merged.data(), total);
    merged.resize(std::size_t(total));
    return StoreBlocks(db, cell, merged, ids, tr);
}

} // namespace

bool I_Db::AppendStatValues(CDataCell* cell, StatValue* values, int& count)
{
    if (count < 1)
        return true;
    if (!cell || !values)
        return false;
    // The newest blocks are read, merged and written back under the write
    // lock: another program appending to the same cell waits instead of
    // overwriting them with its own older copy.
    CDbTransaction tr(this);
    if (tr.IsFailed())
        return false;
    int blockCount = 0;
    std::unique_ptr<StatBlockInfo[]> blocks;
    if (!ListedBlocks(*this, cell, blocks, blockCount))
        return false;
    if (cell->IsAPS()) {
        for (int i = 0; i < count; ++i)
            values[i].Flags |= StatValue::kFlagPhasor;
    }
    if (count > 1)
        SortAndThinStatValues(values, count);
    if (blockCount == 0) {
        // As a save of the values, without listing the cell's blocks again.
        if (!cell->IsStatic())
            return false;
        return WriteStatBlocks(cell, values, count, nullptr, 0, nullptr, 0.0, 100.0, tr, true);
    }

    const bool hasTail = blockCount >= 2 && blocks[blockCount - 2].Count < kStatBlockValues;
    const StatBlockInfo& newest = blocks[blockCount - (hasTail ? 2 : 1)];
    std::vector<StatValue> merged;
    std::vector<std::int32_t> ids;
    if (hasTail) {
        const StatBlockInfo& tail = blocks[blockCount - 1];
        if (!AppendBlockValues(*this, cell, tail, merged))
            return false;
        const bool after = merged.empty() || TimeMs(values[0]) > TimeMs(merged.back());
        if (after && tail.Count + count < kTailValues) {
            ids = {tail.Id};
        } else {
            std::vector<StatValue> tailValues;
            merged.swap(tailValues);
            if (!AppendBlockValues(*this, cell, newest, merged))
                return false;
            merged.insert(merged.end(), tailValues.begin(), tailValues.end());
            ids = {newest.Id, tail.Id};
        }
    } else if (newest.Count + count > kTailValues && count < kTailValues && AfterBlock(newest, values[0])) {
        ids = {0}; // a new tail
    } else {
        if (!AppendBlockValues(*this, cell, newest, merged))
            return false;
        ids = {newest.Id};
    }
    merged.insert(merged.end(), values, values + count);
    if (!StoreMerged(*this, cell, merged, ids, tr))
        return false;

    const SYSTEMTIME lastBefore = cell->LastMeasured;
    const SYSTEMTIME last = SystemTimeOf(merged.back());
    if (CompareSystemTimes(cell->LastMeasured, last) < 0)
        cell->LastMeasured = last;
    if (tr.Check(SaveCellDataState(cell)) && tr.Commit())
        return true;
    cell->LastMeasured = lastBefore;
    return false;
}

bool I_Db::MergeStatTail(CDataCell* cell)
{
    if (!cell)
        return false;
    CDbTransaction tr(this);
    if (tr.IsFailed())
        return false;
    int blockCount = 0;
    std::unique_ptr<StatBlockInfo[]> blocks;
    if (!ListedBlocks(*this, cell, blocks, blockCount))
        return false;
    if (blockCount < 2 || blocks[blockCount - 2].Count >= kStatBlockValues)
        return true;
    std::vector<StatValue> merged;
    if (!AppendBlockValues(*this, cell, blocks[blockCount - 2], merged) ||
        !AppendBlockValues(*this, cell, blocks[blockCount - 1], merged))
        return false;
    return StoreMerged(*this, cell, merged, {blocks[blockCount - 2].Id, blocks[blockCount - 1].Id}, tr) && tr.Commit();
}

namespace {

// Reads blocks [begin, end) of the list into out; false at the first block
// that cannot be read.
bool ReadBlocks(I_Db& db, CDataCell* cell, StatBlockInfo* blocks, int begin, int end, ValueArray& out,
                I_InfoWnd* progress = nullptr, double from = 0.0, double to = 100.0)
{
    std::int64_t expected = 0;
    for (int i = begin; i < end; ++i)
        expected += std::clamp(blocks[i].Count, 0, I_Db::kStatBlockValues);
    out.Reserve(expected);
    const int m = end - begin;
    for (int i = begin; i < end; ++i) {
        if (progress)
            progress->SetProgress(from + (i - begin) * (to - from) / m);
        unsigned char* bytes = nullptr;
        if (!db.ReadStatBlockValues(cell, blocks[i], bytes))
            return false;
        const MallocPtr guard(bytes);
        if (!out.Append(bytes, blocks[i].Count))
            return false;
    }
    return true;
}

} // namespace

bool I_Db::ReadAllStatValues(CDataCell* cell, StatValue*& values, int& count, I_InfoWnd* progress, double from,
                             double to)
{
    values = nullptr;
    count = 0;
    if (!cell || cell->ID < 1)
        return false;
    // All rows in one read: a report reads every cell's values once.
    std::vector<StatBlockInfo> blocks;
    std::vector<unsigned char*> stored;
    if (!ReadAllStatBlocks(cell, blocks, stored))
        return false;
    std::vector<MallocPtr> owned(stored.begin(), stored.end());
    if (progress)
        progress->SetProgress(from);
    ValueArray all;
    std::int64_t expected = 0;
    for (const StatBlockInfo& block : blocks)
        expected += std::clamp(block.Count, 0, kStatBlockValues);
    all.Reserve(expected);
    // Each block unpacked into the same buffer, as UnpackStatBlockValues does.
    MallocPtr unpacked;
    std::uint32_t room = 0;
    const int blockCount = int(blocks.size());
    for (int i = 0; i < blockCount; ++i) {
        if (progress)
            progress->SetProgress(from + i * (to - from) / blockCount);
        const StatBlockInfo& block = blocks[i];
        std::uint32_t length = 0;
        if (!UnpackedLength(ErrorSink, block, owned[i].get(), length))
            return false;
        if (length > room) {
            unpacked.reset(static_cast<unsigned char*>(std::malloc(length)));
            if (!unpacked)
                return false;
            room = length;
        }
        const BlockValues read = FillBlockValues(ErrorSink, block, owned[i].get(), unpacked.get(), length);
        if (read == BlockValues::Refused)
            return false;
        if (read == BlockValues::ChecksumDiffers && FirstChecksumReport(m_crcReportLock, m_crcReported, cell, block))
            Report(ErrorSink, QStringLiteral("Error stat: block %d does not match its checksum"), {block.Id});
        owned[i].reset();
        if (!all.Append(unpacked.get(), block.Count))
            return false;
    }
    if (progress)
        progress->SetProgress(to);
    values = all.ReleaseFrom(0, count);
    return true;
}

bool I_Db::ReadStatValuesForPeriod(CDataCell* cell, StatValue*& values, int& count, int kind, int n)
{
    values = nullptr;
    count = 0;
    if (!cell || n <= 0 || kind < 0 || kind > 5)
        return false;
    int blockCount = 0;
    std::unique_ptr<StatBlockInfo[]> blocks;
    if (!ListedBlocks(*this, cell, blocks, blockCount))
        return false;
    if (blockCount == 0)
        return true;
    if (kind == 0)
        return false;

    ValueArray read;
    if (kind == 5) {
        std::int64_t sum = 0;
        int begin = blockCount;
        while (begin > 0 && sum < n)
            sum += std::max(blocks[--begin].Count, 0);
        if (!ReadBlocks(*this, cell, blocks.get(), begin, blockCount, read))
            return false;
        values = read.ReleaseFrom(std::max(read.Size() - n, 0), count);
        return true;
    }

    static constexpr double kPeriodDays[] = {0.0, 1.0, 7.0, 30.0, 365.0};
    // A threshold before 2000-01-01 simply takes everything from the start.
    const double threshold = TimestampToTimeValue(blocks[blockCount - 1].TimeTo) - n * kDayMs * kPeriodDays[kind];
    int begin = 0;
    if (TimestampToTimeValue(blocks[0].TimeFrom) <= threshold) {
        for (int i = blockCount - 1; i >= 0; --i) {
            if (TimestampToTimeValue(blocks[i].TimeFrom) <= threshold) {
                begin = i;
                break;
            }
        }
    }
    if (!ReadBlocks(*this, cell, blocks.get(), begin, blockCount, read))
        return false;
    int first = 0;
    while (first < read.Size() && double(TimeMs(read[first])) < threshold)
        ++first;
    if (first == read.Size())
        return false;
    values = read.ReleaseFrom(first, count);
    return true;
}

void I_Db::ClearStatDcValuesOfTree()
{
    if (!TreeRoot)
        return;
    std::vector<CDataCell*> cells;
    std::vector<I_DB_TreeItem*> pending{TreeRoot.Get()};
    while (!pending.empty()) {
        I_DB_TreeItem* item = pending.back();
        pending.pop_back();
        if (item->GetItemClass() == kItemClassCell)
            cells.push_back(static_cast<CDataCell*>(item));
        const auto& children = item->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    for (CDataCell* cell : cells) {
        if (!cell->IsStatic())
            continue;
        StatValue* read = nullptr;
        int count = 0;
        if (!ReadAllStatValues(cell, read, count, nullptr, 0.0, 100.0))
            continue;
        const std::unique_ptr<StatValue[]> values(read);
        if (count == 0)
            continue;
        for (int i = 0; i < count; ++i) {
            values[i].DcA = 0.0;
            values[i].DcB = 0.0;
            values[i].Flags = 0;
        }
        SaveStatValues(cell, values.get(), count, nullptr, 0.0, 100.0);
    }
}
