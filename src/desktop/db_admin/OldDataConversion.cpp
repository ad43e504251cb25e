/*
 * Moves bands, limits and measured data of the old cells into the target database. ReadDataKeys
 * runs first and gathers what the other steps look up: record idents with their times, the first
 * header of each cell, the parts per cell in StaticTable and the band sets in use. Bands and
 * static limits are then set while cells are converted, and ConvertData afterwards streams the
 * values and records row by row. Records go to ConvertRecord in time order within a cell, whatever
 * order the table gives. A long value that was cut short sets the stop text and ends the read.
 */
#include "db_admin/OldDbConverter.h"

#include "db_admin/ConversionLog.h"
#include "db_admin/PvxDb.h"
#include "db_server/ServerBind.h"
#include "common/DataPaths.h"
#include "common/NumericHelpers.h"
#include "common/SharedBuffer.h"
#include "model/BandXml.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

using namespace olddb;

namespace {

// Marks a missing value or speed in the target's records.
constexpr double kNoValue = std::numeric_limits<double>::max();
// Marks a missing speed in old records.
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr int kOldStaticSize = 32;
constexpr int kBandHeaderSize = 130;
constexpr int kBandRecordSize = 166;
constexpr int kRecordHeaderSize = 130;
// The most that is read of one record's Data; ConvertRecord logs a record with a negative length
// as too long and goes on to the next.
constexpr int kRecordDataSize = 2000000;
// Items converted from one record may need at most this much.
constexpr std::int64_t kMaxItemBytes = CSharedBuffer::kSharedBufferLimit;
constexpr double kSqrt2 = std::numbers::sqrt2;

// Data flags of an old record header (the word at 0).
constexpr uint32_t kDataComplex = 0x1;
// The data lists only some lines of a spectrum, each with its line number.
constexpr uint32_t kDataSparse = 0x10;
// Order items take 52 bytes and carry their own frequency, instead of 16 without one.
constexpr uint32_t kDataLongOrder = 0x100;
constexpr uint32_t kRecordKRYL = 1u << 16;
constexpr uint32_t kRecordOrbit = 1u << 17;

// Limits of the band and cell flags bits 0 to 3, each an (a, b) pair.
struct PairOffsets
{
    int bit0, bit1, bit2, bit3;
};
constexpr PairOffsets kCellPairs{74, 90, 106, 122};
// Band records store the pair of bit 2 before that of bit 1, unlike the cell header, so one table
// cannot be had from the other by a fixed shift.
constexpr PairOffsets kBandPairs{20, 52, 36, 68};

double PairValue(const unsigned char* at, double factor)
{
    // The pair is reduced to its length, which loses the sign; either part being negative makes
    // the result negative. With factor 1 the pair (3, 4) gives 5 and (-3, 4) gives -5.
    const double a = F64(at);
    const double b = F64(at + 8);
    const double value = std::hypot(a, b) * factor;
    return a < 0.0 || b < 0.0 ? -value : value;
}

// The pack's limits in the old order and one alarm id more than limits.
void FillLimits(LimitsPack& pack, uint32_t flags, const unsigned char* base, const PairOffsets& at, double factor)
{
    // The order of the calls is the result: all four bits give the limits of bits 1, 0, 2 and 3
    // with the alarm ids 4, 2, 1, 2, 4.
    auto add = [&](int offset, int alarm) {
        pack.limits.Add(new SDS_DOUBLE(PairValue(base + offset, factor)));
        pack.alarmId.Add(new SDS_INT(alarm));
    };
    if (flags & 2)
        add(at.bit1, 4);
    if (flags & 1)
        add(at.bit0, 2);
    // Added whatever the flags are. It separates the ids of bits 1 and 0 from those of bits 2 and
    // 3 and makes one id more than limits; without any flag it stands alone.
    pack.alarmId.Add(new SDS_INT(1));
    if (flags & 4) {
        pack.limits.Add(new SDS_DOUBLE(PairValue(base + at.bit2, factor)));
        pack.alarmId.Add(new SDS_INT(2));
    }
    if (flags & 8) {
        pack.limits.Add(new SDS_DOUBLE(PairValue(base + at.bit3, factor)));
        pack.alarmId.Add(new SDS_INT(4));
    }
}

// The old local date and time of a 32-byte value; false for a date no FILETIME has.
bool OldValueTime(const unsigned char* v, FILETIME& time)
{
    // The seven 16-bit fields take the first 14 bytes, so the measured values of each record start
    // at offset 14.
    SYSTEMTIME st;
    st.wYear = U16(v);
    st.wMonth = U16(v + 2);
    st.wDay = U16(v + 4);
    st.wHour = U16(v + 6);
    st.wMinute = U16(v + 8);
    st.wSecond = U16(v + 10);
    st.wMilliseconds = U16(v + 12);
    return SystemTimeToFileTime(st, time);
}

// The values of the old static records in bytes whose time is valid: each
// with its time, the rest from fill(record, value).
template <class Fill>
std::vector<StatValue> OldStaticValues(const std::vector<unsigned char>& bytes, Fill fill)
{
    std::vector<StatValue> values;
    values.reserve(bytes.size() / kOldStaticSize);
    // A tail shorter than one record is ignored: 70 bytes give two values and leave 6 unused.
    for (std::size_t at = 0; at + kOldStaticSize <= bytes.size(); at += kOldStaticSize) {
        const unsigned char* v = bytes.data() + at;
        FILETIME time;
        // A value with an impossible date is dropped alone, and the following ones still convert.
        if (!OldValueTime(v, time))
            continue;
        StatValue value;
        value.Time = int64_t(FileTimeToTicks(time));
        fill(v, value);
        values.push_back(value);
    }
    return values;
}

// Codes other than 2, 4 and 6 all take window 1.
int SpectrumWindow(int code)
{
    switch (code) {
    case 2: return 2;
    case 4: return 4;
    case 6: return 3;
    default: return 1;
    }
}

float PhaseDegrees(double re, double im)
{
    float phase = 0.0f;
    // atan2 also handles a zero real part: re 0 and im 1 give 90 degrees.
    SetPhaseDeg(phase, float(std::atan2(im, re) * 180.0 / std::numbers::pi));
    return phase;
}

} // namespace

