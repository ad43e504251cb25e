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

using namespace olddb;

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr int kOldStaticSize = 32;
constexpr int kBandHeaderSize = 130;
constexpr int kBandRecordSize = 166;
constexpr int kRecordHeaderSize = 130;
constexpr int kRecordDataSize = 2000000;
// Items converted from one record may need at most this much.
constexpr std::int64_t kMaxItemBytes = CSharedBuffer::kSharedBufferLimit;
constexpr double kSqrt2 = std::numbers::sqrt2;

// Data flags of an old record header (the word at 0).
constexpr uint32_t kDataComplex = 0x1;
constexpr uint32_t kDataSparse = 0x10;
constexpr uint32_t kDataLongOrder = 0x100;
constexpr uint32_t kRecordKRYL = 1u << 16;
constexpr uint32_t kRecordOrbit = 1u << 17;

// Limits of the band and cell flags bits 0 to 3, each an (a, b) pair.
struct PairOffsets
{
    int bit0, bit1, bit2, bit3;
};
constexpr PairOffsets kCellPairs{74, 90, 106, 122};
constexpr PairOffsets kBandPairs{20, 52, 36, 68};

double PairValue(const unsigned char* at, double factor)
{
    const double a = F64(at);
    const double b = F64(at + 8);
    const double value = std::hypot(a, b) * factor;
    return a < 0.0 || b < 0.0 ? -value : value;
}

// The pack's limits in the old order and one alarm id more than limits.
void FillLimits(LimitsPack& pack, uint32_t flags, const unsigned char* base, const PairOffsets& at, double factor)
{
    auto add = [&](int offset, int alarm) {
        pack.limits.Add(new SDS_DOUBLE(PairValue(base + offset, factor)));
        pack.alarmId.Add(new SDS_INT(alarm));
    };
    if (flags & 2)
        add(at.bit1, 4);
    if (flags & 1)
        add(at.bit0, 2);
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
    for (std::size_t at = 0; at + kOldStaticSize <= bytes.size(); at += kOldStaticSize) {
        const unsigned char* v = bytes.data() + at;
        FILETIME time;
        if (!OldValueTime(v, time))
            continue;
        StatValue value;
        value.Time = int64_t(FileTimeToTicks(time));
        fill(v, value);
        values.push_back(value);
    }
    return values;
}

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
    SetPhaseDeg(phase, float(std::atan2(im, re) * 180.0 / std::numbers::pi));
    return phase;
}

} // namespace

