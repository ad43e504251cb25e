#pragma once

// What the canvas tests look for in their layers: colours of the scheme and
// pixel counts; with PVX_RENDER_DIR set a picture is also written there.
#include "calc/Scale.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/DrawPrimitives.h"
#include "model/GraphView.h"
#include "settings/IniRW.h"
#include "support/IniAtPath.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pixelkit {

inline void Save(const QImage& image, const QString& name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

inline QRgb Rgb(SchemeEntry entry) { return ColorFromRef(GetGraphColorScheme()->Color(entry)).rgba(); }

// Pixels of exactly that colour in rect.
inline int CountIn(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    for (int yy = rect.top(); yy <= rect.bottom(); ++yy)
        for (int xx = rect.left(); xx <= rect.right(); ++xx)
            if (image.valid(xx, yy) && image.pixel(xx, yy) == colour)
                ++n;
    return n;
}

// A record canvas bound to its line, scales, view and cursor (the data object)
// as its window binds them, drawn as the worker's stages 4 and 5 draw it. The
// test sets up view and line, then binds.
template <class Canvas, class Line, class Wnd>
struct RecordCanvasRig
{
    template <class... WndArgs>
    RecordCanvasRig(CScale xRange, CScale yRange, WndArgs&&... wndArgs)
        : wnd(std::forward<WndArgs>(wndArgs)...), x(xRange), y(yRange)
    {
    }
    // A new canvas over the same inputs at the size of the one before.
    void Rebind() { Bind(canvas->GetClientSize().width(), canvas->GetClientSize().height()); }
    void Bind(int width, int height)
    {
        canvas = std::make_unique<Canvas>(&wnd, 1);
        canvas->m_xScale = &x;
        canvas->m_yScale = &y;
        canvas->m_line = &line;
        canvas->m_view = &view;
        canvas->m_dataObject = &cursor;
        cursor.m_owner = &wnd;
        canvas->Resize(width, height);
    }
    QImage Render(bool* frameOk = nullptr)
    {
        const bool ok = canvas->RenderFrame();
        if (frameOk)
            *frameOk = ok;
        canvas->RedrawData();
        return canvas->GetDataLayer();
    }
    int Px(double v) const { return static_cast<int>(std::lround(canvas->m_xTransform->ToPixel(v))); }
    int Py(double v) const { return static_cast<int>(std::lround(canvas->m_yTransform->ToPixel(v))); }
    const PixelRect& Plot() const { return canvas->m_layout.plot; }

    Wnd wnd;
    GraphView view;
    CScale x;
    CScale y;
    Line line;
    CCursorDynamic cursor;
    std::unique_ptr<Canvas> canvas;
};

// Makes the scheme with change applied the process's scheme, through a settings
// file as the program loads it.
inline void LoadChangedScheme(const std::function<void(CGraphColorScheme&)>& change)
{
    CGraphColorScheme next = *GetGraphColorScheme();
    change(next);
    QTemporaryDir dir;
    const IniAtPath ini(dir.filePath(QStringLiteral("cfg.ini")));
    ASSERT_TRUE(next.Save(ini));
    LoadGraphColors(ini);
}

// One change of what a frame is drawn from, and whether the frame's axes part
// (background, grid, axes) depends on it.
template <class Rig>
struct FrameChange
{
    const char* name;
    std::function<void(Rig&)> change;
    bool redrawsAxes;
};

// Each change on a new rig, after a first frame: the next frame draws its axes
// again exactly when they depend on the change, the picture changes, and it is
// the picture a new canvas draws from the same inputs. The rig has Render(),
// Rebind() and canvas.
template <class Rig>
void ExpectAxesRedrawnOnlyForTheirInputs(const std::vector<FrameChange<Rig>>& changes)
{
    const CGraphColorScheme saved = *GetGraphColorScheme();
    for (const FrameChange<Rig>& c : changes)
    {
        Rig rig;
        rig.Render();
        const QImage first = rig.canvas->GetFrameLayer();
        const int drawn = rig.canvas->GetFrameAxesDrawCount();
        c.change(rig);
        rig.Render();
        EXPECT_EQ(rig.canvas->GetFrameAxesDrawCount() - drawn, c.redrawsAxes ? 1 : 0) << c.name;
        const QImage next = rig.canvas->GetFrameLayer();
        EXPECT_NE(next, first) << c.name;
        rig.Rebind();
        rig.Render();
        EXPECT_EQ(rig.canvas->GetFrameLayer(), next) << c.name;
        LoadChangedScheme([&](CGraphColorScheme& s) { s = saved; });
    }
}

// One step of a run of frames on one canvas: change alters the inputs once;
// onCanvas (may be empty) sets the canvas itself, on the running canvas and on
// each new one, so it must give the same result twice. Without data to show
// the data layer is left as it was, so only the frames are compared then.
template <class Rig>
struct FrameStep
{
    const char* name;
    std::function<void(Rig&)> change;
    std::function<void(Rig&)> onCanvas;
    bool showsData = true;
};

// The steps in turn on one canvas, so that from the third frame on each is
// drawn over the picture of the frame before last: after each step the frame
// and data layers are those a new canvas draws from the same inputs. The rig
// has Bind(width, height), Render() and canvas.
template <class Rig>
void ExpectFramesOverOldPicturesMatchNewCanvases(const std::vector<FrameStep<Rig>>& steps)
{
    Rig rig;
    rig.Render();
    for (const FrameStep<Rig>& step : steps)
    {
        step.change(rig);
        if (step.onCanvas)
            step.onCanvas(rig);
        const QImage data = rig.Render();
        const QImage frame = rig.canvas->GetFrameLayer();
        const QSize size = rig.canvas->GetClientSize();
        auto running = std::move(rig.canvas);
        rig.Bind(size.width(), size.height());
        if (step.onCanvas)
            step.onCanvas(rig);
        const QImage newData = rig.Render();
        EXPECT_EQ(rig.canvas->GetFrameLayer(), frame) << step.name;
        if (step.showsData)
        {
            EXPECT_EQ(newData, data) << step.name;
        }
        rig.canvas = std::move(running);
    }
}

} // namespace pixelkit