// Builds one band and one limits pack for each old band record of the set the row refers to. The
// sets were loaded by ReadDataKeys, and a reference without a set leaves the cell unchanged. Band
// and pack are linked by the band's guid.
void COldDbConverter::ConvertBands(CellRow& row)
{
    if (!row.cell || row.RefDataId == 0)
        return;
    const auto set = m_bands.find(row.RefDataId);
    if (set == m_bands.end())
        return;
    const unsigned char* header = set->second.header.data();
    const int32_t count = I32(header + 28);
    // The product is taken in 64 bits, as a damaged count could overflow 32. A count that needs
    // more than the item limit gives no bands at all.
    if (count <= 0 || std::int64_t(count) * kBandRecordSize > kMaxItemBytes)
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(set->second.data.constData());
    // A negative length counts as nothing read, which leaves no records below.
    const int got = std::max(0, set->second.length);
    const int prefixCode = int(U32(header + 4) >> 8 & 0xF);
    const double factor = PrefixFactorOfCode(prefixCode);
    UnitDesc unit;
    int prefix = UP_None;
    // Without a known prefix code the unit is not touched, and the packs keep their initial one.
    const bool unitMapped = PrefixIndexOfCode(prefixCode, prefix);
    if (unitMapped)
        unit = MakeUnitDescFromLegacyId(I32(header + 8), prefix);

    BandList bands;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Only whole records that were really read.
    const int records = std::min(int(count), got / kBandRecordSize);
    for (int i = 0; i < records; ++i) {
        const unsigned char* r = data + std::size_t(i) * kBandRecordSize;
        const uint32_t flags = U32(r);
        auto band = std::make_unique<BandXml>();
        band->guid = CreateGuidString();
        const char* text = reinterpret_cast<const char*>(r + 148);
        // The name fills the last 18 bytes of the 166-byte record. It may lack a terminator, and
        // the bounded search keeps it from running into the next record.
        band->name = platform::MultiByteToWide(QByteArray(text, int(std::find(text, text + 18, '\0') - text)),
                                               platform::CP_ACP);
        band->min = F64(r + 4);
        band->max = F64(r + 12);
        // Bands and packs number their detection differently: bit 24 gives 7 here but 2 in the
        // pack below.
        band->detectTp = (flags & (1u << 24)) ? 7 : 1;
        band->unit = (flags & (1u << 16)) ? 5 : 1;
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->bandGuid = band->guid;
        pack->name = band->name;
        pack->stateGuid.clear();
        if (unitMapped)
            pack->unit = unit;
        pack->detectTp = (flags & (1u << 24)) ? 2 : 1;
        pack->ignore = 0;
        FillLimits(*pack, flags, r, kBandPairs, factor);
        bands.push_back(std::move(band));
        packs.push_back(std::move(pack));
    }
    row.cell->SetBands(bands);
    row.cell->SetLimitPacks(std::move(packs));
}

// Gives a static cell its limits packs, taken from the cell header. The unit is asked from the
// cell and not decoded again, since the Make functions have already chosen it.
void COldDbConverter::ConvertStaticLimits(CellRow& row)
{
    if (!row.cell || !m_limitsPossible)
        return;
    // The low four bits call for the absolute pack and the high four for the relative one. With
    // neither, SetLimitPacks is not called and the cell keeps what it has.
    const int flags = row.Header[2];
    UnitDesc unit;
    row.cell->GetUnit(unit);
    const double factor = CellValueFactor(row.Header);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    auto make = [&](const char* name) {
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = QString::fromLatin1(name);
        pack->unit = unit;
        FillLimits(*pack, uint32_t(flags & 0x0F), row.Header, kCellPairs, factor);
        packs.push_back(std::move(pack));
    };
    if (flags & 0x0F)
        make("PVX_ABS");
    if (flags & 0xF0)
        make("PVX_REL");
    if (!packs.empty())
        row.cell->SetLimitPacks(std::move(packs));
}

