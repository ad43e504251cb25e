/*
 * Feeds one time trend with its records, unit, name and limit overlay, taken either from a data
 * cell or from a trend generator. Providers are made on first request under m_providerLock and
 * handed out as plain pointers, so they end with their source. The cell source reads records
 * through the cell's database; moved limits travel the other way, from the shown unit into the
 * pack's unit and then into the saved cell. The overlay has its own lock, m_limitLock.
 * StoreMovedLimits can write only after BuildLimitOverlay has made an overlay and the amplitude
 * provider has been requested.
 */
#include "lines/TrendSource.h"

#include "calc/DataRights.h"
#include "calc/LimitThresholds.h"
#include "calc/Movable.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendGenerator.h"
#include "lines/TrendProvider.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/DataCellStatic.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <memory>

StatValue MakeGeneratorRecord()
{
    StatValue record;
    record.Time = 125911584000000000LL;
    record.Value = 0.0;
    record.Value2 = 0.0;
    record.SpeedHz = DBL_MAX;
    record.DcA = 0.0;
    record.DcB = 0.0;
    record.Flags = 0;
    record.AlarmId = -1;
    return record;
}

CAPTrend::CAPTrend(CBufferTrend* buffer) : m_buffer(buffer) {}

// The providers go before the source's own members (unique_ptr order).
CAPTrend::~CAPTrend() = default;

bool CAPTrend::IsPhaseAvailable() { return false; }

IProviderTrendAmpl* CAPTrend::GetAmplitudeProvider()
{
    // Held over test and creation, so two threads that ask first at the same moment get the same
    // provider.
    std::lock_guard<std::mutex> guard(m_providerLock);
    if (!m_amplitude)
        m_amplitude = std::make_unique<IProviderTrendAmpl>(this);
    return m_amplitude.get();
}

IProviderTrendPhase* CAPTrend::GetPhaseProvider() { return nullptr; }

void CAPTrend::FreePhaseMemory()
{
    std::lock_guard<std::mutex> guard(m_providerLock);
    if (m_phase)
        m_phase->FreeMemory();
}

UnitDesc CAPTrend::GetUnit() { return UnitDesc(); }

CBufferTrend* CAPTrend::GetBuffer() { return m_buffer; }

I_Db* CAPTrend::GetDb() { return nullptr; }

QString CAPTrend::GetName() { return QString(); }

QString CAPTrend::GetValuePrefix(bool) { return QString(); }

bool CAPTrend::GetConfirmTime(double&) { return false; }

CDataCell* CAPTrend::GetCell() { return nullptr; }

CAPTrendCell::CAPTrendCell(CDataCell* cell, CBufferTrend* buffer) : CAPTrend(buffer), m_cell(cell)
{
    // Without a cell the two stamps stay unset; TakeCellChange returns before it would read them.
    if (cell) {
        m_lastMeasured = cell->LastMeasured;
        m_modified = cell->GetModified();
    }
}

// Reports a change once: a second call with nothing stored in between answers false. The test is
// for a difference, not for a later time, so a newest value time that moved back counts as well.
bool CAPTrendCell::TakeCellChange()
{
    if (!m_cell)
        return false;
    const SYSTEMTIME modified = m_cell->GetModified();
    if (CompareSystemTimes(m_cell->LastMeasured, m_lastMeasured) == 0 && CompareSystemTimes(modified, m_modified) == 0)
        return false;
    m_lastMeasured = m_cell->LastMeasured;
    m_modified = modified;
    return true;
}

CAPTrendCell::~CAPTrendCell()
{
    // The limit overlay first, then the providers (which refer to the source).
    m_limitOverlay.reset();
    // Left to the base destructor, the providers would go after the cell part of this object has
    // ended, when virtual calls reach CAPTrend's versions instead of these.
    m_phase.reset();
    m_amplitude.reset();
}

bool CAPTrendCell::IsPhaseAvailable()
{
    // The cast of a null cell gives null, so a source without a cell answers false here too.
    const auto* statCell = dynamic_cast<const CDataCellStatic*>(m_cell);
    return statCell && statCell->SupportsPhase();
}

