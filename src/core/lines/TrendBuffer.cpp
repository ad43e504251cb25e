/*
 * Keeps the trends of a graph, creates them on first use and decides which of them are shown and
 * in which unit. CBufferTrend owns the trends by index, moves the current trend and the visible
 * window, and calls virtual methods for the count, creation and units; its own versions of these
 * describe an empty buffer. CBufferTrendCells fills it from the data cells listed in the graph
 * parameters, CBufferTrendGenData from a generator. m_lock guards the trend map and is recursive
 * because locked methods call each other. The published unit answers have their own lock,
 * m_unitLock, which is taken inside m_lock and never the other way round.
 */
#include "lines/TrendBuffer.h"

#include "calc/DataRights.h"
#include "lines/TrendGenerator.h"
#include "lines/TrendProvider.h"
#include "lines/TrendSource.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kViewStacked = 3;

int StackedGraphCount()
{
    // At least 1, since a window of 0 would stop the paging methods from moving.
    return std::max(1, GetUserSettings().StackedGraphCnt);
}

void PreferredUnit(const UnitDesc& unit, const CDataCell* cell, UnitDesc& out)
{
    GetUserDisplayUnit(&unit, cell, out);
}

} // namespace

CBufferTrend::CBufferTrend() = default;

CBufferTrend::~CBufferTrend()
{
    ClearTrends();
}

bool CBufferTrend::CreateTrend(int, CAPTrend*& trend)
{
    trend = nullptr;
    return false;
}

int CBufferTrend::GetTrendCount() { return 0; }
bool CBufferTrend::CheckNewData() { return false; }
GraphView* CBufferTrend::GetGraphView() { return nullptr; }

// A view without a choice of its own follows the user setting; 0 means there is no view at all.
int CBufferTrend::GetViewType()
{
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    if (view->ViewType >= 1 && view->ViewType <= 3)
        return view->ViewType;
    return GetUserSettings().TrendViewType;
}

bool CBufferTrend::GetDisplayUnit(UnitDesc& unit, IProviderTrend*)
{
    unit = UnitDesc();
    return false;
}

bool CBufferTrend::SetDisplayUnit(const UnitDesc&, IProviderTrend*) { return false; }
QString CBufferTrend::GetTitle() { return QString(); }
bool CBufferTrend::GetLegendName(IProviderTrend*, QString&) { return false; }
int CBufferTrend::GetAxisXUnit() { return 0; }
int CBufferTrend::GetDisplayUserLabel() { return 0; }
void CBufferTrend::SetDisplayUserLabel(int) {}
bool CBufferTrend::SaveViewToCell() { return false; }

bool CBufferTrend::NeedsScrolling()
{
    return GetUserSettings().StackedGraphCnt < GetTrendCount();
}

int CBufferTrend::GetLegendPos()
{
    const GraphView* view = GetGraphView();
    if (!view)
        return 1;
    if (view->LegendPos >= 1 && view->LegendPos <= 9)
        return view->LegendPos;
    return GetUserSettings().LegendAlign;
}

// An invalid position is stored as 0, which makes GetLegendPos fall back to the user setting. The
// view is therefore changed even when this returns false.
bool CBufferTrend::SetLegendPos(int pos)
{
    GraphView* view = GetGraphView();
    if (!view)
        return false;
    const bool valid = pos >= 1 && pos <= 9;
    view->LegendPos = valid ? pos : 0;
    return valid;
}

void CBufferTrend::PublishUnits() {}

bool CBufferTrend::GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend*)
{
    unit = UnitDesc();
    return false;
}

// Needs only m_unitLock, so a reader doesn't wait for a thread that holds m_lock while it creates
// trends.
bool CBufferTrend::AreUnitsPublished()
{
    std::lock_guard<std::mutex> guard(m_unitLock);
    return m_unitsPublished;
}

void CBufferTrend::InvalidateUnits()
{
    std::lock_guard<std::mutex> guard(m_unitLock);
    m_unitsPublished = false;
}

