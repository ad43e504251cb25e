// The interactive side of the time-waveform window: cursors, the cursor bar,
// keys, user labels and the zoom dialog.
#include "graph_windows/GraphWndTime.h"

#include "calc/DynBuffer.h"
#include "calc/DataRights.h"
#include "calc/ProviderLine.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/GraphDialogModels.h"
#include "graph/MovableLabel.h"
#include "graph/ZoomModel.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/TimeWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

namespace {

QString Caption(const char* key, const char* english)
{
    return GraphWndText("Common", key, english) + QLatin1Char(':');
}

QString Number(double v) { return FormatNumber(v, 5); }

} // namespace

// Cursors

void GraphWnd_Time::SetCursorType(int type)
{
    if (!m_buffer)
        return;
    // Choosing the type that is already active switches the cursor off: with type 2 showing,
    // another call with 2 applies 0.
    if (type == m_cursor->GetType()) {
        type = 0;
    } else if (type != 0) {
        double step = 0.0;
        IProviderLine* line = GetCanvasLine(Context().Canvas());
        // Without a line, or with a step that is zero, negative or NaN, placement uses a step of
        // 1.0. The negated comparison is what catches NaN.
        if (!line || !line->GetStepX(step) || !(step > 0.0))
            step = 1.0;
        // The cursor is placed before ApplyCursorType runs, because that call rebuilds the bar
        // from the cursor's position and width.
        double x = m_cursor->GetX();
        if (PlaceCursorInRange(x, m_timeX.min, m_timeX.max, true, step))
            m_cursor->SetX(x, 0);
        if (IsDeltaCursorType(type))
            DefaultCursorWidth(m_cursor->m_span, m_timeX.min, m_timeX.max, step);
        // The spectrum cursor has an axis of its own, so it is placed against m_specX and not
        // against the time range.
        if (IsSpectrumViewType(GetViewType())) {
            double f = m_specCursor.GetX();
            if (PlaceCursorInRange(f, m_specX.min, m_specX.max, false, 0.0))
                m_specCursor.SetX(f, 0);
        }
    }
    ApplyCursorType(type);
    // ApplyCursorType can leave the type unchanged, for instance when the buffer has no records,
    // so the type sent is read back from the cursor and not taken from the argument.
    if (GetUserSettings().LockCursor)
        SendCursorToPage(m_cursor->GetType(), m_cursor->GetX());
}

bool GraphWnd_Time::ApplyCursorType(int type)
{
    if (!m_buffer || !m_buffer->HasRecords())
        return false;
    Cancel();
    // This needs the old type, so it must come before SetType. Going from 1 to 2 keeps the layout;
    // 0 to 1 or 1 to 0 lays the canvases out again.
    const bool relayout = !(m_cursor->GetType() != 0 && type != 0);
    m_cursor->SetType(type);
    // The spectrum cursor is either off or of type 1, even when the time cursor is a delta type.
    m_specCursor.SetType(type != 0 ? 1 : 0);
    if (!SwitchRecordCursorBar(*this, type))
        return false;
    if (relayout)
        LayoutCanvases();
    RebuildCursorBar();
    Request(relayout ? 4 : 5);
    return true;
}

// The cursor bar

