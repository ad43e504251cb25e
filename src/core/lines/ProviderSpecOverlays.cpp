/*
 * Keeps one movable overlay for each band that applies to the cell, and uses the overlays to read
 * band values, write edits back and build trends. GetBandList is the way in: it fills m_bands
 * through RebuildBands when the list is empty and clears it when the band view is switched off.
 * Overlays and model bands are linked by guid alone. m_bands owns its overlays as raw pointers
 * under m_bandLock, which has to be recursive because GetBandList holds it while RebuildBands
 * takes it again.
 */
#include "lines/RecSpec.h"

#include "calc/DataRights.h"
#include "calc/LimitThresholds.h"
#include "lines/BufferSpec.h"
#include "lines/TrendBuffer.h"
#include "common/DataPaths.h"
#include "graph/Cursors.h"
#include "graph/GraphUnits.h"
#include "graph/LabelConversion.h"
#include "graph/MovableBand.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>
#include <limits>

// The band overlays of the amplitude line: built from the bands that apply
// to the cell, evaluated against the cell's limit packs, and stored back when
// the user moved one.

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

// Band evaluation types.
constexpr int kBandValue = 1;
constexpr int kBandHighestLine = 7;

} // namespace

CProviderSpecAmplitude::~CProviderSpecAmplitude() { DeleteBandOverlays(); }

CDataCell* CProviderSpecAmplitude::GetCell() { return CProvideSpecLine::GetCell(); }

void CProviderSpecAmplitude::DeleteBandOverlays()
{
    std::lock_guard<std::recursive_mutex> lock(m_bandLock);
    for (CMovableBand* band : m_bands)
        delete band;
    m_bands.clear();
}

