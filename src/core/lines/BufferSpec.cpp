/*
 * Selects the records a spectrum graph shows and derives its lines, trends and trend titles from
 * them. Display settings come from the graph view, mostly with the user's settings as fallback.
 * ReloadShown turns the view type into the shown list; the amplitude line functions call it
 * themselves, whereas GenerateTrend works on the list as it stands and needs an earlier reload.
 * The cursor decides which value a trend takes from each record. Long loops poll for cancellation
 * and report it with false.
 */
#include "lines/BufferSpec.h"

#include "calc/Scale.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "graph/Cursors.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr double kNoValue = std::numeric_limits<double>::max();
// FILETIME ticks of 2000-01-01 00:00 and the milliseconds from 1601 to 2000.
constexpr int64_t kFileTime2000 = 125911584000000000LL;
constexpr int64_t kMs1601To2000 = 12591158400000LL;

// Both ends are included, and a value outside gives the fallback rather than the nearest limit: 7
// in the range 1 to 6 with fallback 1 gives 1, not 6.
int InRange(int value, int low, int high, int fallback) { return value >= low && value <= high ? value : fallback; }

// The view's own choice when in low..high, else the user's (itself, when out of
// that range, the given default); the user's alone without a view.
int ViewOrUser(const GraphView* view, int32_t GraphView::*field, int user, int low, int high, int fallback)
{
    // The user's value is checked first because it becomes the fallback for the view. With range 1
    // to 6 and default 1, view 0 and user 3 give 3, view 0 and user 9 give 1, and view 5 gives 5
    // whatever the user chose.
    const int chosen = InRange(user, low, high, fallback);
    return view ? InRange(view->*field, low, high, chosen) : chosen;
}

} // namespace


int64_t SpecRecordFileTime(const CDynRec* record)
{
    // FILETIME counts 100 ns ticks, hence 10000 per millisecond. A record time of 1000 ms gives
    // 125911584010000000; a time of 0 gives the same value as a null record.
    return record ? (GetRecordTimeMs(record->Header) + kMs1601To2000) * 10000 : kFileTime2000;
}

CBuffer_Spec::CBuffer_Spec(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag, IMovable* cursor)
    : CBuffer_Dyn(db, params, cancelFlag), m_cursor(cursor),
      m_trends(std::make_unique<CBufferTrendGenData>(this))
{
}

CBuffer_Spec::~CBuffer_Spec()
{
    // The trends first: their providers ask this buffer while they exist.
    m_trends.reset();
    // The vectors go while this buffer is still whole: a release thread may
    // delete them later, but nothing of the spectrum part is asked after this.
    DeleteRecVectors();
}

bool CBuffer_Spec::IsRecordListMode() { return m_decimated; }

bool CBuffer_Spec::IsStackedView() { return GetViewType() == kSpecViewStacked; }

int CBuffer_Spec::GetViewType()
{
    return ViewOrUser(GetView(), &GraphView::ViewType, GetUserSettings().SpecViewType, 1, 6, 1);
}

int CBuffer_Spec::GetAxisXUnit()
{
    // Unlike most settings here, the fallback is DefaultAxisUnit and not a user setting.
    const GraphView* view = GetView();
    return view ? InRange(view->AxeXUnit, 1, 5, DefaultAxisUnit()) : DefaultAxisUnit();
}

void CBuffer_Spec::SetAxisXUnit(int unit)
{
    // Without a view the choice is dropped. An invalid unit is stored as 1, so a later read
    // returns 1 and not the default unit.
    if (GraphView* view = GetView())
        view->AxeXUnit = InRange(unit, 1, 5, 1);
}

int CBuffer_Spec::GetViewDetectTp()
{
    return ViewOrUser(GetView(), &GraphView::ViewDetectTp, GetUserSettings().DetectType, 1, 7, 1);
}

int CBuffer_Spec::GetBandViewType()
{
    return ViewOrUser(GetView(), &GraphView::BandViewType, GetUserSettings().BandViewType, 1, 3, 2);
}

