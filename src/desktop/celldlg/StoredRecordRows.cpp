#include "celldlg/StoredRecordRows.h"

#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/RecordRow.h"
#include "platform/InfoWnd.h"
#include "settings/EnumTexts.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr double kDegPerRad = 57.29577951308232;
// Commit and begin a new transaction before every tenth cell.
constexpr int kCellsPerCommit = 10;

int64_t TicksOf(const DbTimestamp& ts)
{
    return int64_t(FileTimeToTicks(TimestampToFileTime(ts)));
}

void ByIndex(std::vector<const StoredRecordRow*>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const StoredRecordRow* a, const StoredRecordRow* b) { return a->index < b->index; });
}

} // namespace

StoredRecordRows::CellClass StoredRecordRows::ClassOf(const CDataCell* cell)
{
    if (!cell)
        return CellClass::Other;
    if (cell->IsStatic())
        return CellClass::Static;
    if (cell->IsDynamic())
        return CellClass::Dynamic;
    if (cell->IsRecord())
        return CellClass::Record;
    return CellClass::Other;
}

StoredRecordRows::StoredRecordRows(std::vector<CDataCell*> cells) : m_cells(std::move(cells))
{
    m_allStatic = !m_cells.empty() && std::all_of(m_cells.begin(), m_cells.end(), [](const CDataCell* c) {
        return ClassOf(c) == CellClass::Static;
    });
}

void StoredRecordRows::Load()
{
    m_rows.clear();
    m_deleted.clear();
    for (CDataCell* cell : m_cells) {
        I_Db* db = cell ? cell->GetDb() : nullptr;
        if (!db)
            continue;
        switch (ClassOf(cell)) {
        case CellClass::Static: {
            StatValue* values = nullptr;
            int count = 0;
            if (cell->ID > 0 && db->ReadAllStatValues(cell, values, count, nullptr, 0, 0) && values) {
                m_rows.reserve(m_rows.size() + size_t(count));
                for (int i = 0; i < count; ++i)
                    m_rows.push_back({cell, i, values[i], false});
            }
            delete[] values;
            break;
        }
        case CellClass::Dynamic: {
            DynRecordEntry* entries = nullptr;
            int count = 0;
            if (static_cast<CDataCellDynamic*>(cell)->GetRecordHeaders(entries, count, nullptr, 0, 0) && entries) {
                for (int i = 0; i < count; ++i) {
                    StoredRecordRow row{cell, entries[i].Id, StatValue(), false};
                    row.value.Time = TicksOf(entries[i].Time);
                    row.value.Value = -1;
                    row.value.SpeedHz = entries[i].Header.Speed_Hz;
                    row.value.Mark = uint8_t(entries[i].Header.Instrument);
                    m_rows.push_back(row);
                }
            }
            delete[] entries;
            break;
        }
        case CellClass::Record: {
            std::vector<RecordRow> records;
            if (db->ReadRecordList(cell, records)) {
                for (const RecordRow& record : records) {
                    StoredRecordRow row{cell, record.ID, StatValue(), false};
                    row.value.Time = TicksOf(record.Time);
                    row.value.Value = -1;
                    row.value.SpeedHz = kNoValue;
                    row.value.Mark = uint8_t(record.Instrument);
                    m_rows.push_back(row);
                }
            }
            break;
        }
        case CellClass::Other:
            break;
        }
    }
    Sort();
}

void StoredRecordRows::Sort()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const StoredRecordRow& a, const StoredRecordRow& b) { return a.value.Time < b.value.Time; });
}

std::vector<int> StoredRecordRows::Columns() const
{
    std::vector<int> columns{ColNumber, ColTime};
    if (m_cells.size() > 1)
        columns.push_back(ColCell);
    if (m_allStatic)
        columns.push_back(ColValue);
    columns.push_back(ColSpeed);
    columns.push_back(ColInstrument);
    return columns;
}

QString StoredRecordRows::Heading(int column)
{
    switch (column) {
    case ColNumber: return QStringLiteral("#");
    case ColTime: return g_strCommon.DateTime;
    case ColCell: return g_strCommon.DataCell;
    case ColValue: return g_strCommon.Value;
    case ColSpeed: return g_strUnits.Speed;
    case ColInstrument: return g_strCommon.Instrument;
    default: return QString();
    }
}