// Band view type 1 means no overlays: the existing ones are deleted, so overlay pointers taken
// earlier become invalid. A filled list is returned as it is; changes in the model reach it only
// through RebuildBands.
std::vector<CMovableBand*>* CProviderSpecAmplitude::GetBandList()
{
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    if (!buffer || buffer->GetBandViewType() == 1) {
        DeleteBandOverlays();
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(m_bandLock);
    if (m_bands.empty())
        RebuildBands();
    return &m_bands;
}

// Brings m_bands in line with the model without starting afresh. An overlay whose band still
// applies is updated in place, so pointers to it stay valid; new bands get an overlay, and
// overlays without a band are deleted.
bool CProviderSpecAmplitude::RebuildBands()
{
    CDataCell* cell = GetCell();
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    if (!cell || !buffer)
        return false;
    BandList bands;
    CollectEffectiveBands(cell, bands, 1, 0);
    const double speed = GetSpeed(UnitDesc(UR_Hz, UP_None));
    // An unknown speed is passed on as 0, not as the huge marker value.
    const double speedHz = speed < kNoValue ? speed : 0.0;
    const int axis = buffer->GetAxisXUnit();
    std::lock_guard<std::recursive_mutex> lock(m_bandLock);
    for (const auto& band : bands) {
        if (!band)
            continue;
        auto same = std::find_if(m_bands.begin(), m_bands.end(),
                                 [&](const CMovableBand* overlay) { return overlay->m_guid == band->guid; });
        CMovableBand* overlay = same == m_bands.end() ? nullptr : *same;
        if (!overlay) {
            overlay = new CMovableBand();
            overlay->m_line = this;
            overlay->m_view = buffer->GetView();
            m_bands.push_back(overlay);
        }
        BandXmlToMovableBand(band.get(), overlay, speedHz, axis);
        overlay->Invalidate();
    }
    // Runs backwards so that an erase does not shift entries still to be checked.
    for (size_t i = m_bands.size(); i-- > 0;) {
        const bool applies = std::any_of(bands.begin(), bands.end(),
                                         [&](const auto& band) { return band && band->guid == m_bands[i]->m_guid; });
        if (!applies) {
            delete m_bands[i];
            m_bands.erase(m_bands.begin() + long(i));
        }
    }
    return true;
}

CMovableBand* CProviderSpecAmplitude::FindBandOverlay(const QString& guid)
{
    std::vector<CMovableBand*>* bands = GetBandList();
    if (!bands)
        return nullptr;
    // GetBandList released its lock on return, so it is taken again for the walk.
    std::lock_guard<std::recursive_mutex> lock(m_bandLock);
    for (CMovableBand* band : *bands) {
        if (band->m_guid == guid)
            return band;
    }
    return nullptr;
}

// Uses the overlay's edges, which can differ from the stored ones while the user moves the band;
// the model band only supplies the evaluation type. GetBandValueByGuid works from the stored edges
// instead.
double CProviderSpecAmplitude::GetBandValueOfOverlay(CMovableBand* overlay)
{
    // The negated comparison rejects empty and reversed ranges, and edges that are NaN.
    if (!overlay || !(overlay->m_from < overlay->m_to))
        return kNoValue;
    std::unique_ptr<BandXml> band = FindBandXmlUpTree(GetCell(), overlay->m_guid);
    if (!band)
        return kNoValue;
    double value = 0.0;
    bool computed = false;
    if (band->detectTp == kBandValue)
        computed = BandValueOfLine(overlay->m_from, overlay->m_to, value);
    else if (band->detectTp == kBandHighestLine)
        computed = MaxOfLine(overlay->m_from, overlay->m_to, value);
    return computed ? value : kNoValue;
}

// Overlays with 2.0 and 3.5 give 3.5 and true. If the second has no value, the maximum becomes
// kNoValue and the result is false, as it is for an empty list.
bool CProviderSpecAmplitude::GetMaxBandValue(double& value)
{
    value = kNoValue;
    std::vector<CMovableBand*>* bands = GetBandList();
    std::lock_guard<std::recursive_mutex> lock(m_bandLock);
    if (!bands || bands->empty())
        return false;
    double highest = -kNoValue;
    for (CMovableBand* band : *bands)
        highest = std::max(highest, GetBandValueOfOverlay(band));
    value = highest;
    // One band without a value makes the maximum the no-value marker.
    return highest < kNoValue;
}

double CProviderSpecAmplitude::GetBandValueByGuid(const QString& guid)
{
    std::unique_ptr<BandXml> band = FindBandXmlUpTree(GetCell(), guid);
    if (!band || !m_record)
        return kNoValue;
    double lower = band->min;
    double upper = band->max;
    // Stored edges are in the band's unit, while the line is evaluated in axis units. A band with
    // a unit code outside 1 to 5 is used as it stands.
    if (band->unit >= 1 && band->unit <= 5) {
        const double speed = m_record->GetSpeedHz();
        const int axis = m_record->GetAxisUnit();
        ConvertFrequencyMode(lower, band->unit, speed, axis);
        ConvertFrequencyMode(upper, band->unit, speed, axis);
    }
    if (!(lower < upper))
        return kNoValue;
    double value = 0.0;
    bool computed = false;
    if (band->detectTp == kBandValue)
        computed = BandValueOfLine(lower, upper, value);
    else if (band->detectTp == kBandHighestLine)
        computed = MaxOfLine(lower, upper, value);
    return computed ? value : kNoValue;
}

// Writes the overlay's edges to whichever item holds the band. The cell's own bands are tried
// first; otherwise the change goes to the owning branch, and so also affects other cells that
// inherit the band. CopyBandToCell is the way to change it for this cell alone.
bool CProviderSpecAmplitude::StoreBandEdges(IMovable* bandOverlay)
{
    auto* overlay = dynamic_cast<CMovableBand*>(bandOverlay);
    CDataCell* cell = GetCell();
    if (!overlay || !cell || !CheckDataWriteRight())
        return false;
    BandList own;
    cell->GetBands(own, true);
    for (auto& band : own) {
        if (band && band->guid == overlay->m_guid) {
            // The outputs are fields of the same band that is passed as input. This works because
            // EdgesToBandUnit reads only the unit from it.
            EdgesToBandUnit(*band, overlay->m_from, overlay->m_to, band->min, band->max);
            cell->SetBands(own);
            return cell->SaveToDb();
        }
    }
    auto* owner = dynamic_cast<CBranch*>(FindBandOwner(overlay->m_guid));
    std::unique_ptr<BandXml> inherited = owner ? owner->FindBandByGuid(overlay->m_guid) : nullptr;
    if (!inherited)
        return false;
    EdgesToBandUnit(*inherited, overlay->m_from, overlay->m_to, inherited->min, inherited->max);
    owner->UpdateBand(*inherited);
    return owner->SaveToDb();
}

// Removes the band from the cell's own list together with its overlay and the limit packs that
// refer to it. A band held by a branch stays there. The result is false, and nothing is saved, if
// neither an own band nor a limit pack matched.
bool CProviderSpecAmplitude::DeleteBand(const QString& guid)
{
    CDataCell* cell = GetCell();
    if (!cell || !CheckDataWriteRight())
        return false;
    bool removed = false;
    BandList own;
    cell->GetBands(own, true);
    for (size_t i = own.size(); i-- > 0;) {
        if (own[i] && own[i]->guid == guid) {
            own.erase(own.begin() + long(i));
            removed = true;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_bandLock);
        for (size_t i = m_bands.size(); i-- > 0;) {
            if (m_bands[i]->m_guid == guid) {
                delete m_bands[i];
                m_bands.erase(m_bands.begin() + long(i));
            }
        }
    }
    std::unique_ptr<LimPackVect> packs = CloneLimPackVect(cell);
    // The packs are gathered first and removed afterwards, because removing them inside the range
    // loop would change the container being walked.
    std::vector<LimitsPack*> users;
    for (LimitsPack* pack : packs->limVect) {
        if (pack && pack->bandGuid == guid)
            users.push_back(pack);
    }
    for (LimitsPack* pack : users) {
        packs->limVect.Remove(pack);
        delete pack;
        removed = true;
    }
    if (!removed)
        return false;
    SetLimPackVect(cell, *packs);
    cell->SetBands(own);
    return cell->SaveToDb();
}

// Gives the cell a copy of an inherited band with the overlay's current edges, and hides the
// inherited one. A band the cell already holds has no owner in FindBandOwner and is refused.
// newGuid stays empty when the call is refused.
bool CProviderSpecAmplitude::CopyBandToCell(CMovableBand* overlay, QString& newGuid)
{
    newGuid.clear();
    CDataCell* cell = GetCell();
    if (!overlay || !cell || !m_record || !m_record->SpecBuffer || !FindBandOwner(overlay->m_guid))
        return false;
    std::unique_ptr<BandXml> inherited = FindBandXmlUpTree(cell, overlay->m_guid);
    if (!inherited || !CheckDataWriteRight())
        return false;
    const QString oldGuid = inherited->guid;
    std::unique_ptr<BandXml> copy = CopyBand(*inherited);
    copy->guid = CreateGuidString();
    copy->branchId = -1;
    copy->name += QStringLiteral(" (copy)");
    EdgesToBandUnit(*copy, overlay->m_from, overlay->m_to, copy->min, copy->max);
    // Name and guid are kept here because copy is null once it has been moved into the list.
    const QString copyName = copy->name;
    const QString copyGuid = copy->guid;

    BandList own;
    cell->GetBands(own, true);
    own.push_back(std::move(copy));
    // Adds the old guid to the semicolon-separated ignore list, so that "a;" becomes "a;b;".
    // Without this the inherited band would still apply beside its copy.
    cell->SetIgnoredInheritedBands(cell->GetIgnoredInheritedBands() + oldGuid + QStringLiteral(";"));
    std::unique_ptr<LimPackVect> packs = CloneLimPackVect(cell);
    bool packsChanged = false;
    for (LimitsPack* pack : packs->limVect) {
        // Limit packs that pointed to the inherited band now follow the copy, or they would stay
        // tied to a band the cell ignores.
        if (pack && pack->bandGuid == oldGuid) {
            pack->name = copyName;
            pack->bandGuid = copyGuid;
            packsChanged = true;
        }
    }
    if (packsChanged)
        SetLimPackVect(cell, *packs);
    cell->SetBands(own);
    // The overlay now stands for the copy.
    overlay->m_guid = copyGuid;
    overlay->m_name = copyName;
    newGuid = copyGuid;
    return cell->SaveToDb();
}

// Fills the overlay's thresholds from the band's limit packs, in the unit and detector the line
// shows now. They therefore depend on the view and have to be built again when it changes.
bool CProviderSpecAmplitude::BuildBandThresholds(CMovableBand* overlay)
{
    CDataCell* cell = GetCell();
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!overlay || overlay->m_guid.isEmpty() || !db || !m_record)
        return false;
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, overlay->m_guid, packs, false);
    const SpecLineView view = m_record->GetLineView();
    for (size_t i = packs.size(); i-- > 0;) {
        // Packs in a unit that cannot be compared with the shown one are left out. The erase drops
        // only the pointer; the pack itself is not deleted.
        if (!AreUnitsCompatible(&packs[i]->unit, &view.unit, false, false))
            packs.erase(packs.begin() + long(i));
    }
    return GetCellsThresholds(&packs, view.unit, view.detector, &overlay->m_thresholds, db);
}