IProviderTrendPhase* CAPTrendCell::GetPhaseProvider()
{
    if (!IsPhaseAvailable())
        return nullptr;
    IProviderTrendPhase* phase = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_providerLock);
        if (!m_phase)
            m_phase = std::make_unique<IProviderTrendPhase>(this);
        phase = m_phase.get();
    }
    // Runs after the lock is released: m_providerLock is not recursive, so a reload that came back
    // to GetAmplitudeProvider or FreePhaseMemory of this source would otherwise block itself.
    phase->Reload();
    return phase;
}

UnitDesc CAPTrendCell::GetUnit()
{
    return m_cell ? GetCellValueUnit(m_cell) : UnitDesc();
}

bool CAPTrendCell::GetData(std::vector<StatValue>& records)
{
    records.clear();
    if (!m_cell || m_cell->ID <= 0 || !m_cell->GetDb())
        return false;
    I_Db* db = m_cell->GetDb();
    const cUserGlobalSettings& settings = GetUserSettings();
    StatValue* values = nullptr;
    int count = 0;
    bool read = false;
    const int kind = settings.DispTimeIntType;
    if (kind >= 1 && kind <= 5)
        read = db->ReadStatValuesForPeriod(m_cell, values, count, kind, settings.DispTimeIntSize);
    else
        read = db->ReadAllStatValues(m_cell, values, count, nullptr, 0.0, 100.0);
    // Takes over the array before the result is checked, so it is freed on the failure path as
    // well.
    const std::unique_ptr<StatValue[]> owned(values);
    if (!read)
        return false;
    // A read that worked but found nothing returns true with records empty; false is kept for a
    // source that could not be read.
    if (values && count > 0)
        records.assign(values, values + count);
    return true;
}

I_Db* CAPTrendCell::GetDb() { return m_cell ? m_cell->GetDb() : nullptr; }

bool CAPTrendCell::GetConfirmTime(double& time)
{
    // A negative answer is cached like a positive one, and time then becomes DBL_MAX. Because
    // confirmed starts at DBL_MAX, a query that succeeds without setting it also counts as no
    // confirm time.
    if (m_confirmValid < 0) {
        TimeValue confirmed = DBL_MAX;
        const bool valid = m_cell && m_cell->QueryConfirmTime(confirmed) && confirmed > 0.0 && confirmed < DBL_MAX;
        m_confirmValid = valid ? 1 : 0;
        m_confirmTime = valid ? confirmed : DBL_MAX;
    }
    time = m_confirmTime;
    return m_confirmValid == 1;
}

void CAPTrendCell::BuildLimitOverlay(const UnitDesc& unit)
{
    std::lock_guard<std::recursive_mutex> guard(m_limitLock);
    // Dropped first, so each early return below leaves no overlay instead of an outdated one.
    // Pointers from an earlier GetLimitOverlay end here.
    m_limitOverlay.reset();
    if (!m_cell)
        return;
    std::vector<LimitsPack*> packs;
    GetLimitPacks(m_cell, packs, false);
    if (packs.empty())
        return;
    LimitThresholds thresholds;
    if (!GetCellsThresholds(&packs, unit, 0, &thresholds, GetDb()))
        return;
    auto overlay = std::make_unique<CMovableTrendLimit>();
    overlay->m_trend = this;
    overlay->m_view = m_buffer ? m_buffer->GetGraphView() : nullptr;
    overlay->m_db = GetDb();
    overlay->m_thresholds = thresholds;
    // Movable with exactly one pack, since StoreMovedLimits writes back to a single active pack
    // and refuses several.
    overlay->m_movable = packs.size() == 1 ? 1 : 0;
    m_limitOverlay = std::move(overlay);
}

bool CAPTrendCell::GetLimitZones(LimitThresholds& zones, bool& single)
{
    std::lock_guard<std::recursive_mutex> guard(m_limitLock);
    if (!m_limitOverlay)
        return false;
    // Copied under the lock, so the caller's zones outlast a rebuild of the overlay. On false both
    // arguments keep their old contents.
    zones = m_limitOverlay->m_thresholds;
    single = m_limitOverlay->m_movable != 0;
    return true;
}

// The lock covers fetching the pointer, not its use: it is valid until the next BuildLimitOverlay
// or the end of the source.
CMovableTrendLimit* CAPTrendCell::GetLimitOverlay()
{
    std::lock_guard<std::recursive_mutex> guard(m_limitLock);
    return m_limitOverlay.get();
}

