// The spectrum window's cursors: types and placement, the cursor bar, keys,
// cursor moves, the hand-over between windows and the peak jump.
#include "calc/ProviderLine.h"
#include "graph_windows/GraphWndSpec.h"

#include "lines/BufferSpec.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/SpecCursorRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

namespace {

QString Caption(const char* key, const char* english)
{
    return GraphWndText("Common", key, english) + QLatin1Char(':');
}

QString Number(double v) { return FormatNumber(v, 5); }

// Yields a positive step in each case: a missing line, a line that reports no step, and a zero,
// negative or NaN step all become 1.0. Writing the test as !(step > 0.0) is what catches NaN.
double LineStep(IProviderLine* line)
{
    double step = 0.0;
    if (!line || !line->GetStepX(step) || !(step > 0.0))
        step = 1.0;
    return step;
}

// Entry i belongs to band i. A null band gets the placeholder 0.0 instead of being skipped,
// because callers use an index found in this list to pick from the band list itself.
std::vector<double> BandCentres(const std::vector<CMovableBand*>& bands)
{
    std::vector<double> centres;
    centres.reserve(bands.size());
    for (CMovableBand* band : bands)
        centres.push_back(band ? (band->m_from + band->m_to) / 2.0 : 0.0);
    return centres;
}

} // namespace

void GraphWnd_Spec::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    for (const GraphRibbonEntry& entry : SpecCursorTypeList())
        entries.push_back(entry);
}