// Scales and stores the old static values of a cell. The prefix factor and the gain multiply
// before the offset is added, so a raw 2 with factor 0.001, gain 10 and offset 1 becomes 1.02.
void COldDbConverter::ConvertStaticValues(CellRow& row, const std::vector<unsigned char>& bytes, bool centreLine)
{
    const double factor = CellValueFactor(row.Header);
    const double gain = F64(row.Header + 10);
    const double offset = F64(row.Header + 18);
    const uint8_t instrument = uint8_t(InstrumentIdOf(row.InstrumentType));
    std::vector<StatValue> values = OldStaticValues(bytes, [&](const unsigned char* v, StatValue& value) {
        // Centre-line records hold three floats at 14, 18 and 22: two DC values and a speed. The
        // others hold two doubles at 14 and 22 and no speed.
        if (centreLine) {
            const float v3 = F32(v + 22);
            value.Value = 0.0;
            value.Value2 = 0.0;
            // A missing speed becomes 0 for centre-line values, whereas the other kinds get the
            // missing-value mark.
            value.SpeedHz = v3 == kFloatMax ? 0.0 : double(v3);
            value.DcA = double(F32(v + 14)) * factor * gain + offset;
            value.DcB = double(F32(v + 18)) * factor * gain + offset;
        } else {
            value.Value = F64(v + 14) * factor * gain + offset;
            value.Value2 = F64(v + 22) * factor * gain + offset;
            value.SpeedHz = kNoValue;
        }
        value.Mark = instrument;
    });
    if (values.empty())
        return;
    int count = int(values.size());
    if (!m_target.SaveStatValues(row.cell, values.data(), count, m_reader.GetInfoWnd(), 0.0, 100.0))
        StoreFailed(QStringLiteral("Cannot store the values of"), row.cell);
}

namespace {

// The cells whose old rows hold static values: the trend kinds, and the APS
// cells of data type 14.
bool HasStaticValues(const CellRow& row)
{
    // Rows that did not become a cell end here, so callers need no null check of their own.
    if (!row.cell)
        return false;
    switch (row.cell->GetKind()) {
    case DCK_Wideband:
    case DCK_EnvWideband:
    case DCK_Manual:
    case DCK_DC:
    case DCK_SMAX:
    case DCK_Speed:
    case DCK_SpeedProc:
    case DCK_CL: return true;
    case DCK_APS: return row.DataType == 14;
    default: return false;
    }
}

} // namespace

// Both value passes, over TreeBase and over StaticTable, end here with the complete bytes of one
// cell.
void COldDbConverter::ConvertStaticBytes(CellRow& row, const std::vector<unsigned char>& bytes)
{
    if (!HasStaticValues(row))
        return;
    if (row.cell->GetKind() != DCK_APS) {
        ConvertStaticValues(row, bytes, row.cell->GetKind() == DCK_CL);
        return;
    }
    // Values of these cells are taken as stored, without factor, gain or offset. They also mark a
    // missing speed by 0 and not by the largest float.
    std::vector<StatValue> values = OldStaticValues(bytes, [](const unsigned char* v, StatValue& value) {
        value.Value = double(F32(v + 14));
        value.Value2 = double(F32(v + 18));
        const float v3 = F32(v + 22);
        value.SpeedHz = v3 == 0.0f ? kNoValue : double(v3);
    });
    int count = int(values.size());
    if (count > 0 && !m_target.SaveStatValues(row.cell, values.data(), count, m_reader.GetInfoWnd(), 0.0, 100.0))
        StoreFailed(QStringLiteral("Cannot store the values of"), row.cell);
}

namespace {

// Tells which cells take rows of DynamicData. For APS cells the data type decides: 8 means records
// here, 14 static values in HasStaticValues.
bool HasRecords(const CellRow& row)
{
    if (!row.cell)
        return false;
    switch (row.cell->GetKind()) {
    case DCK_APS: return row.DataType == 8;
    case DCK_Spec:
    case DCK_EnvSpec:
    case DCK_Time:
    case DCK_EnvTime:
    case DCK_Orbit:
    case DCK_Order:
    case DCK_KRYL: return true;
    default: return false;
    }
}

QString CutShort(const QString& table, int ident, int got, std::int64_t needed)
{
    return QStringLiteral("%1: the long binary value of row %2 is cut short (%3 of %4 bytes)")
        .arg(table)
        .arg(ident)
        .arg(got)
        .arg(needed);
}

} // namespace

// Null for an unknown ident. The pointer goes into the row vector, so it is valid only while no
// rows are added or removed.
CellRow* COldDbConverter::CellOfIdent(int ident)
{
    const auto it = m_cellMap.find(ident);
    return it == m_cellMap.end() ? nullptr : &m_cellRows[it->second];
}

