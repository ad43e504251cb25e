/*
 * Adapts the time window to lines that give a low and a high value at each x instead of one. The
 * constructor supplies the base with the buffer factory, the record kind and the cursor; the
 * overrides then fill the lines, create and bind the canvases and read values and labels. Each
 * line or canvas arrives as a base pointer and is cast to its KRYL type, and a failed cast means
 * refusal, a skip or the base's handling. The cursor bar and the cursor label read both values
 * through the same cursor object.
 */
#include "graph_windows/GraphWndKRYL.h"

#include "calc/ProviderLine.h"
#include "lines/KRYLRec.h"
#include "common/NumberText.h"
#include "graph/Canvas.h"
#include "graph/CursorBar.h"
#include "graph/KRYLCanvas.h"
#include "graph_windows/TimeWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The colon is added after the text lookup, so "t" becomes "t:" and translated texts are stored
// without it.
QString Caption(const char* key, const char* english)
{
    return GraphWndText("Common", key, english) + QLatin1Char(':');
}

QString Number(double v) { return FormatNumber(v, 5); }

} // namespace

// A virtual call from the base constructor would not reach this class, so buffer type, record kind
// and cursor are passed in as arguments.
GraphWnd_KRYL::GraphWnd_KRYL(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : GraphWnd_Time(
          params, db, parent, ownsParams,
          [](I_Db* d, GraphParams* p, const std::atomic<int32_t>* cancel) -> std::unique_ptr<CDynBufferBase> {
              return std::make_unique<CBuffer_KRYL>(d, p, cancel);
          },
          RecordKind{kKRYLViewStacked, kKRYLViewWithSpectrum, kLineKindKRYL}, std::make_unique<CCursorKRYL>())
{
    // Unlike the time window the stored view stays also without records.
}

// The stages call overrides of this class, which stop being reachable once this destructor ends,
// so the worker has to stop here and not only in the base.
GraphWnd_KRYL::~GraphWnd_KRYL() { StopWorker(); }

CBuffer_KRYL* GraphWnd_KRYL::GetKRYLBuffer() const { return dynamic_cast<CBuffer_KRYL*>(m_buffer.get()); }

int GraphWnd_KRYL::GetViewType() const
{
    if (!m_buffer)
        return 0;
    // A stored value outside 1 to 3, such as 0 or 7, is read as 1. The parameters are dereferenced
    // only after the buffer test.
    const int view = GetKRYLViewType(&GetParams()->ViewParams);
    return view >= 1 && view <= 3 ? view : 1;
}

void GraphWnd_KRYL::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    if (!m_buffer)
        return;
    AppendNoneAndSingleCursors(entries);
    entries.push_back(CursorTypeEntry(7, "Periodic", "Periodic"));
}

void GraphWnd_KRYL::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.push_back(GraphTypeEntry("Amplitude", "Amplitude", kKRYLViewCurrent, kCmdViewAmplitude));
    entries.push_back(
        GraphTypeEntry("AmplitudeSpectrum", "Amplitude + Spectrum ", kKRYLViewWithSpectrum, kCmdViewSpectrum));
    entries.push_back(GraphTypeEntry("AmplitudeStacked", "Amplitude Stacked", kKRYLViewStacked, kCmdViewStacked));
}

// The time window's own step is not called, so nothing here changes the stored view type.
bool GraphWnd_KRYL::PrepareMode() { return m_buffer != nullptr; }

bool GraphWnd_KRYL::CalcScales()
{
    // With records the lists must pair up, or the pass stops before drawing.
    if (m_buffer && m_buffer->HasRecords()) {
        // Three canvases with two lines, for example, end the pass. Without records this test is
        // skipped and the base alone decides.
        if (m_canvases.size() != m_lines.size() || m_lines.empty() || !m_lines.front())
            return false;
    }
    return GraphWnd_Time::CalcScales();
}

bool GraphWnd_KRYL::FillLines(std::vector<IProviderLine*>& lines)
{
    CBuffer_KRYL* buffer = GetKRYLBuffer();
    return buffer && buffer->GetProviderLines(lines);
}

