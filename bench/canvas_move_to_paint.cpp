// Move-to-paint latency of a 1920 x 1080 canvas: a mouse move that moves a single
// cursor (move, stage 5 request, frame-to-data copy, cursor draw, queued ready call,
// paint copy) against a baseline of two bare QImage copies of the same size plus the
// same cursor line drawn with QPainter. Prints both medians and the ratio.
#include "calc/ProviderLine.h"
#include "graph/CanvasKinds.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/IGraphWnd.h"

#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A line with the constant value 5 over x from 0 to 1000, so that finding the value under the
// cursor costs next to nothing and the drawing path dominates.
class FlatLine : public IProviderLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    // Leaves x as it is, so the cursor stays where the mouse put it.
    CScale& SnapX(CScale& scale, double& x) override { return scale; }
    double GetValueAtCursor(ICCursor*) override { return 5.0; }
};

// The window: stage 5 runs at once here (the worker's part), then the ready call
// is queued to the user-interface thread as the worker posts it.
class BenchWnd : public IGraphWnd
{
public:
    bool RequestStage(int stage) override;
    // Set after construction, because the canvas needs its window first. It must be set before the
    // first stage 5 request.
    IGraph* canvas = nullptr;
    // Receiver of the queued ready call. As a member it goes with the window, and Qt then drops a
    // call still waiting for it, so the captured pointer is not used afterwards.
    QObject target;
    bool ready = false;
};

class BenchCanvas : public IGraphDynamic
{
public:
    BenchCanvas(BenchWnd* owner, CScale* x, CScale* y) : IGraphDynamic(owner, 1)
    {
        m_xScale = x;
        m_yScale = y;
        Resize(kWidth, kHeight);
        // The rectangle is inclusive, hence the - 1 on both sides. The transforms below read
        // m_layout.plot, so the layout has to be made before them.
        m_layout.Layout(PixelRect{0, 0, kWidth - 1, kHeight - 1}, nullptr, false, 1);
        m_xTransform = std::make_unique<CLinearTransform>(0, 1000, m_layout.plot.left, m_layout.plot.right);
        // Pixel rows grow downwards, so 0 maps to the bottom edge and 10 to the top. The line's
        // value of 5 lies in the middle of the plot.
        m_yTransform = std::make_unique<CLinearTransform>(0, 10, m_layout.plot.bottom, m_layout.plot.top);
        cursor.SetType(kCursorSingle);
    }
    bool DrawFrame(QPainter* dc, const PixelRect& rect) override
    {
        dc->fillRect(rect.Inclusive(), QColor(250, 250, 250));
        return true;
    }
    void OnMouseMove(unsigned flags, int x, int y) override
    {
        IGraphDynamic::OnMouseMove(flags, x, y);
        // The cursor moves before the request, because RequestStage redraws at once within the
        // call and would otherwise draw the old position.
        cursor.MoveTo(&line, m_xTransform.get(), m_yTransform.get(), m_layout.plot.Inclusive(), QPoint(x, y));
        m_owner->RequestStage(5);
    }
    bool RedrawData() override
    {
        // Copying the clean frame over the data layer removes the cursor of the previous move; the
        // new one is then drawn on top.
        CopyFrameToData();
        return PaintDataLayer([this](QPainter* dc) {
            return cursor.Draw(dc, &line, m_xTransform.get(), m_yTransform.get(), m_layout.plot.Inclusive());
        });
    }
    FlatLine line;
    CCursorDynamic cursor;
};

// Only stage 5 does anything; other stages are accepted and ignored. The ready flag is set from
// the event loop and not here, so the measured latency includes a pass through the queue.
bool BenchWnd::RequestStage(int stage)
{
    if (stage == 5)
    {
        canvas->RedrawData();
        QMetaObject::invokeMethod(&target, [this] { ready = true; }, Qt::QueuedConnection);
    }
    return true;
}

std::map<std::string, double> g_medians; // microseconds

// Takes a copy because it sorts. With 5 times it returns the third; with an even count such as 4
// it returns the upper of the two middle ones. An empty list gives 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_MoveToPaint(benchmark::State& state)
{
    BenchWnd wnd;
    CScale x(0, 1000), y(0, 10);
    BenchCanvas canvas(&wnd, &x, &y);
    wnd.canvas = &canvas;
    // The frame layer is rendered once, outside the loop. Each move afterwards only copies it.
    canvas.RenderFrame();
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int px = 300;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Alternates between two columns, 900 first, so that every move really changes the
        // cursor's position.
        px = px == 300 ? 900 : 300;
        canvas.OnMouseMove(0, px, 500);
        while (!wnd.ready)
            QCoreApplication::processEvents();
        // Cleared for the next iteration, whose wait would otherwise end before its own queued
        // call had run.
        wnd.ready = false;
        {
            // The scope ends the painter, and with it the drawing, before the time is taken.
            QPainter dc(&screen);
            canvas.Paint(&dc);
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // The library may call this function several times with different iteration counts. Each call
    // overwrites the entry, so the median of the last call remains.
    g_medians["move"] = Median(times);
}

void BM_BareCopies(benchmark::State& state)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(250, 250, 250));
    QImage data(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int px = 300;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        px = px == 300 ? 900 : 300;
        {
            QPainter dc(&data);
            // Source mode replaces the pixels without blending, as a bare copy should.
            dc.setCompositionMode(QPainter::CompositionMode_Source);
            dc.drawImage(0, 0, frame);
            dc.setPen(QColor(0, 160, 0));
            dc.drawLine(px, 0, px, kHeight - 1);
        }
        {
            QPainter dc(&screen);
            dc.drawImage(0, 0, data);
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    g_medians["bare"] = Median(times);
}

BENCHMARK(BM_MoveToPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopies)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double move = g_medians["move"];
    const double bare = g_medians["bare"];
    // A baseline that did not run leaves 0 in the map, so this test also prevents a division by
    // zero.
    if (bare > 0)
        std::printf("move-to-paint median %.1f us (goal < 16000), bare copies median %.1f us, move / bare = %.2f "
                    "(goal <= 4)\n",
                    move, bare, move / bare);
    benchmark::Shutdown();
    return 0;
}