// Adds at most one entry per quantity, each with the level its value reached. True with an empty
// list means that limits exist but no level was found; false means that the band, its packs, the
// record or the database is missing.
bool CProviderSpecAmplitude::GetBandAlarmSummary(const QString& guid, std::vector<BandAlarmEntry>& entries)
{
    entries.clear();
    CDataCell* cell = GetCell();
    I_Db* db = cell ? cell->GetDb() : nullptr;
    std::unique_ptr<BandXml> band = cell ? FindBandByGuid(cell, guid) : nullptr;
    if (!m_record || !m_record->SpecBuffer || !db || !band)
        return false;
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, guid, packs, false);
    if (packs.empty())
        return false;
    std::vector<QuantityListEntry> quantities;
    FillCellQuantityList(cell, quantities);
    const int shownQuantity = m_record->GetLineView().unit.GetQuantity();
    auto front = std::find_if(quantities.begin(), quantities.end(),
                              [&](const QuantityListEntry& entry) { return entry.quantity == shownQuantity; });
    // Brings the shown quantity to the front and keeps the order of the rest: with d shown, a, v,
    // d becomes d, a, v.
    if (front != quantities.end())
        std::rotate(quantities.begin(), front, front + 1);
    const double speed = m_record->GetSpeedHz();
    const int axis = m_record->GetAxisUnit();
    for (const QuantityListEntry& entry : quantities) {
        std::vector<LimitsPack*> ofQuantity;
        for (LimitsPack* pack : packs) {
            if (pack->unit.GetQuantity() == entry.quantity)
                ofQuantity.push_back(pack);
        }
        if (ofQuantity.empty() || band->unit > 5)
            continue;
        // The first pack of a quantity sets the unit and detector for both the thresholds and the
        // value, so that the two can be compared.
        const LimitsPack* first = ofQuantity.front();
        LimitThresholds thresholds;
        GetCellsThresholds(&ofQuantity, first->unit, first->detectTp, &thresholds, db);
        double lower = band->min;
        double upper = band->max;
        ConvertFrequencyMode(lower, band->unit, speed, axis);
        ConvertFrequencyMode(upper, band->unit, speed, axis);
        double value = 0.0;
        bool computed = true;
        if (band->detectTp == kBandValue)
            computed = BandValueInUnit(first->detectTp, first->unit, lower, upper, value);
        else if (band->detectTp == kBandHighestLine)
            computed = BandMaxInUnit(first->detectTp, first->unit, lower, upper, value);
        if (!computed)
            continue;
        int32_t level = -1;
        if (!FindLimitLevel(&thresholds, level, value) || level < 0)
            continue;
        int colour = 0;
        db->GetSeverityColor(level, colour);
        entries.push_back(BandAlarmEntry{level, entry.text, colour});
    }
    return true;
}

