/*
 * Stores and reads the measured records of a data cell: spectra, time waveforms, orbits and order
 * items. A Save method checks the item count, fills the header's bounds and turns the items into
 * bytes, which StoreDynRecord packs into a blob and StoreBlob writes inside a transaction before
 * updating the cell. Reading runs the other way: ReadDynRecordData unpacks the blob, then
 * ReadRecordItems decodes the bytes by the stored form and checks them against the header. The
 * form and the header's Type must therefore match the bytes they are saved with. Deleting recounts
 * the records to update the cell's has-data flag.
 */
#include "model/dbinterface/I_Db.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/RecordRow.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "common/SharedBuffer.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kFloatMax = 3.4028235e38f;

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBlock = std::unique_ptr<unsigned char, FreeDeleter>;

void ReportDynError(IDbError* sink, const QString& text)
{
    if (sink)
        sink->ReportError(QStringLiteral("%s"), {text});
}

QString RecordText(const CDataCell* cell, int recordId)
{
    return QStringLiteral("#Dynamic record %1 of data cell \"%2\" (%3)")
        .arg(recordId)
        .arg(cell ? cell->Name : QString())
        .arg(cell ? cell->ID : -1);
}

// Kinds whose records GetRecordCount counts with CountDynRecords. This list and the one in
// IsStaticKind share no number; 16 and 19 are in neither because GetRecordCount handles them
// itself.
bool IsDynamicKind(int kind)
{
    switch (kind) {
    case 7: case 8: case 9: case 10: case 12: case 13: case 15:
        return true;
    default:
        return false;
    }
}

bool IsStaticKind(int kind)
{
    switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 14: case 17: case 18: case 20:
        return true;
    default:
        return false;
    }
}

// The item count of a writer: the header's DataLength, with the items there
// and the raw size within an int.
bool CheckWriterItems(IDbError* sink, const DynRecordHeader& header, const void* items, int itemSize)
{
    const int n = header.DataLength;
    // The division keeps the later product of count and itemSize from overflowing: with 8-byte
    // items the largest count allowed is 2147483647 / 8 = 268435455. A null array is accepted for
    // a count of 0.
    if (n < 0 || n > INT_MAX / itemSize || (n > 0 && !items)) {
        ReportDynError(sink, QStringLiteral("#Dynamic record: item count %1 cannot be stored.").arg(n));
        return false;
    }
    return true;
}

// Writes each field at a fixed offset in little-endian order, so the stored layout depends on
// neither struct padding nor the machine. An Amplitude of 1.0f, bits 0x3F800000, becomes the bytes
// 00 00 80 3F. The caller must have checked count, since a negative one would turn into a huge
// size.
void WriteOrderItemsRaw(const OrderItem* items, int count, std::vector<std::uint8_t>& raw)
{
    raw.assign(static_cast<std::size_t>(count) * OrderItem::kStoredSize, 0);
    unsigned char* out = raw.data();
    for (int i = 0; i < count; ++i, out += OrderItem::kStoredSize) {
        const OrderItem& item = items[i];
        qToLittleEndian(std::bit_cast<std::uint32_t>(item.Amplitude), out);
        qToLittleEndian(std::bit_cast<std::uint32_t>(item.Phase), out + 4);
        qToLittleEndian(item.Member1, out + 8);
        qToLittleEndian(item.Member2, out + 12);
        qToLittleEndian(std::bit_cast<std::uint32_t>(item.Frequency), out + 16);
        out[20] = item.Status;
    }
}