// The first pass over the data tables, without the measured data itself. It must come before the
// cells are converted, because DynamicKindOfRow needs the first headers and ConvertBands the band
// sets. The part counts and record places serve the value passes later.
bool COldDbConverter::ReadDataKeys()
{
    // Should an ident occur twice, emplace keeps the first row and the second is never found by
    // ident.
    m_cellMap.clear();
    for (std::size_t i = 0; i < m_cellRows.size(); ++i)
        m_cellMap.emplace(m_cellRows[i].Ident, i);

    // Records: ident, cell and time only; the first header of a cell names its kind.
    int32_t ident = 0, cellId = 0, msec = 0;
    DbTimestamp time;
    unsigned char header[kRecordHeaderSize] = {};
    std::size_t order = 0;
    m_records.clear();
    m_firstHeaders.clear();
    qsizetype mark = GetConversionLog().size();
    if (!m_reader.SelectEachRow(QStringLiteral("DynamicData"),
                                {QStringLiteral("Ident"), QStringLiteral("CellId"), QStringLiteral("DataTime"),
                                 QStringLiteral("mSec"), QStringLiteral("Header")},
                                {srv::IntCol(ident), srv::IntCol(cellId), srv::TimeCol(time), srv::IntCol(msec),
                                 srv::BytesCol(header, kRecordHeaderSize)},
                                [&] {
                                    // The first header in reading order, taken before the sort
                                    // below; it need not belong to the earliest record.
                                    if (!m_firstHeaders.count(cellId))
                                        std::copy(std::begin(header), std::end(header),
                                                  m_firstHeaders[cellId].begin());
                                    // The running number counts the rows of the whole table, not
                                    // those of the cell. ConvertDynamicData counts the same way to
                                    // recognise a row by its position.
                                    m_records[cellId].keys.push_back({ident, TimestampToTimeValue(time), order++});
                                    return true;
                                }))
        return ReadFailed(QStringLiteral("Cannot read the records (DynamicData)"), mark);
    m_recordCount = order;
    // In time order, as the old ORDER BY DataTime gave them; a cell's records
    // of one time as they were read.
    m_recordPlace.assign(m_recordCount, 0);
    // Maps each row's reading position to its place within its cell. If a cell's rows 0 and 1 were
    // taken at 10:00 and 9:00, their places are 1 and 0. The mSec column takes no part in the
    // sort.
    for (auto& [id, records] : m_records) {
        std::stable_sort(records.keys.begin(), records.keys.end(),
                         [](const RecordKey& a, const RecordKey& b) { return a.time < b.time; });
        for (std::size_t k = 0; k < records.keys.size(); ++k)
            m_recordPlace[records.keys[k].order] = k;
    }

    int32_t size = 0;
    m_staticParts.clear();
    mark = GetConversionLog().size();
    if (!m_reader.SelectEachRow(QStringLiteral("StaticTable"),
                                {QStringLiteral("Ident"), QStringLiteral("CellId"), QStringLiteral("DataSize")},
                                {srv::IntCol(ident), srv::IntCol(cellId), srv::IntCol(size)}, [&] {
                                    // The number of parts tells ConvertStaticTableValues when a
                                    // cell is complete.
                                    ++m_staticParts[cellId];
                                    return true;
                                }))
        return ReadFailed(QStringLiteral("Cannot read the static values (StaticTable)"), mark);

    // Bands are few beside the measured data and each is needed by its cell in the
    // cell stage: the sets the cells refer to are held.
    std::set<int> wanted;
    for (const CellRow& row : m_cellRows)
        if (row.RefDataId != 0)
            wanted.insert(row.RefDataId);
    m_bands.clear();
    if (wanted.empty())
        return true;
    BandSet set;
    QString name;
    mark = GetConversionLog().size();
    if (!m_reader.SelectEachRow(QStringLiteral("BandData"),
                                {QStringLiteral("Ident"), QStringLiteral("Header"), QStringLiteral("Name"),
                                 QStringLiteral("Data")},
                                {srv::IntCol(ident), srv::BytesCol(set.header.data(), kBandHeaderSize),
                                 srv::TextCol(name), srv::LongBytesCol(set.data, int(kMaxItemBytes), &set.length)},
                                [&] {
                                    // This test precedes the length check, so a cut value in a set
                                    // that no cell uses does not stop the conversion.
                                    if (!wanted.count(ident) || m_bands.count(ident))
                                        return true;
                                    const int32_t count = I32(set.header.data() + 28);
                                    const std::int64_t needed = std::int64_t(std::max(0, count)) * kBandRecordSize;
                                    // A negative length is not taken as cut; ConvertBands later
                                    // treats such a set as empty.
                                    if (set.length >= 0 && set.length < needed) {
                                        m_stopText = CutShort(QStringLiteral("BandData"), ident, set.length, needed);
                                        return false;
                                    }
                                    // Stores a copy, since the columns are bound to the one set
                                    // that the next row overwrites.
                                    m_bands.emplace(ident, set);
                                    return true;
                                }))
        return ReadFailed(QStringLiteral("Cannot read the bands (BandData)"), mark);
    return true;
}