void GraphWnd_Time::RebuildCursorBar()
{
    if (!GetCursorBar().IsCreated())
        return;
    if (CursorBarWantsItems())
        AddCursorBarItems();
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_Time::AddCursorBarItems()
{
    CCursorbar& bar = GetCursorBar();
    CCursorDynamic* cursor = m_cursor.get();
    const int type = cursor->GetType();
    const bool single = type == kCursorSingle;
    const bool delta = IsDeltaCursorType(type);
    if (!single && !delta)
        return;
    const int view = GetViewType();
    const QString t = Caption("TimeShort", "t");
    const QString value = Caption("Value", "Value");
    const QString deltaCaption = GraphWndText("Common", "DeltaShort", "\xCE\x94") + QLatin1Char(':');
    const QString f = Caption("FreqShort", "f");
    const UnitDesc freqUnit = GetUserSettings().Frequency;
    double frequency = 0.0;
    // When the width gives no frequency, both the frequency item and the order item are left out.
    const bool hasFrequency = FrequencyOfWidth(cursor->m_span, freqUnit, frequency);

    if (IsStackedViewType(view)) {
        // The first line supplies the units for the whole stack, so nothing is added without it.
        if (m_lines.empty() || !m_lines.front())
            return;
        IProviderLine* first = m_lines.front();
        bar.AddValX(cursor, false, Number(cursor->GetX()), t, LineUnitTextX(first));
        if (delta)
            bar.AddDelta(cursor, first, Number(cursor->m_span), deltaCaption, LineUnitTextX(first));
        for (size_t i = 0; i < m_lines.size(); ++i) {
            IProviderLine* line = m_lines[i];
            if (!line)
                continue;
            // The values of the stack read as one run: the first carries the caption and the last
            // the unit. With three lines, item 0 has the caption, item 1 neither and item 2 the
            // unit; a single line has both.
            const bool isFirst = i == 0;
            const bool isLast = i + 1 == m_lines.size();
            bar.AddValY(cursor, line, false, Number(line->GetValueAtCursor(cursor)), isFirst ? value : QString(),
                        isLast ? LineUnitTextY(first) : QString());
        }
        if (delta && hasFrequency)
            bar.AddFreq(cursor, first, Number(frequency), f, GetUnitText(freqUnit));
        return;
    }
    IProviderLine* line = GetCurrentLine();
    if (!line)
        return;
    bar.AddValX(cursor, false, Number(cursor->GetX()), t, LineUnitTextX(line));
    if (delta)
        bar.AddDelta(cursor, line, Number(cursor->m_span), deltaCaption, LineUnitTextX(line));
    bar.AddValY(cursor, line, false, Number(line->GetValueAtCursor(cursor)), value, LineUnitTextY(line));
    if (delta && hasFrequency) {
        bar.AddFreq(cursor, line, Number(frequency), f, GetUnitText(freqUnit));
        auto* time = dynamic_cast<IProviderTimeLine*>(line);
        // The speed is asked for in the unit of the frequency, so their quotient is the order: a
        // frequency of 50 at a speed of 25 gives 2. The checks below skip zero, negative, NaN,
        // infinite and extremely large speeds.
        const double speed = time ? time->GetSpeed(freqUnit) : 0.0;
        if (time && speed > 0.0 && std::isfinite(speed) && speed < 1e300)
            bar.AddTmCurOrd(cursor, time, Number(frequency / speed), Caption("Order", "Order"));
    }
    // These two items are bound to m_specCursor, so they show its position and not that of the
    // time cursor.
    if (IProviderLine* spectrum = IsSpectrumViewType(view) ? GetSpectrumLine() : nullptr) {
        bar.AddValX(&m_specCursor, false, Number(m_specCursor.GetX()), f, LineUnitTextX(spectrum));
        bar.AddValY(&m_specCursor, spectrum, false, Number(spectrum->GetValueAtCursor(&m_specCursor)), value,
                    LineUnitTextY(spectrum));
    }
}

void GraphWnd_Time::RefreshCursorBar(int)
{
    if (!GetCursorBar().IsCreated())
        return;
    // This updates the values of items already in the bar. A new cursor type needs other items and
    // so goes through RebuildCursorBar.
    GetCursorBar().UpdateValues();
    if (GetCursorBarWidget())
        GetCursorBarWidget()->update();
}

void GraphWnd_Time::UpdateCursorBar(void*) { RefreshCursorBar(0); }

// Keys

bool GraphWnd_Time::KeyStep(double& step)
{
    IProviderLine* line = GetCanvasLine(Context().Canvas());
    // Unlike SetCursorType, this has no fallback step: on false, MoveCursorByKey does nothing. The
    // canvas comes from the context, which OnGraphKey sets beforehand.
    return line && line->GetStepX(step) && step > 0.0;
}

bool GraphWnd_Time::StepRecords(int key, bool shift)
{
    if (!m_buffer)
        return false;
    // The page keys move by the number of stacked graphs: with 4, Page Down steps 4 records, or 4
    // cells with Shift.
    const int stacked = GetUserSettings().StackedGraphCnt;
    int step = 0;
    switch (key) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_PageUp:
        step = -stacked;
        break;
    case Qt::Key_PageDown:
        step = stacked;
        break;
    default:
        return false;
    }
    if (shift) {
        // With fewer than two vectors there is no other cell to step to, but the key still counts
        // as handled.
        if (m_buffer->GetVectorCount() < 2)
            return true;
        Cancel();
        m_buffer->StepCurrentCell(step);
        SyncDataList();
    } else {
        Cancel();
        m_buffer->StepRecord(step);
        SyncTime();
    }
    UpdateCaption();
    const int view = GetViewType();
    if (view >= 1 && view <= 3) {
        SetCursorBarDirty();
        if (m_buffer->IsAutoScale())
            FlagScales(true, false, true, false);
    }
    Request(2);
    return true;
}