void COldDbConverter::ConvertBands(CellRow& row)
{
    if (!row.cell || row.RefDataId == 0)
        return;
    int32_t ident = 0;
    unsigned char header[kBandHeaderSize] = {};
    QString name;
    if (m_reader.SelectRow(QStringLiteral("SELECT Ident, Header, Name FROM BandData WHERE Ident = %1;").arg(row.RefDataId),
                           {srv::IntCol(ident), srv::BytesCol(header, kBandHeaderSize), srv::TextCol(name)})
        != 1)
        return;
    const int32_t count = I32(header + 28);
    if (count <= 0 || std::int64_t(count) * kBandRecordSize > kMaxItemBytes)
        return;
    std::vector<unsigned char> data(std::size_t(count) * kBandRecordSize);
    int got = 0;
    ColumnBinding column = srv::BytesCol(data.data(), int(data.size()));
    column.readLength = &got;
    if (m_reader.SelectRow(QStringLiteral("SELECT Data FROM BandData WHERE Ident = %1;").arg(row.RefDataId), {column})
        != 1)
        return;
    const int prefixCode = int(U32(header + 4) >> 8 & 0xF);
    const double factor = PrefixFactorOfCode(prefixCode);
    UnitDesc unit;
    int prefix = UP_None;
    const bool unitMapped = PrefixIndexOfCode(prefixCode, prefix);
    if (unitMapped)
        unit = MakeUnitDescFromLegacyId(I32(header + 8), prefix);

    BandList bands;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Only whole records that were really read.
    const int records = std::min(int(count), got / kBandRecordSize);
    for (int i = 0; i < records; ++i) {
        const unsigned char* r = data.data() + std::size_t(i) * kBandRecordSize;
        const uint32_t flags = U32(r);
        auto band = std::make_unique<BandXml>();
        band->guid = CreateGuidString();
        const char* text = reinterpret_cast<const char*>(r + 148);
        band->name = platform::MultiByteToWide(QByteArray(text, int(std::find(text, text + 18, '\0') - text)),
                                               platform::CP_ACP);
        band->min = F64(r + 4);
        band->max = F64(r + 12);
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

void COldDbConverter::ConvertStaticLimits(CellRow& row)
{
    if (!row.cell || !m_limitsPossible)
        return;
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

bool COldDbConverter::ReadOldStaticBytes(const CellRow& row, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    int32_t count = 0;
    if (m_reader.SelectRow(QStringLiteral("SELECT COUNT(*) FROM StaticTable WHERE CellId = %1;").arg(row.Ident),
                           {srv::IntCol(count)})
        != 1)
        count = 0;
    if ((row.Status & kStatusStaticTable) || count > 0) {
        struct Part
        {
            int32_t ident = 0;
            int32_t size = 0;
        };
        std::vector<Part> parts(static_cast<std::size_t>(std::max(count, 0)));
        int rows = int(parts.size());
        if (rows > 0
            && !m_reader.SelectWithProgress(
                QStringLiteral("SELECT Ident, DataSize FROM StaticTable WHERE CellId = %1;").arg(row.Ident), rows,
                int(sizeof(Part)), nullptr, QString(), {srv::IntCol(parts[0].ident), srv::IntCol(parts[0].size)}, 0,
                0))
            return false;
        parts.resize(std::size_t(std::clamp(rows, 0, int(parts.size()))));
        for (const Part& part : parts) {
            if (part.size <= 0 || std::int64_t(bytes.size()) + part.size > kMaxItemBytes)
                continue;
            const std::size_t at = bytes.size();
            bytes.resize(at + std::size_t(part.size));
            int got = 0;
            ColumnBinding column = srv::BytesCol(bytes.data() + at, part.size);
            column.readLength = &got;
            if (m_reader.SelectRow(QStringLiteral("SELECT Data FROM StaticTable WHERE Ident = %1;").arg(part.ident),
                                   {column})
                != 1)
                got = 0;
            bytes.resize(at + std::size_t(got));
        }
        return true;
    }
    if (row.StaticDataSize <= 0 || row.StaticDataSize > kMaxItemBytes)
        return true;
    bytes.resize(std::size_t(row.StaticDataSize));
    int got = 0;
    ColumnBinding column = srv::BytesCol(bytes.data(), row.StaticDataSize);
    column.readLength = &got;
    if (m_reader.SelectRow(QStringLiteral("SELECT Data FROM TreeBase WHERE Ident = %1;").arg(row.Ident), {column})
        != 1)
        got = 0;
    bytes.resize(std::size_t(got));
    return true;
}

void COldDbConverter::ConvertStaticValues(CellRow& row, bool centreLine)
{
    std::vector<unsigned char> bytes;
    if (!ReadOldStaticBytes(row, bytes))
        return;
    const double factor = CellValueFactor(row.Header);
    const double gain = F64(row.Header + 10);
    const double offset = F64(row.Header + 18);
    const uint8_t instrument = uint8_t(InstrumentIdOf(row.InstrumentType));
    std::vector<StatValue> values = OldStaticValues(bytes, [&](const unsigned char* v, StatValue& value) {
        if (centreLine) {
            const float v3 = F32(v + 22);
            value.Value = 0.0;
            value.Value2 = 0.0;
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
    m_target.SaveStatValues(row.cell, values.data(), count, m_reader.GetInfoWnd(), 0.0, 100.0);
}

void COldDbConverter::ConvertApsValues(CellRow& row)
{
    if (row.DataType == 14) {
        std::vector<unsigned char> bytes;
        if (!ReadOldStaticBytes(row, bytes))
            return;
        std::vector<StatValue> values = OldStaticValues(bytes, [](const unsigned char* v, StatValue& value) {
            value.Value = double(F32(v + 14));
            value.Value2 = double(F32(v + 18));
            const float v3 = F32(v + 22);
            value.SpeedHz = v3 == 0.0f ? kNoValue : double(v3);
        });
        int count = int(values.size());
        if (count > 0)
            m_target.SaveStatValues(row.cell, values.data(), count, m_reader.GetInfoWnd(), 0.0, 100.0);
        return;
    }
    if (row.DataType == 8)
        ConvertRecords(row);
}

void COldDbConverter::ConvertCellData(CellRow& row)
{
    CDataCell* cell = row.cell;
    if (!cell)
        return;
    switch (cell->GetKind()) {
    case DCK_Wideband:
    case DCK_EnvWideband:
    case DCK_Manual:
    case DCK_DC:
    case DCK_SMAX:
    case DCK_Speed:
    case DCK_SpeedProc:
        ConvertStaticValues(row, false);
        break;
    case DCK_CL:
        ConvertStaticValues(row, true);
        break;
    case DCK_APS:
        ConvertApsValues(row);
        break;
    case DCK_Spec:
    case DCK_EnvSpec:
    case DCK_Time:
    case DCK_EnvTime:
    case DCK_Orbit:
    case DCK_Order:
    case DCK_KRYL:
        ConvertRecords(row);
        break;
    default:
        break;
    }
}

void COldDbConverter::ConvertRecords(CellRow& row)
{
    CDataCell* cell = row.cell;
    int32_t count = 0;
    if (m_reader.SelectRow(QStringLiteral("SELECT COUNT(*) FROM DynamicData WHERE CellId = %1;").arg(row.Ident),
                           {srv::IntCol(count)})
        != 1) {
        AppendConversionLog(QStringLiteral("Err reading data"));
        return;
    }
    if (count <= 0)
        return;
    struct Entry
    {
        int32_t ident = 0;
        DbTimestamp time;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    int rows = count;
    const QString list = QStringLiteral("SELECT Ident, DataTime FROM DynamicData WHERE CellId = %1").arg(row.Ident);
    if (!m_reader.SelectWithProgress(m_reader.SortsRowsItself() ? list + QLatin1Char(';')
                                                                : list + QStringLiteral(" ORDER BY DataTime;"),
                                     rows, int(sizeof(Entry)), nullptr, QString(),
                                     {srv::IntCol(entries[0].ident), srv::TimeCol(entries[0].time)}, 0, 0)) {
        AppendConversionLog(QStringLiteral("Err reading data"));
        return;
    }
    entries.resize(std::size_t(std::clamp(rows, 0, count)));
    if (m_reader.SortsRowsItself())
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return TimestampToTimeValue(a.time) < TimestampToTimeValue(b.time);
        });

    const int kind = cell->GetKind();
    const int32_t instrument = InstrumentIdOf(row.InstrumentType);
    m_recordData.resize(kRecordDataSize);
    std::vector<StatValue> apsValues;
    bool apsLoaded = false;
    for (const Entry& entry : entries) {
        DbTimestamp stamp;
        int32_t msec = 0;
        unsigned char h[kRecordHeaderSize] = {};
        int got = 0;
        ColumnBinding data = srv::BytesCol(m_recordData.data(), kRecordDataSize);
        data.readLength = &got;
        if (m_reader.SelectRow(
                QStringLiteral("SELECT DataTime, mSec, Header, Data FROM DynamicData WHERE Ident = %1;").arg(entry.ident),
                {srv::TimeCol(stamp), srv::IntCol(msec), srv::BytesCol(h, kRecordHeaderSize), data})
            != 1)
            return;
        stamp.fraction = uint32_t(std::clamp(msec, 0, 999)) * 1000000u;
        const FILETIME time = TimestampToFileTime(stamp);
        const unsigned char* d = m_recordData.data();
        const uint32_t flags = U32(h);
        const uint32_t word = U32(h + 4);
        const double factor = PrefixFactorOfCode(int(word >> 8 & 0xF));
        const int32_t items = std::max(0, I32(h + 28));
        const double step = F64(h + 32);
        const int avg = I16(h + 50);
        const double rpm = F64(h + 58);
        const double speedHz = rpm / 60.0 == 0.0 ? kNoValue : rpm / 60.0;

        DynRecordHeader header;
        header.Speed_Hz = speedHz;
        header.Instrument = instrument;
        int recordId = 0;
        auto fits = [&](std::int64_t n, int size) { return n * size <= kMaxItemBytes; };
        // Only items whose bytes were read.
        auto available = [&](int oldSize) { return std::min<std::int64_t>(items, got / oldSize); };
        // A waveform record of another kind than the cell's ends the cell's conversion.
        auto otherKind = [&](bool other, const char* text) {
            if (other)
                AppendConversionLog(QStringLiteral("%1 - %2").arg(cell->GetPath(false), QLatin1String(text)));
            return other;
        };
        auto waveHeader = [&](std::int64_t n, double stepScale, int average) {
            header.DataLength = int32_t(n);
            header.DataStep = step * stepScale;
            header.Avg = average;
        };

        if (kind == DCK_Time || kind == DCK_EnvTime) {
            if (otherKind(word & (kRecordKRYL | kRecordOrbit), "Orbit or KRYL in TimeDataCell"))
                return;
            const std::int64_t n = available(6);
            if (!fits(items, kValueItemSize))
                continue;
            std::vector<ValueItem> samples(static_cast<std::size_t>(n));
            for (std::int64_t i = 0; i < n; ++i)
                samples[std::size_t(i)].Value = DoubleToFloat(double(F32(d + i * 6)) * factor);
            waveHeader(n, 1000.0, avg);
            m_target.SaveTimeRecord(cell, recordId, time, header, samples.data());
        } else if (kind == DCK_Orbit) {
            if (otherKind(!(word & kRecordOrbit), "KRYL or TimeData in TimeDataCell"))
                return;
            const std::int64_t n = available(10);
            if (!fits(items, kPairItemSize))
                continue;
            std::vector<PairItem> points(static_cast<std::size_t>(n));
            for (std::int64_t i = 0; i < n; ++i) {
                points[std::size_t(i)].Value1 = DoubleToFloat(double(F32(d + i * 10)) * factor);
                points[std::size_t(i)].Value2 = DoubleToFloat(double(F32(d + i * 10 + 4)) * factor);
            }
            waveHeader(n, 1000.0, avg);
            m_target.SaveOrbitRecord(cell, recordId, time, header, points.data());
        } else if (kind == DCK_KRYL) {
            if (otherKind(!(word & kRecordKRYL), "Time or Orbit Data in KRYLDataCell"))
                return;
            const std::int64_t n = std::min<std::int64_t>(items / 2, got / 12);
            if (!fits(items / 2, kPairItemSize))
                continue;
            std::vector<PairItem> pairs(static_cast<std::size_t>(n));
            for (std::int64_t i = 0; i < n; ++i) {
                const float a = DoubleToFloat(double(F32(d + i * 12)) * factor);
                const float b = DoubleToFloat(double(F32(d + i * 12 + 6)) * factor);
                pairs[std::size_t(i)].Value1 = std::min(a, b);
                pairs[std::size_t(i)].Value2 = std::max(a, b);
            }
            // Min/max pairs: each stands for two samples.
            waveHeader(n, 2000.0, 0);
            m_target.SaveKRYLRecord(cell, recordId, time, header, pairs.data());
        } else if (kind == DCK_Spec || kind == DCK_EnvSpec) {
            header.DataStep = step;
            header.FFTWindow = SpectrumWindow(U16(h + 52));
            if (flags & kDataComplex) {
                if (flags & kDataSparse)
                    continue;
                const std::int64_t n = available(10);
                if (n < 1 || !fits(items, kPairItemSize))
                    continue;
                std::vector<PairItem> lines(static_cast<std::size_t>(n));
                for (std::int64_t i = 0; i < n; ++i) {
                    const double re = F32(d + i * 10);
                    const double im = F32(d + i * 10 + 4);
                    lines[std::size_t(i)].Value1 = DoubleToFloat(std::hypot(re, im) * factor / kSqrt2);
                    lines[std::size_t(i)].Value2 = PhaseDegrees(re, im);
                }
                header.DataLength = int32_t(n);
                m_target.SaveSpectrumRecordEx(cell, recordId, time, header, lines.data());
                continue;
            }
            if (!fits(items, kValueItemSize))
                continue;
            std::vector<ValueItem> lines(static_cast<std::size_t>(items));
            float largest = 0.0f;
            if (flags & kDataSparse) {
                const std::int64_t entriesIn = std::min<std::int64_t>(std::max(0, I32(h + 92)), got) / 6;
                for (std::int64_t e = 0; e < entriesIn; ++e) {
                    const int line = U16(d + e * 6);
                    const float amplitude = F32(d + e * 6 + 2);
                    if (line >= items)
                        continue;
                    largest = std::max(largest, amplitude);
                    lines[std::size_t(line)].Value = DoubleToFloat(double(amplitude) * factor / kSqrt2);
                }
            } else {
                const std::int64_t n = available(6);
                for (std::int64_t i = 0; i < n; ++i) {
                    const float amplitude = F32(d + i * 6);
                    largest = std::max(largest, amplitude);
                    lines[std::size_t(i)].Value = DoubleToFloat(double(amplitude) * factor / kSqrt2);
                }
            }
            if (items < 1 || !(largest > 0.0f))
                continue;
            header.DataLength = items;
            m_target.SaveSpectrumRecord(cell, recordId, time, header, lines.data());
        } else if (kind == DCK_Order) {
            const int oldSize = (flags & kDataLongOrder) ? 52 : 16;
            const std::int64_t n = available(oldSize);
            if (!fits(items, OrderItem::kStoredSize))
                continue;
            std::vector<OrderItem> orders(static_cast<std::size_t>(n));
            for (std::int64_t i = 0; i < n; ++i) {
                const unsigned char* item = d + i * oldSize;
                const double re = F32(item);
                const double im = F32(item + 4);
                OrderItem& o = orders[std::size_t(i)];
                o.Amplitude = DoubleToFloat(double(DoubleToFloat(std::sqrt(re * re + im * im))) * factor);
                o.Phase = PhaseDegrees(re, im);
                o.Frequency = (flags & kDataLongOrder) ? F32(item + 16) : float(i + 1);
            }
            header.DataLength = int32_t(n);
            header.Avg = avg;
            m_target.SaveOrderRecord(cell, recordId, time, header, orders.data());
        } else if (kind == DCK_APS) {
            const int oldSize = flags == 0 ? 14 : 24;
            const std::int64_t n = available(oldSize);
            if (!apsLoaded) {
                StatValue* stored = nullptr;
                int storedCount = 0;
                if (!m_target.ReadAllStatValues(cell, stored, storedCount, nullptr, 0.0, 100.0) && stored) {
                    delete[] stored;
                    return;
                }
                apsValues.assign(stored, stored + storedCount);
                delete[] stored;
                apsLoaded = true;
            }
            const TimeValue base = FileTimeToTimeValue(time);
            for (std::int64_t i = 0; i < n; ++i) {
                const unsigned char* item = d + i * oldSize;
                const float speed = F32(item);
                const double amplitude = double(F32(item + 4)) * factor;
                const float degrees = F32(item + 8) * 180.0f;
                const double phaseDeg = double(degrees) / std::numbers::pi;
                const double offsetMs = flags == 0 ? double(i) * step : double(F32(item + 12));
                StatValue value;
                value.Time = int64_t(FileTimeToTicks(TimeValueToFileTime(base + offsetMs)));
                if (std::fabs(amplitude) >= kNoValue || std::fabs(phaseDeg) >= kNoValue || std::isnan(phaseDeg)) {
                    value.Value = kNoValue;
                    value.Value2 = kNoValue;
                } else {
                    const double radians = phaseDeg * std::numbers::pi / 180.0;
                    value.Value = amplitude * std::cos(radians);
                    value.Value2 = amplitude * std::sin(radians);
                }
                value.SpeedHz = speed == kFloatMax ? 0.0 : FloatToDouble(speed) / 60.0;
                value.Flags = StatValue::kFlagPhasor;
                value.Mark = uint8_t(instrument);
                apsValues.push_back(value);
            }
            int storedCount = int(apsValues.size());
            m_target.SaveStatValues(cell, apsValues.data(), storedCount, m_reader.GetInfoWnd(), 0.0, 100.0);
            apsValues.resize(std::size_t(std::max(0, storedCount)));
        }
    }
}
