// The orbit window's user labels and its zoom and unit dialogs.
#include "calc/ProviderLine.h"
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/OrbitCanvasFace.h"

#include "calc/DataRights.h"
#include "lines/OrbitRec.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphPagePorts.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph/ZoomModel.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/OrbitWndRules.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/TimeWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCursor>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

QString T(const char* section, const char* key, const char* english) { return GraphWndText(section, key, english); }

// A null orbit gives an empty unit text instead of a crash. The dialogs can therefore ask for the
// unit without a check of their own.
QString OrbitUnit(IProviderOrbit* orbit)
{
    QString text;
    if (orbit)
        orbit->GetUnitTextY(text);
    return text;
}

QString DeleteCaption() { return T("Common", "Delete", "Delete") + QLatin1Char('?'); }

} // namespace

// Labels

void GraphWnd_Orbit::ReloadLabelsToShow()
{
    // Both signal lines load their labels before the orbit rebuilds its own. A view without one of
    // the three skips that part, so a window with only line A still refreshes line A.
    if (m_lineA)
        m_lineA->LoadLabels();
    if (m_lineB)
        m_lineB->LoadLabels();
    if (m_orbit)
        m_orbit->RebuildLabels();
    // The overlay may point to a label that the reload has just replaced, so the context has to
    // let go of it before a menu command uses it.
    Context().ClearOverlay();
}

namespace {

// The line places a new label's box at its anchor; it goes to its place in values.
void PlaceNewestBox(MovableList* labels, size_t before, double boxX, double boxY)
{
    // The count taken before AddLabel shows whether the list grew. With before = 3 and a size of
    // 4, back() is the new label; with a size of 3 the add appended nothing, and moving back()
    // would shift an older label's box.
    if (!labels || labels->size() <= before)
        return;
    if (auto* label = dynamic_cast<CMovableLabel*>(labels->back())) {
        label->m_boxX = boxX;
        label->m_boxY = boxY;
    }
}

} // namespace

// Runs in a fixed order: right to write, click to values, dialog, memory, store. Every exit before
// Cancel leaves labels and view untouched. A failure after it calls ShowStoredLabels, so an
// unsaved label does not stay on screen.
bool GraphWnd_Orbit::AddOrbitLabelAt(IGraph* canvas, QPoint point)
{
    if (!m_orbit || !canvas || !CheckDataWrite())
        return false;
    double x = 0.0;
    double y = 0.0;
    if (!canvas->PixelToValues(point, &x, &y))
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedOrbitLabelText(x, y, OrbitUnit(m_orbit)));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return false;
    Cancel();
    SwitchLabelsOn();
    // Counted directly before AddLabel, after SwitchLabelsOn, so that growth of the list can only
    // come from this add.
    const size_t before = m_orbit->GetLabelList()->size();
    if (!m_orbit->AddLabel(model.text, x, y, model.linkToValue ? 1 : 0, 0, 0)) {
        ShowStoredLabels();
        return false;
    }
    // The box sits a tenth of the Y range above the anchor. With Y from -50 to 50 and an anchor at
    // 20 it goes to 20 + 0.1 * 100 = 30. The absolute value keeps the offset upward in values when
    // min and max are reversed.
    PlaceNewestBox(m_orbit->GetLabelList(), before, x, y + 0.1 * std::fabs(m_orbY.max - m_orbY.min));
    // AddLabel changes only the line's list and SaveLabels is a separate step, so the box must be
    // placed in between, or the stored label would lack its position.
    if (!m_orbit->SaveLabels()) {
        ShowStoredLabels();
        return false;
    }
    Request(5);
    return true;
}