void GraphWnd_Time::MoveCursorByKey(bool left)
{
    const int type = m_cursor->GetType();
    double step = 0.0;
    // KeyStep is tested last and fills step, so the code below can rely on a positive step and an
    // active cursor.
    if (type < 1 || type > 9 || !KeyStep(step))
        return;
    const double x = StepCursorX(m_cursor->GetX(), step, IsCtrlDown(), left);
    // A target outside the visible range is dropped, not clamped, so the cursor stays at its last
    // position.
    if (m_timeX.Contains(x)) {
        m_cursor->SetX(x, 0);
        RefreshCursorBar(0);
    }
    Request(5);
    if (GetUserSettings().LockCursor)
        SendCursorToPage(type, m_cursor->GetX());
}

void GraphWnd_Time::OnGraphKey(int key, int, unsigned, IGraph* canvas)
{
    if (OnFocusKey(key))
        return;
    // The context canvas is set for this one key and cleared at the end. A case that returned
    // early would leave it set for later calls.
    Context().SetCanvas(canvas ? canvas : GetActiveCanvas());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        StepRecords(key, IsShiftDown());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        MoveCursorByKey(key == Qt::Key_Left);
        break;
    case Qt::Key_C:
        if (IsCtrlDown())
            CopyGraphToClipboard();
        break;
    default:
        break;
    }
    Context().SetCanvas(nullptr);
}

// User labels

void GraphWnd_Time::ReloadLabelsToShow()
{
    // The current line is reloaded whether or not IsRecordLine accepts it; the loop then skips it
    // so that its labels are not loaded twice.
    if (IProviderLine* line = GetCurrentLine())
        ReloadRecordLabels(line);
    for (IProviderLine* line : m_lines) {
        if (IsRecordLine(line) && line != GetCurrentLine())
            ReloadRecordLabels(line);
    }
}

bool GraphWnd_Time::AddUserLabel(IProviderLine* line, const QString& text, int link, double x, double y,
                                 double boxY)
{
    if (!line)
        return false;
    Cancel();
    MovableList* labels = RecordLabels(line);
    // The size before the call tells whether AddLabel appended to this list. Only then is back()
    // the new label and not an older one whose box would be moved by mistake.
    const size_t before = labels ? labels->size() : 0;
    if (!line->AddLabel(text, x, y, link ? 1 : 0, 0, 0)) {
        ShowStoredLabels();
        return false;
    }
    // The line places the box at the anchor; it goes to its place in values.
    if (labels && labels->size() > before) {
        if (auto* label = dynamic_cast<CMovableLabel*>(labels->back())) {
            label->m_boxX = x;
            label->m_boxY = boxY;
            // The box moved after AddLabel had returned, so the labels are saved here to keep the
            // new position.
            if (!line->SaveLabels()) {
                ShowStoredLabels();
                return false;
            }
        }
    }
    Request(5);
    return true;
}

void GraphWnd_Time::EditLabel(CMovableLabel* label, IProviderLine* line)
{
    if (!label || !line)
        return;
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    // A declined dialog returns before Cancel, with the label untouched.
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    Cancel();
    label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
    // The label in memory already has the new text, so a failed save falls back to
    // ShowStoredLabels.
    if (line->SaveLabels())
        Request(5);
    else
        ShowStoredLabels();
}

bool GraphWnd_Time::RecordValueAt(IProviderLine* line, double x, double& y)
{
    if (!line)
        return false;
    // The incoming y is overwritten with the line's value at x. Callers pass in the y of the
    // clicked pixel and get an anchor on the curve.
    y = line->GetValueAtX(x);
    return true;
}

MovableList* GraphWnd_Time::RecordLabels(IProviderLine* line)
{
    auto* time = dynamic_cast<IProviderTimeLine*>(line);
    // Lines of other kinds give null, and AddUserLabel then skips placing the box.
    return time ? time->GetLabelList() : nullptr;
}