// Reads the record's payload and decodes it straight into the caller's array;
// refuses a header that claims more items than the payload holds, so no
// caller reads past the array.
template <class Item, class Unpack>
bool ReadRecordItems(I_Db& db, CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                     Item*& out, Unpack unpack)
{
    // out stays null on each failure path; on success the caller owns an array to release with
    // delete[].
    out = nullptr;
    unsigned char* payload = nullptr;
    int length = 0;
    int form = 0;
    if (!db.ReadDynRecordData(cell, recordId, time, header, payload, length, form))
        return false;
    MallocBlock guard(payload);
    std::unique_ptr<Item[]> items;
    int count = 0;
    QString error;
    // unpack runs only after ReadDynRecordData filled header, because the callers' lambdas hold a
    // reference to the same header and check its Type.
    if (!unpack(form, payload, static_cast<std::uint32_t>(length), items, count, error)) {
        ReportDynError(db.ErrorSink, RecordText(cell, recordId) + QStringLiteral(": ") + error);
        return false;
    }
    // Fewer claimed items than decoded ones are accepted, more are not: with 100 decoded items a
    // DataLength of 90 passes and 101 is refused.
    if (header.DataLength < 0 || header.DataLength > count) {
        ReportDynError(db.ErrorSink, RecordText(cell, recordId) +
                                         QStringLiteral(" claims %1 items, but its data hold %2.")
                                             .arg(header.DataLength)
                                             .arg(count));
        return false;
    }
    out = items.release();
    return true;
}

// The other item type of the same record, item by item.
template <class To, class From, class Convert>
void ConvertItems(std::unique_ptr<From[]>& from, int count, std::unique_ptr<To[]>& to, Convert convert)
{
    to.reset(new To[std::max(count, 1)]);
    for (int i = 0; i < count; ++i)
        to[i] = convert(from[i]);
}

} // namespace

namespace {

// A packed blob into the change tr holds: the row, the cell's cached header,
// its last measurement, data flag and modification time.
bool StoreBlob(I_Db& db, CDbTransaction& tr, CDataCell* cell, int& recordId, const DynRecordHeader& header,
               const std::vector<std::uint8_t>& blob, int form, const FILETIME& time)
{
    // Reading receives the data in the shared buffer; a larger one could never be read back.
    if (blob.size() > CSharedBuffer::kSharedBufferLimit) {
        ReportDynError(db.ErrorSink, RecordText(cell, recordId) +
                                         QStringLiteral(": its packed data of %1 bytes exceed %2 bytes.")
                                             .arg(blob.size())
                                             .arg(CSharedBuffer::kSharedBufferLimit));
        return false;
    }
    // The row goes first: when the save fails, the cell's cached header, times and flags keep
    // their values.
    if (!tr.Check(db.SaveDynRecord(cell, recordId, time, header, blob.data(), static_cast<int>(blob.size()), form)))
        return false;

    // The entry is built after the save, so it carries recordId as the save left it.
    if (cell->IsDynamic()) {
        DynRecordEntry entry;
        entry.Id = recordId;
        entry.Time = FileTimeToTimestamp(time);
        entry.Header = header;
        static_cast<CDataCellDynamic*>(cell)->UpsertCachedHeader(entry);
    }

    if (cell->LastMeasured.wYear == 0)
        cell->LastMeasured = TimeValueToSystemTime(0.0);
    SYSTEMTIME measured;
    // LastMeasured only moves forward here, so storing an older measurement afterwards leaves it
    // alone. A time that cannot be converted leaves it too.
    if (FileTimeToSystemTime(time, measured) && CompareSystemTimes(cell->LastMeasured, measured) < 0)
        cell->LastMeasured = measured;

    if (!(cell->DbFlags & kCellFlagHasData)) {
        cell->DbFlags |= kCellFlagHasData;
        db.SaveCellDataState(cell);
    }
    const SYSTEMTIME now = GetLocalTime();
    db.SetCellModified(cell, now);
    cell->SetModified(now);
    return tr.Commit();
}

} // namespace

bool I_Db::StoreDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& header,
                          const unsigned char* payload, int payloadLength, int form, const FILETIME& time)
{
    if (!cell)
        return false;
    // The look for a record at that time and the store are one change, so that
    // two programs storing the same measurement keep it once.
    CDbTransaction tr(this);
    // A repeated measurement counts as success: nothing is written and recordId stays below 1, so
    // a caller that gets true cannot rely on a valid recordId. The look is made only with
    // StoreFlag on and for a record without an ID.
    if (StoreFlag && recordId < 1 && HasDynRecordAtTime(cell, time))
        return true;
    if (payloadLength < 0 || (payloadLength > 0 && !payload)) {
        ReportDynError(ErrorSink, QStringLiteral("#Dynamic record: payload of %1 bytes cannot be stored.")
                                      .arg(payloadLength));
        return false;
    }

    std::vector<std::uint8_t> blob;
    QString error;
    if (!PackBlob(payload, static_cast<std::uint32_t>(payloadLength), blob, &error)) {
        ReportDynError(ErrorSink, RecordText(cell, recordId) + QStringLiteral(": ") + error);
        return false;
    }
    return StoreBlob(*this, tr, cell, recordId, header, blob, form, time);
}