bool GraphWnd_Orbit::AddTimeLabelAt(IProviderTimeLine* line, IGraph* canvas, QPoint point)
{
    // The line must be one of the window's two current signal lines. The scale choice further down
    // relies on this, as it takes anything that is not line A to be line B.
    if (!line || !canvas || (line != m_lineA && line != m_lineB) || !CheckDataWrite())
        return false;
    double x = 0.0;
    double y = 0.0;
    if (!canvas->PixelToValues(point, &x, &y))
        return false;
    // The clicked y stays: the label marks the point clicked, not the curve.
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedTimeLabelText(x, LineUnitTextX(line), y, LineUnitTextY(line)));
    if (!GetGraphPrompts()->AskLabel(this, model))
        return false;
    Cancel();
    SwitchLabelsOn();
    const CScale& scale = line == m_lineA ? m_yA : m_yB;
    const size_t before = line->GetLabelList()->size();
    if (!line->AddLabel(model.text, x, y, model.linkToValue ? 1 : 0, 0, 0)) {
        ShowStoredLabels();
        return false;
    }
    // The box height comes from the scale of the line's own pane and not from the anchor, so boxes
    // of labels on one line start near the top whatever value was clicked. The box keeps the
    // anchor's x.
    PlaceNewestBox(line->GetLabelList(), before, x, LabelBoxNearTop(scale.min, scale.max));
    if (!line->SaveLabels()) {
        ShowStoredLabels();
        return false;
    }
    Request(5);
    return true;
}

// Does the same as AddOrbitLabelAt, but takes its anchor from the cursor and can skip the dialog.
// With ask false the proposed text and the model's default link setting are stored as they are.
bool GraphWnd_Orbit::AddOrbitLabelAtCursor(bool ask)
{
    if (!m_orbit || !CheckDataWrite())
        return false;
    double x = 0.0;
    double y = 0.0;
    // The cursor holds a single x, while the orbit needs a pair of values. GetPolarPointAt turns
    // that x into the orbit point, and when there is none the method ends before the dialog and
    // before any change.
    if (!m_orbit->GetPolarPointAt(m_cursor.GetX(), x, y))
        return false;
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedOrbitLabelText(x, y, OrbitUnit(m_orbit)));
    if (ask && !GetGraphPrompts()->AskLabel(this, model))
        return false;
    Cancel();
    SwitchLabelsOn();
    const size_t before = m_orbit->GetLabelList()->size();
    if (!m_orbit->AddLabel(model.text, x, y, model.linkToValue ? 1 : 0, 0, 0)) {
        ShowStoredLabels();
        return false;
    }
    PlaceNewestBox(m_orbit->GetLabelList(), before, x, y + 0.1 * std::fabs(m_orbY.max - m_orbY.min));
    if (!m_orbit->SaveLabels()) {
        ShowStoredLabels();
        return false;
    }
    Request(5);
    return true;
}

bool GraphWnd_Orbit::AddTimeLabelAtCursor(IProviderTimeLine* line, bool ask)
{
    if (!line || (line != m_lineA && line != m_lineB) || !CheckDataWrite())
        return false;
    const double x = m_cursor.GetX();
    // Here y is read from the line at the cursor, so the label marks the curve. This differs from
    // the click version, which keeps the y of the mouse.
    const double y = line->GetValueAtCursor(&m_cursor);
    CLabelDlgModel model = CLabelDlgModel::ForNewLabel(ProposedTimeLabelText(x, LineUnitTextX(line), y, LineUnitTextY(line)));
    if (ask && !GetGraphPrompts()->AskLabel(this, model))
        return false;
    Cancel();
    SwitchLabelsOn();
    const CScale& scale = line == m_lineA ? m_yA : m_yB;
    const size_t before = line->GetLabelList()->size();
    if (!line->AddLabel(model.text, x, y, model.linkToValue ? 1 : 0, 0, 0)) {
        ShowStoredLabels();
        return false;
    }
    PlaceNewestBox(line->GetLabelList(), before, x, LabelBoxNearTop(scale.min, scale.max));
    if (!line->SaveLabels()) {
        ShowStoredLabels();
        return false;
    }
    Request(5);
    return true;
}