IGraph* GraphWnd_KRYL::NewRecordCanvas() { return new CGraphKRYL(this, 1); }

bool GraphWnd_KRYL::BindRecordCanvas(IGraph* canvas, IProviderLine* line)
{
    auto* kryl = dynamic_cast<CGraphKRYL*>(canvas);
    auto* krylLine = dynamic_cast<IProviderKRYLLine*>(line);
    // All tests come before the first assignment, so a refused canvas keeps its earlier binding.
    if (!kryl || !krylLine || line->GetKind() != kLineKindKRYL)
        return false;
    kryl->SetCancelFlag(GetCancelFlag());
    kryl->m_line = krylLine;
    kryl->m_xScale = &m_timeX;
    kryl->m_yScale = &m_timeY;
    kryl->m_view = GetGraphView();
    // The unchecked cast relies on the constructor having passed a CCursorKRYL; a cursor of
    // another type in m_cursor would make this undefined behaviour.
    kryl->m_dataObject = static_cast<CCursorKRYL*>(m_cursor.get());
    kryl->SetEmpty(false);
    return true;
}

void GraphWnd_KRYL::PrepareRecordLine(IProviderLine* line)
{
    if (auto* kryl = dynamic_cast<IProviderKRYLLine*>(line)) {
        std::vector<float> first;
        std::vector<float> second;
        // Both channel lists are dropped; the call is made only for its effect on the line itself.
        kryl->GetChannels(first, second);
        return;
    }
    GraphWnd_Time::PrepareRecordLine(line);
}

bool GraphWnd_KRYL::RecordValueAt(IProviderLine* line, double x, double& y)
{
    auto* kryl = dynamic_cast<IProviderKRYLLine*>(line);
    double lo = 0.0;
    double hi = 0.0;
    if (!kryl || !kryl->GetValuesAtX(x, lo, hi))
        return false;
    // Where the base expects one value per x, the high one stands for the record; y stays
    // untouched when the lookup fails.
    y = hi;
    return true;
}

MovableList* GraphWnd_KRYL::RecordLabels(IProviderLine* line)
{
    auto* kryl = dynamic_cast<IProviderKRYLLine*>(line);
    return kryl ? kryl->GetLabelList() : nullptr;
}

bool GraphWnd_KRYL::ReloadRecordLabels(IProviderLine* line)
{
    auto* kryl = dynamic_cast<IProviderKRYLLine*>(line);
    const bool ok = kryl && kryl->LoadLabels();
    // The overlay is cleared even when loading failed or the line is of another type.
    Context().ClearOverlay();
    return ok;
}