// Takes a blob that is already packed: the same transaction and duplicate look as in
// StoreDynRecord, but without PackBlob.
bool I_Db::StoreDynRecordBlob(CDataCell* cell, int& recordId, const DynRecordHeader& header,
                              const std::vector<std::uint8_t>& blob, int form, const FILETIME& time)
{
    if (!cell)
        return false;
    CDbTransaction tr(this);
    if (StoreFlag && recordId < 1 && HasDynRecordAtTime(cell, time))
        return true;
    return StoreBlob(*this, tr, cell, recordId, header, blob, form, time);
}

namespace {

// Packs while DynCompress is on, else the raw items; then stores.
template <class Pack, class Raw>
bool StoreItems(I_Db& db, CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& header,
                Pack pack, Raw raw)
{
    std::vector<std::uint8_t> block;
    int form = kDynFormRaw;
    // DynCompress affects new records only. The form is saved with the record, so records of both
    // kinds stay readable after the setting changes.
    if (DynCompress.load()) {
        if (!pack(block, form)) {
            ReportDynError(db.ErrorSink, RecordText(cell, recordId) + QStringLiteral(": the items cannot be packed."));
            return false;
        }
    } else {
        block = raw();
        form = kDynFormRaw;
    }
    return db.StoreDynRecord(cell, recordId, header, block.data(), static_cast<int>(block.size()), form, time);
}

// The largest of 0 and the items' first values (a spectrum's Max1).
template <class Item, class Value>
float LargestOfZeroAnd(const Item* items, int count, Value value)
{
    // Starting at 0 means that -3 and -1 give 0, while 2 and 5 give 5; no items give 0 as well. A
    // NaN is passed over, because std::max keeps its first argument when the comparison is false.
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, value(items[i]));
    return largest;
}

} // namespace

DynRecordBounds I_Db::SpectrumRecordBounds(const ValueItem* lines, int count)
{
    DynRecordBounds bounds;
    bounds.Highest = LargestOfZeroAnd(lines, count, [](const ValueItem& item) { return item.Value; });
    return bounds;
}

// Clears the phase bit alone and keeps the other Type bits. ReadSpectrumRecord picks its decoder
// by that bit, so leaving it set on plain value items would have them decoded as phase pairs.
void I_Db::SetSpectrumRecordBounds(DynRecordHeader& header, const DynRecordBounds& bounds)
{
    header.Type &= ~DynRecordHeader::kTypePhase;
    header.Max1 = bounds.Highest;
    header.Min1 = header.Min2 = header.Max2 = 0.0f;
    header.DC_A = header.DC_B = 0.0f;
}

void I_Db::SetSpectrumRecordBounds(DynRecordHeader& header, const ValueItem* lines, int count)
{
    SetSpectrumRecordBounds(header, SpectrumRecordBounds(lines, count));
}

// With no samples the start values come back, a Lowest of 3.4028235e38 above a Highest of
// -3.4028235e38, so look at the item count before using the bounds. For samples 2, -1 and 5 the
// result is -1 and 5.
DynRecordBounds I_Db::TimeRecordBounds(const ValueItem* samples, int count)
{
    float lowest = kFloatMax;
    float highest = -kFloatMax;
    for (int i = 0; i < count; ++i) {
        lowest = std::min(lowest, samples[i].Value);
        highest = std::max(highest, samples[i].Value);
    }
    return {lowest, highest};
}

void I_Db::SetTimeRecordBounds(DynRecordHeader& header, const DynRecordBounds& bounds)
{
    // Type is replaced whole, not masked as for a spectrum, since ReadTimeRecord refuses all
    // values but 0. DC_A and DC_B keep what the caller put there.
    header.Type = 0;
    header.Min1 = bounds.Lowest;
    header.Max1 = bounds.Highest;
    header.Min2 = header.Max2 = 0.0f;
}

