#include "graph_windows/GraphWndTime.h"

#include "lines/TimeRec.h"
#include "graph/ColorScheme.h"
#include "graph/GraphDialogModels.h"
#include "graph/GraphLayout.h"
#include "graph/GraphPagePorts.h"
#include "graph/SpecCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/TimeWndRules.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPainter>

namespace {

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

GraphWnd_Time::GraphWnd_Time(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : GraphWnd_Time(
          params, db, parent, ownsParams,
          [](I_Db* d, GraphParams* p, const std::atomic<int32_t>* cancel) -> std::unique_ptr<CDynBufferBase> {
              return std::make_unique<CBuffer_Time>(d, p, cancel);
          },
          RecordKind{kTimeViewStacked, kTimeViewWithSpectrum, kLineKindTime}, std::make_unique<CCursorDynamic>())
{
    PrepareMode();
}

GraphWnd_Time::GraphWnd_Time(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams,
                             const BufferFactory& factory, const RecordKind& kind,
                             std::unique_ptr<CCursorDynamic> cursor)
    : CGraphWnd(params, db, parent, ownsParams), m_cursor(std::move(cursor)), m_kind(kind)
{
    if (params && db)
        m_buffer = factory(db, params, GetCancelFlag());
    m_cursor->m_owner = this;
    m_specCursor.m_owner = this;
}

CBuffer_Time* GraphWnd_Time::GetBuffer() const { return dynamic_cast<CBuffer_Time*>(m_buffer.get()); }

bool GraphWnd_Time::IsRecordLine(IProviderLine* line) const { return line && line->GetKind() == m_kind.lineKind; }

GraphWnd_Time::~GraphWnd_Time()
{
    StopWorker();
    DestroyCanvases();
    m_lines.clear();
    m_buffer.reset();
}

int GraphWnd_Time::GetViewType() const
{
    return m_buffer ? GetTimeViewType(&GetParams()->ViewParams) : 0;
}

bool GraphWnd_Time::IsCancelled() const { return GetCancelFlag()->load() != 0; }

bool GraphWnd_Time::ContainsCell(const CDataCell* cell) const { return BufferContainsCell(m_buffer.get(), cell); }

bool GraphWnd_Time::GetAlarmLevel(int& level) const { return BufferAlarmLevel(m_buffer.get(), level); }

CDataCell* GraphWnd_Time::GetCurrentCell() { return BufferCurrentCell(m_buffer.get()); }

IGraph* GraphWnd_Time::GetActiveCanvas()
{
    const int view = GetViewType();
    if (m_canvases.size() != m_lines.size() || view < 1 || view > 3)
        return nullptr;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        IProviderLine* line = m_lines[i];
        const int kind = line ? line->GetKind() : 0;
        if ((kind == m_kind.lineKind || kind == kLineKindSpectrum) && line->IsCurrentRecord())
            return m_canvases[i];
    }
    return nullptr;
}


// Canvases

void GraphWnd_Time::DestroyCanvases()
{
    Context().Clear();
    for (QWidget* view : m_canvasViews)
        DisposeCanvasView(view);
    m_canvasViews.clear();
    for (IGraph* canvas : m_canvases)
        DisposeCanvas(canvas);
    m_canvases.clear();
}

void GraphWnd_Time::AddCanvas(IGraph* canvas, const PixelRect& pane)
{
    QWidget* view = ShowCanvasWidget(canvas, ToQRect(pane));
    m_canvases.push_back(canvas);
    m_canvasViews.push_back(view);
}

bool GraphWnd_Time::CreateCanvases()
{
    DestroyCanvases();
    if (!m_buffer)
        return false;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    const int view = GetViewType();
    if (view == 1) {
        AddCanvas(NewRecordCanvas(), area);
        return true;
    }
    std::vector<IProviderLine*> lines;
    if (!FillLines(lines))
        return false;
    m_lines = lines;
    if (GetUserSettings().StackedGraphCnt < 1)
        return false;
    const int n = int(lines.size());
    std::vector<PixelRect> panes;
    const bool split = IsStackedViewType(view)
                           ? TimeLayoutPanes(3, n, GetUserSettings().StackedGraphColumnCnt, area, panes)
                           : TimePicturePanes(n, area, panes);
    if (!split)
        return false;
    for (int i = 0; i < n; ++i) {
        IProviderLine* line = lines[size_t(i)];
        if (IsSpectrumViewType(view) && line && line->GetKind() == kLineKindSpectrum)
            AddCanvas(new CGraphSpec(this, 2), panes[size_t(i)]);
        else if (IsStackedViewType(view) || !line || IsRecordLine(line) || m_kind.lineKind == kLineKindTime)
            AddCanvas(NewRecordCanvas(), panes[size_t(i)]);
    }
    return true;
}

void GraphWnd_Time::LayoutCanvases()
{
    if (m_canvasViews.empty())
        return;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    const int view = GetViewType();
    if (view == 1) {
        m_canvasViews.front()->setGeometry(ToQRect(area));
        return;
    }
    if (m_canvases.size() != m_lines.size())
        return;
    std::vector<PixelRect> panes;
    if (!TimeLayoutPanes(IsStackedViewType(view) ? 3 : 2, int(m_canvases.size()), GetUserSettings().StackedGraphColumnCnt, area, panes))
        return;
    for (size_t i = 0; i < m_canvasViews.size(); ++i)
        m_canvasViews[i]->setGeometry(ToQRect(panes[i]));
}

void GraphWnd_Time::OnSize()
{
    if (!m_buffer)
        return;
    Cancel();
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

void GraphWnd_Time::FocusFirstCanvas()
{
    if (!m_canvasViews.empty())
        m_canvasViews.front()->setFocus(Qt::OtherFocusReason);
}

// Lines

IProviderLine* GraphWnd_Time::GetCurrentLine()
{
    const int view = GetViewType();
    if (view == 1 || IsSpectrumViewType(view))
        return m_lines.empty() ? nullptr : m_lines.front();
    if (IsStackedViewType(view)) {
        for (IProviderLine* line : m_lines) {
            if (IsRecordLine(line) && line->IsCurrentRecord())
                return line;
        }
    }
    return nullptr;
}

IProviderLine* GraphWnd_Time::GetSpectrumLine()
{
    return IsSpectrumViewType(GetViewType()) && m_lines.size() >= 2 ? m_lines[1] : nullptr;
}

IProviderLine* GraphWnd_Time::GetCanvasLine(IGraph* canvas)
{
    const int view = GetViewType();
    if (m_canvases.size() != m_lines.size() || view < 1 || view > 3)
        return nullptr;
    for (size_t i = 0; i < m_canvases.size(); ++i) {
        if (m_canvases[i] == canvas)
            return IsRecordLine(m_lines[i]) ? m_lines[i] : nullptr;
    }
    return nullptr;
}

// Worker stages

void GraphWnd_Time::Update(int now)
{
    for (size_t i = 0; i < m_canvases.size(); ++i) {
        if (now && i < m_canvasViews.size())
            m_canvasViews[i]->repaint();
        else
            m_canvases[i]->Invalidate();
    }
}

bool GraphWnd_Time::Load()
{
    m_lines.clear();
    if (!m_buffer)
        return false;
    if (!m_buffer->HasRecords())
        return true;
    std::vector<IProviderLine*> lines;
    const bool ok = FillLines(lines);
    m_lines = lines;
    if (GetViewType() == 1)
        return true;
    return ok && !m_lines.empty();
}

bool GraphWnd_Time::Compute()
{
    // Loading the values once here keeps the drawing stages short: samples of
    // time lines, the computed spectrum of spectrum lines.
    const size_t count = GetViewType() == 1 ? std::min<size_t>(1, m_lines.size()) : m_lines.size();
    for (size_t i = 0; i < count && !IsCancelled(); ++i)
        PrepareRecordLine(m_lines[i]);
    return !IsCancelled();
}

bool GraphWnd_Time::PrepareMode()
{
    if (!m_buffer)
        return false;
    if (!m_buffer->HasRecords())
        GetParams()->ViewParams.ViewType = kTimeViewCurrent;
    return true;
}

bool GraphWnd_Time::GetFixedYScale(CScale& scale)
{
    double v = 0.0;
    if (!FixedRangeEnd(m_buffer.get(), v))
        return false;
    scale.min = -v;
    scale.max = v;
    return true;
}

void GraphWnd_Time::PrepareRecordLine(IProviderLine* line)
{
    std::vector<float> values;
    if (line)
        line->GetValues(values);
}

bool GraphWnd_Time::FillLines(std::vector<IProviderLine*>& lines)
{
    CBuffer_Time* buffer = GetBuffer();
    return buffer && buffer->GetProviderLines(lines);
}

IGraph* GraphWnd_Time::NewRecordCanvas() { return new CGraphTime(this, 1); }

bool GraphWnd_Time::BindRecordCanvas(IGraph* canvas, IProviderLine* line)
{
    auto* time = dynamic_cast<CGraphTime*>(canvas);
    auto* timeLine = dynamic_cast<IProviderTimeLine*>(line);
    if (!time || !timeLine || line->GetKind() != kLineKindTime)
        return false;
    time->SetCancelFlag(GetCancelFlag());
    time->m_line = timeLine;
    time->m_xScale = &m_timeX;
    time->m_yScale = &m_timeY;
    time->m_view = GetGraphView();
    time->m_dataObject = m_cursor.get();
    time->SetEmpty(false);
    return true;
}

bool GraphWnd_Time::CalcScales()
{
    if (IsCancelled() || !m_buffer)
        return false;
    const bool hasRecords = m_buffer->HasRecords();
    if (GetViewType() == 1) {
        if (m_canvases.size() != 1)
            return false;
        IProviderLine* line = m_lines.empty() ? nullptr : m_lines.front();
        if (!line || !IsRecordLine(line)) {
            m_canvases.front()->SetEmpty(!hasRecords);
            return !hasRecords;
        }
        if (m_timeX.isAuto) {
            line->GetRangeX(m_timeX);
            m_timeX.isAuto = 0;
        }
        if (m_timeY.isAuto) {
            if (!GetFixedYScale(m_timeY)) {
                line->GetRangeY(m_timeY);
                m_timeY.ExpandSymmetric(0.0, 0.1);
            }
            m_timeY.isAuto = 0;
        }
        BindRecordCanvas(m_canvases.front(), line);
        return !IsCancelled();
    }
    if (m_canvases.empty())
        return false;
    if (m_timeY.isAuto) {
        if (!GetFixedYScale(m_timeY))
            ComputeYScaleOfLines(m_lines, m_kind.lineKind, m_timeY);
        m_timeY.isAuto = 0;
    }
    if (m_timeX.isAuto) {
        ComputeXScaleOfLines(m_lines, m_kind.lineKind, m_timeX);
        m_timeX.isAuto = 0;
    }
    if (m_specY.isAuto) {
        ComputeYScaleOfLines(m_lines, kLineKindSpectrum, m_specY);
        m_specY.isAuto = 0;
    }
    if (m_specX.isAuto) {
        ComputeXScaleOfLines(m_lines, kLineKindSpectrum, m_specX);
        m_specX.isAuto = 0;
    }
    for (size_t i = 0; i < m_canvases.size(); ++i) {
        if (IsCancelled())
            return false;
        IGraph* canvas = m_canvases[i];
        IProviderLine* line = i < m_lines.size() ? m_lines[i] : nullptr;
        if (BindRecordCanvas(canvas, line))
            continue;
        auto* spectrum = dynamic_cast<CGraphSpec*>(canvas);
        auto* spectrumLine = dynamic_cast<IProviderSpecLine*>(line);
        if (spectrum && spectrumLine && line->GetKind() == kLineKindSpectrum) {
            spectrum->SetCancelFlag(GetCancelFlag());
            spectrum->m_line = spectrumLine;
            spectrum->m_xScale = &m_specX;
            spectrum->m_yScale = &m_specY;
            spectrum->m_view = GetGraphView();
            spectrum->m_dataObject = &m_specCursor;
            spectrum->SetEmpty(false);
            continue;
        }
        canvas->SetEmpty(!hasRecords);
    }
    return true;
}

bool GraphWnd_Time::RenderFrames()
{
    const int view = GetViewType();
    if (view < 1 || view > 3)
        return false;
    bool ok = true;
    for (IGraph* canvas : m_canvases) {
        if (!canvas) {
            ok = false;
            continue;
        }
        if (!canvas->RenderFrame())
            return false;
    }
    return ok;
}

bool GraphWnd_Time::RenderData()
{
    for (IGraph* canvas : m_canvases) {
        if (IsCancelled())
            return false;
        canvas->RedrawData();
    }
    return true;
}

// Picture

bool GraphWnd_Time::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    if (caption)
        *caption = GetCaption();
    if (!painter)
        return false;
    QImage picture = NewClientPicture();
    {
        QPainter dc(&picture);
        const int bar = GetCursorBar().IsCreated() ? GetCursorBar().GetHeight() : 0;
        if (bar > 0)
            GetCursorBar().Paint(&dc, QRect(0, 0, picture.width(), bar));
        const PixelRect area{0, bar, picture.width(), picture.height()};
        const int view = GetViewType();
        if (view == 1) {
            if (!m_canvases.empty())
                m_canvases.front()->RenderTo(&dc, area);
        } else if (!m_canvases.empty()) {
            std::vector<PixelRect> panes;
            if (TimePicturePanes(int(m_canvases.size()), area, panes)) {
                for (size_t i = 0; i < m_canvases.size(); ++i)
                    m_canvases[i]->RenderTo(&dc, panes[i]);
            }
        }
    }
    // A window-sized picture stretched onto the target: nothing page-sized is made.
    painter->drawImage(target, picture);
    if (IsEnabled())
        Request(4);
    return true;
}

// Operations

void GraphWnd_Time::FlagScales(bool timeY, bool timeX, bool specY, bool specX)
{
    if (timeY)
        m_timeY.isAuto = 1;
    if (timeX)
        m_timeX.isAuto = 1;
    if (specY)
        m_specY.isAuto = 1;
    if (specX)
        m_specX.isAuto = 1;
}

void GraphWnd_Time::Reload(bool rebuild)
{
    if (!m_buffer)
        return;
    Cancel();
    if (rebuild) {
        m_lines.clear();
        m_buffer->DeleteRecVectors();
        m_buffer->CreateRecVectors();
    }
    ClearCursorBar();
    CreateCanvases();
    FlagScales(true, true, true, true);
    FocusAfterReload();
    if (IsEnabled())
        Request(2);
}

void GraphWnd_Time::FocusAfterReload()
{
    if (HasFocusInside())
        FocusFirstCanvas();
}

bool GraphWnd_Time::ReloadIfChanged(bool rebuild)
{
    if (!m_buffer || !m_buffer->HasCellChanged())
        return false;
    Reload(rebuild);
    return true;
}

void GraphWnd_Time::SendTimeToPage() { BroadcastTimeToPage(); }

void GraphWnd_Time::SetTime(double time)
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SelectNearestTime(time);
    UpdateCaption();
    ClearCursorBar();
    const int view = GetViewType();
    if (view >= 1 && view <= 3) {
        if (m_buffer->IsAutoScale())
            FlagScales(true, false, true, false);
        Request(2);
    }
}

