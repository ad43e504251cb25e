#pragma once

// What the graph commands need to know of the active graph window.
struct ActiveGraphFacts
{
    bool exists = false;
    bool hasData = false;
    bool isSpectrum = false;
    bool isTrend = false;
    bool quantityChangeable = false;
    int xAxisMode = 1;   // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders
    int cursorMode = 0;  // 0 none ... 9
    bool hasUserMarks = false;
    bool userMarksShown = false;
    bool marksScrollable = false;
    bool cursorMarksPossible = false;
    bool hasXUnitChoice = false;
    bool hasYUnitChoice = false;
    bool offersDataSelection = false;
    int limitView = 2;   // trend windows: 1 limits shown, 2 not
    bool graphTypeListFilled = false;
};

// The settings a graph command changes, with its value.
enum class GraphOp {
    CursorMode, Grid, BandView, Quantity, QuantityChoice, EnterSpeed, PeakJump, ChangeMarkGroup, ScrollLines,
    ToggleUserMarks, AddCursorMarks, XUnitChoice, YUnitChoice, Zoom, AutoScale, DataSelection, TrendLimitView,
    MinMax, SendCursor, SendTime
};

// The active graph window's side of the graph commands.
class IGraphCommandPort
{
public:
    virtual ~IGraphCommandPort() = default;
    virtual ActiveGraphFacts ActiveGraph() = 0;
    virtual void ApplyToActiveGraph(GraphOp op, int value) = 0;
};

// Enable rules and the forwarding of the graph commands. Widget free.
class DbGraphCommands
{
public:
    explicit DbGraphCommands(IGraphCommandPort& port) : m_port(port) {}

    bool OnUpdate(int id, bool& enabled, bool& checked);
    bool OnCommand(int id);

private:
    IGraphCommandPort& m_port;
};
