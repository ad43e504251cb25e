#pragma once

#include "graph/Cursors.h"
#include "graph/windows/GraphWndDyn.h"

#include <memory>
#include <vector>

class CBuffer_OrdA;
class IProviderTrend;

// The order-analysis window (order cells): the amplitude of the current record,
// amplitude and phase, amplitude with the trend of the order under the cursor,
// a waterfall of the shown records, or one amplitude pane per shown record.
// Owns the record buffer and the order and trend cursors; the canvases, lines
// and scales are the shared ones of CGraphWndDyn.
//
// Scales are fitted at stage 3 while their automatic flag is set; the amplitude
// axis always starts at 0 unless a fixed range applies. Stages requested: 2
// after Reload and mode changes, 3 after AutoScale, 4 after a resize.
class GraphWnd_OrdA : public CGraphWndDyn
{
    Q_OBJECT
public:
    static constexpr int kCmdViewAmplitude = 33734;
    static constexpr int kCmdViewAmplitudePhase = 33736;
    static constexpr int kCmdViewAmplitudeTrend = 33740;
    static constexpr int kCmdViewStacked = 33741;
    static constexpr int kCmdViewWaterfall = 33742;

    GraphWnd_OrdA(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams = true);
    ~GraphWnd_OrdA() override;

    CBuffer_OrdA* GetBuffer() const { return m_buffer.get(); }
    CCursorDynamic& GetOrderCursor() { return m_cursor; }
    CCursorStatic& GetTrendCursor() { return m_trendCursor; }
    const std::vector<IProviderTrend*>& GetTrendProviders() const { return m_trendProviders; }

    int GetGraphWndKind() override { return kGraphWndOrdA; }
    int GetDefaultViewType() const override;
    int GetOwnCursorType() override { return m_cursor.GetType(); }
    void Reload(bool full) override;
    void UpdateCaption() override;
    bool SaveChanges() override;
    bool IsStackedView() override;
    bool HasData() override;
    bool HasLabels() override { return GetViewType() != kDynViewWaterfall; }
    GraphView* GetGraphView() override;
    bool CanSelectData() override { return true; }
    void AutoScale() override;
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void SetGraphType(int type) override;
    // Stores the mode, makes its canvases and scales follow; stage 2. False when
    // the cursor bar cannot follow the cursor type.
    bool ApplyViewType(int mode);

    // Modes 1 to 3 the amplitude line; 4 and 6 the shown line of the current record.
    IProviderLine* GetCurrentLine();
    QString GetRecordCaption() const;
    IGraph* GetActiveCanvas();

    // Worker stages.
    bool PrepareMode() override;
    bool Load() override;
    bool Compute() override;
    bool CreateCanvases() override;
    bool CalcScales() override;
    void Finish() override;

private:
    bool AmplitudePaneStep();
    bool FitShownScales();
    bool HasRecordsNow();
    // ScaleType 2 keeps the user's ranges.
    bool IsFixedScale() const;

    std::unique_ptr<CBuffer_OrdA> m_buffer;
    CCursorDynamic m_cursor;
    CCursorStatic m_trendCursor;
    std::vector<IProviderTrend*> m_trendProviders; // borrowed from the trend buffer
};