// The flag and both answers change under one lock, so a reader can't get the flag of one
// publication with the unit of another.
void CBufferTrend::SetPublishedUnits(bool sameUnit, const UnitDesc& viewUnit)
{
    std::lock_guard<std::mutex> guard(m_unitLock);
    m_unitsPublished = true;
    m_sameUnit = sameUnit;
    m_publishedViewUnit = viewUnit;
}

bool CBufferTrend::GetPublishedUnits(bool& sameUnit, UnitDesc& viewUnit)
{
    std::lock_guard<std::mutex> guard(m_unitLock);
    sameUnit = m_sameUnit;
    viewUnit = m_publishedViewUnit;
    return m_unitsPublished;
}

// Trend pointers handed out by GetTrend are dangling after this. The published units were worked
// out from these trends, so they lapse as well.
void CBufferTrend::ClearTrends()
{
    Lock lock(m_lock);
    for (auto& entry : m_trends)
        delete entry.second;
    m_trends.clear();
    InvalidateUnits();
}

// The buffer keeps ownership of the trend it returns. The index is checked against the present
// count first, so a trend kept beyond a shrunken count is no longer reachable.
bool CBufferTrend::GetTrend(int index, CAPTrend*& trend)
{
    Lock lock(m_lock);
    trend = nullptr;
    if (index < 0 || index >= GetTrendCount())
        return false;
    const auto found = m_trends.find(index);
    if (found != m_trends.end()) {
        trend = found->second;
        return true;
    }
    CAPTrend* made = nullptr;
    // A failed creation isn't remembered; the next call for this index tries again.
    if (!CreateTrend(index, made))
        return false;
    m_trends[index] = made;
    trend = made;
    return true;
}

bool CBufferTrend::GetTrendProvider(int index, IProviderTrend*& provider)
{
    // GetTrend locks m_lock a second time on this thread, which works only with a recursive mutex.
    Lock lock(m_lock);
    provider = nullptr;
    CAPTrend* trend = nullptr;
    if (!GetTrend(index, trend) || !trend)
        return false;
    provider = trend->GetAmplitudeProvider();
    return provider != nullptr;
}

// With 3 graphs per window, 5 trends give 3 and 2 trends give 2. Outside the stacked view the
// window spans all trends.
int CBufferTrend::GetWindowSize()
{
    const int count = GetTrendCount();
    if (GetViewType() == kViewStacked)
        return std::min(StackedGraphCount(), count);
    return count;
}

// No trends at all is a success with an empty list, while trends of which none yields a provider
// give false.
bool CBufferTrend::GetShownProviders(std::vector<IProviderTrend*>& providers)
{
    Lock lock(m_lock);
    providers.clear();
    const int count = GetTrendCount();
    if (count <= 0)
        return true;
    // Published before any provider is fetched or reloaded, so the unit answers are in place when
    // loading starts.
    PublishUnits();
    if (m_current < 0)
        m_current = 0;
    if (m_firstShown < 0)
        m_firstShown = m_current;
    const bool stacked = GetViewType() == kViewStacked;
    const int window = GetWindowSize();
    // Moves the window when the current trend lies outside it, without running past the end. With
    // 10 trends and a window of 4, current 5 shows 5 to 8, but current 8 would need 12 trends and
    // shows 6 to 9.
    if (stacked && (m_current < m_firstShown || m_current >= m_firstShown + window))
        m_firstShown = m_current + window > count ? count - window : m_current;

    bool loadNow = false;
    if (const GraphView* view = GetGraphView()) {
        // A view value other than 1 or 2 defers to the user setting. Only type 1 forces a reload;
        // without a view nothing is reloaded here.
        const int type = view->LimitViewType == 1 || view->LimitViewType == 2 ? view->LimitViewType
                                                                              : GetUserSettings().LimitView;
        loadNow = type == 1;
    }
    for (int i = 0; i < count; ++i) {
        if (stacked && i < m_firstShown)
            continue;
        // Outside the stacked view the window equals the count and m_firstShown isn't negative, so
        // this drops nothing.
        if (i >= m_firstShown + window)
            continue;
        IProviderTrend* provider = nullptr;
        // A trend without a provider still uses up its place in the window, so the list can be
        // shorter than the window.
        if (!GetTrendProvider(i, provider) || !provider)
            continue;
        providers.push_back(provider);
        if (loadNow)
            provider->Reload();
    }
    return !providers.empty();
}

