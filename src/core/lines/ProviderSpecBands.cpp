/*
 * Applies band edits of the amplitude line to the cell, and resolves bands and frequency units for
 * the other line code. An edit takes copies of the cell's bands, appends an entry or finds one by
 * guid, copies the editable fields, and only then calls SetBands and SaveToDb. Lookups climb from
 * the cell through its parent branches. The copy they return carries a branchId, which
 * FindBandOwner uses to get back to the tree item that holds the band.
 */
#include "lines/RecSpec.h"

#include "calc/DataRights.h"
#include "lines/BufferSpec.h"
#include "common/DataPaths.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "settings/StrDataType.h"

// Band editing of the amplitude line: every change goes to a copy of the
// cell's own bands (or of the owning branch's), which is then set and saved.

namespace {

// The cell's own bands as copies (ignored ones included).
BandList OwnBands(const CDataCell* cell)
{
    BandList bands;
    if (cell)
        cell->GetBands(bands, true);
    return bands;
}

// The list keeps ownership, so the pointer is valid only as long as bands is. UpdateBand writes
// through it and then hands the same list to SetBands.
BandXml* FindIn(const BandList& bands, const QString& guid)
{
    for (const auto& band : bands) {
        if (band && band->guid == guid)
            return band.get();
    }
    return nullptr;
}

// Leaves guid and branchId alone, so an edit cannot change which band this is. That is why AddBand
// sets a new guid itself.
void CopyEditable(const BandXml& from, BandXml& to)
{
    to.name = from.name;
    to.min = from.min;
    to.max = from.max;
    to.unit = from.unit;
    to.detectTp = from.detectTp;
}

} // namespace

std::unique_ptr<BandXml> FindBandXmlUpTree(I_DB_TreeItem* item, const QString& guid)
{
    while (item && !guid.isEmpty()) {
        const int itemClass = item->GetItemClass();
        if (itemClass == kItemClassCell) {
            if (auto found = FindBandByGuid(static_cast<CDataCell*>(item), guid)) {
                // A negative id marks a band held by the cell itself; FindBandOwner returns null
                // for it.
                found->branchId = -1;
                return found;
            }
        } else if (itemClass == kItemClassBranch) {
            if (auto found = static_cast<CBranch*>(item)->FindBandByGuid(guid)) {
                // A copy handed out names its owner.
                found->branchId = item->ID;
                return found;
            }
        } else {
            // Only cells and branches are searched; any other item class ends the climb.
            return nullptr;
        }
        item = item->Parent;
    }
    return nullptr;
}

QString GetBandUnitText(int unitCode)
{
    switch (unitCode) {
    case 1: return GetUnitText(UnitDesc(UR_Hz, UP_None));
    case 2: return GetUnitText(UnitDesc(UR_RPM, UP_None));
    case 3: return GetUnitText(UnitDesc(UR_CPS, UP_None));
    case 4: return GetUnitText(UnitDesc(UR_CPM, UP_None));
    case 5: return g_strUnits.xOrd;
    default: return QString();
    }
}

// Code 5, the order axis, has no frequency unit and takes the default. AddGeneratedLabels reads
// UR_None as the sign to work in multiples of the speed.
UnitDesc GetFreqUnitDescriptor(int unitCode)
{
    switch (unitCode) {
    case 1: return UnitDesc(UR_Hz, UP_None);
    case 2: return UnitDesc(UR_RPM, UP_None);
    case 3: return UnitDesc(UR_CPS, UP_None);
    case 4: return UnitDesc(UR_CPM, UP_None);
    default: return UnitDesc(UR_None, UP_None);
    }
}

bool CProviderSpecAmplitude::AddBand(const BandXml& band)
{
    CDataCell* cell = GetCell();
    if (!cell || !CheckDataWriteRight())
        return false;
    BandList bands = OwnBands(cell);
    auto added = std::make_unique<BandXml>();
    CopyEditable(band, *added);
    added->guid = CreateGuidString();
    bands.push_back(std::move(added));
    cell->SetBands(bands);
    return cell->SaveToDb();
}

bool CProviderSpecAmplitude::UpdateBand(const QString& guid, const BandXml& band)
{
    CDataCell* cell = GetCell();
    if (!cell)
        return false;
    BandList bands = OwnBands(cell);
    BandXml* own = FindIn(bands, guid);
    // An inherited band is not in the cell's own list and fails here; StoreBandEdges is the path
    // that can write to the owning branch.
    if (!own || !CheckDataWriteRight())
        return false;
    CopyEditable(band, *own);
    cell->SetBands(bands);
    return cell->SaveToDb();
}

// Fills the editable fields only, so band.guid stays as the caller set it. When the guid is not
// found, band is not touched.
bool CProviderSpecAmplitude::GetBand(const QString& guid, BandXml& band)
{
    const BandList bands = OwnBands(GetCell());
    const BandXml* own = FindIn(bands, guid);
    if (!own)
        return false;
    CopyEditable(*own, band);
    return true;
}

bool CProviderSpecAmplitude::AddLimitPack(const LimitsPack& pack)
{
    CDataCell* cell = GetCell();
    if (!cell || !CheckDataWriteRight())
        return false;
    std::unique_ptr<LimPackVect> packs = CloneLimPackVect(cell);
    auto* added = new LimitsPack();
    pack.CopyTo(added);
    packs->limVect.Add(added);
    SetLimPackVect(cell, *packs);
    return cell->SaveToDb();
}

I_DB_TreeItem* CProviderSpecAmplitude::FindBandOwner(const QString& guid)
{
    CDataCell* cell = GetCell();
    std::unique_ptr<BandXml> band = FindBandXmlUpTree(cell, guid);
    if (!band || band->branchId < 0)
        return nullptr;
    // The owner of an inherited band is one of the cell's ancestors.
    for (I_DB_TreeItem* item = cell->Parent; item; item = item->Parent) {
        if (item->GetItemClass() == kItemClassBranch && item->ID == band->branchId)
            return item;
    }
    return nullptr;
}

// Turns edges given in axis units into the band's own unit. With axis 1 (Hz), band unit 5 (orders)
// and a speed of 25 Hz, edges 50 and 75 become 2 and 3. If either code lies outside 1 to 5, the
// edges pass through unconverted.
void CProviderSpecAmplitude::EdgesToBandUnit(const BandXml& band, double lower, double upper, double& min,
                                             double& max)
{
    min = lower;
    max = upper;
    const int axis = m_record ? m_record->GetAxisUnit() : 1;
    if (axis >= 1 && axis <= 5 && band.unit >= 1 && band.unit <= 5) {
        const double speed = m_record->GetSpeedHz();
        ConvertFrequencyMode(min, axis, speed, band.unit);
        ConvertFrequencyMode(max, axis, speed, band.unit);
    }
}