void GraphWnd_Orbit::AddCursorLabel()
{
    // Asked once here, so a refusal warns once for the three labels of view 5.
    if (!m_buffer || !CheckDataWrite())
        return;
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        AddTimeLabelAtCursor(m_lineA, true);
        break;
    case kOrbitViewSignalB:
        AddTimeLabelAtCursor(m_lineB, true);
        break;
    case kOrbitViewOrbit:
        AddOrbitLabelAtCursor(true);
        break;
    case kOrbitViewOrbitAB:
        // No dialog opens for the combined view, as one command would otherwise ask three times.
        // The results are ignored on purpose of the flow: if line B is null, its call returns
        // false and the labels for line A and the orbit are still added.
        AddTimeLabelAtCursor(m_lineA, false);
        AddTimeLabelAtCursor(m_lineB, false);
        AddOrbitLabelAtCursor(false);
        break;
    default:
        break;
    }
}

// Changes the label object in place, then saves the list that owns it. The canvas decides which
// list that is: the polar canvas means the orbit, any other is looked up with TimeLineOf.
void GraphWnd_Orbit::EditLabel(CMovableLabel* label, IGraph* canvas)
{
    if (!label || !canvas || !CheckDataWrite())
        return;
    const QString stored = label->GetText();
    CLabelDlgModel model = CLabelDlgModel::ForLabel(&stored, label->m_style);
    if (!GetGraphPrompts()->AskLabel(this, model))
        return;
    Cancel();
    // The text changes in memory before the save. If the save fails, or the canvas belongs to no
    // line, stored_ stays false and ShowStoredLabels brings back the stored text.
    label->SetText(model.text, model.linkToValue ? CMovableLabel::kStyleFramed : CMovableLabel::kStyleBoxOnly);
    bool stored_ = false;
    if (canvas == m_polar && m_orbit)
        stored_ = m_orbit->SaveLabels();
    else if (IProviderTimeLine* line = TimeLineOf(canvas))
        stored_ = line->SaveLabels();
    if (stored_)
        Request(5);
    else
        ShowStoredLabels();
}

void GraphWnd_Orbit::DeleteContextLabel()
{
    IGraph* canvas = Context().Canvas();
    IMovable* overlay = Context().Overlay();
    if (!m_buffer || !canvas || !overlay || !CheckDataWrite())
        return;
    IProviderTimeLine* line = TimeLineOf(canvas);
    // Both owners are settled before the question is asked, so a canvas that belongs to neither a
    // signal line nor the orbit never leads to a delete prompt.
    const bool onOrbit = canvas == m_polar && m_orbit;
    if (!line && !onOrbit)
        return;
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        T("Common", "msgReallyDelete", "Really want to delete?")))
        return;
    Cancel();
    // The check above makes sure that line is not null whenever onOrbit is false, so the second
    // branch can use it directly.
    if (onOrbit ? m_orbit->DeleteLabel(overlay) : line->DeleteLabel(overlay)) {
        // The overlay was the label just deleted. Left in the context, it would be a pointer to a
        // label that is no longer in the list.
        Context().ClearOverlay();
        Request(5);
    } else {
        ShowStoredLabels();
    }
}

void GraphWnd_Orbit::DeleteAllContextLabels()
{
    IGraph* canvas = Context().Canvas();
    if (!m_buffer || !canvas || !CheckDataWrite())
        return;
    IProviderTimeLine* line = TimeLineOf(canvas);
    const bool onOrbit = canvas == m_polar && m_orbit;
    if (!line && !onOrbit)
        return;
    if (!GetGraphPrompts()->AskOkCancel(this, DeleteCaption(),
                                        T("Labels", "Msg_ReallyDelUsrLbl", "Really want to delete all user labels?")))
        return;
    Cancel();
    if (onOrbit ? m_orbit->DeleteUserLabels() : line->DeleteAllLabels()) {
        // Whichever label the context held may be among those deleted, so the overlay is dropped
        // here without comparing it.
        Context().ClearOverlay();
        Request(5);
    } else {
        ShowStoredLabels();
    }
}