// Stops at the first trend with points, so later trends aren't created just to answer this.
bool CBufferTrend::HasAnyPoints()
{
    Lock lock(m_lock);
    const int count = GetTrendCount();
    if (count > 0)
        PublishUnits();
    for (int i = 0; i < count; ++i) {
        IProviderTrend* provider = nullptr;
        std::vector<TrendPoint> points;
        if (GetTrendProvider(i, provider) && provider->GetPoints(points) && !points.empty())
            return true;
    }
    return false;
}

bool CBufferTrend::SetLimitViewType(int type)
{
    GraphView* view = GetGraphView();
    if (!view)
        return false;
    const bool valid = type == 1 || type == 2;
    // 0 hands the choice back to the user setting in GetShownProviders.
    view->LimitViewType = valid ? type : 0;
    return valid;
}

// Also corrects m_current as it asks: 7 with 5 trends becomes 4, -1 becomes 0, and with no trends
// it is set to -1.
bool CBufferTrend::IsCurrentTrend(const CAPTrend* trend)
{
    const int count = GetTrendCount();
    if (count <= 0) {
        m_current = -1;
        return false;
    }
    m_current = std::clamp(m_current, 0, count - 1);
    CAPTrend* atCurrent = nullptr;
    return trend && GetTrend(m_current, atCurrent) && atCurrent == trend;
}

bool CBufferTrend::SetCurrentProvider(IProviderTrend* provider)
{
    const int count = GetTrendCount();
    if (count <= 0 || !provider || !provider->GetTrend())
        return false;
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        // Compares trends, not providers, so any provider belonging to the trend selects it.
        // m_firstShown stays; GetShownProviders moves the stacked window later if needed.
        if (GetTrend(i, trend) && trend == provider->GetTrend()) {
            m_current = i;
            return true;
        }
    }
    return false;
}

void CBufferTrend::StepTrend(int step)
{
    const int count = GetTrendCount();
    if (count <= 0) {
        m_current = -1;
        return;
    }
    const int window = GetWindowSize();
    // Stops at either end instead of wrapping round.
    m_current = std::max(std::min(m_current + step, count - 1), 0);
    if (m_current < m_firstShown)
        m_firstShown = m_current;
    else if (m_current >= m_firstShown + window)
        m_firstShown = m_current - window + 1;
}

void CBufferTrend::NextTrend() { StepTrend(1); }
void CBufferTrend::PreviousTrend() { StepTrend(-1); }

// Works in two stages: from inside the window to its first trend, and from there back by a whole
// window. With a window of 3 starting at 3, current 5 goes to 3 and the next call to 0.
void CBufferTrend::PageUp()
{
    if (GetTrendCount() <= 0)
        return;
    const int window = GetWindowSize();
    if (m_current > m_firstShown && m_current <= m_firstShown + window - 1) {
        m_current = m_firstShown;
    } else {
        m_current -= window;
        m_firstShown = m_current;
    }
    m_current = std::max(m_current, 0);
    m_firstShown = std::max(m_firstShown, 0);
}

// Mirrors PageUp, going to the window's last trend first. With 8 trends and a window of 3 starting
// at 0, current 1 goes to 2, then to 5 with a start of 3, then to 7 with a start of 5.
void CBufferTrend::PageDown()
{
    const int count = GetTrendCount();
    if (count <= 0)
        return;
    const int window = GetWindowSize();
    if (m_current >= m_firstShown && m_current < m_firstShown + window - 1) {
        m_current = m_firstShown + window - 1;
    } else {
        // Must come before the step, because the new window begins right after the old current
        // trend.
        m_firstShown = m_current + 1;
        m_current += window;
    }
    m_current = std::min(m_current, count - 1);
    m_firstShown = std::max(std::min(m_firstShown, count - window), 0);
}