// Converts the values kept in the cell rows themselves. It reads TreeBase again, row by row, so
// that only one cell's long data is held at a time.
bool COldDbConverter::ConvertTreeBaseValues()
{
    // Cells whose values are in StaticTable do not use their own Data.
    int32_t ident = 0;
    QByteArray data;
    int length = 0;
    std::vector<unsigned char> bytes;
    std::set<int> done;
    int index = 0;
    const int count = int(m_cellRows.size());
    const qsizetype mark = GetConversionLog().size();
    const bool read = m_reader.SelectEachRow(
        QStringLiteral("TreeBase"), {QStringLiteral("Ident"), QStringLiteral("Data")},
        {srv::IntCol(ident), srv::LongBytesCol(data, int(kMaxItemBytes), &length)}, [&] {
            // The table can give more rows than were kept as cells; the minimum stops the progress
            // from passing the total.
            ShowStage(QStringLiteral("Data... %d/%d"), std::min(index++, count), count);
            CellRow* row = CellOfIdent(ident);
            // The insert comes last in the test, so only rows of wanted cells are noted, and an
            // ident that turns up again is not stored twice.
            if (!row || !HasStaticValues(*row) || !done.insert(ident).second)
                return true;
            // Either sign is enough: the status bit of the row or parts really found in
            // StaticTable.
            if ((row->Status & kStatusStaticTable) || m_staticParts.count(ident))
                return true;
            if (row->StaticDataSize <= 0 || row->StaticDataSize > kMaxItemBytes)
                return true;
            if (length >= 0 && length < row->StaticDataSize) {
                m_stopText = CutShort(QStringLiteral("TreeBase"), ident, length, row->StaticDataSize);
                return false;
            }
            const auto* d = reinterpret_cast<const unsigned char*>(data.constData());
            // The declared size bounds the copy from above and the data really read bounds it as
            // well, so neither can cause a read past the buffer.
            bytes.assign(d, d + std::min<qsizetype>(data.size(), row->StaticDataSize));
            ConvertStaticBytes(*row, bytes);
            CommitAndBegin();
            return !Stopped();
        });
    // ReadFailed is called only when the read itself returned false, which includes a callback
    // that stopped it.
    return read || ReadFailed(QStringLiteral("Cannot read the values of the cells (TreeBase)"), mark);
}

// Joins the parts of each cell and converts them when the last has come. The counts from
// ReadDataKeys must be of the same table, as they alone tell which part is the last.
bool COldDbConverter::ConvertStaticTableValues()
{
    // A cell's parts in the order they were read, joined; the parts of a cell
    // wait until its last one came.
    std::map<int, std::pair<int, std::vector<unsigned char>>> pending;
    int32_t ident = 0, cellId = 0, size = 0;
    QByteArray data;
    int length = 0;
    const qsizetype mark = GetConversionLog().size();
    const bool read = m_reader.SelectEachRow(
        QStringLiteral("StaticTable"),
        {QStringLiteral("Ident"), QStringLiteral("CellId"), QStringLiteral("DataSize"), QStringLiteral("Data")},
        {srv::IntCol(ident), srv::IntCol(cellId), srv::IntCol(size),
         srv::LongBytesCol(data, int(kMaxItemBytes), &length)},
        [&] {
            CellRow* row = CellOfIdent(cellId);
            if (!row || !HasStaticValues(*row))
                return true;
            auto& [seen, bytes] = pending[cellId];
            // Counted before the size is looked at: an empty or oversized part adds no bytes, but
            // without counting it the cell would never reach its number of parts.
            ++seen;
            if (size > 0 && std::int64_t(bytes.size()) + size <= kMaxItemBytes) {
                if (length >= 0 && length < size) {
                    m_stopText = CutShort(QStringLiteral("StaticTable"), ident, length, size);
                    return false;
                }
                const auto* d = reinterpret_cast<const unsigned char*>(data.constData());
                bytes.insert(bytes.end(), d, d + std::min<qsizetype>(data.size(), size));
            }
            // With three parts counted for a cell, the first two only join their bytes and the
            // third goes on to convert all of them.
            if (seen < m_staticParts[cellId])
                return true;
            ConvertStaticBytes(*row, bytes);
            // The bytes are a reference into this entry, so it may be erased only after they were
            // converted.
            pending.erase(cellId);
            CommitAndBegin();
            return !Stopped();
        });
    return read || ReadFailed(QStringLiteral("Cannot read the static values (StaticTable)"), mark);
}

