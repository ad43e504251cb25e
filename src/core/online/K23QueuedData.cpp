// Storing the queued measurements of a unit: a queue block is fetched, stored in
// a transaction and cleared on the unit only after that transaction's commit.
#include "online/K2316Unit.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "db/TreeLoader.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "online/K2300Client.h"
#include "online/CellSeverity.h"
#include "online/K23Meas.h"
#include "online/StaticValueMap.h"
#include "online/UnitCrc32.h"
#include "settings/UserGlobalSettings.h"

#include <QDateTime>
#include <QFile>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr double kNoValue = DBL_MAX;
constexpr int kSourceOnline = 7;

void Report(I_Db& db, const QString& format, const QList<PrintfArg>& args)
{
    if (IDbError* sink = db.ErrorSink)
        sink->ReportError(format, args);
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float FloatAt(const uint8_t* p, int32_t index)
{
    float f;
    std::memcpy(&f, p + 4 * size_t(index), 4);
    return f;
}

// The block's first count floats, as the value items the stores take.
std::vector<ValueItem> ValueItemsAt(const uint8_t* p, int32_t count)
{
    std::vector<ValueItem> items(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        items[size_t(i)].Value = FloatAt(p, i);
    return items;
}

double MeasSpeedHz(const IK23Meas& meas)
{
    double hz = kNoValue;
    if (meas.InfoSpeedUnit() == 13)
        hz = meas.InfoSpeed();
    else if (meas.InfoSpeedUnit() == 14)
        hz = meas.InfoSpeed() / 60.0;
    return hz == 0.0 ? kNoValue : hz;
}

FILETIME FileTimeOf(const IK23Meas& meas)
{
    const uint64_t t = meas.InfoTime();
    FILETIME ft;
    ft.dwLowDateTime = uint32_t(t);
    ft.dwHighDateTime = uint32_t(t >> 32);
    return ft;
}

float Normalised(float degrees)
{
    float p = std::fmod(degrees, 360.0f);
    if (p < 0)
        p += 360.0f;
    return p >= 360.0f ? 0.0f : p;
}

void Polar(double a, double p, double& re, double& im)
{
    if (a >= DBL_MAX || p >= DBL_MAX) {
        re = im = kNoValue;
        return;
    }
    const double rad = p * M_PI / 180.0;
    re = a * std::cos(rad);
    im = a * std::sin(rad);
}

// Window of a stored spectrum: 1 when the definition's analysis option says
// so, else 2 (also for types without one).
int32_t SpectrumWindow(const k6200::MeasParams& params)
{
    const int o = params.AnalysisOffset();
    return o >= 0 && params.P32(o + 4) != 0 ? 1 : 2;
}

// The record keeps the level found; "evaluated, no level met" is -1, since 0
// would leave it to be evaluated once more.
int32_t MaxSeverityOf(const SeverityRec& worst) { return worst.ID != 0 ? worst.ID : -1; }

bool IsTimeKind(int kind) { return kind == DCK_Time || kind == DCK_EnvTime; }
bool IsSpectrumKind(int kind) { return kind == DCK_Spec || kind == DCK_EnvSpec; }

// Decodes one record into a static value (added to statics) or a stored
// dynamic record. Returns whether a dynamic value counts; writeOk turns false
// when a store of the database failed. packed: the record as packed with its
// block, or null. current: the cells checked already in this block's store
// against changes by others (none can come while its transaction holds the
// write lock).
bool Decode(I_Db& db, CDataCell* cell, const CK23ClientMeas& meas, const K23PackedRecord* packed,
            StaticValueMap& statics, std::set<const CDataCell*>& current, bool& writeOk)
{
    StatValue v;
    const uint64_t time = meas.InfoTime();
    std::memcpy(&v.Time, &time, 8);
    v.SpeedHz = MeasSpeedHz(meas);
    v.Mark = kSourceOnline;
    float a = 0, b = 0, c = 0;
    const int kind = cell->GetKind();
    switch (kind) {
    case DCK_Wideband: case DCK_EnvWideband: case DCK_DC: case DCK_SMAX: case DCK_Speed:
        if (!meas.GetValue(a))
            return false;
        v.Value = a;
        statics.Add(cell, v);
        return false;
    case DCK_APS:
        if (!meas.GetValuePair(a, b))
            return false;
        Polar(a, b, v.Value, v.Value2);
        statics.Add(cell, v);
        return false;
    case DCK_CL:
        if (!meas.GetCentreLineValues(a, b))
            return false;
        v.DcA = a;
        v.DcB = b;
        statics.Add(cell, v);
        return false;
    case DCK_PhaseShift:
        if (!meas.GetValueTriple(a, b, c))
            return false;
        Polar(a, b, v.Value, v.Value2);
        v.DcA = c;
        v.DcB = kNoValue;
        statics.Add(cell, v);
        return false;
    default:
        break;
    }

    DynRecordHeader header;
    header.Speed_Hz = v.SpeedHz;
    header.Instrument = kSourceOnline;
    const double step = meas.Definition().GetParams().GetAxisStep();
    const FILETIME ft = FileTimeOf(meas);
    const uint8_t* data = nullptr;
    int32_t count = 0;
    int recordId = 0;
    bool stored = true;
    // Packed with its block for the kind the cell has, from the same items.
    if (packed && (packed->Kind != kind || !DynCompress.load()))
        packed = nullptr;
    if (IsTimeKind(kind)) {
        if (!meas.GetTimeSamples(data, count))
            return false;
        header.DataLength = count;
        header.DataStep = step * 1000.0;
        if (packed && packed->Items.size() == size_t(count)) {
            I_Db::SetTimeRecordBounds(header, packed->Bounds);
            stored = db.StoreDynRecordBlob(cell, recordId, header, packed->Blob, packed->Form, ft);
        } else {
            const std::vector<ValueItem> items = ValueItemsAt(data, count);
            stored = db.SaveTimeRecord(cell, recordId, ft, header, items.data());
        }
    } else if (kind == DCK_Orbit || kind == DCK_KRYL) {
        const bool ok = kind == DCK_Orbit ? meas.GetOrbitData(data, count) : meas.GetKRYLData(data, count);
        if (!ok)
            return false;
        std::vector<PairItem> items(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            items[size_t(i)].Value1 = DoubleToFloat(FloatAt(data, i));
            items[size_t(i)].Value2 = DoubleToFloat(FloatAt(data, count + i));
        }
        header.DataLength = count;
        header.DataStep = step * 1000.0;
        stored = kind == DCK_Orbit ? db.SaveOrbitRecord(cell, recordId, ft, header, items.data())
                                   : db.SaveKRYLRecord(cell, recordId, ft, header, items.data());
    } else if (kind == DCK_Spec || kind == DCK_EnvSpec) {
        int phase = 0;
        if (!meas.GetSpectrum(data, count, phase))
            return false;
        header.DataLength = count;
        header.DataStep = step;
        header.FFTWindow = SpectrumWindow(meas.Definition().GetParams());
        if (current.insert(cell).second)
            ReloadCellIfChanged(db, *cell);
        auto* specCell = dynamic_cast<CDataCellSpecType*>(cell);
        BandList bands;
        std::vector<std::vector<LimitsPack*>> packs;
        const bool limited = specCell && CollectAlarmBands(cell, bands, packs);
        SeverityRec worst;
        bool evaluated = false;
        if (phase && GetUserSettings().SaveSpecPhase) {
            std::vector<PairItem> lines(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                lines[size_t(i)].Value1 = FloatAt(data, i);
                lines[size_t(i)].Value2 = Normalised(FloatAt(data, count + i));
            }
            evaluated = limited && EvaluateBandsAmplitudePhase(specCell, bands, packs, header, lines.data(), worst);
            if (evaluated)
                header.MaxSeverityId = MaxSeverityOf(worst);
            stored = db.SaveSpectrumRecordEx(cell, recordId, ft, header, lines.data());
        } else if (packed && packed->Items.size() == size_t(count)) {
            evaluated = limited && EvaluateBandsAmplitude(specCell, bands, packs, header, packed->Items.data(), worst);
            if (evaluated)
                header.MaxSeverityId = MaxSeverityOf(worst);
            I_Db::SetSpectrumRecordBounds(header, packed->Bounds);
            stored = db.StoreDynRecordBlob(cell, recordId, header, packed->Blob, packed->Form, ft);
        } else {
            const std::vector<ValueItem> lines = ValueItemsAt(data, count);
            evaluated = limited && EvaluateBandsAmplitude(specCell, bands, packs, header, lines.data(), worst);
            if (evaluated)
                header.MaxSeverityId = MaxSeverityOf(worst);
            stored = db.SaveSpectrumRecord(cell, recordId, ft, header, lines.data());
        }
        if (evaluated && !RaiseCellSeverity(db, *cell, worst))
            stored = false;
    } else if (kind == DCK_Order) {
        if (!meas.GetOrderData(data, count))
            return false;
        std::vector<OrderItem> lines;
        for (int32_t i = 0; i < count; ++i) {
            const float amp = FloatAt(data, i);
            if (amp == FLT_MAX)
                continue;
            const float ph = FloatAt(data, count + i);
            OrderItem item;
            item.Amplitude = amp;
            item.Phase = Normalised(ph == FLT_MAX ? 0.0f : ph);
            item.Frequency = i == 0 ? 0.5f : float(i);
            lines.push_back(item);
        }
        header.DataLength = int32_t(lines.size());
        header.DataStep = step;
        if (!lines.empty())
            stored = db.SaveOrderRecord(cell, recordId, ft, header, lines.data());
    } else {
        return false;
    }
    if (!stored)
        writeOk = false;
    return true;
}

// The cells of the items, found in one walk of the tree rather than one walk
// per record.
void CollectCells(I_DB_TreeItem* item, std::map<int32_t, CDataCell*>& wanted, size_t& missing)
{
    if (!item || missing == 0)
        return;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        const int itemClass = child->GetItemClass();
        if (itemClass == kItemClassCell) {
            const auto at = wanted.find(child->ID);
            if (at != wanted.end() && !at->second) {
                at->second = static_cast<CDataCell*>(child);
                if (--missing == 0)
                    return;
            }
        } else if (itemClass == kItemClassBranch) {
            CollectCells(child, wanted, missing);
            if (missing == 0)
                return;
        }
    }
}

// One plain file-name component of a unit name (an address or a free text).
QString PlainName(const QString& name)
{
    QString out;
    for (QChar c : name)
        out += c.isLetterOrNumber() || c == u'.' || c == u'-' ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("unit") : out;
}

// Bytes of a block that could not be kept, per line of the log.
constexpr qsizetype kBadBlockLineBytes = 64;

// The raw bytes of a block that does not parse, into the data folder's log
// folder; the file is named by unit, time and block number.
bool KeepBadBlock(const QByteArray& block, const QString& unit, uint32_t number, QString& path)
{
    const QString folder = GetDataFolder() + QStringLiteral("/log");
    path = folder + QLatin1Char('/') + PlainName(unit) + QLatin1Char('_') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral("_block") +
           QString::number(number) + QStringLiteral(".bin");
    // QOX makes the folder at its start for its own log: it is there already.
    if (!CreateDirectoryPath(folder))
        return false;
    QFile::remove(path);
    if (!CreateFileForEveryone(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(block) == block.size() && file.flush();
}

// The records of a block as framed: the offset behind the last whole record,
// how many there are, and whether a framing fault follows them (logged to db
// when given).
struct BlockFrame
{
    size_t end = 0;
    uint32_t records = 0;
    bool fault = false;
    bool faultIsRecord = true; // whether the fault counts as one record to clear
};

BlockFrame ScanBlock(I_Db* db, const uint8_t* p, size_t length)
{
    const auto report = [db](const QString& format, const QList<PrintfArg>& args) {
        if (db)
            Report(*db, format, args);
    };
    BlockFrame frame;
    for (size_t offset = 0; offset < length;) {
        frame.end = offset;
        if (length - offset < 4) {
            report(QStringLiteral("QueueDataErr - BS:%d, DS:%d "), {int(offset), int(length)});
            // Bytes behind the last record are none; a block of them alone
            // still has to go.
            frame.fault = true;
            frame.faultIsRecord = frame.records == 0;
            return frame;
        }
        const uint32_t size = ReadU32(p + offset);
        if (size > length - offset - 4) {
            report(QStringLiteral("QueueDataErr2 - BSt%d, BSz:%d, DS:%d "),
                   {int(offset), int(int64_t(size) + 4), int(length)});
            frame.fault = true;
            return frame;
        }
        const size_t next = offset + 4 + size;
        if (size < 128) {
            report(QStringLiteral("QueueDataErr3 - BSt:%d, BSz:%d, BP:%d, DS:%d "),
                   {int(next), int(size + 4), int(offset + 4), int(length)});
            frame.fault = true;
            return frame;
        }
        ++frame.records;
        offset = next;
    }
    frame.end = length;
    return frame;
}

// The measurement name a record starts with (128 bytes, zero-ended).
QString RecordName(const uint8_t* record)
{
    const auto* text = reinterpret_cast<const char*>(record);
    return QString::fromLatin1(text, qsizetype(strnlen(text, 128)));
}

} // namespace

std::map<int32_t, CDataCell*> CellsOfItems(I_DB_TreeItem* root, const std::vector<K23Item>& items)
{
    std::map<int32_t, CDataCell*> cells;
    for (const K23Item& item : items)
        cells.emplace(item.CellId, nullptr);
    FindCellsOfIds(root, cells);
    return cells;
}

void FindCellsOfIds(I_DB_TreeItem* root, std::map<int32_t, CDataCell*>& cells)
{
    size_t missing = 0;
    for (const auto& [id, cell] : cells)
        missing += cell ? 0 : 1;
    CollectCells(root, cells, missing);
}

bool CK2316_Unit::FetchQueued()
{
    m_fetched.clear();
    m_packed.clear();
    m_fetchOk = m_client && m_client->FetchQueueBlock(m_fetched);
    if (m_fetchOk && !m_fetched.isEmpty())
        ++m_blocksFetched;
    m_pendingClear = false;
    PackFetched();
    return m_fetchOk;
}

void CK2316_Unit::PackFetched()
{
    if (!m_fetchOk || m_fetched.isEmpty() || !DynCompress.load())
        return;
    std::map<QString, const K23Item*> names;
    for (const K23Item& item : m_items)
        if (item.Meas && (IsTimeKind(item.Kind) || IsSpectrumKind(item.Kind)))
            names[item.Meas->GetName()] = &item;
    if (names.empty())
        return;
    const bool specPhase = GetUserSettings().SaveSpecPhase != 0;
    const auto* p = reinterpret_cast<const uint8_t*>(m_fetched.constData());
    const size_t length = size_t(m_fetched.size());
    // The whole records before a framing fault, as the store takes them.
    const BlockFrame frame = ScanBlock(nullptr, p, length);
    for (size_t offset = 0; offset < frame.end;) {
        const uint32_t size = ReadU32(p + offset);
        const uint8_t* record = p + offset + 4;
        const auto found = names.find(RecordName(record));
        if (found != names.end()) {
            // A meas object of its own: the item's one is the store's.
            CK23ClientMeas meas(*found->second->Meas);
            const uint8_t* data = nullptr;
            int32_t count = 0;
            int phase = 0;
            const int kind = found->second->Kind;
            // The record stays in the fetched block while it is packed.
            const bool valid = meas.BorrowDataBlock(record + 128, size - 128) && !meas.IsMarkedInvalid() &&
                               meas.IsValid();
            const bool shaped = valid && (IsTimeKind(kind) ? meas.GetTimeSamples(data, count)
                                                           : meas.GetSpectrum(data, count, phase) &&
                                                                 !(phase && specPhase));
            if (shaped) {
                K23PackedRecord packed;
                packed.Offset = offset;
                packed.Kind = kind;
                packed.Items = ValueItemsAt(data, count);
                packed.Bounds = IsTimeKind(kind) ? I_Db::TimeRecordBounds(packed.Items.data(), count)
                                                 : I_Db::SpectrumRecordBounds(packed.Items.data(), count);
                std::vector<uint8_t> items;
                const bool ok = IsTimeKind(kind) ? PackTimeItems(packed.Items.data(), count, items, packed.Form)
                                                 : PackSpectrumItems(packed.Items.data(), count, items, packed.Form);
                if (ok && PackBlob(items.data(), uint32_t(items.size()), packed.Blob))
                    m_packed.push_back(std::move(packed));
            }
        }
        offset += 4 + size;
    }
}

CK2316_Unit::BlockStore CK2316_Unit::StoreFetched(const std::map<int32_t, CDataCell*>* cellsFound)
{
    m_pendingClear = false;
    I_Db* db = GetDb();
    if (!m_client || !db)
        return BlockStore::NotStored;
    const QByteArray block = std::exchange(m_fetched, QByteArray());
    const std::vector<K23PackedRecord> packed = std::exchange(m_packed, {});
    Report(*db, QStringLiteral("GetQueueData - %d sz : %d"), {m_fetchOk ? 1 : 0, int(block.size())});
    if (!m_fetchOk)
        return BlockStore::NotStored;
    std::map<QString, K23Item*> names;
    for (K23Item& item : m_items) {
        if (item.Meas)
            names[item.Meas->GetName()] = &item;
    }
    // A block stored but not cleared (the program ended between the two) comes
    // again: what the cell holds at that time already is not stored twice.
    struct SkipEqualTimes
    {
        I_Db& db;
        const bool before;
        explicit SkipEqualTimes(I_Db& d) : db(d), before(d.StoreFlag) { db.StoreFlag = true; }
        ~SkipEqualTimes() { db.StoreFlag = before; }
    } skipEqualTimes(*db);

    const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
    const size_t length = size_t(block.size());
    // A block that does not parse is stored in no part and retried in later
    // passes; the same one failing kBadBlockAttempts times is kept in a file and
    // cleared with the records before the fault, so the unit's later
    // measurements are not held back for good.
    const BlockFrame frame = ScanBlock(db, p, length);
    // The items' measurements read each record where it lies in the block, and
    // keep a copy of their last one once the block goes.
    struct OwnLastRecords
    {
        std::vector<K23Item>& items;
        ~OwnLastRecords()
        {
            for (K23Item& item : items)
                if (item.Meas)
                    item.Meas->OwnData();
        }
    } ownLastRecords{m_items};
    if (frame.fault) {
        const uint32_t crc = ComputeUnitCrc32(block.constData(), size_t(block.size()));
        m_badBlockAttempts = crc == m_badBlockCrc && m_badBlockAttempts > 0 ? m_badBlockAttempts + 1 : 1;
        m_badBlockCrc = crc;
        if (m_badBlockAttempts < kBadBlockAttempts)
            return BlockStore::NotStored;
        QString kept;
        if (KeepBadBlock(block, GetName(), m_blocksFetched, kept)) {
            Report(*db, QStringLiteral("Malformed queue block %d of unit %s kept in %s and cleared"),
                   {int(m_blocksFetched), GetName(), kept});
        } else {
            // Held back it would stop the unit's later blocks for good: its
            // bytes go to the log instead, and it is cleared all the same.
            Report(*db, QStringLiteral("Malformed queue block %d of unit %s could not be kept in %s; its %d bytes "
                                       "follow and it is cleared"),
                   {int(m_blocksFetched), GetName(), kept, int(block.size())});
            for (qsizetype at = 0; at < block.size(); at += kBadBlockLineBytes)
                Report(*db, QStringLiteral("Malformed queue block %d bytes %d: %s"),
                       {int(m_blocksFetched), int(at),
                        QString::fromLatin1(block.mid(at, kBadBlockLineBytes).toHex(' '))});
        }
        m_badBlockAttempts = 0;
    } else if (!block.isEmpty()) {
        m_badBlockAttempts = 0;
    }

    const std::map<int32_t, CDataCell*> walked =
        cellsFound ? std::map<int32_t, CDataCell*>() : CellsOfItems(db->TreeRoot.Get(), m_items);
    const std::map<int32_t, CDataCell*>& cells = cellsFound ? *cellsFound : walked;
    StaticValueMap statics;
    std::set<const CDataCell*> current;
    int dynamic = 0;
    bool writeOk = true;
    auto nextPacked = packed.begin();
    for (size_t offset = 0; offset < frame.end;) {
        const uint32_t size = ReadU32(p + offset);
        const size_t next = offset + 4 + size;
        const uint8_t* record = p + offset + 4;
        const QString name = RecordName(record);
        const auto found = names.find(name);
        if (found == names.end()) {
            Report(*db, QStringLiteral("QueueDataErr4 - unknown measurement %s "), {name});
            offset = next;
            continue;
        }
        K23Item& item = *found->second;
        const auto at = cells.find(item.CellId);
        CDataCell* cell = at != cells.end() ? at->second : nullptr;
        if (!item.Meas->BorrowDataBlock(record + 128, size - 128)) {
            Report(*db, QStringLiteral("QueueDataErr5 -  %s BSt:%d, BSz:%d, BP:%d, DS:%d "),
                   {name, int(next), int(size + 4), int(offset + 4 + 128), int(length)});
            offset = next;
            continue;
        }
        // The packed records are in block order.
        while (nextPacked != packed.end() && nextPacked->Offset < offset)
            ++nextPacked;
        const K23PackedRecord* own = nextPacked != packed.end() && nextPacked->Offset == offset ? &*nextPacked : nullptr;
        if (cell && !item.Meas->IsMarkedInvalid() && item.Meas->IsValid() &&
            Decode(*db, cell, *item.Meas, own, statics, current, writeOk))
            ++dynamic;
        offset = next;
    }
    Report(*db, QStringLiteral("Saved %d dyn values"), {dynamic});
    int staticCount = 0;
    const bool hadStatics = !statics.IsEmpty();
    const bool staticsOk = statics.Save(*db, staticCount) || !hadStatics;
    Report(*db, QStringLiteral("Saved %d static values"), {staticCount});
    auto* control = dynamic_cast<IDbTransactionControl*>(db);
    if (!writeOk || !staticsOk || (control && control->IsTransactionFailed()))
        return BlockStore::DbFailed;
    // The record that did not parse goes with the ones before it.
    m_pendingTaken = frame.records + (frame.fault && frame.faultIsRecord ? 1 : 0);
    m_pendingClear = true;
    return BlockStore::Stored;
}

bool CK2316_Unit::ClearStored()
{
    m_clearOk = false;
    if (!m_pendingClear || !m_client)
        return false;
    m_pendingClear = false;
    m_queueMore = false;
    m_clearOk = m_client->ClearQueue(m_pendingTaken, m_queueMore);
    if (!m_clearOk)
        m_queueMore = false;
    return m_clearOk;
}

void CK2316_Unit::ReportCleared()
{
    if (I_Db* db = GetDb())
        Report(*db, QStringLiteral("ClearQueueData - %d %d %d"),
               {m_clearOk ? 1 : 0, int(m_pendingTaken), m_queueMore ? 1 : 0});
}

bool CK2316_Unit::SaveQueuedData()
{
    I_Db* db = GetDb();
    m_queueMore = false;
    if (!m_client || !db)
        return false;
    auto* control = dynamic_cast<IDbTransactionControl*>(db);
    // The caller's transaction ends here: each block is stored in one of its own.
    const bool callerTransaction = db->IsInTransaction();
    if (callerTransaction && !db->CommitTransaction())
        return false;
    auto restoreCaller = [&] {
        if (callerTransaction && !db->IsInTransaction())
            db->BeginTransaction();
    };
    auto rollBack = [&] {
        if (control && db->IsInTransaction())
            control->RollbackTransaction();
        restoreCaller();
    };

    bool more = true;
    int blocks = 0;
    while (more) {
        if (blocks > 0 && ((m_stopCheck && m_stopCheck()) || (m_blockLimit > 0 && blocks >= m_blockLimit))) {
            m_queueMore = true;
            break;
        }
        ++blocks;
        FetchQueued();
        if (!m_fetchOk) {
            StoreFetched(); // logs the failed fetch
            restoreCaller();
            return false;
        }
        if (!db->BeginTransaction()) {
            restoreCaller();
            return false;
        }
        // Data leave the unit only once they are stored.
        if (StoreFetched() != BlockStore::Stored || !db->CommitTransaction()) {
            rollBack();
            return false;
        }
        const bool cleared = ClearStored();
        more = m_queueMore;
        ReportCleared();
        if (!cleared) {
            restoreCaller();
            return false;
        }
    }
    restoreCaller();
    return true;
}