bool GraphWnd_Time::GetTime(double& time) { return CurrentRecordTime(m_buffer.get(), time); }

void GraphWnd_Time::UpdateCaption() { SetCaption(m_buffer ? m_buffer->GetTitleText() : QString()); }

bool GraphWnd_Time::ReceiveCursor(double x, IGraphWnd* sender)
{
    if (sender && sender->GetGraphWndKind() != GetGraphWndKind())
        return false;
    if (m_cursor->GetType() != 0) {
        m_cursor->SetX(x, 0);
        RefreshCursorBar(0);
        Request(5);
        return true;
    }
    m_cursor->SetX(x, 0);
    return ApplyCursorType(1);
}

bool GraphWnd_Time::SaveChanges()
{
    if (!m_buffer)
        return false;
    return m_buffer->HasRecords() ? m_buffer->SaveViewToCell() : true;
}

bool GraphWnd_Time::IsStackedView() { return IsStackedAllowed() && IsStackedViewType(GetViewType()); }

void GraphWnd_Time::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    entries.push_back(CursorTypeEntry(0, "None", "None"));
    entries.push_back(CursorTypeEntry(1, "Simple", "Single"));
    entries.push_back(CursorTypeEntry(7, "Periodic", "Periodic"));
    entries.push_back(CursorTypeEntry(4, "DeltaRMS", "Delta RMS"));
    entries.push_back(CursorTypeEntry(8, "Delta0P", "Delta 0 - P"));
    entries.push_back(CursorTypeEntry(9, "DeltaPP", "Delta P - P"));
}