int CBuffer_Spec::GetDisplayLabel()
{
    // The fallback 0 lies outside 2 to 6, so callers can receive it when neither the view nor the
    // user has a valid choice.
    return ViewOrUser(GetView(), &GraphView::DisplayLabel, GetUserSettings().DispGenLabelTp, 2, 6, 0);
}

int CBuffer_Spec::GetSpecAxeTypeY()
{
    return ViewOrUser(GetView(), &GraphView::SpecAxeTypeY, GetUserSettings().SpecTpAxeTypeY, 1, 3, 1);
}

int CBuffer_Spec::GetPhaseType()
{
    return ViewOrUser(GetView(), &GraphView::PhaseType, GetUserSettings().PhaseType, 1, 2, 1);
}

bool CBuffer_Spec::GetDisplayUserLabel()
{
    const GraphView* view = GetView();
    // -1 means that the view leaves the choice to the user, and a missing view is treated alike. A
    // 0 in the view is a real choice and switches the labels off even if the user's setting is on.
    const int value = view ? view->DisplayUserLabel : -1;
    return (value == -1 ? GetUserSettings().DisplayUserLabel : value) != 0;
}

QString CBuffer_Spec::GetActiveBearing()
{
    const GraphView* view = GetView();
    return view ? view->ActivBearingLbl : QString();
}

void CBuffer_Spec::SetActiveBearing(const QString& name)
{
    if (GraphView* view = GetView())
        view->ActivBearingLbl = name;
}

SpecLineView CBuffer_Spec::GetLineView()
{
    SpecLineView view;
    view.unit = GetViewUnit();
    view.detector = GetViewDetectTp();
    view.yType = GetSpecAxeTypeY();
    view.phaseType = GetPhaseType();
    view.axisUnit = GetAxisXUnit();
    return view;
}

// At least 2, because ReloadThinned divides by this count minus 1.
int CBuffer_Spec::MaxWaterfallCount() { return std::max(2, GetUserSettings().WaterfallMaxGraphCnt); }

bool CBuffer_Spec::MakeRecordCurrent(CRecSpec* record)
{
    Lock lock(GetLock());
    // The record's vector must belong to this buffer; otherwise a vector foreign to it would
    // become current.
    if (!record || IndexOfVector(record->SpecVector) < 0)
        return false;
    SetCurrentVector(record->SpecVector);
    return record->SpecVector->SetCurrentRecord(record);
}

bool CBuffer_Spec::ReloadShown()
{
    // Held for the whole reload. ReloadThinned takes no lock of its own and relies on this one.
    Lock lock(GetLock());
    // Cleared on each reload, so a thinned waterfall does not leave IsRecordListMode true after
    // the view type changes.
    m_decimated = false;
    SetShown({});
    const int type = GetViewType();
    if (type == kSpecViewTrend) {
        // The trend view takes the records of the first vector only. If there is no current vector
        // or loading fails, the list stays empty and the result is still true, since false stands
        // for a cancelled reload.
        std::vector<CDynRec*> shown;
        CSpecRecVector* first = GetRecVector(0);
        bool complete = true;
        if (GetCurrentVector() && first && first->EnsureLoaded()) {
            for (int i = 0; i < first->GetCount(); ++i) {
                CRecSpec* record = nullptr;
                if (first->GetRecord(i, record))
                    shown.push_back(record);
                // Tested after the record was added, so a cancelled reload still shows what was
                // gathered up to then.
                if (IsCancelled()) {
                    complete = false;
                    break;
                }
            }
        }
        SetShown(std::move(shown));
        return complete;
    }
    if (type == kSpecViewWaterfall || type == kSpecViewWaterfall2) {
        // A single vector is spread out into its own records. With several vectors, each
        // contributes just its current record, and one without a current record is left out.
        if (GetVectorCount() == 1)
            return ReloadThinned(GetRecVector(0));
        std::vector<CDynRec*> shown;
        bool complete = true;
        for (int i = 0; i < GetVectorCount(); ++i) {
            CSpecRecVector* vector = GetRecVector(i);
            if (CRecSpec* record = vector ? vector->GetCurrentRecord() : nullptr)
                shown.push_back(record);
            if (IsCancelled()) {
                complete = false;
                break;
            }
        }
        SetShown(std::move(shown));
        return complete;
    }
    return ReloadShownStacked(type == kSpecViewStacked);
}

