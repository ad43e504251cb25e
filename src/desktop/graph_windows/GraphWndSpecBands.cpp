// The spectrum window's band commands, band display, scales, zoom, axis types
// and units, and quantity switching.
#include "graph_windows/GraphWndSpec.h"

#include "lines/BufferSpec.h"
#include "common/Units.h"
#include "graph/Canvas.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphUnits.h"
#include "graph/LimitPackDialogHook.h"
#include "graph/MovableBand.h"
#include "graph/ZoomModel.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/SpecLabelRules.h"
#include "graph_windows/SpecTrendRules.h"
#include "model/BandXml.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"

#include <algorithm>
#include <cfloat>

namespace {

// The kind is checked before the cast, so a null overlay or one of another kind gives null and
// callers need a single test. The check calls into the overlay, which must therefore still exist.
CMovableBand* AsBand(IMovable* overlay)
{
    return overlay && overlay->GetKind() == IMovable::kKindBand ? dynamic_cast<CMovableBand*>(overlay) : nullptr;
}

// The quantity of a unit; rows outside the table count as none.
int QuantityOf(const UnitDesc& unit) { return unit.row >= 0 && unit.row < 32 ? unit.GetQuantity() : 0; }

} // namespace

// Bands

IProviderSpecLine* GraphWnd_Spec::ContextBandLine()
{
    // Null stands for two cases: no canvas in the context, or a line there that is no spectrum
    // line.
    return dynamic_cast<IProviderSpecLine*>(ContextLine());
}

// Null for a null line, for a line that is no CProviderSpecAmplitude and for an overlay that has
// left the line's list. The band commands call this again after a dialog instead of keeping the
// pointer they had before it.
CMovableBand* GraphWnd_Spec::LiveContextBand(IProviderSpecLine* line)
{
    // Band overlays are rebuilt with the line's data: only one the line still
    // holds is used, compared before it is touched.
    auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(line);
    std::vector<CMovableBand*>* bands = amplitude ? amplitude->GetBandList() : nullptr;
    IMovable* overlay = Context().Overlay();
    if (!overlay || !bands)
        return nullptr;
    // Both sides are compared as IMovable pointers, by address alone. AsBand calls into the
    // overlay and so comes only after a match.
    const auto found = std::find_if(bands->begin(), bands->end(),
                                    [overlay](CMovableBand* band) { return static_cast<IMovable*>(band) == overlay; });
    return found == bands->end() ? nullptr : AsBand(overlay);
}

void GraphWnd_Spec::AddBand()
{
    IGraph* canvas = Context().Canvas();
    IProviderSpecLine* line = ContextBandLine();
    if (!m_buffer || !canvas || !line)
        return;
    // The visible range gives the proposed limits, so without one the command ends before any
    // warning or dialog.
    CScale visible;
    if (!canvas->GetXRange(&visible))
        return;
    if (!CheckDataWrite())
        return;
    Cancel();
    // Centred on the middle of the visible range, not on the click.
    const double half = SpecNewBandHalfWidth(visible.min, visible.max);
    // For a visible range of 200 to 1000 the centre is 200 + 0.5 * 800 = 600, and the proposed
    // band reaches equally far to both sides of it.
    const double centre = visible.min + 0.5 * (visible.max - visible.min);
    GraphBandAnswer answer;
    answer.name = GraphWndText("Bands", "NewBand", "New Band");
    // The proposed limits are values on the shown x axis, so the axis unit goes with them.
    answer.unitCode = m_buffer->GetAxisXUnit();
    answer.lower = centre - half;
    answer.upper = centre + half;
    if (!GetGraphPrompts()->AskBand(this, answer))
        return;
    Cancel();
    GraphParams* params = GetParams();
    // A stored band view outside 1 to 3 becomes 2, so 0 turns into 2 while 1 and 3 stay as they
    // are.
    if (params && (params->ViewParams.BandViewType < 1 || params->ViewParams.BandViewType > 3))
        params->ViewParams.BandViewType = 2;
    BandXml band;
    band.name = answer.name;
    band.min = answer.lower;
    band.max = answer.upper;
    band.unit = answer.unitCode;
    band.detectTp = answer.detectorCode;
    // The context lets go of its overlay before the line's bands change, because the band overlays
    // may be rebuilt and the old pointer would then be stale.
    Context().ClearOverlay();
    if (line->AddBand(band)) {
        ResetBandLegend();
        Request(2);
    }
}