// The second pass over DynamicData, now with the measured data. Each cell has a next place to
// convert: the record of that place goes out at once, later ones are held, and each conversion
// releases those that directly follow. The cell stays in time order although the table is read
// only once here.
bool COldDbConverter::ConvertDynamicData()
{
    RecordIn in;
    int32_t cellId = 0;
    std::size_t order = 0;
    int index = 0;
    const int count = int(m_recordCount);
    const qsizetype mark = GetConversionLog().size();
    const bool read = m_reader.SelectEachRow(
        QStringLiteral("DynamicData"),
        {QStringLiteral("Ident"), QStringLiteral("CellId"), QStringLiteral("DataTime"), QStringLiteral("mSec"),
         QStringLiteral("Header"), QStringLiteral("Data")},
        {srv::IntCol(in.ident), srv::IntCol(cellId), srv::TimeCol(in.time), srv::IntCol(in.msec),
         srv::BytesCol(in.header.data(), kRecordHeaderSize), srv::LongBytesCol(in.data, kRecordDataSize, &in.length)},
        [&] {
            ShowStage(QStringLiteral("Data... %d/%d"), std::min(index++, count), count);
            // Every row advances the count, even one skipped below, or the positions would no
            // longer match those of ReadDataKeys.
            const std::size_t place = order++;
            CellRow* row = CellOfIdent(cellId);
            const auto records = m_records.find(cellId);
            if (!row || !HasRecords(*row) || records == m_records.end())
                return true;
            CellRecords& r = records->second;
            // An ended cell takes no more records, though its rows still come by.
            if (r.ended)
                return true;
            // The second pass gives the rows in the order of the first; should it
            // not, the record is found by its ident.
            std::size_t position = place < m_recordPlace.size() ? m_recordPlace[place] : r.keys.size();
            if (position >= r.keys.size() || r.keys[position].ident != in.ident) {
                const auto found = std::find_if(r.keys.begin(), r.keys.end(),
                                                [&](const RecordKey& k) { return k.ident == in.ident; });
                if (found == r.keys.end())
                    return true;
                position = std::size_t(found - r.keys.begin());
            }
            // A place already converted or already waiting means the same record came twice; the
            // repeat is ignored.
            if (position < r.next || r.waiting.count(position))
                return true;
            // The record is copied into the waiting list because the bound columns are overwritten
            // by the next row. If the places come as 1 and then 0, the first row waits here and
            // the second converts both.
            if (position != r.next) {
                // Read before its turn: it waits for the records before it.
                r.waiting.emplace(position, in);
                return true;
            }
            // False means that this cell is finished, not that the whole read has failed; only
            // Stopped() ends the read for all cells.
            bool going = ConvertRecord(*row, in);
            ++r.next;
            while (going && !Stopped()) {
                const auto waiting = r.waiting.find(r.next);
                if (waiting == r.waiting.end())
                    break;
                going = ConvertRecord(*row, waiting->second);
                r.waiting.erase(waiting);
                ++r.next;
            }
            if (!going) {
                r.ended = true;
                r.waiting.clear();
            }
            // The collected APS values can be large and serve only their own cell, so their memory
            // is given back as soon as the cell is done.
            if (r.ended || r.next >= r.keys.size()) {
                r.apsValues.clear();
                r.apsValues.shrink_to_fit();
                CommitAndBegin();
            }
            return !Stopped();
        });
    if (!read)
        ReadFailed(QStringLiteral("Cannot read the records (DynamicData)"), mark);
    // Records whose predecessor the second read did not give again still go, in order.
    for (auto& [id, r] : m_records) {
        // After a failed read the row is null for every cell, so the waiting records are dropped
        // without being converted.
        CellRow* row = read ? CellOfIdent(id) : nullptr;
        for (auto it = r.waiting.begin(); row && !r.ended && !Stopped() && it != r.waiting.end(); ++it)
            r.ended = !ConvertRecord(*row, it->second);
        r.waiting.clear();
    }
    if (read && !Stopped())
        CommitAndBegin();
    return read && !Stopped();
}

bool COldDbConverter::ConvertData()
{
    // The order matters for the shortcut: a failure or stop in one pass keeps the later ones from
    // starting.
    return ConvertTreeBaseValues() && ConvertStaticTableValues() && ConvertDynamicData() && !Stopped();
}