bool CBuffer_Spec::ReloadThinned(CSpecRecVector* vector)
{
    std::vector<CDynRec*> shown;
    if (!vector || !vector->EnsureLoaded()) {
        SetShown(std::move(shown));
        return true;
    }
    const int n = vector->GetCount();
    const int maxCount = MaxWaterfallCount();
    CRecSpec* current = vector->GetCurrentRecord();
    auto add = [&](int index) {
        CRecSpec* record = nullptr;
        if (vector->GetRecord(index, record))
            shown.push_back(record);
    };
    // Thinning needs more records than the limit and a current record; otherwise all are shown and
    // m_decimated stays false.
    if (n <= maxCount || !current) {
        for (int i = 0; i < n; ++i)
            add(i);
        SetShown(std::move(shown));
        return true;
    }
    m_decimated = true;
    const int zKind = GetZAxisKind();
    const double z0 = vector->GetItemZ(0, zKind);
    const double zl = vector->GetItemZ(n - 1, zKind);
    // The Z distance between neighbours if maxCount records were spread evenly. For 101 records at
    // Z 0 to 100 and a limit of 11, d is 10: the loop keeps 10, 20 and so on up to 90, and with
    // both ends 11 records are shown.
    const double d = std::fabs((zl - z0) / (maxCount - 1));
    const bool ascending = zl > z0;
    // The first and last records are added outside the loop, so the waterfall spans the full Z
    // range however the records between are spaced.
    add(0);
    int lastAdded = 0;
    // After a gap the threshold lags behind and catches up one step per added record. With d 10
    // and Z values 0, 25, 26 and 27, 25 passes 10 and 26 passes 20, but 27 misses 30.
    double t = z0;
    for (int j = 1; j <= n - 2; ++j) {
        if (IsCancelled()) {
            if (!ascending)
                shown.clear();
            SetShown(std::move(shown));
            return false;
        }
        const double z = vector->GetItemZ(j, zKind);
        // The threshold advances from the previous threshold, not from the
        // record added.
        if (ascending ? z >= t + d : z <= t - d) {
            add(j);
            lastAdded = j;
            t = ascending ? t + d : t - d;
        }
    }
    if (lastAdded != n - 1)
        add(n - 1);
    // Thinning may have dropped the current record. The current position then has to move to a
    // record that is on screen.
    bool currentShown = false;
    for (CDynRec* record : shown)
        currentShown = currentShown || record == current;
    if (!currentShown && !shown.empty()) {
        const double z = GetRecordZValue(current);
        CDynRec* nearest = shown.front();
        double best = std::fabs(GetRecordZValue(nearest) - z);
        for (CDynRec* record : shown) {
            const double distance = std::fabs(GetRecordZValue(record) - z);
            // The strict comparison lets the earlier record win a tie: with 10 and 20 shown and
            // the current one at 15, 10 is chosen.
            if (distance < best) {
                best = distance;
                nearest = record;
            }
        }
        // A side effect of reloading: the vector's current record changes, so a pointer to it
        // taken before the reload may no longer be the current one.
        vector->SetCurrentRecord(nearest);
    }
    SetShown(std::move(shown));
    return true;
}

bool CBuffer_Spec::GetCurrentAmplitudeLine(CProviderSpecAmplitude*& line)
{
    line = nullptr;
    if (!ReloadShown())
        return false;
    const int type = GetViewType();
    if (type == kSpecViewWaterfall || type == kSpecViewWaterfall2) {
        // In the waterfall views the line belongs to the first shown record, which need not be the
        // current one.
        const std::vector<CRecSpec*> shown = GetShown();
        return !shown.empty() && shown.front()->GetAmplitudeProvider(line);
    }
    if (CRecSpec* record = GetCurrentRecord())
        return record->GetAmplitudeProvider(line);
    // No current record counts as success with a null line, so callers must test the line as well
    // as the result.
    return true;
}