void GraphWnd_Spec::EditBand()
{
    IProviderSpecLine* line = ContextBandLine();
    Cancel();
    CMovableBand* overlay = LiveContextBand(line);
    if (!m_buffer || !overlay)
        return;
    // The id is copied while the overlay is known to be live. After the dialog the band is
    // addressed by this id, so a reload in the meantime does no harm to the update.
    const QString guid = overlay->m_guid;
    BandXml band;
    // The stored band is read first: if that fails the command ends without a permission warning.
    // The same record later takes the answer, so whatever the dialog does not cover keeps its
    // stored value.
    if (!line->GetBand(guid, band) || !CheckDataWrite())
        return;
    GraphBandAnswer answer;
    answer.name = band.name;
    answer.unitCode = band.unit;
    answer.detectorCode = band.detectTp;
    answer.lower = band.min;
    answer.upper = band.max;
    answer.edit = true;
    if (!GetGraphPrompts()->AskBand(this, answer))
        return;
    Cancel();
    band.name = answer.name;
    band.min = answer.lower;
    band.max = answer.upper;
    band.unit = answer.unitCode;
    band.detectTp = answer.detectorCode;
    if (!line->UpdateBand(guid, band))
        return;
    // The pointer from before the dialog is not used again. The band is looked up anew and
    // deselected only if the line still holds it.
    if (CMovableBand* live = LiveContextBand(line))
        live->Deselect(0);
    Context().ClearOverlay();
    ResetBandLegend();
    Request(2);
}

void GraphWnd_Spec::DeleteBand()
{
    IProviderSpecLine* line = ContextBandLine();
    Cancel();
    // This lookup only decides whether there is something to ask about; its result is not kept,
    // since the question may stay open across a reload.
    if (!m_buffer || !LiveContextBand(line))
        return;
    // The fixed caption of this question is no language text.
    if (!GetGraphPrompts()->AskOkCancel(this, QStringLiteral("Delete?"),
                                        GraphWndText("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    if (!CheckDataWrite())
        return;
    Cancel();
    // The second lookup follows the question and the rights check. A band that has gone by then
    // ends the command with nothing deleted.
    CMovableBand* overlay = LiveContextBand(line);
    if (!overlay)
        return;
    // The id must be taken before the context is cleared and the band deleted, as the overlay may
    // not outlive either step.
    const QString guid = overlay->m_guid;
    Context().ClearOverlay();
    if (line->DeleteBand(guid)) {
        ResetBandLegend();
        Request(2);
    }
}

void GraphWnd_Spec::OpenBandLimits()
{
    IProviderSpecLine* line = ContextBandLine();
    Cancel();
    CMovableBand* overlay = LiveContextBand(line);
    CDataCell* cell = line ? line->GetCell() : nullptr;
    // The cell is required because the limits are stored there and not in the band overlay. The
    // rights check stands last, so a missing band or cell shows no warning.
    if (!m_buffer || !overlay || !cell || !CheckDataWrite())
        return;
    // The dialog makes a new pack ("Default" and the time) when the band has
    // none, writes it into the cell and saves; a cancelled one stores nothing.
    const QString guid = overlay->m_guid;
    if (!OpenDynLimitPack(this, cell, guid))
        return;
    Cancel();
    // The dialog works by id, so the overlay is looked up again before it is touched; if it has
    // been replaced, the request alone brings the picture up to date.
    if (CMovableBand* live = LiveContextBand(line))
        live->Invalidate();
    Request(2);
}

// New and edit can share one path because the dialog itself finds out whether the band already has
// a pack.
void GraphWnd_Spec::NewBandLimits() { OpenBandLimits(); }

void GraphWnd_Spec::EditBandLimits() { OpenBandLimits(); }

void GraphWnd_Spec::SetBandsMode(int mode)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    // The mode from the menu is turned into its stored form first, so the raw menu value never
    // reaches the view parameters here.
    GetParams()->ViewParams.BandViewType = SpecStoredBandsMode(mode);
    // The line drops or rebuilds its band overlays.
    Context().ClearOverlay();
    // The mode is stored even while the window is disabled; only the request is left out then.
    if (IsEnabled())
        Request(4);
}

// Units

void GraphWnd_Spec::OpenUnitDialog()
{
    if (!m_buffer || !GetParams())
        return;
    // The current cell's unit decides which units are offered, while the view unit is passed
    // separately as the one now shown.
    const UnitDesc current = m_buffer->GetCurrentCellUnit();
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(current, true, true), current,
                                   m_buffer->GetViewUnit(), chosen)) {
        Cancel();
        GetParams()->ViewParams.ViewUnit = chosen;
        // Limits set by hand belong to the numbers of the old unit. Amplitude, phase and trend
        // scales therefore go back to automatic before the request.
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
        MarkTrendScalesAuto();
        if (GetCursorBar().IsCreated())
            GetCursorBar().RemoveAllItems();
        // In view type 3 the trend values obtained for the old unit are dropped, so they cannot be
        // shown under the new one.
        if (GetViewType() == 3)
            m_buffer->FreeTrendData();
        Request(2);
    }
    // Reached after a cancelled dialog too, so the window gets the keyboard focus back either way.
    setFocus(Qt::OtherFocusReason);
}

