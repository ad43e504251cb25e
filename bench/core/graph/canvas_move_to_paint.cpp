// Move-to-paint latency of a 1920 x 1080 canvas: a mouse move that moves a single
// cursor (move, stage 5 request, frame-to-data copy, cursor draw, queued ready call,
// paint copy) against a baseline of two bare QImage copies of the same size plus the
// same cursor line drawn with QPainter. Runs at the client size and at ten times
// its area and prints both medians, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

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


class FlatLine : public IProviderLine
{
public:
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = 1000;
        return true;
    }
    CScale& SnapX(CScale& scale, double& x) override { return scale; }
    double GetValueAtCursor(ICCursor*) override { return 5.0; }
};

using BenchWnd = graphbench::StageFiveWnd;

class BenchCanvas : public IGraphDynamic
{
public:
    BenchCanvas(BenchWnd* owner, CScale* x, CScale* y, QSize size) : IGraphDynamic(owner, 1)
    {
        m_xScale = x;
        m_yScale = y;
        Resize(size.width(), size.height());
        m_layout.Layout(PixelRect{0, 0, size.width() - 1, size.height() - 1}, nullptr, false, 1);
        m_xTransform = std::make_unique<CLinearTransform>(0, 1000, m_layout.plot.left, m_layout.plot.right);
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
        cursor.MoveTo(&line, m_xTransform.get(), m_yTransform.get(), m_layout.plot.Inclusive(), QPoint(x, y));
        m_owner->RequestStage(5);
    }
    bool RedrawData() override
    {
        CopyFrameToData();
        return PaintDataLayer([this](QPainter* dc) {
            return cursor.Draw(dc, &line, m_xTransform.get(), m_yTransform.get(), m_layout.plot.Inclusive());
        });
    }
    FlatLine line;
    CCursorDynamic cursor;
};

std::map<std::string, double> g_medians; // ms, by step and area

std::string Key(const char* step, benchmark::State& state)
{
    return std::string(step) + "/" + std::to_string(state.range(0));
}

void BM_MoveToPaint(benchmark::State& state)
{
    const QSize size = graphbench::CanvasSize(int(state.range(0)));
    BenchWnd wnd;
    CScale x(0, 1000), y(0, 10);
    BenchCanvas canvas(&wnd, &x, &y, size);
    wnd.canvas = &canvas;
    canvas.RenderFrame();
    g_medians[Key("move", state)] = graphbench::TimeMoveToPaint(state, canvas, wnd, 0, size);
}

void BM_BareCopies(benchmark::State& state)
{
    g_medians[Key("bare", state)] = graphbench::TimeBareCopies(state, graphbench::CanvasSize(int(state.range(0))), 300, 900);
}

// By area: the client size and ten times its pixels.
BENCHMARK(BM_MoveToPaint)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopies)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QGuiApplication>(
        argc, argv,
        [] {
        },
        [](const TimeReporter& reporter) {
            PrintComparison({"move-to-paint at 1920 x 1080 against bare copies, median", g_medians["move/1"],
                             g_medians["bare/1"], g_medians["move/10"], g_medians["bare/10"], "ms",
                             "under 16 ms and ratio within 4 at 1x"});
        });
}
