/*
 * Writes a reference file for the measurements of a route from the last stored value or spectrum
 * of their data cells. WriteRouteReferences walks the subtree, gets the cell from GetReferenceCell
 * and picks a writer by the cell's kind. Both writers read the cell first, return true without a
 * file when nothing is stored, and otherwise write and end in Finish. A measurement that has no
 * reference therefore does not stop the route, but a failed read or write does.
 */
#include "analyser/ZR8RouteReferences.h"

#include "common/Units.h"
#include "db/DbRegistry.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Kinds whose reference is a single number; spectra are told apart below, and a kind in neither
// group gets no file.
bool IsValueKind(int kind)
{
    switch (kind) {
    case DCK_Wideband:
    case DCK_EnvWideband:
    case DCK_Manual:
    case DCK_DC:
    case DCK_SMAX:
    case DCK_Speed:
    case DCK_SpeedProc:
    case DCK_BinInput:
        return true;
    default:
        return false;
    }
}

bool IsSpectrumKind(int kind) { return kind == DCK_Spec || kind == DCK_EnvSpec; }

// A reference the analyser cannot read is worse than none: a failed write
// leaves no file behind.
bool Finish(k6200::StreamFile& file, bool written, const QString& path)
{
    // Closed before the result is judged: the close can fail too, and the file should no longer be
    // open when it is removed.
    const bool closed = file.Close();
    if (written && closed)
        return true;
    QFile::remove(path);
    return false;
}

} // namespace

CDataCell* GetReferenceCell(const CZR8RouteItem* node)
{
    if (!node || node->Definition().GetLevel() != 3)
        return nullptr;
    // A linked item decides alone: if it is not a cell the answer is null, and the database is not
    // searched as a second try.
    if (node->LinkedItem)
        return node->LinkedItem->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(node->LinkedItem)
                                                                   : nullptr;
    I_Db* db = FindRegisteredDbByHash(node->Definition().GetDbId());
    if (!db || !db->TreeRoot)
        return nullptr;
    return FindDataCellById(db->TreeRoot.Get(), node->Definition().GetTreeItemId());
}

bool WriteRouteReferences(CZR8RouteItem* node, int referenceOption, const QString& routeFolder)
{
    if (referenceOption == 1 || !node)
        return true;
    if (node->Definition().GetLevel() != 3) {
        // The first failure ends the walk at every level above as well, so later measurements are
        // not tried.
        for (unsigned i = 0; i < node->GetChildCount(); ++i)
            if (!WriteRouteReferences(node->GetChild(i), referenceOption, routeFolder))
                return false;
        return true;
    }
    CDataCell* cell = GetReferenceCell(node);
    // A measurement without cell or without stored data is skipped and counts as success.
    if (!cell || !cell->HasData())
        return true;
    const QString path = zr8::JoinPath(zr8::JoinPath(routeFolder, QString::fromUtf16(zr8::kRefFolder)),
                                       zr8::RefFileName(node->GetItemNumber()));
    const int kind = cell->GetKind();
    if (IsValueKind(kind))
        return WriteValueReference(node, cell, path);
    if (IsSpectrumKind(kind))
        return WriteSpectrumReference(node, cell, path);
    return true;
}

bool WriteValueReference(CZR8RouteItem* node, CDataCell* cell, const QString& path)
{
    // The static_cast below is valid only after this IsStatic test.
    if (!node || !cell || !cell->IsStatic())
        return false;
    StatValue* values = nullptr;
    int count = 0;
    const bool read = static_cast<CDataCellStatic*>(cell)->ReadStatValues(values, count);
    // Takes the array over before the result is checked, so it is freed on the failing path too.
    std::unique_ptr<StatValue[]> owned(values);
    if (!read)
        return false;
    if (count <= 0 || !values)
        return true;
    // The newest value is the last one: with a count of 5 it is index 4. The count test above
    // keeps the index from becoming -1.
    const StatValue& last = values[count - 1];
    double value = last.GetMagnitude();

    const k6200::MeasParams params = node->Definition().GetParams();
    const UnitDesc target = params.GetUnit();
    UnitDesc source;
    cell->GetUnit(source);
    if (!source.IsEqual(target)) {
        double factor = 1.0;
        double offset = 0.0;
        // Without a conversion both numbers are set back, whatever the call left in them, and the
        // value goes out unchanged.
        if (!GetUnitConversion(source, target, factor, offset)) {
            factor = 1.0;
            offset = 0.0;
        }
        // With factor 1000 and offset 0, a stored 0.0045 becomes 4.5 in the definition's unit.
        value = value * factor + offset;
    }

    k6200::StreamFile file;
    if (!file.OpenWrite(path))
        return false;
    const bool written = k6200::WriteReferenceValue(file, last.GetFileTime(), last.SpeedHz, value, &params);
    return Finish(file, written, path);
}

bool WriteSpectrumReference(CZR8RouteItem* node, CDataCell* cell, const QString& path)
{
    if (!node || !cell || !cell->IsDynamic())
        return false;
    auto* dynamic = static_cast<CDataCellDynamic*>(cell);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    const bool listed = dynamic->GetRecordHeaders(entries, count, nullptr, 0.0, 100.0);
    // Owned at once, as with the static values, so that no return below leaks the list.
    std::unique_ptr<DynRecordEntry[]> ownedEntries(entries);
    if (!listed)
        return false;
    if (count <= 0 || !entries)
        return true;
    I_Db* db = cell->GetDb();
    if (!db)
        return false;
    FILETIME time{};
    DynRecordHeader header;
    ValueItem* lines = nullptr;
    // The headers are listed only to find the id of the last record; the lines of this one
    // spectrum are all that is read.
    const bool read = db->ReadSpectrumRecord(cell, entries[count - 1].Id, time, header, lines);
    std::unique_ptr<ValueItem[]> ownedLines(lines);
    if (!read)
        return false;
    // A negative length becomes 0 first, because converting it to size_t would ask for an enormous
    // vector.
    std::vector<double> values(size_t(std::max(header.DataLength, 0)));
    for (size_t i = 0; i < values.size() && lines; ++i)
        values[i] = double(lines[i].Value);

    // A definition of 1600 values with 800 stored lines gets no file, and the result is still
    // true.
    const k6200::MeasParams params = node->Definition().GetParams();
    // A spectrum of fewer lines than the definition measures (stored with
    // other settings) is no reference for it: the route goes without one.
    if (values.size() < size_t(params.GetValueCount()))
        return true;
    // Opened only after the checks, so none of the returns above leaves an empty file behind.
    k6200::StreamFile file;
    if (!file.OpenWrite(path))
        return false;
    const bool written = k6200::WriteReferenceSpectrum(file, values, time, header.Speed_Hz, &params);
    return Finish(file, written, path);
}
