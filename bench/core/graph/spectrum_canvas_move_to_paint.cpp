// Move-to-paint latency of the spectrum canvas at 1920 x 1080 with 3 200 lines,
// 10 bands and 20 labels: a left drag of the single cursor through the canvas's
// mouse protocol (move, stage 5 request, data layer composed over the frame with
// band, label and cursor drawing, queued ready call, paint copy) against a
// baseline of two bare QImage copies of the same size plus the same cursor line
// drawn with QPainter. Runs at the client size and at ten times its area and
// prints both medians, the ratio and the growth.
#include "shared/GraphWindowBench.h"
#include "shared/TimeReporter.h"

#include "calc/ProviderLine.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "graph/SpecCanvas.h"
#include "model/GraphView.h"

#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 3200;
constexpr double kStep = 0.5; // Hz, so 0..1599.5 Hz

class SpecLine : public IProviderSpecLine
{
public:
    SpecLine()
    {
        samples.resize(kLines);
        for (int i = 0; i < kLines; ++i)
            samples[size_t(i)] = static_cast<float>(0.2 + 0.1 * std::sin(i * 0.37) + (i % 160 == 50 ? 6.0 : 0.0));
    }
    bool GetRangeX(CScale& scale) override
    {
        scale.min = 0;
        scale.max = (kLines - 1) * kStep;
        return true;
    }
    bool GetStepX(double& step) override
    {
        step = kStep;
        return true;
    }
    bool GetFirstX(double& x) override
    {
        x = 0.0;
        return true;
    }
    bool GetValues(std::vector<float>& values) override
    {
        values = samples;
        return true;
    }
    int GetLabelKind() override { return 1; }
    double GetValueAtX(double x) override
    {
        const long i = std::lround(x / kStep);
        return i >= 0 && i < kLines ? samples[size_t(i)] : 0.0;
    }
    double GetValueAtCursor(ICCursor* cursor) override { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }
    std::vector<float> samples;
};

class BandLine : public IBandOverlayLine
{
public:
    CDataCell* GetCell() override { return nullptr; }
    double GetBandValueOfOverlay(CMovableBand*) override { return 4.0; }
    bool BuildBandThresholds(CMovableBand*) override { return true; }
    bool GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>&) override { return true; }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return nullptr; }
    bool StoreBandEdges(IMovable*) override { return true; }
    bool CopyBandToCell(CMovableBand*, QString&) override { return false; }
};

// The window: stage 5 at once, and the canvas's bands and labels as its items.
class BenchWnd : public graphbench::StageFiveWnd
{
public:
    int GetWorkerState() override { return 1; }
    bool GetCanvasItems(IDataProvider*, std::vector<IMovable*>* items) override
    {
        items->insert(items->end(), overlays.begin(), overlays.end());
        return true;
    }
    std::vector<IMovable*> overlays;
};

std::map<std::string, double> g_medians; // ms, by step and area

std::string Key(const char* step, benchmark::State& state)
{
    return std::string(step) + "/" + std::to_string(state.range(0));
}

void BM_SpecMoveToPaint(benchmark::State& state)
{
    const QSize size = graphbench::CanvasSize(int(state.range(0)));
    BenchWnd wnd;
    GraphView view;
    view.BandViewType = 2;
    view.Grid = 4;
    CScale x(0, (kLines - 1) * kStep), y(0, 8);
    SpecLine line;
    CCursorDynamic cursor;
    cursor.m_owner = &wnd;
    cursor.SetType(kCursorSingle);
    BandLine bandLine;
    std::vector<std::unique_ptr<CMovableBand>> bands;
    for (int i = 0; i < 10; ++i)
    {
        auto band = std::make_unique<CMovableBand>();
        band->m_line = &bandLine;
        band->m_view = &view;
        band->m_name = QStringLiteral("Band %1").arg(i + 1);
        band->m_from = 20.0 + i * 155.0;
        band->m_to = band->m_from + 60.0;
        wnd.overlays.push_back(band.get());
        bands.push_back(std::move(band));
    }
    std::vector<std::unique_ptr<CMovableLabelDyn>> labels;
    for (int i = 0; i < 20; ++i)
    {
        auto label = std::make_unique<CMovableLabelDyn>(&line);
        const double at = 25.0 + i * 80.0;
        label->Set(QStringLiteral("g%1").arg(i), QStringLiteral("Peak %1 Hz").arg(at), 1, i < 10 ? 1 : 2, 2,
                   at + 10.0, 7.5, at, line.GetValueAtX(at));
        wnd.overlays.push_back(label.get());
        labels.push_back(std::move(label));
    }
    CGraphSpec canvas(&wnd, 1);
    wnd.canvas = &canvas;
    canvas.m_xScale = &x;
    canvas.m_yScale = &y;
    canvas.m_line = &line;
    canvas.m_view = &view;
    canvas.m_dataObject = &cursor;
    canvas.Resize(size.width(), size.height());
    canvas.RenderFrame();
    // Grab the cursor once; every iteration is then a move of the held button.
    canvas.OnLButtonDown(kFlagLeftButton, 300, 500);
    wnd.WaitReady();
    g_medians[Key("move", state)] = graphbench::TimeMoveToPaint(state, canvas, wnd, kFlagLeftButton, size);
    canvas.OnLButtonUp(0, 300, 500);
}

void BM_BareCopies(benchmark::State& state)
{
    g_medians[Key("bare", state)] = graphbench::TimeBareCopies(state, graphbench::CanvasSize(int(state.range(0))), 300, 900);
}

// By area: the client size and ten times its pixels.
BENCHMARK(BM_SpecMoveToPaint)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopies)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return graphbench::RunOffscreen<QGuiApplication>(
        argc, argv,
        [] {
        },
        [](const TimeReporter& reporter) {
            PrintComparison({"spectrum move-to-paint at 1920 x 1080 against bare copies, median", g_medians["move/1"],
                             g_medians["bare/1"], g_medians["move/10"], g_medians["bare/10"], "ms",
                             "under 16 ms and ratio within 4 at 1x"});
        });
}