bool GraphWnd_Time::HasData() { return m_buffer && m_buffer->HasRecords(); }

GraphView* GraphWnd_Time::GetGraphView() { return GetParams() ? &GetParams()->ViewParams : nullptr; }

void GraphWnd_Time::SetGrid(int grid)
{
    if (!m_buffer)
        return;
    GetParams()->ViewParams.Grid = grid >= 1 && grid <= 4 ? grid : 4;
    Cancel();
    Request(2);
}

void GraphWnd_Time::AutoScale()
{
    if (!m_buffer)
        return;
    Cancel();
    m_buffer->SetScaleType(1);
    const int view = GetViewType();
    if (view >= 1 && view <= 3) {
        FlagScales(true, true, true, true);
        Request(3);
    }
}

bool GraphWnd_Time::AreLabelsShown()
{
    if (!m_buffer)
        return false;
    const int shown = GetParams()->ViewParams.DisplayUserLabel;
    return (shown < 0 ? GetUserSettings().DisplayUserLabel : shown) != 0;
}

void GraphWnd_Time::ShowLabels(bool show)
{
    IProviderLine* line = GetCurrentLine();
    if (!m_buffer || !line)
        return;
    Cancel();
    const bool wasShown = AreLabelsShown();
    GetParams()->ViewParams.DisplayUserLabel = show ? 1 : 0;
    if (!wasShown && show)
        ReloadRecordLabels(line);
    Context().ClearOverlay();
    Request(2);
}