// Must run before the buffer's axis unit is changed, because the old unit is read from the buffer
// here. The caller has checked m_buffer. False means the conversion was refused; a line that is no
// spectrum line gives true with the cursor left alone.
bool GraphWnd_Spec::MoveCursorToAxisMode(IProviderLine* line, int mode)
{
    const int from = m_buffer->GetAxisXUnit();
    auto* spectrum = dynamic_cast<IProviderSpecLine*>(line);
    if (!spectrum)
        return true;
    const double speedHz = spectrum->GetSpeed(UnitDesc(UR_Hz, UP_None));
    // The conversion works on local copies, so a refused one leaves the cursor's position and span
    // as they were.
    double x = m_cursor.GetX();
    double spacing = m_cursor.m_span;
    // A speed of 1.0e300 or more counts as missing and is passed as 0, so the no-value marker
    // 1.7976931348623157e308 never enters the arithmetic. A speed of 25 Hz passes unchanged.
    if (!SpecConvertCursorX(x, spacing, from, mode, speedHz < 1.0e300 ? speedHz : 0.0))
        return false;
    m_cursor.SetX(x, 0);
    m_cursor.m_span = spacing;
    return true;
}

void GraphWnd_Spec::ChangeXUnit()
{
    if (!m_buffer)
        return;
    std::vector<std::pair<QString, int>> choices;
    for (const SpecXUnitChoice& choice : SpecXUnitChoices())
        choices.emplace_back(choice.text, choice.mode);
    int mode = m_buffer->GetAxisXUnit();
    const QString label = GraphWndText("Common", "UnitX", "Unit X") + QLatin1Char(':');
    if (GetGraphPrompts()->AskChoice(this, GraphWndText("Common", "ChangeUnitX", "Change Unit X"), label, choices,
                                     mode)) {
        Cancel();
        // The chosen mode is mapped to its stored form once, and both the cursor and the buffer
        // get that value, so the two cannot disagree.
        const int stored = SpecStoredAxisXUnit(mode);
        if (IProviderLine* line = GetCurrentLine())
            MoveCursorToAxisMode(line, stored);
        // Follows the cursor conversion, which still needed the old unit from the buffer.
        m_buffer->SetAxisXUnit(stored);
        FrequencyScale().isAuto = 1;
        RefreshCursorBarItems();
        if (GetViewType() == 3)
            m_buffer->FreeTrendData();
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

void GraphWnd_Spec::SetAxisXUnit(int mode)
{
    // The menu's canvas supplies the line here, where ChangeXUnit takes the current line. Without
    // a line under the menu the axis unit stays as it is.
    IProviderLine* line = ContextLine();
    if (!m_buffer || !line)
        return;
    Cancel();
    MoveCursorToAxisMode(line, mode);
    m_buffer->SetAxisXUnit(mode);
    FrequencyScale().isAuto = 1;
    RefreshCursorBarItems();
    if (GetViewType() == 3)
        m_buffer->FreeTrendData();
    Request(2);
}

UnitDesc GraphWnd_Spec::GetYUnit() const { return m_buffer ? m_buffer->GetViewUnit() : UnitDesc(); }

int GraphWnd_Spec::GetAxisXMode() { return m_buffer ? m_buffer->GetAxisXUnit() : 0; }

// Quantity

bool GraphWnd_Spec::CanSwitchQuantity()
{
    // The test looks at the current cell's unit, whereas CycleQuantity steps on from the unit now
    // shown.
    return m_buffer && SpecCanSwitchQuantity(QuantityOf(m_buffer->GetCurrentCellUnit()));
}

void GraphWnd_Spec::CycleQuantity()
{
    if (!m_buffer)
        return;
    SetQuantity(SpecNextQuantity(QuantityOf(m_buffer->GetViewUnit())));
}

void GraphWnd_Spec::SetQuantity(int code)
{
    if (!m_buffer || !GetParams())
        return;
    const UnitDesc unit = GetDefaultUnit(code);
    // A quantity without a default unit ends the command before Cancel, so the cursor, scales and
    // view unit are untouched.
    if (unit.row == UR_None)
        return;
    Cancel();
    GetParams()->ViewParams.ViewUnit = unit;
    m_amplitudeScale.isAuto = 1;
    m_phaseScale.isAuto = 1;
    MarkTrendScalesAuto();
    if (GetCursorBar().IsCreated())
        GetCursorBar().RemoveAllItems();
    if (GetViewType() == 3)
        m_buffer->FreeTrendData();
    Request(2);
}

// Scales and axes

void GraphWnd_Spec::AutoScaleAtPoint()
{
    IGraph* canvas = Context().Canvas();
    if (!m_buffer || !canvas)
        return;
    Cancel();
    const std::vector<IGraph*>& stacked = GetStackedCanvases();
    // The trend canvas has its own time and value scales; only these become automatic, and the
    // return keeps the spectrum's scales as set.
    if (canvas == GetTrendCanvas()) {
        m_trendTimeScale.isAuto = 1;
        MarkTrendScalesAuto();
        Request(3);
        return;
    }
    // Amplitude, waterfall and stacked canvases share one amplitude scale, so a command on one
    // stacked canvas rescales them together.
    if (canvas == GetAmplitudeCanvas() || canvas == GetWaterfallCanvas() ||
        std::find(stacked.begin(), stacked.end(), canvas) != stacked.end())
        m_amplitudeScale.isAuto = 1;
    else if (canvas == GetPhaseCanvas())
        m_phaseScale.isAuto = 1;
    else
        return;
    // Frequency and depth follow for each spectrum canvas accepted above. On the phase canvas, for
    // example, phase, frequency and depth become automatic and the amplitude scale keeps its
    // limits.
    FrequencyScale().isAuto = 1;
    m_depthScale.isAuto = 1;
    Request(3);
}

void GraphWnd_Spec::SetDetectType(int type)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    GetParams()->ViewParams.ViewDetectTp = type;
    m_amplitudeScale.isAuto = 1;
    m_phaseScale.isAuto = 1;
    RefreshCursorBarItems();
    Request(2);
}

void GraphWnd_Spec::SetOrderType(int type)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    m_depthScale.isAuto = 1;
    GetParams()->ViewParams.OrderType = type;
    // The order type is stored before the sort, so a sort that reads the view parameters finds the
    // new one.
    m_buffer->SortRecords();
    // A fixed scale keeps its amplitude and phase limits through a new order; the depth scale is
    // made automatic regardless.
    if (!IsFixedScale()) {
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
    }
    Request(2);
    SyncDataList();
}