QString StoredRecordRows::ValueText(const CDataCell* cell, const StatValue& value)
{
    UnitDesc unit;
    UnitDesc shown;
    if (cell) {
        cell->GetUnit(unit);
        GetCellDisplayUnit(cell, shown);
    }
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(unit, shown, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
        shown = unit;
    }
    const QString symbol = GetUnitText(shown);
    const auto convert = [&](double v) { return v == kNoValue ? v : v * factor + offset; };
    if (cell && cell->GetKind() == DCK_CL)
        return FormatNumber(convert(value.DcA), 4) + QLatin1Char('/') + FormatNumber(convert(value.DcB), 4) +
               QStringLiteral(" [") + symbol + QLatin1Char(']');
    const double amplitude = value.Value2 == 0 ? value.Value : std::sqrt(value.Value * value.Value + value.Value2 * value.Value2);
    if (value.Flags & StatValue::kFlagPhasor) {
        const double phase = std::atan2(value.Value2, value.Value) * kDegPerRad;
        return FormatNumber(convert(amplitude), 4) + QLatin1Char('/') + FormatNumber(phase, 3) + QStringLiteral("° [") +
               symbol + QLatin1Char(']');
    }
    return FormatNumber(convert(amplitude), 4) + QStringLiteral(" [") + symbol + QLatin1Char(']');
}

QString StoredRecordRows::SpeedText(const StatValue& value)
{
    if (value.SpeedHz == kNoValue)
        return QStringLiteral("-");
    UnitDesc speed;
    GetDefaultSpeedUnit(speed);
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), speed, factor, offset)) {
        factor = 1.0;
        offset = 0.0;
        speed = UnitDesc(UR_Hz, UP_None);
    }
    return FormatNumber(value.SpeedHz * factor + offset, 4) + QStringLiteral(" [") + GetUnitText(speed) +
           QLatin1Char(']');
}

QString StoredRecordRows::Text(int row, int column) const
{
    if (row < 0 || row >= Count())
        return QString();
    const StoredRecordRow& r = m_rows[size_t(row)];
    switch (column) {
    case ColNumber: return FormatInteger(row + 1);
    case ColTime: return FormatFileTimeMs(TicksToFileTime(uint64_t(r.value.Time)));
    case ColCell: return r.cell ? r.cell->Name : QString();
    case ColValue: return ValueText(r.cell, r.value);
    case ColSpeed: return SpeedText(r.value);
    case ColInstrument: return GetInstrumentTypeName(r.value.Mark);
    default: return QString();
    }
}

std::vector<int> StoredRecordRows::ColumnWidths(const std::vector<int>& content, const std::vector<int>& heading)
{
    std::vector<int> widths(content.size());
    for (size_t i = 0; i < content.size(); ++i)
        widths[i] = std::max(content[i], i < heading.size() ? heading[i] : 0);
    if (widths.empty() || heading.size() < content.size())
        return widths;
    const size_t last = widths.size() - 1;
    const int extra = heading[last] - content[last];
    if (extra > 0) {
        widths[last] = content[last];
        const int share = extra / int(widths.size());
        for (int& w : widths)
            w += share;
    }
    return widths;
}

bool StoredRecordRows::CanEditRow(int row) const
{
    if (row < 0 || row >= Count())
        return false;
    const CDataCell* cell = m_rows[size_t(row)].cell;
    const CellClass kind = ClassOf(cell);
    return (kind == CellClass::Static || kind == CellClass::Dynamic) && cell->GetKind() != DCK_CL;
}

StoredRecordRows::Buttons StoredRecordRows::ButtonStates(const std::vector<int>& selected) const
{
    Buttons b;
    const bool oneCell = m_cells.size() == 1;
    b.remove = !selected.empty();
    b.edit = !selected.empty() && CanEditRow(selected.front());
    b.add = oneCell && ClassOf(m_cells.front()) == CellClass::Static;
    b.analyzeShown = oneCell && ClassOf(m_cells.front()) == CellClass::Record;
    b.analyze = selected.size() == 1;
    return b;
}

int StoredRecordRows::Delete(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [this](int row) { return row < 0 || row >= Count(); });
    if (selected.empty())
        return m_rows.empty() ? -1 : 0;
    const int last = selected.back();
    // One pass: rows keep their order, the selected ones leave.
    std::vector<StoredRecordRow> kept;
    kept.reserve(m_rows.size() - selected.size());
    size_t next = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (next < selected.size() && int(i) == selected[next]) {
            ++next;
            if (m_rows[i].index >= 0)
                m_deleted.push_back(m_rows[i]);
            continue;
        }
        kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    if (m_rows.empty())
        return -1;
    return std::min(last, Count() - 1);
}