// Builds one trend record for each shown spectrum from the band at index in the current record's
// list. The result is false with an empty list if the current line, its bands or the index is not
// usable, or if the run is cancelled.
bool CBuffer_Spec::GenerateBandTrend(int index, const std::vector<CRecSpec*>& shown, std::vector<StatValue>& records)
{
    records.clear();
    CRecSpec* current = GetCurrentRecord();
    CProviderSpecAmplitude* currentLine = nullptr;
    if (!current || !current->GetAmplitudeProvider(currentLine))
        return false;
    const std::vector<CMovableBand*>* bands = currentLine->GetBandList();
    if (!bands || index < 0 || index >= int(bands->size()))
        return false;
    // The index is valid only for the current line, as other lines may hold their bands in another
    // order. The guid finds the same band in each of them.
    const QString guid = (*bands)[size_t(index)]->m_guid;
    if (guid.isEmpty())
        return false;
    // Sized up front so that records[i] always belongs to shown[i]. A spectrum without an
    // amplitude line or without this band keeps its generator record, and later ones do not move
    // up.
    records.assign(shown.size(), StatValue());
    for (size_t i = 0; i < shown.size(); ++i) {
        // Cancelling drops the part already computed, so the caller never gets a half-filled
        // trend.
        if (IsCancelled()) {
            records.clear();
            return false;
        }
        StatValue& record = records[i];
        record = MakeGeneratorRecord();
        CProviderSpecAmplitude* line = nullptr;
        if (!shown[i]->GetAmplitudeProvider(line))
            continue;
        CMovableBand* overlay = line->FindBandOverlay(guid);
        if (!overlay)
            continue;
        record.Time = SpecRecordFileTime(shown[i]);
        line->BandValueOfLine(overlay->m_from, overlay->m_to, record.Value);
        record.AlarmId = overlay->GetAlarmLevelId();
    }
    auto* cursor = dynamic_cast<CCursorDynamic*>(GetBoundCursor());
    // The trend index follows only if the bound cursor is on this same band.
    if (cursor && cursor->GetBandGuid() == guid)
        m_trends->SetCurrentIndex(index);
    return true;
}