void GraphWnd_Spec::SetSortBy(int axis)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    if (!IsFixedScale()) {
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
    }
    m_depthScale.isAuto = 1;
    GetParams()->ViewParams.WaterfallAxeZ = axis;
    // As in SetOrderType, the key is in the parameters before the records are sorted by it.
    m_buffer->SortRecords();
    Request(2);
    SetCaption(RecordTitle());
}

void GraphWnd_Spec::SetAxisXType(int type)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    // A type outside 1 to 3, such as 0 or 4, leaves the stored one alone, though the redraw is
    // still requested.
    if (type >= 1 && type <= 3)
        GetParams()->ViewParams.SpecAxeTypeX = type;
    SetCursorBarDirty();
    Request(4);
}

void GraphWnd_Spec::SetAxisYType(int type)
{
    // The comparison uses the type the buffer reports as in effect, so choosing it again neither
    // cancels anything nor resets the amplitude scale.
    if (!m_buffer || !GetParams() || type == m_buffer->GetSpecAxeTypeY())
        return;
    Cancel();
    if (type >= 1 && type <= 3)
        GetParams()->ViewParams.SpecAxeTypeY = type;
    m_amplitudeScale.isAuto = 1;
    SetCursorBarDirty();
    Request(2);
}

void GraphWnd_Spec::SetLegendPosition(int position)
{
    if (!m_buffer || !GetParams())
        return;
    Cancel();
    GetParams()->ViewParams.LegendPos = position;
    Request(5);
}