void StoredRecordRows::ApplyEdit(const std::vector<int>& selected, const StatValue& edited, int speedState,
                                 bool timeChecked)
{
    const bool several = selected.size() > 1;
    for (int i : selected) {
        if (i < 0 || i >= Count())
            continue;
        StoredRecordRow& row = m_rows[size_t(i)];
        if (speedState != 2)
            row.value.SpeedHz = edited.SpeedHz;
        if (!several) {
            row.value.Value = edited.Value;
            row.value.Value2 = edited.Value2;
            row.value.Time = edited.Time;
        } else if (timeChecked) {
            row.value.Time = edited.Time;
        }
        row.modified = true;
    }
    Sort();
}

StoredRecordRow StoredRecordRows::NewTemplate(const std::vector<int>& selected, int64_t nowTicks) const
{
    StoredRecordRow row;
    if (!selected.empty() && selected.front() >= 0 && selected.front() < Count()) {
        row = m_rows[size_t(selected.front())];
    } else {
        row.cell = m_cells.empty() ? nullptr : m_cells.front();
        row.value = StatValue();
        row.value.Time = nowTicks;
        row.value.Value = 0;
        row.value.SpeedHz = 0;
    }
    row.index = -1;
    row.modified = false;
    return row;
}

int StoredRecordRows::AddNew(StoredRecordRow row)
{
    row.index = -1;
    row.modified = true;
    m_rows.push_back(row);
    const int64_t time = row.value.Time;
    Sort();
    // The new row is the last of its time (the sort is stable).
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), time,
                                     [](int64_t t, const StoredRecordRow& r) { return t < r.value.Time; });
    return int(it - m_rows.begin()) - 1;
}

bool StoredRecordRows::ApplyStatic(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted,
                                   std::vector<const StoredRecordRow*>& edited,
                                   std::vector<const StoredRecordRow*>& added)
{
    I_Db* db = cell->GetDb();
    StatValue* values = nullptr;
    int count = 0;
    if (cell->ID < 1 || !db->ReadAllStatValues(cell, values, count, nullptr, 0, 0)) {
        delete[] values;
        return false;
    }
    std::unique_ptr<StatValue[]> stored(values);
    std::unordered_set<int> gone;
    for (const StoredRecordRow* r : deleted)
        gone.insert(r->index);
    std::unordered_map<int, const StoredRecordRow*> changed;
    for (const StoredRecordRow* r : edited)
        changed[r->index] = r;
    std::vector<StatValue> merged;
    merged.reserve(size_t(count) + added.size());
    for (int i = 0; i < count; ++i) {
        if (gone.count(i))
            continue;
        const auto it = changed.find(i);
        merged.push_back(it == changed.end() ? stored[size_t(i)] : it->second->value);
    }
    for (const StoredRecordRow* r : added)
        merged.push_back(r->value);
    int n = int(merged.size());
    return db->SaveStatValues(cell, merged.data(), n, nullptr, 0, 0);
}

bool StoredRecordRows::ApplyDynamic(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted,
                                    std::vector<const StoredRecordRow*>& edited)
{
    auto* dynamic = static_cast<CDataCellDynamic*>(cell);
    bool ok = true;
    if (!deleted.empty()) {
        std::vector<int> ids;
        for (const StoredRecordRow* r : deleted)
            ids.push_back(r->index);
        ok = cell->GetDb()->DeleteDynRecords(cell, ids.data(), int(ids.size()), nullptr, 0, 0) && ok;
    }
    for (const StoredRecordRow* r : edited) {
        ok = dynamic->SetRecordTime(r->index, TicksToFileTime(uint64_t(r->value.Time))) && ok;
        DynRecordHeader header;
        if (!dynamic->GetRecordInfo(r->index, header)) {
            ok = false;
            continue;
        }
        DynRecordSpeedParams params;
        params.Speed_Hz = r->value.SpeedHz;
        params.DC_A = header.DC_A;
        params.DC_B = header.DC_B;
        params.Instrument = header.Instrument;
        ok = dynamic->SetRecordSpeedParams(r->index, params) && ok;
    }
    return ok;
}

bool StoredRecordRows::ApplyRecord(CDataCell* cell, std::vector<const StoredRecordRow*>& deleted)
{
    if (deleted.empty())
        return true;
    std::vector<RecordRow> stored;
    if (!cell->GetDb()->ReadRecordList(cell, stored))
        return false;
    std::unordered_set<int> ids;
    for (const StoredRecordRow* r : deleted)
        ids.insert(r->index);
    std::erase_if(stored, [&](const RecordRow& row) { return !ids.count(row.ID); });
    return cell->GetDb()->DeleteRecords(cell, stored, nullptr, 0, 0);
}