void GraphWnd_Orbit::OnCanvasDoubleClick(unsigned, int x, int y, IGraph* canvas, IMovable* overlay)
{
    if (!m_buffer || !canvas)
        return;
    if (!CheckDataWrite() || !ConfirmHiddenLabels())
        return;
    auto* label = dynamic_cast<CMovableLabel*>(overlay);
    // Only a user label opens for editing. A double click on a label of another type, or on
    // another movable, goes on to add a new label at that point.
    if (label && label->m_type == CMovableLabel::kTypeUser) {
        if (canvas == m_polar || TimeLineOf(canvas))
            EditLabel(label, canvas);
        // Returns even when the canvas has no line, so a double click on a user label never adds a
        // second one on top of it.
        return;
    }
    if (canvas == m_polar && m_orbit)
        AddOrbitLabelAt(canvas, QPoint(x, y));
    else if (IProviderTimeLine* line = TimeLineOf(canvas))
        AddTimeLabelAt(line, canvas, QPoint(x, y));
}

// Dialogs

void GraphWnd_Orbit::OpenZoomDialog()
{
    if (!m_buffer) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Gives the automatic range offered for a signal line: the line's own Y range, then widened.
    // The callers start the scale at 0 to 1 so that it holds a defined range before the line is
    // asked.
    auto widened = [](IProviderTimeLine* line, CScale& scale) {
        line->GetRangeY(scale);
        scale.ExpandSymmetric(0.0, 0.1);
    };
    CZoomDlgModel model;
    const int view = GetViewType();
    // The orbit's view edits copies: only OK changes its ranges and flags.
    CScale scratchX = m_orbX;
    CScale scratchY = m_orbY;
    if (view == kOrbitViewSignalA || view == kOrbitViewSignalB) {
        IProviderTimeLine* line = view == kOrbitViewSignalA ? m_lineA : m_lineB;
        CScale* y = view == kOrbitViewSignalA ? &m_yA : &m_yB;
        if (line) {
            CScale autoY(0.0, 1.0);
            // A fixed Y range takes precedence and is offered unwidened. The line's data is
            // consulted only when no fixed range applies.
            if (!GetFixedYScale(autoY))
                widened(line, autoY);
            CScale autoX(0.0, 1.0);
            line->GetRangeX(autoX);
            // The model receives addresses, not values: the window's own scales to edit and local
            // automatic ranges to offer. The locals must therefore stay alive until AskZoom
            // returns.
            model.AddScale(T("GraphViewType", "Amplitude", "Amplitude"), y, &autoY, LineUnitTextY(line), nullptr);
            model.AddScale(T("Common", "XShort", "X"), &m_timeX, &autoX, LineUnitTextX(line), nullptr);
            Cancel();
            if (GetGraphPrompts()->AskZoom(this, model))
                Request(4);
        }
    } else if (view == kOrbitViewOrbit) {
        if (m_orbit) {
            CScale autoX(0.0, 1.0);
            CScale autoY(0.0, 1.0);
            if (GetFixedYScale(autoY)) {
                // The fixed range goes on both axes to keep the orbit's proportions: fixed at -50
                // to 50, X and Y both offer -50 to 50. Without one, each axis is centred on zero
                // and then widened.
                autoX.min = autoY.min;
                autoX.max = autoY.max;
            } else {
                m_orbit->GetRangeX(autoX);
                m_orbit->GetRangeY(autoY);
                autoX.CenterOn(0.0);
                autoY.CenterOn(0.0);
                autoX.ExpandSymmetric(0.0, 0.1);
                autoY.ExpandSymmetric(0.0, 0.1);
            }
            const QString unit = OrbitUnit(m_orbit);
            model.AddScale(T("Common", "YShort", "Y"), &scratchY, &autoY, unit, nullptr);
            model.AddScale(T("Common", "XShort", "X"), &scratchX, &autoX, unit, nullptr);
            Cancel();
            if (GetGraphPrompts()->AskZoom(this, model)) {
                m_orbX = scratchX;
                m_orbY = scratchY;
                // A range confirmed in the dialog counts as set by hand. Without clearing both
                // flags the copies could bring back the automatic setting they were made with.
                m_orbX.isAuto = 0;
                m_orbY.isAuto = 0;
                Request(4);
            }
        }
    } else if (view == kOrbitViewOrbitAB && m_lineA && m_lineB && m_orbit) {
        CScale autoA(0.0, 1.0);
        CScale autoB(0.0, 1.0);
        CScale fixed(0.0, 1.0);
        // Asked once and used for all four value scales, so signals and orbit axes agree on
        // whether a fixed range applies. The time scale is not affected by it.
        const bool hasFixed = GetFixedYScale(fixed);
        if (hasFixed)
            autoA = autoB = fixed;
        else {
            widened(m_lineA, autoA);
            widened(m_lineB, autoB);
        }
        CScale autoOrbX(0.0, 1.0);
        CScale autoOrbY(0.0, 1.0);
        if (hasFixed) {
            autoOrbX = autoOrbY = fixed;
        } else {
            m_orbit->GetRangeX(autoOrbX);
            SymmetricOrbitRange(autoOrbX);
            m_orbit->GetRangeY(autoOrbY);
            SymmetricOrbitRange(autoOrbY);
        }
        CScale autoTime(0.0, 1.0);
        // Line A's time range is used if it has one, then line B's, and the orbit's only when both
        // fail. The && means line B is not asked once line A has answered.
        if (!m_lineA->GetRangeX(autoTime) && !m_lineB->GetRangeX(autoTime))
            m_orbit->GetTimeRange(autoTime);
        const QString amplitude = T("Common", "Amplitude", "Amplitude") + QLatin1Char(' ');
        const QString unit = OrbitUnit(m_orbit);
        model.AddScale(amplitude + QStringLiteral("A"), &m_yA, &autoA, LineUnitTextY(m_lineA), nullptr);
        model.AddScale(amplitude + QStringLiteral("B"), &m_yB, &autoB, LineUnitTextY(m_lineB), nullptr);
        model.AddScale(amplitude + T("Common", "XShort", "X"), &m_orbX, &autoOrbX, unit, nullptr);
        model.AddScale(amplitude + T("Common", "YShort", "Y"), &m_orbY, &autoOrbY, unit, nullptr);
        model.AddScale(T("Common", "Time", "Time"), &m_timeX, &autoTime, LineUnitTextX(m_lineA), nullptr);
        Cancel();
        if (GetGraphPrompts()->AskZoom(this, model))
            Request(4);
    }
    // Reached after OK, after a dismissed dialog and when a view had nothing to offer, so the
    // keyboard returns to the window in each case.
    setFocus(Qt::OtherFocusReason);
}

void GraphWnd_Orbit::OpenUnitDialog()
{
    if (!GetParams() || !m_buffer)
        return;
    const UnitDesc current = m_buffer->GetCurrentCellUnit();
    UnitDesc userUnit;
    // The user's unit is worked out from the cell's unit and passed along with the current view
    // unit, so the dialog knows both the preference and what is shown now.
    GetUserDisplayUnit(&current, GetCurrentCell(), userUnit);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(current, false, false), userUnit,
                                   m_buffer->GetViewUnit(), chosen)) {
        Cancel();
        GetParams()->ViewParams.ViewUnit = chosen;
        // Ranges in the old unit do not fit the new one: 0 to 0.002 in m is 0 to 2 in mm. The
        // value scales are flagged and the cursor bar is emptied before the request, so no old
        // number stands beside new data.
        FlagValueScales();
        ClearCursorBar();
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}
