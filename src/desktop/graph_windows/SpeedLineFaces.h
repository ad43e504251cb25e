#pragma once

#include "calc/ProviderLine.h"
#include "lines/CanvasLines.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CBufferNTrendCells;
class CCLNTrendPolarProvider;
class CINTrendGen_StaticDC;
class CMovableLegend;
class GraphParams;
class INTrendProvider;

// The faces a speed-domain window gives its lines on its canvases. A canvas
// hands its current line back to the window as an IDataProvider (labels,
// legend); these faces are that too and so lead back to the line. Each wraps a
// line it does not own; the window drops the faces before the lines go.
class CSpeedCurveFace : public CSpeedCanvasCurve, public IDataProvider
{
public:
    explicit CSpeedCurveFace(INTrendProvider* line) : CSpeedCanvasCurve(line), m_source(line) {}
    INTrendProvider* Line() const { return m_source; }

private:
    INTrendProvider* m_source;
};

class CXYLineFace : public CXYCanvasLine, public IDataProvider
{
public:
    CXYLineFace(CCLNTrendPolarProvider* pair, INTrendProvider* line) : CXYCanvasLine(pair), m_source(line) {}
    INTrendProvider* Line() const { return m_source; }

private:
    INTrendProvider* m_source;
};

// The line behind a face a canvas handed back; null for anything else.
INTrendProvider* LineOfFace(IDataProvider* face);

// One face per line, made on first use and kept, so a canvas never holds a
// face that went while it still draws. Clear only while no canvas holds one
// (the worker idle, the canvases rebuilt), as when the lines are re-made.
class CSpeedCurveFaces
{
public:
    std::vector<ISpeedCurve*> Make(const std::vector<INTrendProvider*>& lines);
    CXYLineFace* MakePair(INTrendProvider* pair);
    void Clear();

private:
    // The worker binds canvases while the user-interface thread builds the cursor bar.
    std::mutex m_lock;
    std::map<INTrendProvider*, std::unique_ptr<CSpeedCurveFace>> m_curves;
    std::map<INTrendProvider*, std::unique_ptr<CXYLineFace>> m_pairs;
};

// The cell legend of the centre-line and phase-shift windows ("#Trend Legend",
// one entry per line in the palette's order). Made with the window and filled
// by the worker's scale stage, which also draws it; the user-interface thread
// only hands the pointer on.
class CSpeedLineLegend
{
public:
    CSpeedLineLegend();
    ~CSpeedLineLegend();
    // The legend once filled; null before and after Hide.
    CMovableLegend* Shown() const { return m_shown ? m_legend.get() : nullptr; }
    bool IsShown() const { return m_shown; }
    void Fill(const std::vector<INTrendProvider*>& lines);
    void Hide() { m_shown = false; }
    // Gone for good (the window's teardown).
    void Release();

private:
    std::unique_ptr<CMovableLegend> m_legend;
    std::atomic<bool> m_shown{false};
};

// Small helpers of the centre-line and phase-shift windows over their buffer.
// The buffer's current generator; null without buffer or generators.
CINTrendGen_StaticDC* CurrentGenerator(const CBufferNTrendCells* buffer);
// The legend position: LegendPos when 1 to 9, else the LegendAlign setting;
// 1 (off) without graph parameters.
int LegendPosition(const GraphParams* params);
// "Delete All User": the generator's label overlays destroyed, its (now empty)
// lists written into the cell's stored labels, the overlays made anew from
// what is stored. True when stored.
bool RemoveUserLabels(CINTrendGen_StaticDC* generator);