bool StoredRecordRows::ApplyChanges(double from, double to, I_InfoWnd* progress, bool& changed, const ReloadFn& reload)
{
    changed = false;
    if (m_cells.empty() || !m_cells.front() || !m_cells.front()->GetDb())
        return true;
    // Rows by cell once, so that the apply stays linear in rows and cells.
    std::unordered_map<const CDataCell*, std::vector<const StoredRecordRow*>> deletedOf, editedOf, addedOf;
    for (const StoredRecordRow& r : m_deleted)
        deletedOf[r.cell].push_back(&r);
    for (const StoredRecordRow& r : m_rows) {
        if (!r.modified)
            continue;
        (r.index >= 0 ? editedOf : addedOf)[r.cell].push_back(&r);
    }
    // Nothing to write opens no transaction: on a database that refuses
    // writes, its begin would only say so once more before the cells' save.
    if (deletedOf.empty() && editedOf.empty() && addedOf.empty()) {
        if (progress)
            progress->SetProgress(to);
        return true;
    }
    CDbTransaction transaction(m_cells.front()->GetDb());
    const int total = int(m_cells.size());
    const double step = (to - from) / double(total);
    bool ok = true;
    for (int i = 0; i < total; ++i) {
        if (i > 0 && i % kCellsPerCommit == 0)
            transaction.CommitAndRestart();
        CDataCell* cell = m_cells[size_t(i)];
        if (!cell || !cell->GetDb())
            continue;
        if (progress)
            progress->SetTextAndProgress(FormatPrintf(QStringLiteral("%s %s (%d/%d)"),
                                                      {g_strCommon.DeleteData, cell->Name, i + 1, total}),
                                         from + step * i);
        auto& deleted = deletedOf[cell];
        auto& edited = editedOf[cell];
        auto& added = addedOf[cell];
        ByIndex(deleted);
        ByIndex(edited);
        ByIndex(added);
        switch (ClassOf(cell)) {
        case CellClass::Static:
            if (deleted.empty() && edited.empty() && added.empty())
                break;
            changed = true;
            ok = ApplyStatic(cell, deleted, edited, added) && ok;
            if (reload)
                reload(cell);
            break;
        case CellClass::Dynamic:
            if (deleted.empty() && edited.empty())
                break;
            changed = true;
            ok = ApplyDynamic(cell, deleted, edited) && ok;
            if (reload)
                reload(cell);
            break;
        case CellClass::Record:
            if (deleted.empty())
                break;
            changed = true;
            ok = ApplyRecord(cell, deleted) && ok;
            break;
        case CellClass::Other:
            break;
        }
    }
    if (progress)
        progress->SetProgress(to);
    return transaction.Commit() && ok;
}

int StoredRecordRows::MultiplySpectra(const std::vector<int>& selected, double factor, I_InfoWnd* progress)
{
    int written = 0;
    const double total = double(std::max<size_t>(selected.size(), 1));
    for (size_t n = 0; n < selected.size(); ++n) {
        if (progress)
            progress->SetProgress(100.0 * double(n) / total);
        const int i = selected[n];
        if (i < 0 || i >= Count())
            continue;
        const StoredRecordRow& row = m_rows[size_t(i)];
        CDataCell* cell = row.cell;
        if (!cell || !cell->GetDb() || (cell->GetKind() != DCK_Spec && cell->GetKind() != DCK_EnvSpec) || row.index < 1)
            continue;
        auto* dynamic = static_cast<CDataCellDynamic*>(cell);
        I_Db* db = cell->GetDb();
        DynRecordHeader info;
        if (!dynamic->GetRecordInfo(row.index, info))
            continue;
        int id = row.index;
        FILETIME time;
        DynRecordHeader header;
        if (info.Type & DynRecordHeader::kTypePhase) {
            PairItem* lines = nullptr;
            if (db->ReadSpectrumRecordEx(cell, id, time, header, lines) && lines) {
                for (int k = 0; k < header.DataLength; ++k)
                    lines[k].Value1 = DoubleToFloat(double(lines[k].Value1) * factor);
                written += db->SaveSpectrumRecordEx(cell, id, time, header, lines) ? 1 : 0;
            }
            delete[] lines;
        } else {
            ValueItem* lines = nullptr;
            if (db->ReadSpectrumRecord(cell, id, time, header, lines) && lines) {
                for (int k = 0; k < header.DataLength; ++k)
                    lines[k].Value = DoubleToFloat(double(lines[k].Value) * factor);
                written += db->SaveSpectrumRecord(cell, id, time, header, lines) ? 1 : 0;
            }
            delete[] lines;
        }
    }
    Sort();
    return written;
}
