#pragma once

#include <QPoint>

#include <functional>
#include <vector>

class CCursorDynamic;
class IGraphDynamic;
class IMovable;
class IProviderLine;

// What a canvas kind changes in the shared mouse protocol.
struct MouseProtocolRules
{
    // A scale whose minimum is exactly 0 keeps it when the wheel zooms (spectra,
    // waterfalls).
    bool wheelKeepsZeroMin = false;
    // Band overlays take no part in the hover test under a band cursor or in the
    // stacked view (spectra).
    bool bandsIgnoreHoverWhenBusy = false;
    // A dragged overlay commits with the canvas (spectra, orders), so it can ask
    // questions; else with none.
    bool commitWithCanvas = false;
};

// The mouse protocol of the record canvases, without widgets: presses, moves,
// releases and the wheel become cursor moves, overlay drags and commits, zooms and
// pans on the canvas's cursor, overlays and scales, and the lowest worker stage
// that must be redone is requested from the owner (5 after cursor, hover and zoom
// rectangle changes, 4 after zooms and pans, 3 after a return to automatic scales,
// 2 after an overlay was stored). Points are client pixels; flags CanvasInputFlags.
// User-interface thread only.
class CCanvasMouseProtocol
{
public:
    // What the host does after a gesture besides the request already made.
    struct Effects
    {
        int stage = 1; // the stage requested; 1: none
        bool capture = false;
        bool releaseCapture = false;
        bool focus = false;
        bool cancelled = false; // the worker was cancelled first
        bool ignored = false;   // nothing was looked at (a pass runs, no press stored)
    };

    CCanvasMouseProtocol(IGraphDynamic* canvas, MouseProtocolRules rules);

    // Where the line the canvas shows and its cursor are read at each gesture (the
    // owner may change them between passes); either may give null.
    void SetSources(std::function<IProviderLine*()> line, std::function<CCursorDynamic*()> cursor)
    {
        m_lineSource = std::move(line);
        m_cursorSource = std::move(cursor);
    }
    // Milliseconds of a monotonic clock, above 0; tests replace it.
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

    Effects LeftPress(unsigned flags, QPoint point);
    Effects LeftRelease(unsigned flags, QPoint point);
    Effects Move(unsigned flags, QPoint point);
    Effects MiddlePress(unsigned flags, QPoint point);
    Effects MiddleRelease(unsigned flags, QPoint point);
    // delta in wheel units (120 a notch, truncated to whole notches).
    Effects Wheel(unsigned flags, int delta, QPoint point);

    double GetPressTime() const { return m_pressTime; }

private:
    std::vector<IMovable*> CollectMovables();
    // Reads the line and the cursor for the gesture.
    void Refresh();
    void Request(Effects& effects, int stage);
    double Now() const;

    IGraphDynamic* m_canvas;
    MouseProtocolRules m_rules;
    std::function<IProviderLine*()> m_lineSource;
    std::function<CCursorDynamic*()> m_cursorSource;
    IProviderLine* m_line = nullptr;
    CCursorDynamic* m_cursor = nullptr;
    std::function<double()> m_clock;
    double m_pressTime = -1.0;
};