void I_Db::SetTimeRecordBounds(DynRecordHeader& header, const ValueItem* samples, int count)
{
    SetTimeRecordBounds(header, TimeRecordBounds(samples, count));
}

// The header's DataLength is the item count on entry. The phase bit and bounds are overwritten, so
// the caller's header is changed even when the store then fails. The bounds must be set before
// StoreItems, which saves the header with the items.
bool I_Db::SaveSpectrumRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                              const ValueItem* lines)
{
    if (!CheckWriterItems(ErrorSink, header, lines, kValueItemSize))
        return false;
    const int n = header.DataLength;
    SetSpectrumRecordBounds(header, lines, n);
    return StoreItems(
        *this, cell, recordId, time, header,
        [&](std::vector<std::uint8_t>& block, int& form) { return PackSpectrumItems(lines, n, block, form); },
        [&] { return ValueItemsToRaw(lines, n); });
}

bool I_Db::SaveSpectrumRecordEx(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                                const PairItem* lines)
{
    if (!CheckWriterItems(ErrorSink, header, lines, kPairItemSize))
        return false;
    const int n = header.DataLength;
    header.Type |= DynRecordHeader::kTypePhase;
    header.Max1 = LargestOfZeroAnd(lines, n, [](const PairItem& item) { return item.Value1; });
    header.Min1 = header.Min2 = header.Max2 = 0.0f;
    header.DC_A = header.DC_B = 0.0f;
    return StoreItems(
        *this, cell, recordId, time, header,
        [&](std::vector<std::uint8_t>& block, int& form) { return PackSpectrumPhaseItems(lines, n, block, form); },
        [&] { return PairItemsToRaw(lines, n); });
}

bool I_Db::SaveTimeRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                          const ValueItem* samples)
{
    if (!CheckWriterItems(ErrorSink, header, samples, kValueItemSize))
        return false;
    const int n = header.DataLength;
    SetTimeRecordBounds(header, samples, n);
    return StoreItems(
        *this, cell, recordId, time, header,
        [&](std::vector<std::uint8_t>& block, int& form) { return PackTimeItems(samples, n, block, form); },
        [&] { return ValueItemsToRaw(samples, n); });
}

bool I_Db::SaveOrbitRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                           const PairItem* points)
{
    if (!CheckWriterItems(ErrorSink, header, points, kPairItemSize))
        return false;
    const int n = header.DataLength;
    // Each axis has its own range: points (1, 5) and (3, -2) give Min1 1, Max1 3, Min2 -2 and Max2
    // 5. Without points the inverted start values are stored.
    float minX = kFloatMax, maxX = -kFloatMax, minY = kFloatMax, maxY = -kFloatMax;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, points[i].Value1);
        maxX = std::max(maxX, points[i].Value1);
        minY = std::min(minY, points[i].Value2);
        maxY = std::max(maxY, points[i].Value2);
    }
    header.Type = 0;
    header.Min1 = minX;
    header.Max1 = maxX;
    header.Min2 = minY;
    header.Max2 = maxY;
    return StoreItems(
        *this, cell, recordId, time, header,
        [&](std::vector<std::uint8_t>& block, int& form) { return PackOrbitItems(points, n, block, form); },
        [&] { return PairItemsToRaw(points, n); });
}

bool I_Db::SaveKRYLRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                          const PairItem* items)
{
    if (!CheckWriterItems(ErrorSink, header, items, kPairItemSize))
        return false;
    const int n = header.DataLength;
    // Both values share one range, unlike an orbit's: items (1, 5) and (3, -2) give Min1 -2 and
    // Max1 5.
    float lowest = kFloatMax;
    float highest = -kFloatMax;
    for (int i = 0; i < n; ++i) {
        lowest = std::min({lowest, items[i].Value1, items[i].Value2});
        highest = std::max({highest, items[i].Value1, items[i].Value2});
    }
    header.Type = 0;
    header.Min1 = lowest;
    header.Max1 = highest;
    header.Min2 = header.Max2 = 0.0f;
    return StoreItems(
        *this, cell, recordId, time, header,
        [&](std::vector<std::uint8_t>& block, int& form) { return PackKRYLItems(items, n, block, form); },
        [&] { return PairItemsToRaw(items, n); });
}