bool CBuffer_Spec::GetAmplitudeLines(std::vector<CProviderSpecAmplitude*>& lines)
{
    lines.clear();
    ReloadShown();
    for (CRecSpec* record : GetShown()) {
        CProviderSpecAmplitude* line = nullptr;
        if (!record->GetAmplitudeProvider(line))
            return false;
        // Lines are in the order of the shown records. If a later record fails, those already
        // collected remain in the list although the result is false.
        lines.push_back(line);
    }
    return true;
}

bool CBuffer_Spec::GetCurrentPhaseLine(CProviderSpecPhase*& line)
{
    line = nullptr;
    if (GetViewType() != kSpecViewAmplitudePhase)
        return false;
    CRecSpec* record = GetCurrentRecord();
    // Here a missing current record gives false, unlike in GetCurrentAmplitudeLine.
    return record && record->GetPhaseProvider(line);
}

bool CBuffer_Spec::HasMultipleRecords()
{
    Lock lock(GetLock());
    // Two vectors settle the answer without loading anything. A single vector has to be loaded
    // before its records can be counted.
    if (GetVectorCount() >= 2)
        return true;
    CSpecRecVector* vector = GetRecVector(0);
    return vector && vector->EnsureLoaded() && vector->GetCount() > 1;
}

bool CBuffer_Spec::AllCellsUnderOneMachine()
{
    Lock lock(GetLock());
    CBranch* machine = nullptr;
    for (int i = 0; i < GetVectorCount(); ++i) {
        CSpecRecVector* vector = GetRecVector(i);
        // A missing vector, cell or machine ends the search with false, so true means that every
        // vector was traced to the same machine. A buffer without vectors gives false as well.
        CBranch* found = vector && vector->GetCell() ? GetMachine(vector->GetCell()) : nullptr;
        if (!found || (machine && found != machine))
            return false;
        machine = found;
    }
    return machine != nullptr;
}

bool CBuffer_Spec::CursorPlace(double& x, double& span, int& type)
{
    // The outputs are written only when the cursor is a CCursorDynamic. On false they keep the
    // caller's values.
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_cursor);
    if (!cursor)
        return false;
    x = cursor->GetX();
    span = cursor->m_span;
    type = cursor->GetType();
    return true;
}

int CBuffer_Spec::GetTrendCount()
{
    auto* cursor = dynamic_cast<ICCursor*>(m_cursor);
    if (!cursor)
        return 0;
    const int type = cursor->GetType();
    if (type < 0)
        return 0;
    // Relies on the numbering of the cursor types: those below kCursorBand yield one trend,
    // kCursorBand one per band, and those above none. A new type has to be numbered accordingly.
    if (type < kCursorBand)
        return 1;
    if (type != kCursorBand)
        return 0;
    // The bands are counted on the current record's amplitude line, so the count can change when
    // another record becomes current.
    CRecSpec* record = GetCurrentRecord();
    CProviderSpecAmplitude* line = nullptr;
    if (!record || !record->GetAmplitudeProvider(line))
        return 0;
    const std::vector<CMovableBand*>* bands = line->GetBandList();
    return bands ? int(bands->size()) : 0;
}

bool CBuffer_Spec::GenerateTrend(int index, std::vector<StatValue>& records)
{
    records.clear();
    auto* cursor = dynamic_cast<ICCursor*>(m_cursor);
    if (!cursor)
        return false;
    const int type = cursor->GetType();
    if (type < 0 || type > kCursorBand)
        return false;
    const std::vector<CRecSpec*> shown = GetShown();
    if (type < kCursorBand) {
        double x = 0.0, span = 0.0;
        int cursorType = 0;
        if (!CursorPlace(x, span, cursorType))
            return false;
        // One entry per shown record, at the same index. A record without an amplitude line keeps
        // its generator entry, so the later ones do not shift.
        records.assign(shown.size(), MakeGeneratorRecord());
        for (size_t i = 0; i < shown.size(); ++i) {
            if (IsCancelled()) {
                records.clear();
                return false;
            }
            CProviderSpecAmplitude* line = nullptr;
            if (!shown[i]->GetAmplitudeProvider(line))
                continue;
            StatValue& record = records[i];
            record.Time = SpecRecordFileTime(shown[i]);
            double value = 0.0;
            CScale whole;
            switch (type) {
            case kCursorNone:
                // Without a cursor the band value covers the whole X range of the line, matching
                // the TOT title.
                if (line->GetRangeX(whole))
                    line->BandValueOfLine(whole.min, whole.max, value);
                break;
            case kCursorSingle: value = line->GetValueAtX(x); break;
            // Takes the largest value between x and x + span. The remaining types share the
            // default branch, which takes the band value over that same range.
            case kCursorDeltaMax: line->MaxOfLine(x, x + span, value); break;
            default: line->BandValueOfLine(x, x + span, value); break;
            }
            record.Value = value;
        }
        // Remembered only after a complete run, so a cancelled one keeps the previous selection.
        m_trends->SetCurrentIndex(index);
        return true;
    }
    return GenerateBandTrend(index, shown, records);
}