CBufferTrendCells::CBufferTrendCells(I_Db* db, GraphParams* params) : m_db(db), m_params(params) {}

CBufferTrendCells::~CBufferTrendCells()
{
    // The trends hold a pointer to this buffer, so they are deleted while it is still a
    // CBufferTrendCells. In the base destructor virtual calls would reach only the base versions;
    // its own ClearTrends then finds an empty map.
    ClearTrends();
}

bool CBufferTrendCells::CreateTrend(int index, CAPTrend*& trend)
{
    trend = nullptr;
    // The count is 0 without m_params, so the index test also guards the use of m_params below.
    if (index < 0 || index >= GetTrendCount() || !m_db)
        return false;
    CBranch* root = m_db->TreeRoot.Get();
    if (!root)
        return false;
    CDataCell* cell = FindDataCellById(root, m_params->Cells.GetAt(index)->DataCellId);
    // Only static cells get a trend. A cell missing from the tree fails in the same way, and the
    // callers skip it or give up.
    if (!cell || !cell->IsStatic())
        return false;
    trend = new CAPTrendCell(cell, this);
    return true;
}

int CBufferTrendCells::GetTrendCount() { return m_params ? m_params->Cells.GetCount() : 0; }

// Looks only at trends already created and creates none. It returns at the first change, so the
// cells after that one aren't reloaded in this call.
bool CBufferTrendCells::CheckNewData()
{
    std::vector<CAPTrend*> made;
    {
        // The lock covers only the copying of the pointers and is released before the cells are
        // reloaded.
        Lock lock(m_lock);
        for (auto& entry : m_trends)
            made.push_back(entry.second);
    }
    for (CAPTrend* trend : made) {
        auto* cellTrend = dynamic_cast<CAPTrendCell*>(trend);
        if (!cellTrend || !cellTrend->GetCell())
            continue;
        CDataCell* cell = cellTrend->GetCell();
        cell->ReloadIfChanged();
        if (cellTrend->TakeCellChange())
            return true;
    }
    return false;
}

GraphView* CBufferTrendCells::GetGraphView() { return m_params ? &m_params->ViewParams : nullptr; }

// Creates the trend if needed, so even a plain question about a cell can fill the map. Null means
// the index is out of range or its cell can't be used.
CDataCell* CBufferTrendCells::CellAt(int index)
{
    CAPTrend* trend = nullptr;
    if (!GetTrend(index, trend) || !trend)
        return nullptr;
    return trend->GetCell();
}

// Compares the units after mapping them to the user's display units, so different source units
// that map to the same one count as equal. A trend that can't be created makes the answer false.
// With no trends the answer is true, so callers must check the count where that matters.
bool CBufferTrendCells::HaveSameUnit()
{
    Lock lock(m_lock);
    const int count = GetTrendCount();
    UnitDesc first;
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        if (!GetTrend(i, trend) || !trend)
            return false;
        UnitDesc mapped;
        PreferredUnit(trend->GetUnit(), nullptr, mapped);
        if (mapped.row == UR_None)
            return false;
        if (i == 0)
            first = mapped;
        else if (!mapped.IsEqual(first))
            return false;
    }
    return true;
}

bool CBufferTrendCells::GetDisplayUnit(UnitDesc& unit, IProviderTrend* provider)
{
    unit = UnitDesc();
    if (!provider || GetTrendCount() <= 0)
        return false;
    // The view's own unit applies only when all trends share a unit, since one unit can't serve
    // mixed trends. If the view has none set, each trend gets the unit preferred for its cell.
    if (HaveSameUnit() && m_params) {
        unit = m_params->ViewParams.ViewUnit;
        if (unit.row != UR_None)
            return true;
    }
    const UnitDesc source = provider->GetSourceUnit();
    CAPTrend* trend = provider->GetTrend();
    if (trend && trend->GetCell())
        PreferredUnit(source, trend->GetCell(), unit);
    else
        unit = source;
    return true;
}