void GraphWnd_Time::OpenUnitDialog()
{
    if (!GetParams() || !m_buffer)
        return;
    const UnitDesc current = m_buffer->GetCurrentCellUnit();
    UnitDesc userUnit;
    GetUserDisplayUnit(&current, GetCurrentCell(), userUnit);
    UnitDesc chosen;
    if (GetGraphPrompts()->AskUnit(this, CUnitDlgModel::OfferedUnits(current, false, false), userUnit,
                                   m_buffer->GetViewUnit(), chosen)) {
        Cancel();
        GetParams()->ViewParams.ViewUnit = chosen;
        FlagScales(true, false, true, false);
        ClearCursorBar();
        Request(2);
    }
    setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_Time::CanAddCursorLabel() { return m_cursor->GetType() >= 1 && m_cursor->GetType() <= 9; }

void GraphWnd_Time::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.push_back(GraphTypeEntry("Amplitude", "Amplitude", kTimeViewCurrent, kCmdViewAmplitude));
    entries.push_back(GraphTypeEntry("AmplitudeStacked", "Amplitude Stacked", kTimeViewStacked, kCmdViewStacked));
    entries.push_back(
        GraphTypeEntry("AmplitudeSpectrum", "Amplitude + Spectrum ", kTimeViewWithSpectrum, kCmdViewSpectrum));
}

