/*
 * Lets canvases be tested without a real window. RecordingWnd keeps what a canvas passes it in
 * public vectors and counters, so a test acts on the canvas first and reads them afterwards.
 * TestCanvas fills its plot in DrawFrame, and its RedrawData copies that frame and strokes a
 * cursor line over it. TestLayout and RebuildTransforms hold the same plot edges as separate
 * numbers and have to change together, or pixels and scale values drift apart.
 */
#pragma once

// A recording graph window, a minimal record canvas and grab-able test overlays
// shared by the canvas tests.
#include "calc/Movable.h"
#include "graph/CanvasKinds.h"
#include "graph/ColorScheme.h"
#include "graph/IGraphWnd.h"

#include <QPainter>

#include <atomic>
#include <string>
#include <vector>

class RecordingWnd : public IGraphWnd
{
public:
    bool RequestStage(int stage) override
    {
        stages.push_back(stage);
        return true;
    }
    int GetWorkerState() override { return workerState; }
    void CancelWorker() override { ++cancels; }
    void OnCanvasKey(int key, int, unsigned, IGraph*) override { keys.push_back(key); }
    void OnCanvasMouseDown(unsigned, int x, int y) override { downs.push_back(QPoint(x, y)); }
    void OnCanvasDoubleClick(unsigned, int, int, IGraph*, IMovable* overlay) override
    {
        doubleClicks.push_back(overlay);
    }
    void UpdateCursorBar(void* sender) override { cursorBarSenders.push_back(sender); }
    // With groups set, every argument gives group 0, so all land in one group; otherwise the
    // answer is -1.
    int GetScaleGroup(int) override { return groups ? 0 : -1; }
    void ApplyGroupScale(int group, const CScale& scale) override
    {
        groupApplied.push_back({group, scale});
    }

    std::vector<int> stages;
    std::vector<int> keys;
    std::vector<QPoint> downs;
    std::vector<IMovable*> doubleClicks;
    std::vector<void*> cursorBarSenders;
    std::vector<std::pair<int, CScale>> groupApplied;
    bool groups = false;
    int workerState = 1;
    int cancels = 0;
};

// Hit when the point's x lies in [from, to]; its pointer mode is the given kind.
class BandMovable : public IMovable
{
public:
    BandMovable(int from, int to, int pointer, int kind = kKindBand) : m_from(from), m_to(to), m_pointer(pointer), m_kind(kind) {}
    int GetKind() override { return m_kind; }
    int HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint& p) override
    {
        // Both ends count and y is ignored: a band from 10 to 20 is hit at x 10 and 20 but not at
        // 21.
        return p.x() >= m_from && p.x() <= m_to ? 1 : 0;
    }
    int GetPointerMode(const ITransform*, const ITransform*, const QRect&, const QPoint&) override { return m_pointer; }

private:
    int m_from, m_to, m_pointer, m_kind;
};

// Layout: Y strip left of the plot, X strip below it, corner box below the Y strip.
// X 0..100 over pixels 50..290, Y 0..10 over pixels 170..10.
inline CAreaGraph TestLayout()
{
    CAreaGraph layout;
    layout.area = {0, 0, 300, 200};
    layout.plot = {50, 10, 290, 170};
    layout.yStrip = {0, 10, 49, 170};
    layout.yAxisStrips = {layout.yStrip};
    layout.xStrip = {50, 171, 290, 200};
    layout.corner = {0, 171, 49, 200};
    return layout;
}

// A record canvas whose frame is a filled plot, drawn row by row so a cancel stops it.
class TestCanvas : public IGraphDynamic
{
public:
    TestCanvas(IGraphWnd* owner, CScale* x, CScale* y) : IGraphDynamic(owner, 1)
    {
        m_xScale = x;
        m_yScale = y;
        m_layout = TestLayout();
        // The layout's area runs over 0..300 and 0..200 with both ends included, which takes 301
        // by 201 pixels.
        Resize(301, 201);
        RebuildTransforms();
    }
    // Reads the limits at the time of the call, so it has to run again after a scale's min or max
    // changes.
    void RebuildTransforms()
    {
        m_xTransform = std::make_unique<CLinearTransform>(m_xScale->min, m_xScale->max, 50, 290);
        // Bottom row first, since pixel rows grow downwards: 0 lands on row 170, 5 on row 90 and
        // 10 on row 10.
        m_yTransform = std::make_unique<CLinearTransform>(m_yScale->min, m_yScale->max, 170, 10);
    }
    bool DrawFrame(QPainter* dc, const PixelRect&) override
    {
        // Counts started frames, cancelled ones included.
        ++frames;
        for (int y = m_layout.plot.top; y <= m_layout.plot.bottom; ++y)
        {
            if (IsCancelled())
                return false;
            dc->fillRect(QRect(m_layout.plot.left, y, m_layout.plot.Width() + 1, 1), frameColour);
        }
        return true;
    }
    bool DrawData(QPainter* dc, const PixelRect&) override
    {
        dc->drawImage(QPoint(0, 0), GetFrameLayer());
        return true;
    }
    bool GetMovables(std::vector<IMovable*>* movables) override
    {
        movables->insert(movables->end(), overlays.begin(), overlays.end());
        return !overlays.empty();
    }
    bool RedrawData() override
    {
        // Starting from the frame removes the line of the previous call, which would otherwise
        // remain when cursorX moves.
        CopyFrameToData();
        return PaintDataLayer([this](QPainter* dc) {
            dc->setPen(Qt::black);
            dc->drawLine(cursorX, m_layout.plot.top, cursorX, m_layout.plot.bottom);
            return true;
        });
    }

    QColor frameColour = QColor(0, 128, 255);
    std::vector<IMovable*> overlays;
    int frames = 0;
    int cursorX = 100;
};

inline QRgb Background()
{
    return ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)).rgba();
}

// Pixels in the rectangle that differ from the background.
inline int InkIn(const QImage& image, const QRect& rect)
{
    int ink = 0;
    const QRgb back = Background();
    // QRect's bottom and right are inclusive, and valid() skips what lies outside the image, so a
    // rectangle reaching past the edge counts only its overlap.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != back)
                ++ink;
    return ink;
}