bool GraphWnd_Time::ReloadRecordLabels(IProviderLine* line)
{
    auto* time = dynamic_cast<IProviderTimeLine*>(line);
    const bool ok = time && time->LoadLabels();
    // The overlay is cleared even when loading fails, so the context keeps no pointer to a label
    // from before the reload.
    Context().ClearOverlay();
    return ok;
}

void GraphWnd_Time::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    if (!m_buffer)
        return;
    const bool kryl = RecordLineKind() == kLineKindKRYL;
    // The KRYL window asks about hidden labels for any canvas; the time window
    // only for a canvas with its record line.
    IProviderLine* line = GetCanvasLine(canvas);
    if (!kryl && !line)
        return;
    if (!CheckDataWrite())
        return;
    if (!ConfirmHiddenLabels())
        return;
    // The line is looked up again after the prompt, so the earlier pointer is not used beyond it.
    // This is also where a KRYL window without a line stops.
    line = GetCanvasLine(canvas);
    if (!line)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(overlay);
    // Only a user label is edited. A double click on another kind of label, or on none, goes on to
    // create a new one.
    if (label && label->m_type == CMovableLabel::kTypeUser) {
        EditLabel(label, line);
        return;
    }
    double vx = 0.0;
    double vy = 0.0;
    if (!canvas->PixelToValues(QPoint(x, y), &vx, &vy))
        return;
    if (!RecordValueAt(line, vx, vy))
        return;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedTimeLabelText(vx, LineUnitTextX(line), vy, LineUnitTextY(line)));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    // Labels are switched on only once the dialog is accepted, so declining it leaves the display
    // setting alone.
    SwitchLabelsOn();
    CScale range = m_timeY;
    canvas->GetYRange(&range);
    AddUserLabel(line, model.text, model.linkToValue, vx, vy, LabelBoxNearTop(range.min, range.max));
}

void GraphWnd_Time::AddCursorLabel()
{
    const int view = GetViewType();
    if (!m_buffer || (view != 1 && !IsSpectrumViewType(view)))
        return;
    IProviderLine* line = GetCurrentLine();
    // Without a canvas in the context, the active canvas supplies the Y range for placing the box.
    IGraph* canvas = Context().Canvas() ? Context().Canvas() : GetActiveCanvas();
    if (!line || !canvas || !CheckDataWrite())
        return;
    Cancel();
    SwitchLabelsOn();
    const double x = m_cursor->GetX();
    const double y = line->GetValueAtCursor(m_cursor.get());
    CScale range = m_timeY;
    canvas->GetYRange(&range);
    AddUserLabel(line, ProposedTimeLabelText(x, LineUnitTextX(line), y, LineUnitTextY(line)), 1, x, y,
                 LabelBoxMiddle(range.min, range.max));
    Request(5);
}

// Zoom

void GraphWnd_Time::OpenZoomDialog()
{
    const int view = GetViewType();
    IProviderLine* line = view >= 1 && view <= 3 ? GetCurrentLine() : nullptr;
    if (m_buffer && line) {
        CScale autoY(0.0, 1.0);
        // A fixed Y scale takes precedence; otherwise the automatic range is the line's own,
        // widened by ExpandSymmetric.
        if (!GetFixedYScale(autoY)) {
            line->GetRangeY(autoY);
            autoY.ExpandSymmetric(0.0, 0.1);
        }
        CScale autoX(0.0, 1.0);
        line->GetRangeX(autoX);
        int scaleType = m_buffer->GetScaleType();
        CZoomDlgModel model;
        // The model gets the addresses of the window's scales and of these locals, so they must
        // all outlive AskZoom. The scale type is read back from scaleType afterwards.
        model.AddScale(GraphWndText("GraphViewType", "Amplitude", "Amplitude"), &m_timeY, &autoY, LineUnitTextY(line),
                       &scaleType);
        model.AddScale(GraphWndText("Common", "XShort", "X"), &m_timeX, &autoX, LineUnitTextX(line), nullptr);
        Cancel();
        if (GetGraphPrompts()->AskZoom(this, model)) {
            if (scaleType > 0)
                m_buffer->SetScaleType(scaleType);
            Request(4);
        }
    }
    // Focus is set on every path, even when no dialog was opened.
    setFocus(Qt::OtherFocusReason);
}