void CBufferTrendCells::PublishUnits()
{
    Lock lock(m_lock);
    // HaveSameUnit may create trends, so this work is done here under m_lock and only the result
    // is published.
    const bool same = GetTrendCount() > 0 && HaveSameUnit();
    SetPublishedUnits(same, m_params ? m_params->ViewParams.ViewUnit : UnitDesc());
}

bool CBufferTrendCells::GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend* provider)
{
    // GetDisplayUnit's rule on the published answers; an unpublished buffer
    // counts as one whose trends differ in unit.
    unit = UnitDesc();
    if (!provider)
        return false;
    bool same = false;
    UnitDesc viewUnit;
    GetPublishedUnits(same, viewUnit);
    if (same && viewUnit.row != UR_None) {
        unit = viewUnit;
        return true;
    }
    const UnitDesc source = provider->GetSourceUnit();
    CAPTrend* trend = provider->GetTrend();
    PreferredUnit(source, trend ? trend->GetCell() : nullptr, unit);
    return true;
}

bool CBufferTrendCells::SetDisplayUnit(const UnitDesc& unit, IProviderTrend* provider)
{
    if (!provider || !provider->GetTrend())
        return false;
    if (HaveSameUnit() && m_params)
        m_params->ViewParams.ViewUnit = unit;
    // The new unit is stored and published before the memory is freed, so a later load finds the
    // new unit.
    PublishUnits();
    CAPTrend* trend = provider->GetTrend();
    trend->GetAmplitudeProvider()->FreeMemory();
    // The phase provider only when it exists: asking for it would load it.
    if (trend->IsPhaseAvailable())
        trend->FreePhaseMemory();
    return true;
}

QString CBufferTrendCells::GetTitle()
{
    const int count = GetTrendCount();
    if (count <= 0)
        return QString();
    if (count == 1) {
        // A single trend is titled with its path; several are listed by measuring point, skipping
        // cells that have none.
        CDataCell* cell = CellAt(0);
        return cell ? cell->GetPath(true) : QString();
    }
    QString title;
    for (int i = 0; i < count; ++i) {
        CDataCell* cell = CellAt(i);
        if (!cell)
            continue;
        CBranch* point = GetMeasuringPoint(cell);
        if (!point)
            continue;
        title += point->GetName() + QLatin1Char('\\') + cell->GetPathFrom(point) + QStringLiteral(",  ");
    }
    // Removes the separator left after the last entry.
    while (title.endsWith(QLatin1Char(',')) || title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    return title;
}

bool CBufferTrendCells::AllSameParent()
{
    const int count = GetTrendCount();
    if (count <= 0)
        return false;
    // Compares parents by identity, so two branches with the same name remain different. One
    // missing cell makes the answer false.
    const I_TreeItem* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        CDataCell* cell = CellAt(i);
        if (!cell)
            return false;
        if (i == 0)
            parent = cell->GetParent();
        else if (cell->GetParent() != parent)
            return false;
    }
    return true;
}

bool CBufferTrendCells::AllSameMachine()
{
    const int count = GetTrendCount();
    if (count <= 0)
        return false;
    const CBranch* machine = nullptr;
    for (int i = 0; i < count; ++i) {
        CDataCell* cell = CellAt(i);
        if (!cell)
            return false;
        // Cells without a machine all give null and would count as the same one; GetLegendName
        // tests for that case first.
        if (i == 0)
            machine = GetMachine(cell);
        else if (GetMachine(cell) != machine)
            return false;
    }
    return true;
}

// Uses the shortest name that still tells the trends apart: the cell name under one parent, the
// path from the measuring point within one machine, and otherwise the path from the machine.
bool CBufferTrendCells::GetLegendName(IProviderTrend* provider, QString& name)
{
    CAPTrend* trend = provider ? provider->GetTrend() : nullptr;
    CDataCell* cell = trend ? trend->GetCell() : nullptr;
    if (!cell)
        return false;
    CBranch* point = GetMeasuringPoint(cell);
    CBranch* machine = GetMachine(cell);
    if (!point || AllSameParent())
        name = cell->GetName();
    else if (!machine)
        name = cell->GetPath(true);
    else if (AllSameMachine())
        name = point->GetName() + QLatin1Char('\\') + cell->GetPathFrom(point);
    else
        name = machine->GetName() + QLatin1Char('\\') + cell->GetPathFrom(machine);
    return true;
}