// Handles a choice from the cursor list: resolves the toggle, gives the cursor a usable position,
// then lets ApplyCursorType switch over. The position has to be settled first, since
// ApplyCursorType rebuilds the cursor bar from the cursor's current values.
void GraphWnd_Spec::SetCursorType(int type)
{
    if (!m_buffer)
        return;
    // From here on, type is the result of the toggle, which takes the present type into account
    // and may differ from what the caller passed.
    type = SpecToggledCursorType(m_cursor.GetType(), type);
    IProviderLine* line = GetCurrentLine();
    const CScale& frequency = m_orderScale;
    if (type == kSpecCursorBand) {
        auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(line);
        std::vector<CMovableBand*>* bands = spectrum ? spectrum->GetBandList() : nullptr;
        // Without bands there is nothing to bind to, so the previous cursor type stays in force.
        if (!bands || bands->empty())
            return;
        const int first = SpecFirstBand(BandCentres(*bands), frequency.min, frequency.max);
        CMovableBand* band = (*bands)[size_t(first)];
        // The cursor sits at the middle of the band, so a band from 40 to 60 puts it at 50. The
        // guid is what ties it to the band later, for the bar values and the arrow keys.
        m_cursor.SetBand((band->m_from + band->m_to) / 2.0, band->m_guid);
    } else if (type > kSpecCursorNone) {
        const double step = LineStep(line);
        double speedX = 0.0;
        // speedX stays 0.0 unless the line has a record with a positive speed that converts into
        // the unit of the X axis. The speed is read in Hz, unit 1 in the conversion call.
        if (auto* stored = dynamic_cast<CProvideSpecLine*>(line); stored && stored->GetRecord()) {
            double speed = stored->GetRecord()->GetSpeedHz();
            if (speed > 0.0 && ConvertFrequencyMode(speed, 1, speed, m_buffer->GetAxisXUnit()))
                speedX = speed;
        }
        bool moved = false;
        const double x = SpecCursorStartX(m_cursor.GetX(), frequency.min, frequency.max, step, speedX, moved);
        if (moved)
            m_cursor.SetX(x, 0);
        // These types also use m_span, which is fitted to the visible range and line step here.
        // The test relies on the numeric order of the type constants, so a new type placed between
        // the two is treated the same way.
        if (type >= kSpecCursorHarmonic && type <= kSpecCursorDeltaMax)
            m_cursor.m_span = SpecCursorSpacing(m_cursor.m_span, frequency.min, frequency.max, step);
    }
    ApplyCursorType(type);
    // Type and position are read back from the cursor, not from the local variables. If
    // ApplyCursorType refuses because no records are loaded, the page receives the type that is
    // still in force.
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

bool GraphWnd_Spec::ApplyCursorType(int type)
{
    if (!m_buffer || !m_buffer->HasLoadedRecords())
        return false;
    // Running work is cancelled before the type, the bar and the layout change underneath it.
    Cancel();
    // Must be worked out before SetType, as it compares the old type with the new one. The cursor
    // bar comes or goes only when one side is None: None to single lays the canvases out again and
    // requests stage 4, while single to harmonic keeps the layout and requests stage 5.
    const bool relayout = m_cursor.GetType() == kSpecCursorNone || type == kSpecCursorNone;
    m_cursor.SetType(type);
    if (type > kSpecCursorNone) {
        if (GetCursorBar().IsCreated())
            GetCursorBar().RemoveAllItems();
        else if (!CreateCursorBar())
            return false;
    } else {
        if (!GetCursorBar().IsCreated())
            return false;
        GetCursorBar().RemoveAllItems();
        if (!DestroyCursorBar())
            return false;
    }
    int stage = 5;
    if (relayout) {
        LayoutCanvases();
        stage = 4;
    }
    // In the trend view the curves depend on the cursor, so their data is dropped and both time
    // and value scales go back to auto. This path returns early and leaves the cursor bar without
    // a rebuild here.
    if (GetViewType() == kSpecViewTrend) {
        m_buffer->FreeTrendData();
        m_trendTimeScale.isAuto = 1;
        MarkTrendScalesAuto();
        Request(2);
        return true;
    }
    RebuildCursorBar();
    Request(stage);
    return true;
}

// The cursor bar

void GraphWnd_Spec::RebuildCursorBar()
{
    if (!GetCursorBar().IsCreated())
        return;
    // The widget is repainted even when no items are wanted, so that a bar emptied by
    // ApplyCursorType also shows as empty.
    if (CursorBarWantsItems())
        AddCursorBarItems();
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

// Adds items in the order SpecCursorBarItems gives for the type, view and line count. It appends
// without clearing, so the bar must already be empty, as ApplyCursorType leaves it.
void GraphWnd_Spec::AddCursorBarItems()
{
    if (!m_buffer)
        return;
    const int mode = GetViewType();
    const int type = m_cursor.GetType();
    CCursorbar& bar = GetCursorBar();
    CCursorDynamic* cursor = &m_cursor;
    IProviderLine* line = nullptr;
    // The stacked view takes position, order and X unit from its first shown line; the other views
    // take them from the current line.
    if (mode == kSpecViewStacked)
        line = m_shownLines.empty() ? nullptr : m_shownLines.front();
    else
        line = GetCurrentLine();
    if (!line)
        return;
    double order = 0.0;
    auto* spectrumLine = dynamic_cast<IProviderSpecLine*>(line);
    // A line that is no spectrum line, or that has no order at the cursor, gives hasOrder = false,
    // and the item rules are told so.
    const bool hasOrder = spectrumLine && spectrumLine->GetOrderAtCursor(cursor, order);
    const int lineCount = int(m_shownLines.size());
    const QString value = Caption("Value", "Value");
    const QString delta = GraphWndText("Common", "DeltaShort", "\xCE\x94") + QLatin1Char(':');
    int valueIndex = 0;
    CMovableBand* band = nullptr;
    // band may stay null. The band items then fall back to the cursor position for both limits and
    // to 0.0 for the value.
    if (auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(line))
        band = spectrum->FindBandOverlay(cursor->GetBandGuid());
    for (SpecBarItem item : SpecCursorBarItems(type, mode, lineCount, hasOrder)) {
        switch (item) {
        case SpecBarItem::X:
            bar.AddValX(cursor, false, Number(cursor->GetX()), Caption("FreqShort", "f"), LineUnitTextX(line));
            break;
        case SpecBarItem::Order:
            bar.AddOrdCurs(cursor, line, Number(order), Caption("Order", "Order"));
            break;
        case SpecBarItem::Value:
            if (mode == kSpecViewStacked) {
                // One group: the caption on the first, the unit on the last.
                IProviderLine* shown = valueIndex < lineCount ? m_shownLines[size_t(valueIndex)] : nullptr;
                if (shown)
                    bar.AddValY(cursor, shown, false, Number(shown->GetValueAtCursor(cursor)),
                                valueIndex == 0 ? value : QString(),
                                valueIndex + 1 == lineCount ? LineUnitTextY(shown) : QString());
                // Counts up even when the line is null, so the n-th Value item keeps matching the
                // n-th shown line. With three lines, index 0 carries the caption and index 2 the
                // unit.
                ++valueIndex;
            } else {
                bar.AddValY(cursor, line, false, Number(line->GetValueAtCursor(cursor)), value, LineUnitTextY(line));
            }
            break;
        case SpecBarItem::Phase:
            if (m_phaseLine)
                bar.AddValY(cursor, m_phaseLine, false, Number(m_phaseLine->GetValueAtCursor(cursor)),
                            GraphWndText("GraphViewType", "Phase", "Phase"), LineUnitTextY(m_phaseLine));
            break;
        case SpecBarItem::Delta:
            bar.AddDelta(cursor, line, Number(cursor->m_span), delta, LineUnitTextX(line));
            break;
        case SpecBarItem::HarmDelta:
            bar.AddHarmDelta(cursor, line, Number(cursor->m_span), delta, LineUnitTextX(line));
            break;
        case SpecBarItem::BandMin:
            bar.AddBandMin(cursor, line, Number(band ? band->m_from : cursor->GetX()), Caption("FreqShort", "f"),
                           LineUnitTextX(line));
            break;
        case SpecBarItem::BandMax:
            bar.AddBandMax(cursor, line, Number(band ? band->m_to : cursor->GetX()), LineUnitTextX(line));
            break;
        case SpecBarItem::BandValue:
            bar.AddBandVal(cursor, line, false, Number(band ? band->GetValue() : 0.0), value, LineUnitTextY(line));
            break;
        }
    }
}

// Updates the values of items already in the bar; it adds and removes none. A change of type or
// view needs RebuildCursorBar instead.
void GraphWnd_Spec::RefreshCursorBar(int)
{
    if (!GetCursorBar().IsCreated())
        return;
    GetCursorBar().UpdateValues();
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_Spec::UpdateCursorBar(void* sender)
{
    RefreshCursorBar(0);
    // The sender arrives as a bare void pointer. With several base classes, the address of a base
    // part can differ from that of the whole object, so all three possible addresses are compared.
    // The pointer is used for identity alone and is not dereferenced.
    auto isSender = [sender](auto& cursor) {
        return sender && (sender == static_cast<void*>(&cursor) ||
                          sender == static_cast<void*>(static_cast<ICCursor*>(&cursor)) ||
                          sender == static_cast<void*>(static_cast<IMovable*>(&cursor)));
    };
    if (isSender(m_cursor))
        OnCursorMoved(&m_cursor);
    else if (isSender(m_trendCursor))
        OnCursorMoved(&m_trendCursor);
}

void GraphWnd_Spec::OnCursorMoved(IMovable* moved)
{
    if (!m_buffer || !moved)
        return;
    Cancel();
    if (GetViewType() == kSpecViewTrend) {
        if (moved == static_cast<IMovable*>(&m_cursor)) {
            // The trends follow the cursor's frequency.
            m_buffer->FreeTrendData();
            MarkTrendScalesAuto();
            UpdateTrendScales();
            Request(4);
        } else if (moved == static_cast<IMovable*>(&m_trendCursor)) {
            // The X axis of the trend pane is time, so moving this cursor selects a time for the
            // window and then passes it on through SyncTime.
            SetTime(m_trendCursor.GetX());
            SyncTime();
        }
        // The trend view ends here, so the locked-cursor hand-over below applies to the other
        // views.
        return;
    }
    if (moved == static_cast<IMovable*>(&m_cursor) && m_cursor.GetType() != kSpecCursorNone &&
        GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

// The hand-over between windows

bool GraphWnd_Spec::CursorXInHz(double& x)
{
    if (!m_buffer || m_cursor.GetType() == kSpecCursorNone)
        return false;
    // x is overwritten before the conversion can fail, so callers may use it only when the result
    // is true.
    x = m_cursor.GetX();
    const int mode = m_buffer->GetAxisXUnit();
    // Unit 1 is already Hz. The other units are converted with the speed of the current line's
    // record, and without a record there is no answer.
    if (mode == 1)
        return true;
    auto* stored = dynamic_cast<CProvideSpecLine*>(GetCurrentLine());
    if (!stored || !stored->GetRecord())
        return false;
    return ConvertFrequencyMode(x, mode, stored->GetRecord()->GetSpeedHz(), 1);
}

// With a sender, the x passed in is replaced by the sender's own cursor position in Hz and
// converted to this window's unit. Without a sender, x is used unchanged and must already be in
// this window's unit.
bool GraphWnd_Spec::ReceiveCursor(double x, IGraphWnd* sender)
{
    if (!m_buffer)
        return false;
    if (sender) {
        auto* other = dynamic_cast<GraphWnd_Spec*>(sender);
        if (!other || !other->CursorXInHz(x))
            return false;
        const int mode = m_buffer->GetAxisXUnit();
        if (mode != 1) {
            auto* stored = dynamic_cast<CProvideSpecLine*>(GetCurrentLine());
            // Uses the speed of this window's record, not the sender's. Two windows at different
            // speeds therefore meet at the same frequency in Hz.
            if (!stored || !stored->GetRecord() ||
                !ConvertFrequencyMode(x, 1, stored->GetRecord()->GetSpeedHz(), mode))
                return false;
        }
    }
    if (m_cursor.GetType() != kSpecCursorNone) {
        m_cursor.SetX(x, 1);
        Request(5);
        return true;
    }
    // No cursor is shown yet, so the position is stored first and ApplyCursorType then builds the
    // bar around it. The result is false when no records are loaded.
    m_cursor.SetX(x, 0);
    return ApplyCursorType(kSpecCursorSingle);
}

// Keys

void GraphWnd_Spec::OnGraphKey(int key, int, unsigned flags, IGraph* canvas)
{
    if (OnFocusKey(key))
        return;
    const bool shift = (flags & kFlagShift) != 0 || IsShiftDown();
    const bool ctrl = (flags & kFlagCtrl) != 0 || IsCtrlDown();
    // MoveCursorByKey finds its line through this context canvas. It is valid for this one key
    // press, so the cases below must leave with break, not return, to reach the reset at the end.
    Context().SetCanvas(canvas ? canvas : GetActiveCanvas());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (shift)
            StepCellByKey(key);
        else
            StepRecordByKey(key);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveCursorByKey(key == Qt::Key_Right, ctrl);
        break;
    case Qt::Key_C:
        if (ctrl)
            CopyGraph();
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}

namespace {

SpecKey ToSpecKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        return SpecKey::Down;
    case Qt::Key_PageUp:
        return SpecKey::PageUp;
    case Qt::Key_PageDown:
        return SpecKey::PageDown;
    // Covers Key_Up as well as unknown keys. The key handler passes on just the four vertical
    // keys, so the default stands for Up there.
    default:
        return SpecKey::Up;
    }
}

} // namespace

void GraphWnd_Spec::StepCellByKey(int key)
{
    if (!m_buffer)
        return;
    const int mode = GetViewType();
    const int step = SpecCellKeyStep(ToSpecKey(key), mode, m_buffer->GetCellCount(),
                                     GetUserSettings().StackedGraphCnt);
    // Leaves before Cancel, so a key that moves nothing does not interrupt work in progress.
    if (step == 0)
        return;
    Cancel();
    m_buffer->StepCurrentCell(step);
    SyncDataList();
    UpdateCaption();
    if (mode == kSpecViewWaterfall) {
        SetCursorBarDirty();
        Request(5);
        return;
    }
    if (mode == kSpecViewAmplitude || mode == kSpecViewAmplitudePhase || mode == kSpecViewStacked) {
        // The scales go back to auto only while the buffer has auto scale on; otherwise their
        // flags survive the step to the next cell.
        if (m_buffer->IsAutoScale()) {
            m_amplitudeScale.isAuto = 1;
            m_phaseScale.isAuto = 1;
        }
        SetCursorBarDirty();
    }
    Request(2);
}

void GraphWnd_Spec::StepRecordByKey(int key)
{
    if (!m_buffer)
        return;
    Cancel();
    const int mode = GetViewType();
    const int stacked = GetUserSettings().StackedGraphCnt;
    switch (SpecRecordKeyStep(ToSpecKey(key), mode)) {
    case SpecRecordStep::Previous:
        m_buffer->PrevRecord();
        break;
    case SpecRecordStep::Next:
        m_buffer->NextRecord();
        break;
    case SpecRecordStep::Back:
        // Page keys can move by a whole set of stacked graphs: with a count of 4, Back passes -4
        // and Forward passes 4.
        m_buffer->StepRecords(-stacked);
        break;
    case SpecRecordStep::Forward:
        m_buffer->StepRecords(stacked);
        break;
    case SpecRecordStep::None:
        break;
    }
    SyncTime();
    // The bound band belonged to the record just left, so the binding is dropped with it.
    m_cursor.m_bandGuid.clear();
    UpdateCaption();
    SetCursorBarDirty();
    // A waterfall with fewer than two cells takes the shorter route; with two or more, the scales
    // and stage 2 below apply.
    if (mode == kSpecViewWaterfall && m_buffer->GetCellCount() < 2) {
        Request(5);
        return;
    }
    if (m_buffer->IsAutoScale()) {
        m_amplitudeScale.isAuto = 1;
        m_phaseScale.isAuto = 1;
    }
    Request(2);
}

void GraphWnd_Spec::MoveCursorByKey(bool right, bool ctrl)
{
    const int type = m_cursor.GetType();
    const int mode = GetViewType();
    IProviderLine* line = GetCanvasLine(Context().Canvas());
    if (!m_buffer || type < 1 || type > 9 || mode < 1 || mode > 6 || !line)
        return;
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(line);
    if (type == kSpecCursorBand) {
        auto* spectrum = dynamic_cast<CProviderSpecAmplitude*>(line);
        std::vector<CMovableBand*>* bands = spectrum ? spectrum->GetBandList() : nullptr;
        if (amplitude && bands && !bands->empty()) {
            // bound stays -1 when no band in this line carries the cursor's guid.
            // SpecNeighbourBand then chooses without a starting band, and a negative answer leaves
            // the cursor where it is.
            int bound = -1;
            for (size_t i = 0; i < bands->size(); ++i) {
                if ((*bands)[i]->m_guid == m_cursor.GetBandGuid())
                    bound = int(i);
            }
            const int next = SpecNeighbourBand(BandCentres(*bands), bound, right);
            if (next >= 0) {
                CMovableBand* band = (*bands)[size_t(next)];
                m_cursor.SetBand((band->m_from + band->m_to) / 2.0, band->m_guid);
            }
        }
    } else {
        double x = 0.0;
        if (SpecCursorKeyX(m_cursor.GetX(), LineStep(line), ctrl, right, m_orderScale.min, m_orderScale.max, x))
            m_cursor.SetX(x, 1);
    }
    // OnCursorMoved refreshes the trends and makes its own request, so the request and hand-over
    // below are skipped.
    if (mode == kSpecViewTrend) {
        OnCursorMoved(&m_cursor);
        return;
    }
    Request(5);
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor.GetType(), m_cursor.GetX());
}

void GraphWnd_Spec::PeakJump()
{
    const int type = m_cursor.GetType();
    auto* line = dynamic_cast<CProviderAmplitude*>(GetCurrentLine());
    // The jump needs a cursor that can stand at any position. A band cursor is tied to the centre
    // of its band, and None has no cursor to move.
    if (!m_buffer || type == kSpecCursorNone || type == kSpecCursorBand || !line)
        return;
    std::vector<float> values;
    if (!line->GetValues(values) || values.empty())
        return;
    JumpCursorToPeak(values.data(), int(values.size()), &m_cursor, line, LineStep(line), line->GetWindowFactor());
    values.clear();
    // clear() alone keeps the capacity; shrink_to_fit() asks for the memory back before the redraw
    // is requested.
    values.shrink_to_fit();
    Request(5);
}