bool CAPTrendCell::StoreMovedLimits()
{
    std::vector<double> levels;
    {
        std::lock_guard<std::recursive_mutex> guard(m_limitLock);
        if (!m_limitOverlay)
            return false;
        // Copied out so that m_limitLock is not held through the conversion and the save.
        levels = m_limitOverlay->m_thresholds.limits;
    }
    return StoreMovedLimits(levels);
}

bool CAPTrendCell::StoreMovedLimits(const std::vector<double>& moved)
{
    UnitDesc shownUnit;
    {
        std::lock_guard<std::recursive_mutex> guard(m_limitLock);
        // The limits part the axis into one zone more than their number: two limits such as 4.5
        // and 7.1 need three ids. A list of another length does not belong to this overlay.
        if (!m_limitOverlay || !m_cell || moved.empty() ||
            m_limitOverlay->m_thresholds.ids.size() != moved.size() + 1)
            return false;
    }
    IProviderTrendAmpl* amplitude = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_providerLock);
        amplitude = m_amplitude.get();
    }
    if (!amplitude)
        return false;
    shownUnit = amplitude->GetUnit();

    // The work is done on a clone, so the refusals below leave the cell's own packs as they were.
    std::unique_ptr<LimPackVect> copy = CloneLimPackVect(m_cell);
    if (!copy)
        return false;
    LimitsPack* active = nullptr;
    int activeCount = 0;
    for (LimitsPack* pack : copy->limVect) {
        if (pack && pack->ignore == 0) {
            active = pack;
            ++activeCount;
        }
    }
    if (activeCount != 1 || active->limits.GetCount() != int(moved.size()))
        return false;
    std::vector<double> levels = moved;
    // Levels are assigned by rank, the lowest to the pack's first level. If one limit was dragged
    // past another, 7.1 and 4.5 are stored as 4.5 and 7.1.
    std::sort(levels.begin(), levels.end());
    double factor = 1.0;
    double offset = 0.0;
    // Converts from the shown unit to the pack's unit. With factor 0.001 and offset 0, a shown
    // level of 4.5 is stored as 0.0045.
    if (!GetUnitConversion(shownUnit, active->unit, factor, offset))
        return false;
    if (!CheckDataWriteRight())
        return false;
    for (int i = 0; i < active->limits.GetCount(); ++i)
        active->limits.GetAt(i)->dVal = levels[size_t(i)] * factor + offset;
    SetLimPackVect(m_cell, *copy);
    return m_cell->SaveToDb();
}

CAPTrendAnyData::CAPTrendAnyData(CBufferTrendGenData* buffer, int index) : CAPTrend(buffer), m_index(index) {}

ITrendGenerator* CAPTrendAnyData::Generator()
{
    // The downcast holds because the constructor accepts nothing but a CBufferTrendGenData. A null
    // buffer gives a null generator, which the getters below answer with empty defaults.
    auto* buffer = static_cast<CBufferTrendGenData*>(m_buffer);
    return buffer ? buffer->GetGenerator() : nullptr;
}

UnitDesc CAPTrendAnyData::GetUnit()
{
    UnitDesc unit;
    if (ITrendGenerator* generator = Generator())
        generator->GetTrendUnit(unit);
    return unit;
}

bool CAPTrendAnyData::GetData(std::vector<StatValue>& records)
{
    records.clear();
    ITrendGenerator* generator = Generator();
    return generator && generator->GetTrendData(m_index, records);
}

I_Db* CAPTrendAnyData::GetDb()
{
    ITrendGenerator* generator = Generator();
    return generator ? generator->GetTrendDb() : nullptr;
}

QString CAPTrendAnyData::GetName()
{
    ITrendGenerator* generator = Generator();
    return generator ? generator->GetTrendName(m_index) : QString();
}

QString CAPTrendAnyData::GetValuePrefix(bool withPrefix)
{
    ITrendGenerator* generator = Generator();
    // The condition groups as (withPrefix && generator), so without withPrefix the generator is
    // not asked.
    return withPrefix && generator ? generator->GetTrendValuePrefix(m_index) : QString();
}
