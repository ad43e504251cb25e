#pragma once

#include "calc/Scale.h"
#include "graph/DrawPrimitives.h"
#include "graph_windows/GraphWnd.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class CDynBufferBase;
class CGraphMenu;
struct GraphView;
class IGraph;
class IProviderLine;
class IProviderTrend;

// Display modes of the record windows (order analysis and spectrum).
inline constexpr int kDynViewAmplitude = 1;
inline constexpr int kDynViewAmplitudePhase = 2;
inline constexpr int kDynViewAmplitudeTrend = 3;
inline constexpr int kDynViewWaterfall = 4;
inline constexpr int kDynViewWaterfall2 = 5;
inline constexpr int kDynViewStacked = 6;

// The shared front of the two record windows (order analysis, spectrum): the
// fields under the same roles (amplitude, phase, waterfall, trend and stacked
// canvases with the lines they show, the five scales) and the bodies of the
// operations both use as they stand.
//
// The record buffer belongs to the kind (its type differs); the kind hands its
// address over with SetRecordBuffer. Without a buffer every operation here is
// inert: nothing changes, nothing is requested, the answer is false, 0 or null.
//
// Canvases are owned here (with their widgets, children of the client widget)
// and exist only for the current mode; the lines are borrowed from the buffer
// and valid until it reloads. Stages requested: 2 after grid, label or phase
// type changes; 4 after DrawTo and a refused record selection.
// User-interface thread only, except the worker's stages (Update, RenderFrames,
// RenderData and the range helpers, which read the cancel flag).
class CGraphWndDyn : public CGraphWnd
{
    Q_OBJECT
public:
    CGraphWndDyn(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~CGraphWndDyn() override;

    CDynBufferBase* GetRecordBuffer() const { return m_recordBuffer; }

    // The mode: the stored ViewType when 1 to 6, else the user default; 0
    // without buffer. Read at the moment an operation runs.
    int GetViewType() const;
    // The kind's user default (its own settings section).
    virtual int GetDefaultViewType() const = 0;

    // The five scales; each starts at 0 to 1, automatic.
    CScale m_orderScale{0.0, 1.0, 1};     // x of every amplitude/phase pane and the waterfall
    CScale m_amplitudeScale{0.0, 1.0, 1}; // y of amplitude, stacked and waterfall panes
    CScale m_phaseScale{0.0, 1.0, 1};     // y of the phase pane
    CScale m_depthScale{0.0, 1.0, 1};     // depth axis of the waterfall
    CScale m_trendTimeScale{0.0, 1.0, 1}; // x of the trend pane
    std::vector<CScale> m_trendScales;    // one y scale per trend provider

    IGraph* GetAmplitudeCanvas() const { return m_amplitudeCanvas; }
    IGraph* GetPhaseCanvas() const { return m_phaseCanvas; }
    IGraph* GetWaterfallCanvas() const { return m_waterfallCanvas; }
    IGraph* GetTrendCanvas() const { return m_trendCanvas; }
    const std::vector<IGraph*>& GetStackedCanvases() const { return m_stackedCanvases; }
    // Modes 1 to 3 the amplitude line; 4 to 6 the shown line of the current record.
    IProviderLine* GetCurrentLine();
    // The canvas of the current record in this mode; null without one.
    IGraph* GetActiveCanvas();
    IProviderLine* GetAmplitudeLine() const { return m_amplitudeLine; }
    const std::vector<IProviderTrend*>& GetTrendProviders() const { return m_trendProviders; }
    IProviderLine* GetPhaseLine() const { return m_phaseLine; }
    const std::vector<IProviderLine*>& GetShownLines() const { return m_shownLines; }
    // The existing canvases in the shared order: amplitude, phase, waterfall,
    // trend, then the stacked ones.
    std::vector<IGraph*> GetExistingCanvases() const;
    // The widget that shows a canvas of this window, or null.
    QWidget* GetCanvasView(const IGraph* canvas) const;

    // Shared bodies of the base's operations.
    GraphView* GetGraphView() override;
    bool ContainsCell(const CDataCell* cell) const override;
    bool GetAlarmLevel(int& level) const override;
    CDataCell* GetCurrentCell() override;
    void ReloadGraph(bool fullRescale) override { Reload(fullRescale); }
    // The kind's full reload.
    virtual void Reload(bool full) = 0;
    // A cell was measured since the load: Reload(full), true.
    bool ReloadIfChanged(bool full);
    bool ReloadIfNewData() override { return ReloadIfChanged(true); }
    // "Filtered" while the buffer shows a thinned choice of its records.
    bool GetDataNote(bool wanted, QString& text);
    bool GetExtraTitle(QString& text) override { return GetDataNote(true, text); }
    // 1 none, 2 horizontal, 3 vertical, 4 both; anything else 4.
    void SetGrid(int grid) override;
    void ShowLabels(bool show) override;
    // The stored DisplayUserLabel, or the user's when negative.
    bool AreLabelsShown() override;
    void ReloadOrRelayout() override;
    // 1 (0 to 360) or 2 (-180 to 180); anything else 1.
    void SetPhaseType(int type);
    // When the bar exists: all its items go, then RebuildCursorBar.
    void RefreshCursorBarItems();
    // The line a canvas shows (kinds may widen it); null for anything else.
    virtual IProviderLine* GetCanvasLine(const IGraph* canvas) const;
    void FocusFirstCanvas();


    // The window's own cursor (order or spectrum cursor) as the menus see it.
    virtual int GetOwnCursorType() = 0;
    // One item per cursor-type entry of type 0 or 1 (33555, 33556), checked
    // on the window cursor's type; other entries are skipped.
    void FillCursorTypeMenu(CGraphMenu& menu);

    // The fixed amplitude range 0 to the setting of the current cell's
    // quantity (FixScaleYEnable on, the view unit the user's unit); false
    // otherwise. The automatic flag is left alone.
    bool FixedAmplitudeRange(CScale& scale);
    bool AmplitudeRangeOfLines(CScale& scale) const;
    bool DepthRangeOfLines(CScale& scale) const;
    // The range rules over any list of lines: smallest lower and largest upper
    // end of their y ranges (false when cancelled before a line, or the result
    // is empty); depth: first line's z to last line's z, in list order.
    static bool AmplitudeRangeOf(const std::vector<IProviderLine*>& lines, const std::atomic<int32_t>* cancel,
                                 CScale& scale);
    static bool DepthRangeOf(const std::vector<IProviderLine*>& lines, CScale& scale);

    // Canvas layout of a mode over the area: modes 2 and 3 two halves, 1 and
    // 4 the whole area; others none (empty list).
    static std::vector<PixelRect> ModePanes(int mode, const PixelRect& area);
    // The band of the cursor bar in a picture: picture height * bar height /
    // client height, truncated; 0 without bar or client.
    static int BarBandHeight(int pictureHeight, int barHeight, int clientHeight);
    // Modes 1 to 4, and 6 with fewer than two cells, copy with a title.
    static bool CopiesWithTitle(int mode, int cellCount);

    // Moves the existing canvases to the panes of the mode (no repaint).
    virtual void LayoutCanvases();
    bool DrawTo(QPainter* painter, const QRect& target, QString* caption) override;
    // Copy to clipboard (with a title band where CopiesWithTitle says), drawn
    // through DrawTo; stage 4 after. False without buffer or when the copy failed.
    bool CopyGraph();

    // Worker stages shared as they stand. The canvases of the mode come from
    // the kind's factories below; false without buffer or when the mode has
    // no layout.
    bool CreateCanvases() override;
    void Update(int now) override;
    bool RenderFrames() override;
    bool RenderData() override;

protected:
    // The kind's buffer, not owned (the kind deletes it after StopWorker).
    void SetRecordBuffer(CDynBufferBase* buffer) { m_recordBuffer = buffer; }
    void OnSize() override;
    void DestroyCanvases() override;
    // Canvases made by the kind; each gets its widget over the pane.
    void SetAmplitudeCanvas(IGraph* canvas, const PixelRect& pane);
    void SetPhaseCanvas(IGraph* canvas, const PixelRect& pane);
    void SetWaterfallCanvas(IGraph* canvas, const PixelRect& pane);
    void SetTrendCanvas(IGraph* canvas, const PixelRect& pane);
    void AddStackedCanvas(IGraph* canvas, const PixelRect& pane);
    // The panes of the stacked grid now: the user's column count, one per
    // shown line; false when the grid does not give as many.
    bool StackedPanes(const PixelRect& area, std::vector<PixelRect>& panes) const;
    bool IsCancelled() const;
    bool HasRecordsNow() const;
    // ScaleType 2 keeps the user's ranges.
    bool IsFixedScale() const;

    // The kind's canvases: an amplitude (type 1) or phase (type 2) pane and
    // the waterfall; FillStackedLines makes m_shownLines the stacked view's
    // lines (false when the buffer cannot give them).
    virtual IGraph* NewLineCanvas(int type) = 0;
    virtual IGraph* NewWaterfallCanvas() = 0;
    virtual bool FillStackedLines() = 0;

    // The scale stage of the five modes (worker). Scales still automatic are
    // fitted from the lines; a pane without its lines is empty when there are
    // no records (true) and the pass stops otherwise (false). The amplitude
    // axis starts at 0, except in the single view of a kind that passes
    // singleFromZero false (dB values below 0 keep their end). Any other mode
    // gives true, or with otherModesOnlyEmpty true only without records.
    bool CalcModeScales(bool singleFromZero, bool otherModesOnlyEmpty);
    // The kind binds its canvas types: the line on m_orderScale and yScale
    // with the view and the kind's cursor, not empty; the waterfall over the
    // shown lines; the trend pane fitted and bound.
    virtual void BindLineCanvas(IGraph* canvas, IProviderLine* line, CScale& yScale) = 0;
    virtual void BindWaterfallCanvas(IGraph* canvas) = 0;
    virtual bool TrendPaneStep() = 0;
    // The fields both waterfall canvas types carry (they share no base that
    // has them, hence the template).
    template <class Waterfall>
    void BindWaterfall(Waterfall* waterfall, void* cursor)
    {
        waterfall->m_spectra = m_shownLines;
        waterfall->m_xScale = &m_orderScale;
        waterfall->m_yScale = &m_amplitudeScale;
        waterfall->m_depthScale = &m_depthScale;
        waterfall->m_view = GetGraphView();
        waterfall->m_dataObject = cursor;
        waterfall->SetEmpty(false);
    }
    // The smallest start and largest end of the shown lines' x ranges; false
    // without lines, when cancelled or when the result is empty.
    bool ShownXRange(CScale& scale) const;

    // After a mode change: the bar emptied, then made to follow the cursor
    // type (created for a cursor, destroyed for none); false when it cannot.
    bool FollowCursorBar(int cursorType);
    // The focus to the first canvas of the mode that has a widget; with
    // onlyWithFocus only when the window holds the focus.
    void FocusModeCanvas(bool onlyWithFocus);

    IProviderLine* m_amplitudeLine = nullptr;
    IProviderLine* m_phaseLine = nullptr;
    std::vector<IProviderLine*> m_shownLines;
    std::vector<IProviderTrend*> m_trendProviders; // borrowed from the trend buffer

private:
    bool AmplitudePaneStep(bool fromZero);
    bool FitShownScales();
    // Marks the canvases empty when there are no records; true then.
    bool EmptyWhenNoRecords(const std::vector<IGraph*>& canvases);
    void Adopt(IGraph* canvas, const PixelRect& pane);
    void DestroyCanvas(IGraph*& canvas);

    CDynBufferBase* m_recordBuffer = nullptr;
    IGraph* m_amplitudeCanvas = nullptr;
    IGraph* m_phaseCanvas = nullptr;
    IGraph* m_waterfallCanvas = nullptr;
    IGraph* m_trendCanvas = nullptr;
    std::vector<IGraph*> m_stackedCanvases;
    std::vector<std::pair<IGraph*, QWidget*>> m_views;
};