int CBuffer_Spec::GetSelectedTrend() const { return m_trends->GetCurrentIndex(); }

void CBuffer_Spec::FreeTrendData()
{
    // Outside the trend view nothing is released.
    if (GetViewType() != kSpecViewTrend)
        return;
    std::vector<IProviderTrend*> providers;
    m_trends->GetShownProviders(providers);
    for (IProviderTrend* provider : providers)
        provider->FreeMemory();
}

QString CBuffer_Spec::GetTrendTitle()
{
    double x = 0.0, span = 0.0;
    int type = 0;
    if (!CursorPlace(x, span, type) || GetShownRecords().empty())
        return QString();
    // The range titles below name both ends: a cursor at 50 with span 10 is shown as 50 to 60,
    // followed by the axis unit.
    const QString u = GetBandUnitText(GetAxisXUnit());
    const QString f = g_strCommon.FreqShort;
    switch (type) {
    case kCursorNone: return g_strCommon.TOT;
    case kCursorSingle: return f + QStringLiteral(": ") + FormatNumber(x, 4) + u;
    case kCursorHarmonic:
    case kCursorSideband:
    case kCursorDeltaRms:
    case kCursorDeltaMax:
        return f + QStringLiteral(": <") + FormatNumber(x, 4) + QStringLiteral(";") + FormatNumber(x + span, 4) +
               QStringLiteral(">") + u;
    case kCursorBand: {
        CRecSpec* record = GetCurrentRecord();
        auto* cursor = dynamic_cast<CCursorDynamic*>(m_cursor);
        if (!record || !record->Cell || !cursor)
            return QString();
        // The cursor knows its band only by GUID. The definition is looked up from the current
        // record's cell, and the title stays empty if none is found.
        std::unique_ptr<BandXml> band = FindBandXmlUpTree(record->Cell, cursor->GetBandGuid());
        if (!band)
            return QString();
        double low = band->min;
        double high = band->max;
        // Band limits are kept in the band's own unit, while the title uses the axis unit. Units 1
        // to 5 are converted with the current record's speed; limits in any other unit are printed
        // unchanged.
        if (band->unit >= 1 && band->unit <= 5) {
            const double speed = record->GetSpeedHz();
            ConvertFrequencyMode(low, band->unit, speed, GetAxisXUnit());
            ConvertFrequencyMode(high, band->unit, speed, GetAxisXUnit());
        }
        return f + QStringLiteral(": <") + FormatNumber(low, 4) + QStringLiteral(";") + FormatNumber(high, 4) +
               QStringLiteral(">") + u;
    }
    default: return QString();
    }
}

QString CBuffer_Spec::GetTrendUnitText()
{
    // Axis type 3 is the dB scale, the one case in which the text is not empty.
    if (GetSpecAxeTypeY() != 3)
        return QString();
    const UnitDesc unit = GetViewUnit();
    // Without a unit there is no reference to ask for, so 1 is used and the text names dB relative
    // to 1.
    const double reference = unit.row == UR_None ? 1.0 : unit.GetDbReference();
    return QStringLiteral("%1%2%3").arg(QStringLiteral("dB"), QStringLiteral("/"), FormatNumber(reference, 4));
}