void GraphWnd_Spec::OpenZoomDialog()
{
    if (!m_buffer)
        return;
    Cancel();
    const int mode = GetViewType();
    IProviderLine* line = mode >= 1 && mode <= 3 ? GetAmplitudeLine() : GetCurrentLine();
    // View type 2 needs the phase line as well. Clearing the line sends this case through the exit
    // below, which is why the phase line can be used later without a test.
    if (mode == 2 && !GetPhaseLine())
        line = nullptr;
    if (!line || (mode == 4 && !GetWaterfallCanvas()) || (mode == 6 && GetStackedCanvases().empty()) ||
        (mode >= 1 && mode <= 3 && !GetAmplitudeCanvas())) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QString xUnit;
    QString yUnit;
    line->GetUnitTextX(xUnit);
    line->GetUnitTextY(yUnit);
    const QString amplitude = GraphWndText("GraphViewType", "Amplitude", "Amplitude");
    const QString xName = GraphWndText("Common", "XShort", "X");

    CZoomDlgModel model;
    // The model receives the addresses of these locals, so they are declared out here to live
    // until the dialog has closed.
    CScale amplitudeProposal;
    CScale xProposal;
    CScale phaseProposal;
    CScale trendWorking(0.0, 0.0, 0);
    CScale trendProposal;
    CScale timeProposal;
    int trendAuto = 0;
    // These views show several lines, so the proposal covers all of them, unless a fixed amplitude
    // range is set.
    if (mode == 4 || mode == 6) {
        if (!FixedAmplitudeRange(amplitudeProposal))
            AmplitudeRangeOfLines(amplitudeProposal);
        FrequencyRange(xProposal);
    } else {
        CScale range;
        // The empty branch is intended: the call has already filled the proposal. View type 3
        // skips the fixed range and uses the line's own.
        if (mode != 3 && FixedAmplitudeRange(amplitudeProposal)) {
        } else if (line->GetRangeY(range)) {
            amplitudeProposal = range;
            amplitudeProposal.ApplyRange(0.0, DBL_MAX);
        }
        line->GetRangeX(xProposal);
    }
    model.AddScale(amplitude, &m_amplitudeScale, &amplitudeProposal, yUnit, nullptr);
    if (mode == 2) {
        QString phaseUnit;
        GetPhaseLine()->GetUnitTextY(phaseUnit);
        GetPhaseLine()->GetRangeY(phaseProposal);
        model.AddScale(GraphWndText("GraphViewType", "Phase", "Phase"), &m_phaseScale, &phaseProposal, phaseUnit,
                       nullptr);
    }
    model.AddScale(xName, &FrequencyScale(), &xProposal, xUnit, nullptr);
    // The trend pages appear only when there is exactly one trend scale to edit.
    const bool trendPages = mode == 3 && m_trendScales.size() == 1;
    if (trendPages) {
        // The dialog edits a copy of the trend scale, while the amplitude, phase, x and trend time
        // scales are handed over directly.
        trendWorking = m_trendScales.front();
        trendAuto = trendWorking.isAuto;
        CScale common;
        if (TrendValueRange(common)) {
            trendProposal = common;
            // The top gets a tenth of the range as headroom: values from 2 to 12 give 2 + 1.1 * 10
            // = 13.
            trendProposal.max = common.min + 1.1 * (common.max - common.min);
            trendProposal.ApplyRange(0.0, DBL_MAX);
        }
        TrendTimeRange(timeProposal);
        model.AddScale(GraphWndText("Common", "TrendAmplitude", "Trend Amplitude"), &trendWorking, &trendProposal,
                       yUnit, &trendAuto);
        model.AddTimeScale(GraphWndText("Common", "TrendTimeInt", "Trend Time Interval"), &m_trendTimeScale,
                           &timeProposal);
    }
    if (GetGraphPrompts()->AskZoom(this, model)) {
        Cancel();
        // A working scale whose limits are equal spans nothing and is not taken over. After a
        // cancelled dialog the copy is simply dropped.
        if (trendPages && trendWorking.max != trendWorking.min) {
            for (CScale& scale : m_trendScales)
                scale = trendWorking;
        }
        Request(4);
    }
    setFocus(Qt::OtherFocusReason);
}