int CBufferTrendCells::GetAxisXUnit()
{
    const int unit = m_params ? m_params->ViewParams.AxeXUnit : 0;
    return unit == 1 || unit == 2 ? unit : 1;
}

int CBufferTrendCells::GetDisplayUserLabel()
{
    if (!m_params)
        return 0;
    const int value = m_params->ViewParams.DisplayUserLabel;
    // 0 is a real choice here, so only values other than 0 and 1 fall back to the user setting.
    return value == 0 || value == 1 ? value : GetUserSettings().DisplayUserLabel;
}

void CBufferTrendCells::SetDisplayUserLabel(int value)
{
    if (m_params)
        m_params->ViewParams.DisplayUserLabel = value;
}

bool CBufferTrendCells::SaveViewToCell()
{
    // The view parameters can be stored with a cell only if the graph shows exactly that one.
    if (!m_params || GetTrendCount() != 1)
        return false;
    CDataCell* cell = CellAt(0);
    if (!cell || !cell->View)
        return false;
    // Checked before CopyTo, so a refused save leaves the cell's view untouched.
    if (!CheckDataWriteRight())
        return false;
    m_params->ViewParams.CopyTo(cell->View.get());
    return cell->SaveGraphView();
}

bool CBufferTrendCells::ContainsCell(const CDataCell* cell)
{
    if (!cell)
        return false;
    for (int i = 0; i < GetTrendCount(); ++i) {
        if (CellAt(i) == cell)
            return true;
    }
    return false;
}

// The highest id among the cells found; -1 means there was none, and the result is still true.
bool CBufferTrendCells::GetMaxSeverity(int& id)
{
    id = -1;
    for (int i = 0; i < GetTrendCount(); ++i) {
        if (CDataCell* cell = CellAt(i))
            id = std::max(id, cell->GetSeverityId());
    }
    return true;
}

CDataCell* CBufferTrendCells::GetCurrentCell()
{
    return m_current >= 0 ? CellAt(m_current) : nullptr;
}

CBufferTrendGenData::CBufferTrendGenData(ITrendGenerator* generator) : m_generator(generator) {}

bool CBufferTrendGenData::CreateTrend(int index, CAPTrend*& trend)
{
    // The index isn't checked here because GetTrend has already done so.
    trend = new CAPTrendAnyData(this, index);
    return true;
}

int CBufferTrendGenData::GetTrendCount() { return m_generator ? m_generator->GetTrendCount() : 0; }

// A fixed type other than stacked, so the window covers all trends of the generator.
int CBufferTrendGenData::GetViewType() { return 1; }

bool CBufferTrendGenData::GetDisplayUnit(UnitDesc& unit, IProviderTrend*)
{
    unit = UnitDesc();
    if (m_generator)
        m_generator->GetTrendUnit(unit);
    return unit.row != UR_None;
}

int CBufferTrendGenData::GetLegendPos() { return 1; }

void CBufferTrendGenData::PublishUnits()
{
    UnitDesc unit;
    if (m_generator)
        m_generator->GetTrendUnit(unit);
    // All trends share the generator's one unit, so they are published as equal without comparing
    // them.
    SetPublishedUnits(true, unit);
}

bool CBufferTrendGenData::GetPublishedDisplayUnit(UnitDesc& unit, IProviderTrend*)
{
    bool same = false;
    GetPublishedUnits(same, unit);
    return unit.row != UR_None;
}

bool CBufferTrendGenData::SetCurrentIndex(int index)
{
    // An invalid index leaves no current trend; GetShownProviders later turns the -1 into 0.
    m_current = -1;
    if (index < 0 || index >= GetTrendCount())
        return false;
    m_current = index;
    return true;
}