void GraphWnd_Time::SetGraphType(int type)
{
    if (type != GetViewType())
        ApplyViewType(type);
}

bool GraphWnd_Time::ApplyViewType(int type)
{
    Cancel();
    if (!m_buffer)
        return false;
    GetParams()->ViewParams.ViewType = type >= 1 && type <= 3 ? type : 0;
    ClearCursorBar();
    if (m_cursor->GetType() != 0) {
        if (!CreateCursorBar())
            return false;
    } else if (!DestroyCursorBar()) {
        return false;
    }
    CreateCanvases();
    Update(1);
    const bool automatic = m_buffer->IsAutoScale();
    FlagScales(automatic, false, automatic, false);
    // The KRYL window flags no spectrum X range here.
    if (IsSpectrumViewType(GetViewType()) && m_kind.lineKind == kLineKindTime)
        FlagScales(false, false, automatic, true);
    Request(2);
    FocusFirstCanvas();
    return true;
}

void GraphWnd_Time::ReloadOrRelayout()
{
    if (!m_buffer)
        return;
    Cancel();
    CRecVectorBase* vector = m_buffer->GetCurrentVector();
    if (vector && vector->SelectRecordsByDialog() && m_buffer->ReloadShown())
        Reload(false);
    else
        Request(4);
    setFocus(Qt::OtherFocusReason);
}

bool GraphWnd_Time::GetCanvasItems(IDataProvider* line, std::vector<IMovable*>* items)
{
    if (!items)
        return false;
    items->clear();
    if (!m_buffer)
        return false;
    auto addLabels = [items](MovableList* labels) {
        if (labels)
            items->insert(items->end(), labels->begin(), labels->end());
    };
    const int view = GetViewType();
    auto* record = dynamic_cast<IProviderLine*>(line);
    if (view == 1) {
        if (IsRecordLine(record))
            addLabels(RecordLabels(record));
        return true;
    }
    for (IProviderLine* shown : m_lines) {
        if (shown != record)
            continue;
        if (IsRecordLine(shown))
            addLabels(RecordLabels(shown));
        else if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(shown))
            addLabels(spectrum->GetLabelList());
        return true;
    }
    return false;
}

UnitDesc GraphWnd_Time::GetDisplayUnit() const { return m_buffer ? m_buffer->GetViewUnit() : UnitDesc(); }