// Adds the items of the time cursor first and those of the spectrum cursor after them. A missing
// line or any other cursor type returns early, and then the spectrum items are left out too.
void GraphWnd_KRYL::AddCursorBarItems()
{
    CCursorbar& bar = GetCursorBar();
    CCursorDynamic* cursor = m_cursor.get();
    const int type = cursor->GetType();
    const int view = GetViewType();
    const QString t = Caption("TimeShort", "t");
    if (type == kCursorSingle) {
        if (IsStackedViewType(view)) {
            if (m_lines.empty() || !m_lines.front())
                return;
            // The time is shown once, with the unit of the first line, since one cursor runs
            // through all stacked panes.
            IProviderLine* first = m_lines.front();
            bar.AddValX(cursor, false, Number(cursor->GetX()), t, LineUnitTextX(first));
            for (size_t i = 0; i < m_lines.size(); ++i) {
                auto* line = dynamic_cast<IProviderKRYLLine*>(m_lines[i]);
                // The number comes from the position in m_lines, so a skipped second line still
                // leaves the third one labelled "3:".
                if (!line)
                    continue;
                double lo = 0.0;
                double hi = 0.0;
                line->GetValuesAtCursor(cursor, lo, hi);
                // With two lines the items read "1:" low, high ";", then "2:" low, high and the
                // unit. The y unit appears once, at the end, and is taken from the first line.
                const bool last = i + 1 == m_lines.size();
                bar.AddKRYLMin(cursor, line, true, Number(lo), QString::number(i + 1) + QLatin1Char(':'), QString());
                bar.AddKRYLMax(cursor, line, true, Number(hi), QString(),
                               last ? LineUnitTextY(first) : QStringLiteral(";"));
            }
        } else {
            auto* line = m_lines.empty() ? nullptr : dynamic_cast<IProviderKRYLLine*>(m_lines.front());
            if (!line)
                return;
            double lo = 0.0;
            double hi = 0.0;
            line->GetValuesAtCursor(cursor, lo, hi);
            bar.AddValX(cursor, false, Number(cursor->GetX()), t, LineUnitTextX(line));
            bar.AddKRYLMin(cursor, line, false, Number(lo), Caption("Min", "Min"), LineUnitTextY(line));
            bar.AddKRYLMax(cursor, line, false, Number(hi), Caption("Max", "Max"), LineUnitTextY(line));
        }
    } else if (type == kCursorPeriodic) {
        IProviderLine* line = GetCurrentLine();
        if (!line)
            return;
        bar.AddValX(cursor, false, Number(cursor->GetX()), t, LineUnitTextX(line));
        bar.AddDelta(cursor, line, Number(cursor->m_span),
                     GraphWndText("Common", "DeltaShort", "\xCE\x94") + QLatin1Char(':'), LineUnitTextX(line));
        const UnitDesc freqUnit = GetUserSettings().Frequency;
        double frequency = 0.0;
        // A span that cannot be converted adds no frequency item, so the initial 0 is never shown
        // as a result.
        if (FrequencyOfWidth(cursor->m_span, freqUnit, frequency))
            bar.AddFreq(cursor, line, Number(frequency), Caption("FreqShort", "f"), GetUnitText(freqUnit));
    } else {
        return;
    }
    // These values follow m_specCursor, which has its own position on the frequency axis,
    // independent of the time cursor.
    if (IProviderLine* spectrum = IsSpectrumViewType(view) ? GetSpectrumLine() : nullptr) {
        bar.AddValX(&m_specCursor, false, Number(m_specCursor.GetX()), Caption("FreqShort", "f"), LineUnitTextX(spectrum));
        bar.AddValY(&m_specCursor, spectrum, false, Number(spectrum->GetValueAtCursor(&m_specCursor)),
                    Caption("Value", "Value"), LineUnitTextY(spectrum));
    }
}

void GraphWnd_KRYL::AddCursorLabel()
{
    if (!m_buffer || GetViewType() != kKRYLViewCurrent)
        return;
    auto* line = dynamic_cast<IProviderKRYLLine*>(GetCurrentLine());
    // The refusals come before Cancel, so a label that cannot be added leaves a running pass
    // alone.
    if (!line || !CheckDataWrite())
        return;
    Cancel();
    SwitchLabelsOn();
    // With the periodic cursor no label is added, yet labels are still switched on and stage 5 is
    // requested.
    if (m_cursor->GetType() != kCursorPeriodic) {
        const double x = m_cursor->GetX();
        double lo = 0.0;
        double hi = 0.0;
        line->GetValuesAtCursor(m_cursor.get(), lo, hi);
        IGraph* canvas = Context().Canvas() ? Context().Canvas() : GetActiveCanvas();
        // Working on a copy keeps GetYRange from changing the shared scale; without a canvas the
        // copied m_timeY range is used as it is.
        CScale range = m_timeY;
        if (canvas)
            canvas->GetYRange(&range);
        // The label is anchored at the high value, while its text carries both values and its box
        // height comes from the y range.
        AddUserLabel(line, KRYLCursorLabelText(x, LineUnitTextX(line), lo, hi, LineUnitTextY(line)), 1, x, hi,
                     LabelBoxMiddle(range.min, range.max));
    }
    Request(5);
}

bool GraphWnd_KRYL::CopiesOnePicture()
{
    const int view = GetViewType();
    // A stacked view of a single record has just one pane and so counts as one picture; with two
    // records the answer is false. The buffer is read only in the stacked view.
    return view == kKRYLViewCurrent || (view == kKRYLViewStacked && m_buffer->GetVectorCount() == 1);
}
