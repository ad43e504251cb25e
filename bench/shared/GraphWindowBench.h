#pragma once

// The setup the graph-window and canvas benchmarks share: the window's frame
// size, the folders and database of a plant made in a temporary folder, the
// wait for a window's data message, the timed stage 2, and the canvases'
// move-to-paint against its floor of bare copies. User-interface thread only.
#include "TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "graph/Canvas.h"
#include "graph/IGraphWnd.h"
#include "model/Branch.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace graphbench {

// The client area measured (pixels) and the frame around it that the page and
// the window are given.
inline constexpr int kClientWidth = 1920;
inline constexpr int kClientHeight = 1080;
inline constexpr int kFrameWidth = kClientWidth + 8;
inline constexpr int kFrameHeight = kClientHeight + 30;

// Points the program, common and data folders into dir and opens a new
// database file Bench.wqd there into db. False when it does not open.
inline bool OpenBenchDb(const QTemporaryDir& dir, std::unique_ptr<DB_SQLite>& db)
{
    QDir().mkpath(dir.path() + QStringLiteral("/prog"));
    QDir().mkpath(dir.path() + QStringLiteral("/common"));
    platform::SetProgramFolderOverride(dir.path() + QStringLiteral("/prog"));
    platform::SetCommonAppDataOverride(dir.path() + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    const QString path = dir.path() + QStringLiteral("/Bench.wqd");
    db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
    db->CreateDbFile(path);
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    return db->Open(code, false, nullptr);
}

// Back to the program's own folders, after the database is gone.
inline void ResetBenchFolders()
{
    platform::SetProgramFolderOverride(QString());
    platform::SetCommonAppDataOverride(QString());
    ResetDataFolderForTests();
}

// A bench database with one root branch "Plant"; each benchmark adds its cells
// in its own constructor and sets ok.
class BenchPlant
{
public:
    BenchPlant()
    {
        ok = OpenBenchDb(tmp, db);
        if (!ok)
            return;
        db->Route_Format = 1;
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ok = db->SaveTreeItem(root);
    }
    ~BenchPlant()
    {
        db.reset();
        ResetBenchFolders();
    }
    BenchPlant(const BenchPlant&) = delete;
    BenchPlant& operator=(const BenchPlant&) = delete;

    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    bool ok = false;
};

// A graph window that counts its data messages for WaitForData. Its worker
// stops before the window goes, since the worker calls the window's stages.
template <class W>
class CountingWindow : public W
{
public:
    using W::W;
    ~CountingWindow() override { this->StopWorker(); }
    void OnDataReady() override
    {
        W::OnDataReady();
        ++dataReady;
    }
    int dataReady = 0;
};

// Gives a page or a window the frame size at the origin and shows it. A template:
// the canvas benchmarks of the core use this header without Qt Widgets.
template <class Widget>
void ShowFramed(Widget& widget)
{
    widget.setGeometry(0, 0, kFrameWidth, kFrameHeight);
    widget.show();
}

// Runs the event loop until the window's dataReady count moves past before:
// true; false after the given seconds without it.
template <class W>
bool WaitForData(W* window, int before, int seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (window->dataReady == before) {
        QCoreApplication::processEvents();
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Loads the shown window once, then times stage 2 from the request to the data
// message. prepare(window) runs untimed before each request (dropping the
// lines' values, so that they are read again); nullptr for none.
template <class W, class Prepare>
void TimeStage2(benchmark::State& state, W& window, Prepare prepare)
{
    window.RestartLoad();
    if (!WaitForData(&window, 0, 120)) {
        state.SkipWithError("no data message");
        return;
    }
    for (auto _ : state) {
        if constexpr (!std::is_same_v<Prepare, std::nullptr_t>) {
            state.PauseTiming();
            prepare(window);
            state.ResumeTiming();
        }
        const int before = window.dataReady;
        window.Request(2);
        if (!WaitForData(&window, before, 120)) {
            state.SkipWithError("no data message");
            return;
        }
    }
}

// The baseline of the trend windows: every stored value of the cells read
// through the database, each read expecting `expected` values (0: any number).
template <class Cells>
void TimeStatValueReads(benchmark::State& state, DB_SQLite& db, const Cells& cells, int expected)
{
    for (auto _ : state) {
        for (CDataCell* cell : cells) {
            StatValue* values = nullptr;
            int count = 0;
            if (!db.ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0) || (expected && count != expected)) {
                state.SkipWithError("read failed");
                return;
            }
            benchmark::DoNotOptimize(values);
            delete[] values;
        }
    }
}

// The median of hand-timed steps (the benchmarks that time one step of a
// longer sequence themselves); 0 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program of a graph benchmark: Qt offscreen with an App (QApplication or
// QGuiApplication), setup() for the user settings, the runs, then
// report(reporter) printing ours against the baseline.
template <class App, class Setup, class Report>
int RunOffscreen(int argc, char** argv, Setup setup, Report report)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    setup();
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}

// A canvas benchmark's size: the client area times area (1 or 10) in pixels.
inline QSize CanvasSize(int area)
{
    const double side = std::sqrt(double(area));
    return QSize(int(std::lround(kClientWidth * side)), int(std::lround(kClientHeight * side)));
}

// The window of a bare canvas: stage 5 runs at once here (the worker's part),
// then the ready call is queued to the user-interface thread as the worker posts it.
class StageFiveWnd : public IGraphWnd
{
public:
    bool RequestStage(int stage) override
    {
        if (stage == 5) {
            canvas->RedrawData();
            QMetaObject::invokeMethod(&target, [this] { ready = true; }, Qt::QueuedConnection);
        }
        return true;
    }
    // Runs the event loop until the queued ready call came.
    void WaitReady()
    {
        while (!ready)
            QCoreApplication::processEvents();
        ready = false;
    }
    IGraph* canvas = nullptr;
    QObject target;
    bool ready = false;
};

// Mouse moves between x 300 and 900 at y 500, each timed from the move through
// the ready call to the paint copy onto a screen image of the canvas's size.
// Returns the median in ms.
template <class Canvas>
double TimeMoveToPaint(benchmark::State& state, Canvas& canvas, StageFiveWnd& wnd, unsigned flags, QSize size)
{
    QImage screen(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int px = 300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        px = px == 300 ? 900 : 300;
        canvas.OnMouseMove(flags, px, 500);
        wnd.WaitReady();
        {
            QPainter dc(&screen);
            canvas.Paint(&dc);
        }
        times.push_back(MsSince(start));
    }
    return Median(times);
}

// The move-to-paint floor: the frame copied into the data layer with the cursor
// line drawn on it, then the data layer copied to the screen, at size; the
// cursor alternates between x from and to. Returns the median in ms.
inline double TimeBareCopies(benchmark::State& state, QSize size, int from, int to)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(250, 250, 250));
    QImage data(size, QImage::Format_ARGB32_Premultiplied);
    QImage screen(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    int px = from;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        px = px == from ? to : from;
        {
            QPainter dc(&data);
            dc.setCompositionMode(QPainter::CompositionMode_Source);
            dc.drawImage(0, 0, frame);
            dc.setPen(QColor(0, 160, 0));
            dc.drawLine(px, 0, px, size.height() - 1);
        }
        {
            QPainter dc(&screen);
            dc.drawImage(0, 0, data);
        }
        times.push_back(MsSince(start));
    }
    return Median(times);
}

} // namespace graphbench