// Converts one old record by the kind of its cell and stores it. True means go on with the cell's
// next record, also when this one was skipped as too large or empty. False ends the cell: the
// record is of another kind, was cut short, or could not be stored.
bool COldDbConverter::ConvertRecord(CellRow& row, const RecordIn& record)
{
    CDataCell* cell = row.cell;
    CellRecords& state = m_records[row.Ident];
    if (record.length < 0) {
        AppendConversionLog(QStringLiteral("%1 - record %2 is too long").arg(cell->GetPath(false)).arg(record.ident));
        return true;
    }
    DbTimestamp stamp = record.time;
    // The fraction counts billionths of a second, so 250 ms become 250000000. The clamp keeps a
    // damaged column from giving a second or more, or a negative number that would wrap.
    stamp.fraction = uint32_t(std::clamp(record.msec, 0, 999)) * 1000000u;
    const FILETIME time = TimestampToFileTime(stamp);
    const unsigned char* h = record.header.data();
    const auto* d = reinterpret_cast<const unsigned char*>(record.data.constData());
    const int got = record.length;
    const int kind = cell->GetKind();
    const int32_t instrument = InstrumentIdOf(row.InstrumentType);
    const uint32_t flags = U32(h);
    const uint32_t word = U32(h + 4);
    const double factor = PrefixFactorOfCode(int(word >> 8 & 0xF));
    // A negative count in a damaged header becomes 0, so it can size no buffer below.
    const int32_t items = std::max(0, I32(h + 28));
    const double step = F64(h + 32);
    const int avg = I16(h + 50);
    const double rpm = F64(h + 58);
    // 3000 rpm become 50 Hz, while a speed of 0 is stored as missing.
    const double speedHz = rpm / 60.0 == 0.0 ? kNoValue : rpm / 60.0;

    DynRecordHeader header;
    header.Speed_Hz = speedHz;
    header.Instrument = instrument;
    int recordId = 0;
    // Checks the size of the converted items, which differs from the old size that cut() compares.
    // The 64-bit product cannot overflow for a 32-bit count.
    auto fits = [&](std::int64_t n, int size) { return n * size <= kMaxItemBytes; };
    // The bytes the header says the items take; a shorter value was cut.
    auto cut = [&](std::int64_t bytes) {
        // Setting the stop text reaches beyond this cell, so each caller returns false at once
        // after a cut.
        if (got >= bytes)
            return false;
        m_stopText = CutShort(QStringLiteral("DynamicData"), record.ident, got, bytes);
        return true;
    };
    // Never more items than whole ones in the bytes read: 600 bytes hold at most 100 items of 6.
    auto available = [&](int oldSize) { return std::min<std::int64_t>(items, got / oldSize); };
    // A waveform record of another kind than the cell's ends the cell's conversion.
    auto otherKind = [&](bool other, const char* text) {
        if (other)
            AppendConversionLog(QStringLiteral("%1 - %2").arg(cell->GetPath(false), QLatin1String(text)));
        return other;
    };
    auto waveHeader = [&](std::int64_t n, double stepScale, int average) {
        header.DataLength = int32_t(n);
        // The scale is 1000 for samples and 2000 for pairs, so an old step of 0.0005 is stored as
        // 0.5 or 1.
        header.DataStep = step * stepScale;
        header.Avg = average;
    };
    auto stored = [&](bool ok) {
        if (!ok)
            StoreFailed(QStringLiteral("Cannot store a record of"), cell);
        return ok;
    };

    if (kind == DCK_Time || kind == DCK_EnvTime) {
        if (otherKind(word & (kRecordKRYL | kRecordOrbit), "Orbit or KRYL in TimeDataCell"))
            return false;
        if (!fits(items, kValueItemSize))
            return true;
        if (cut(std::int64_t(items) * 6))
            return false;
        const std::int64_t n = available(6);
        std::vector<ValueItem> samples(static_cast<std::size_t>(n));
        // An old sample takes 6 bytes, of which the float in the first four is used.
        for (std::int64_t i = 0; i < n; ++i)
            samples[std::size_t(i)].Value = DoubleToFloat(double(F32(d + i * 6)) * factor);
        waveHeader(n, 1000.0, avg);
        return stored(m_target.SaveTimeRecord(cell, recordId, time, header, samples.data()));
    }
    if (kind == DCK_Orbit) {
        if (otherKind(!(word & kRecordOrbit), "KRYL or TimeData in TimeDataCell"))
            return false;
        if (!fits(items, kPairItemSize))
            return true;
        if (cut(std::int64_t(items) * 10))
            return false;
        const std::int64_t n = available(10);
        std::vector<PairItem> points(static_cast<std::size_t>(n));
        // An orbit point takes 10 bytes with its two floats at 0 and 4; the last two bytes are not
        // read.
        for (std::int64_t i = 0; i < n; ++i) {
            points[std::size_t(i)].Value1 = DoubleToFloat(double(F32(d + i * 10)) * factor);
            points[std::size_t(i)].Value2 = DoubleToFloat(double(F32(d + i * 10 + 4)) * factor);
        }
        waveHeader(n, 1000.0, avg);
        return stored(m_target.SaveOrbitRecord(cell, recordId, time, header, points.data()));
    }
    if (kind == DCK_KRYL) {
        if (otherKind(!(word & kRecordKRYL), "Time or Orbit Data in KRYLDataCell"))
            return false;
        if (!fits(items / 2, kPairItemSize))
            return true;
        if (cut(std::int64_t(items / 2) * 12))
            return false;
        // The header counts single samples, two of 6 bytes to a pair. An odd last sample is left
        // out: 7 items give 3 pairs.
        const std::int64_t n = std::min<std::int64_t>(items / 2, got / 12);
        std::vector<PairItem> pairs(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) {
            const float a = DoubleToFloat(double(F32(d + i * 12)) * factor);
            const float b = DoubleToFloat(double(F32(d + i * 12 + 6)) * factor);
            // The smaller value goes first whichever way round the old pair was stored.
            pairs[std::size_t(i)].Value1 = std::min(a, b);
            pairs[std::size_t(i)].Value2 = std::max(a, b);
        }
        // Min/max pairs: each stands for two samples.
        waveHeader(n, 2000.0, 0);
        return stored(m_target.SaveKRYLRecord(cell, recordId, time, header, pairs.data()));
    }
    if (kind == DCK_Spec || kind == DCK_EnvSpec) {
        header.DataStep = step;
        header.FFTWindow = SpectrumWindow(U16(h + 52));
        if (flags & kDataComplex) {
            // A record that is both complex and sparse is not converted; the cell goes on with its
            // next one.
            if (flags & kDataSparse)
                return true;
            if (!fits(items, kPairItemSize))
                return true;
            if (cut(std::int64_t(items) * 10))
                return false;
            const std::int64_t n = available(10);
            if (n < 1)
                return true;
            std::vector<PairItem> lines(static_cast<std::size_t>(n));
            for (std::int64_t i = 0; i < n; ++i) {
                const double re = F32(d + i * 10);
                const double im = F32(d + i * 10 + 4);
                // The length of the complex value is scaled and divided by the root of two: (3, 4)
                // with factor 1 gives about 3.54. The phase needs neither step.
                lines[std::size_t(i)].Value1 = DoubleToFloat(std::hypot(re, im) * factor / kSqrt2);
                lines[std::size_t(i)].Value2 = PhaseDegrees(re, im);
            }
            header.DataLength = int32_t(n);
            return stored(m_target.SaveSpectrumRecordEx(cell, recordId, time, header, lines.data()));
        }
        if (!fits(items, kValueItemSize))
            return true;
        // Sized by the header's line count and not by the bytes read, because a sparse record
        // names only some lines; the others keep their initial value.
        std::vector<ValueItem> lines(static_cast<std::size_t>(items));
        float largest = 0.0f;
        if (flags & kDataSparse) {
            if (cut(std::max(0, I32(h + 92))))
                return false;
            // The word at 92 is the size of the entries in bytes. Each entry is a 16-bit line
            // number and a float, so 20 bytes hold 3 whole entries.
            const std::int64_t entriesIn = std::min<std::int64_t>(std::max(0, I32(h + 92)), got) / 6;
            for (std::int64_t e = 0; e < entriesIn; ++e) {
                const int line = U16(d + e * 6);
                const float amplitude = F32(d + e * 6 + 2);
                // The line number comes from the data and could lie past the end of the vector, so
                // such an entry is passed over.
                if (line >= items)
                    continue;
                largest = std::max(largest, amplitude);
                lines[std::size_t(line)].Value = DoubleToFloat(double(amplitude) * factor / kSqrt2);
            }
        } else {
            if (cut(std::int64_t(items) * 6))
                return false;
            const std::int64_t n = available(6);
            for (std::int64_t i = 0; i < n; ++i) {
                const float amplitude = F32(d + i * 6);
                largest = std::max(largest, amplitude);
                lines[std::size_t(i)].Value = DoubleToFloat(double(amplitude) * factor / kSqrt2);
            }
        }
        // A spectrum without one amplitude above zero is not stored, but it does not end the cell
        // either.
        if (items < 1 || !(largest > 0.0f))
            return true;
        header.DataLength = items;
        return stored(m_target.SaveSpectrumRecord(cell, recordId, time, header, lines.data()));
    }
    if (kind == DCK_Order) {
        const int oldSize = (flags & kDataLongOrder) ? 52 : 16;
        if (!fits(items, OrderItem::kStoredSize))
            return true;
        if (cut(std::int64_t(items) * oldSize))
            return false;
        const std::int64_t n = available(oldSize);
        std::vector<OrderItem> orders(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) {
            const unsigned char* item = d + i * oldSize;
            const double re = F32(item);
            const double im = F32(item + 4);
            OrderItem& o = orders[std::size_t(i)];
            o.Amplitude = DoubleToFloat(double(DoubleToFloat(std::sqrt(re * re + im * im))) * factor);
            o.Phase = PhaseDegrees(re, im);
            // Short items have no frequency of their own and take their order number, counted from
            // one.
            o.Frequency = (flags & kDataLongOrder) ? F32(item + 16) : float(i + 1);
        }
        header.DataLength = int32_t(n);
        header.Avg = avg;
        return stored(m_target.SaveOrderRecord(cell, recordId, time, header, orders.data()));
    }
    if (kind == DCK_APS) {
        // Items of 14 bytes have no time of their own and are spaced by the header's step; those
        // of 24 bytes carry their offset at 12.
        const int oldSize = flags == 0 ? 14 : 24;
        if (cut(std::int64_t(items) * oldSize))
            return false;
        const std::int64_t n = available(oldSize);
        // Each save below hands over the cell's whole list, so the values the target already holds
        // are loaded once, before the first record is added.
        if (!state.apsLoaded) {
            StatValue* storedValues = nullptr;
            int storedCount = 0;
            // A failed read that gave no array counts as an empty list. The array belongs to this
            // function and is deleted on both ways out.
            if (!m_target.ReadAllStatValues(cell, storedValues, storedCount, nullptr, 0.0, 100.0) && storedValues) {
                delete[] storedValues;
                return false;
            }
            state.apsValues.assign(storedValues, storedValues + storedCount);
            delete[] storedValues;
            state.apsLoaded = true;
        }
        const TimeValue base = FileTimeToTimeValue(time);
        for (std::int64_t i = 0; i < n; ++i) {
            const unsigned char* item = d + i * oldSize;
            const float speed = F32(item);
            const double amplitude = double(F32(item + 4)) * factor;
            // The stored angle is in radians: 1.5708 gives about 282.74 here and 90 after the
            // division. The product is a float on purpose of the test below, since the largest
            // float overflows to infinity here and is then recognised as missing.
            const float degrees = F32(item + 8) * 180.0f;
            const double phaseDeg = double(degrees) / std::numbers::pi;
            const double offsetMs = flags == 0 ? double(i) * step : double(F32(item + 12));
            StatValue value;
            value.Time = int64_t(FileTimeToTicks(TimeValueToFileTime(base + offsetMs)));
            // A missing or unusable amplitude or phase makes both parts missing, as neither can be
            // worked out without the other.
            if (std::fabs(amplitude) >= kNoValue || std::fabs(phaseDeg) >= kNoValue || std::isnan(phaseDeg)) {
                value.Value = kNoValue;
                value.Value2 = kNoValue;
            } else {
                const double radians = phaseDeg * std::numbers::pi / 180.0;
                // Length and angle become two components: an amplitude of 2 at 90 degrees gives
                // about 0 and 2.
                value.Value = amplitude * std::cos(radians);
                value.Value2 = amplitude * std::sin(radians);
            }
            value.SpeedHz = speed == kFloatMax ? 0.0 : FloatToDouble(speed) / 60.0;
            value.Flags = StatValue::kFlagPhasor;
            value.Mark = uint8_t(instrument);
            state.apsValues.push_back(value);
        }
        int storedCount = int(state.apsValues.size());
        const bool ok = m_target.SaveStatValues(cell, state.apsValues.data(), storedCount, m_reader.GetInfoWnd(), 0.0,
                                                100.0);
        // The list follows the count as it stands after the save, and the clamp keeps a negative
        // one from becoming a huge size.
        state.apsValues.resize(std::size_t(std::max(0, storedCount)));
        return stored(ok);
    }
    return true;
}