bool I_Db::SaveOrderRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                           const OrderItem* items)
{
    if (!CheckWriterItems(ErrorSink, header, items, OrderItem::kStoredSize))
        return false;
    const int n = header.DataLength;
    header.Type = 0;
    header.Max1 = LargestOfZeroAnd(items, n, [](const OrderItem& item) { return item.Amplitude; });
    header.Min1 = header.Min2 = header.Max2 = 0.0f;
    header.DC_A = header.DC_B = 0.0f;
    std::vector<std::uint8_t> raw;
    // Order items skip StoreItems and are stored raw whatever DynCompress says.
    WriteOrderItemsRaw(items, n, raw);
    return StoreDynRecord(cell, recordId, header, raw.data(), static_cast<int>(raw.size()), kDynFormRaw, time);
}

// Gives back the payload in a malloc block that the caller must release with free; on failure
// payload is null and payloadLength 0.
bool I_Db::ReadDynRecordData(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                             unsigned char*& payload, int& payloadLength, int& form)
{
    payload = nullptr;
    payloadLength = 0;
    unsigned char* blob = nullptr;
    int blobLength = 0;
    const bool read = ReadDynRecord(cell, recordId, time, header, blob, blobLength, form);
    // Guarded before the result is looked at, so that a buffer handed out by a failed read is
    // freed too.
    MallocBlock blobGuard(blob);
    if (!read || !blob)
        return false;
    // This also refuses a negative length, which the casts to an unsigned type below would turn
    // into a huge one.
    if (blobLength < static_cast<int>(MeasBlob::kHeaderSize)) {
        ReportDynError(ErrorSink, RecordText(cell, recordId) +
                                      QStringLiteral(": its data of %1 bytes are shorter than a blob header.")
                                          .arg(blobLength));
        return false;
    }
    std::uint32_t unpacked = 0;
    QString error;
    if (!ReadBlobUnpackedLength(blob, static_cast<std::uint32_t>(blobLength), unpacked, &error)) {
        // The no-data marker is a record without items, not damage.
        if (qFromLittleEndian<std::uint32_t>(blob) != MeasBlob::kNoData)
            ReportDynError(ErrorSink, RecordText(cell, recordId) + QStringLiteral(": ") + error);
        return false;
    }
    if (unpacked > static_cast<std::uint32_t>(INT_MAX)) {
        ReportDynError(ErrorSink, RecordText(cell, recordId) + QStringLiteral(": its data are too large."));
        return false;
    }
    // malloc(0) may return null, which would look like a lack of memory; asking for one byte
    // avoids that for an empty payload.
    MallocBlock out(static_cast<unsigned char*>(std::malloc(std::max<std::uint32_t>(unpacked, 1))));
    if (!out)
        return false;
    // Passed in as the room in out and read back as the number of bytes produced, which becomes
    // payloadLength.
    std::uint32_t produced = unpacked;
    if (!UnpackBlob(blob, static_cast<std::uint32_t>(blobLength), out.get(), produced, &error)) {
        ReportDynError(ErrorSink, RecordText(cell, recordId) + QStringLiteral(": ") + error);
        return false;
    }
    payload = out.release();
    payloadLength = static_cast<int>(produced);
    return true;
}

bool I_Db::ReadSpectrumRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                              ValueItem*& lines)
{
    return ReadRecordItems<ValueItem>(
        *this, cell, recordId, time, header, lines,
        [&](int form, const unsigned char* p, std::uint32_t length, std::unique_ptr<ValueItem[]>& items, int& count,
            QString& error) {
            // Either kind of spectrum can be read here. A pair gives up its second value: Value1 4
            // with Value2 90 becomes a ValueItem of 4 with the same Status.
            if (!(header.Type & DynRecordHeader::kTypePhase))
                return UnpackValueItems(form, p, length, items, count, &error);
            std::unique_ptr<PairItem[]> pairs;
            if (!UnpackSpectrumPhaseItems(form, p, length, pairs, count, &error))
                return false;
            ConvertItems(pairs, count, items, [](const PairItem& pair) { return ValueItem{pair.Value1, pair.Status}; });
            return true;
        });
}

bool I_Db::ReadSpectrumRecordEx(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                PairItem*& lines)
{
    return ReadRecordItems<PairItem>(
        *this, cell, recordId, time, header, lines,
        [&](int form, const unsigned char* p, std::uint32_t length, std::unique_ptr<PairItem[]>& items, int& count,
            QString& error) {
            // The reverse of ReadSpectrumRecord: a record without phase is widened, each pair
            // getting 0 as its second value. That 0 does not show whether a phase was stored;
            // header.Type does.
            if (header.Type & DynRecordHeader::kTypePhase)
                return UnpackSpectrumPhaseItems(form, p, length, items, count, &error);
            std::unique_ptr<ValueItem[]> values;
            if (!UnpackValueItems(form, p, length, values, count, &error))
                return false;
            ConvertItems(values, count, items,
                         [](const ValueItem& value) { return PairItem{value.Value, 0.0f, value.Status}; });
            return true;
        });
}

bool I_Db::ReadTimeRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                          ValueItem*& samples)
{
    return ReadRecordItems<ValueItem>(
        *this, cell, recordId, time, header, samples,
        [&](int form, const unsigned char* p, std::uint32_t length, std::unique_ptr<ValueItem[]>& items, int& count,
            QString& error) {
            if (header.Type != 0) {
                error = QStringLiteral("its Type %1 is not a time waveform's.").arg(header.Type);
                return false;
            }
            return UnpackValueItems(form, p, length, items, count, &error);
        });
}

bool I_Db::ReadOrbitRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                           PairItem*& items)
{
    return ReadRecordItems<PairItem>(
        *this, cell, recordId, time, header, items,
        [&](int form, const unsigned char* p, std::uint32_t length, std::unique_ptr<PairItem[]>& out, int& count,
            QString& error) {
            // The time, orbit, KRYL and order writers all store Type 0, so this check does not
            // tell those records apart; the caller must know what the cell holds.
            if (header.Type != 0) {
                error = QStringLiteral("its Type %1 is not an orbit's.").arg(header.Type);
                return false;
            }
            return UnpackPairItems(form, p, length, out, count, &error);
        });
}

// Picks the counting call by the cell's kind. A kind in no branch returns false with count 0,
// which callers must tell from a true result with count 0, an empty cell.
bool I_Db::GetRecordCount(CDataCell* cell, int& count)
{
    count = 0;
    if (!cell)
        return false;
    const int kind = cell->GetKind();
    if (IsStaticKind(kind))
        return CountStatValues(cell, count);
    if (IsDynamicKind(kind))
        return CountDynRecords(cell, count);
    if (kind == 16) {
        // Kind 16 is counted by listing its rows. The array is released whether or not the listing
        // succeeded, so rows starts as null, which delete[] accepts.
        RecordRow* rows = nullptr;
        int rowCount = 0;
        const bool ok = ListRecordRows(cell, rows, rowCount);
        delete[] rows;
        if (ok)
            count = rowCount;
        return ok;
    }
    if (kind == 19)
        return CountBinRecords(cell->ID, 0, count);
    return false;
}

// Deletes first and then counts what is left, so the flag follows the table and not the number of
// IDs passed in. Deleting 3 of 3 records clears it; with 2 left it stays set.
bool I_Db::DeleteDynRecords(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress, double from,
                            double to)
{
    if (!cell)
        return false;
    if (!DeleteDynRecordsByIds(cell, recordIds, count, progress, from, to))
        return false;
    int remaining = 0;
    // When the count fails the flag keeps its value, as nothing is known about the remaining
    // records.
    if (GetRecordCount(cell, remaining)) {
        const bool hasData = remaining > 0;
        if (hasData != bool(cell->DbFlags & kCellFlagHasData)) {
            cell->DbFlags = hasData ? (cell->DbFlags | kCellFlagHasData) : (cell->DbFlags & ~kCellFlagHasData);
            cell->SaveToDb();
        }
    }
    cell->DropDataCache();
    return cell->SaveToDb();
}
