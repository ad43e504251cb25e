// The cursors of the trend and order windows as a user moves them on the real
// program: what the cursor bar shows and where the cursor is drawn after a
// click on the canvas and after the arrow keys.
#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "graph/Scale.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/OrdACanvas.h"
#include "graph/ShapeRenderers.h"
#include "graph/StaticCanvas.h"
#include "graph/TrendCurve.h"
#include "lines/TrendProvider.h"
#include "graph_widgets/CursorBarWidget.h"
#include "graph_windows/GraphWndOrdA.h"
#include "graph_windows/GraphWndSpec.h"
#include "graph_windows/GraphWndStatic.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph/DrawPrimitives.h"
#include "model/DataCell.h"

#include <QImage>

#include <cmath>

namespace {

using realprogram::RealProgram;

// What the bar shows: its cells' value texts as they were when the bar was
// last painted (a text changed without a repaint is not seen).
class PaintedBar : public QObject
{
public:
    PaintedBar(CCursorBarWidget* widget, CCursorbar* bar) : m_bar(bar)
    {
        widget->installEventFilter(this);
    }
    QStringList shown;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            shown.clear();
            for (int i = 0; i < m_bar->GetItemCount(); ++i)
                shown << m_bar->GetItem(i)->GetValueText();
        }
        return false;
    }

private:
    CCursorbar* m_bar;
};

class RealGraphCursors : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    CDataCell* Cell(const QString& point, const QString& name)
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (!dbItem || dbItem->GetItemClass() != kItemClassCell || item->GetName() != name)
                continue;
            if (item->GetParent() && item->GetParent()->GetName() == point)
                return static_cast<CDataCell*>(dbItem);
        }
        return nullptr;
    }

    // The preview of the cell once its worker rests.
    template <class Window> Window* Open(CDataCell* cell)
    {
        if (!program.ClickTreeItem(cell))
            return nullptr;
        Window* window = nullptr;
        realprogram::WaitUntil([&] {
            for (CGraphWnd* shown : program.ShownGraphWindows())
                if (auto* w = dynamic_cast<Window*>(shown); w && !RealProgram::ShownCanvases(w).empty())
                    window = w;
            return window != nullptr;
        });
        if (window && !RealProgram::WaitForIdle(window))
            return nullptr;
        return window;
    }

    static void Settle(CGraphWnd* window)
    {
        QApplication::processEvents();
        RealProgram::WaitForIdle(window);
        QApplication::processEvents();
    }

    // The window's single cursor switched on from its context menu; view is
    // then its one canvas, the amplitude view.
    void SingleCursorOn(CGraphWnd* window, CCanvasWidget*& view)
    {
        std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        ASSERT_TRUE(program.ContextMenu(canvases.front(), {QStringLiteral("Cursor"), QStringLiteral("Single")}));
        Settle(window);
        canvases = RealProgram::ShownCanvases(window);
        ASSERT_EQ(canvases.size(), 1u) << "the amplitude view";
        view = canvases.front();
    }

    realprogram::ModalAnswerer answer;
    RealProgram program;
};

// The value of the trend point nearest to the time, as the bar writes it.
QString NearestValueText(const std::vector<TrendPoint>& points, double time, size_t* index = nullptr)
{
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (std::fabs(points[i].time - time) < std::fabs(points[best].time - time))
            best = i;
    if (index)
        *index = best;
    return points.empty() ? QString() : FormatNumber(points[best].value, 5);
}

TEST_F(RealGraphCursors, TheTrendCursorBarShowsTheValueAtTheNewCursorPlaceAfterAClickAndAfterLeft)
{
    CDataCell* cell = Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity RMS"));
    ASSERT_NE(cell, nullptr);
    QPointer<GraphWnd_Static> window = Open<GraphWnd_Static>(cell);
    ASSERT_TRUE(window);
    std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_EQ(canvases.size(), 1u);
    ASSERT_TRUE(program.ContextMenu(canvases.front(), {QStringLiteral("Cursor"), QStringLiteral("Single")}));
    Settle(window);
    CCursorBarWidget* barWidget = window->GetCursorBarWidget();
    ASSERT_NE(barWidget, nullptr);
    PaintedBar painted(barWidget, &window->GetCursorBar());
    barWidget->repaint();
    ASSERT_EQ(painted.shown.size(), 2) << "date and value";
    const QString first = painted.shown[1];

    canvases = RealProgram::ShownCanvases(window);
    ASSERT_EQ(canvases.size(), 1u);
    auto* canvas = dynamic_cast<CGraphStatic*>(canvases.front()->GetCanvas());
    ASSERT_NE(canvas, nullptr);
    auto* curve = dynamic_cast<ITrendCurve*>(window->GetShownTrends().front());
    std::vector<TrendPoint> points;
    ASSERT_TRUE(curve && curve->GetPoints(points) && points.size() > 100);

    // A click at a fifth of the plot's width puts the cursor on a point of
    // the first months, far from where it stood.
    const PixelRect plot = canvas->m_layout.plot;
    const QPoint at(plot.left + (plot.right - plot.left) / 5, (plot.top + plot.bottom) / 2);
    QTest::mouseClick(canvases.front(), Qt::LeftButton, {}, at);
    Settle(window);
    size_t index = 0;
    const QString clicked = NearestValueText(points, window->GetCursor().GetX(), &index);
    ASSERT_NE(clicked, first) << "the click moved the cursor to another value";
    ASSERT_GT(index, 0u);
    EXPECT_EQ(painted.shown.value(1), clicked) << "the bar after the click";
    EXPECT_EQ(painted.shown.value(0), FormatFileTimeMs(TimeValueToFileTime(points[index].time)));

    // Left: the point before.
    RealProgram::Key(canvases.front(), Qt::Key_Left);
    Settle(window);
    EXPECT_DOUBLE_EQ(window->GetCursor().GetX(), points[index - 1].time);
    EXPECT_EQ(painted.shown.value(1), FormatNumber(points[index - 1].value, 5)) << "the bar after Left";
    EXPECT_EQ(painted.shown.value(0), FormatFileTimeMs(TimeValueToFileTime(points[index - 1].time)));
}

// The columns of the canvas's shown picture that hold the cursor colour
// over most of the plot's height.
std::vector<int> CursorColumns(CCanvasWidget* view)
{
    const QImage layer = view->GetCanvas()->GetDataLayer();
    const PixelRect plot = view->GetCanvas()->m_layout.plot;
    const QRgb cursor = ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursor)).rgb();
    std::vector<int> columns;
    for (int x = plot.left + 1; x < plot.right && x < layer.width(); ++x) {
        int hits = 0;
        for (int y = plot.top + 1; y < plot.bottom && y < layer.height(); ++y)
            hits += (layer.pixel(x, y) & 0xFFFFFF) == (cursor & 0xFFFFFF);
        if (hits > (plot.bottom - plot.top) / 2)
            columns.push_back(x);
    }
    return columns;
}

TEST_F(RealGraphCursors, TheOrderCursorIsDrawnAtItsNewPlaceAfterAClick)
{
    CDataCell* cell = Cell(QStringLiteral("Inboard"), QStringLiteral("Run-up orders"));
    ASSERT_NE(cell, nullptr);
    QPointer<GraphWnd_OrdA> window = Open<GraphWnd_OrdA>(cell);
    ASSERT_TRUE(window);
    CCanvasWidget* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(SingleCursorOn(window, view));
    IGraph* canvas = view->GetCanvas();
    const ITransform* tx = nullptr;
    ASSERT_TRUE(canvas->GetTransforms(&tx, nullptr) && tx);
    auto column = [&] { return int(std::lround(tx->ToPixel(window->GetOrderCursor().GetX()))); };
    const int before = column();
    ASSERT_EQ(CursorColumns(view), std::vector<int>{before}) << "the cursor as it was switched on";

    const PixelRect plot = canvas->m_layout.plot;
    const QPoint at(plot.left + (plot.right - plot.left) * 3 / 5, (plot.top + plot.bottom) / 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    Settle(window);
    const int after = column();
    ASSERT_GT(std::abs(after - before), 20) << "the click moved the cursor";
    EXPECT_EQ(CursorColumns(view), std::vector<int>{after}) << "drawn at " << before << ", cursor at " << after;
}

// With the limits shown, the trend cursor's line stands out in every zone it
// crosses (the sample's OK zone is green, like the cursor).
TEST_F(RealGraphCursors, TheTrendCursorStandsOutInEveryLimitZone)
{
    CDataCell* cell = Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity RMS"));
    ASSERT_NE(cell, nullptr);
    QPointer<GraphWnd_Static> window = Open<GraphWnd_Static>(cell);
    ASSERT_TRUE(window);
    for (const QStringList& path : {QStringList{QStringLiteral("Limits"), QStringLiteral("On")},
                                    QStringList{QStringLiteral("Cursor"), QStringLiteral("Single")}}) {
        std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_EQ(canvases.size(), 1u);
        ASSERT_TRUE(program.ContextMenu(canvases.front(), path)) << path.join(" > ").toStdString();
        Settle(window);
    }
    std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
    ASSERT_EQ(canvases.size(), 1u);
    auto* canvas = dynamic_cast<CGraphStatic*>(canvases.front()->GetCanvas());
    ASSERT_NE(canvas, nullptr);
    const PixelRect plot = canvas->m_layout.plot;
    QTest::mouseClick(canvases.front(), Qt::LeftButton, {},
                      QPoint(plot.left + (plot.right - plot.left) * 19 / 20, (plot.top + plot.bottom) / 2));
    Settle(window);

    auto* curve = dynamic_cast<ITrendCurve*>(window->GetShownTrends().front());
    std::vector<ValueZone> zones;
    ASSERT_TRUE(curve && curve->GetLimitZones(zones));
    ASSERT_EQ(zones.size(), 4u) << "OK, warning, alert and danger";
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_TRUE(canvas->GetTransforms(&tx, &ty) && tx && ty);
    const int x = int(std::lround(tx->ToPixel(window->GetCursor().GetX())));
    const QImage layer = canvas->GetDataLayer();
    for (const ValueZone& zone : zones) {
        const QColor fill = ColorFromRef(zone.colour);
        SCOPED_TRACE(fill.name().toStdString());
        const double shownLow = ty->ToValue(plot.bottom);
        const double shownHigh = ty->ToValue(plot.top);
        const int top = std::max(plot.top, int(std::lround(ty->ToPixel(std::min(zone.high, shownHigh))))) + 2;
        const int bottom = std::min(plot.bottom, int(std::lround(ty->ToPixel(std::max(zone.low, shownLow))))) - 2;
        ASSERT_LT(top, bottom) << "the zone is in view";
        ASSERT_EQ(layer.pixelColor(x - 6, (top + bottom) / 2), fill) << "beside the cursor: the zone";
        int standing = 0;
        int rows = 0;
        for (int y = top; y <= bottom; ++y) {
            const QColor drawn = layer.pixelColor(x, y);
            const double r = drawn.red() - fill.red(), g = drawn.green() - fill.green(), b = drawn.blue() - fill.blue();
            standing += std::sqrt(r * r + g * g + b * b) >= 100.0;
            ++rows;
        }
        EXPECT_GT(standing, rows * 9 / 10) << "of " << rows << " rows of the zone";
    }
}

} // namespace

namespace {

// A tap on a touchpad presses and releases in the same turn of the event
// loop: the spectrum's cursor is then drawn where the cursor bar says it is,
// at each of several places, also when the tap comes while the window's pass
// for another record (stepped with Up just before) is still under way.
TEST_F(RealGraphCursors, ASpectrumCursorTappedWithoutHoldIsDrawnWhereTheReadoutSays)
{
    CDataCell* cell = Cell(QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum"));
    ASSERT_NE(cell, nullptr);
    QPointer<GraphWnd_Spec> window = Open<GraphWnd_Spec>(cell);
    ASSERT_TRUE(window);
    CCanvasWidget* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(SingleCursorOn(window, view));
    IGraph* canvas = view->GetCanvas();
    const PixelRect plot = canvas->m_layout.plot;
    // The column of the frequency the bar shows.
    auto readout = [&] {
        const ITransform* tx = nullptr;
        if (!canvas->GetTransforms(&tx, nullptr) || !tx || window->GetCursorBar().GetItemCount() < 1)
            return -1;
        const double hz = ParseDouble(window->GetCursorBar().GetItem(0)->GetValueText());
        return int(std::lround(tx->ToPixel(hz)));
    };
    struct Tap
    {
        int fifth;
        bool afterUp;
    };
    int before = readout();
    for (const Tap tap : {Tap{3, false}, Tap{1, true}, Tap{4, false}, Tap{2, true}}) {
        SCOPED_TRACE(testing::Message() << tap.fifth << "/5" << (tap.afterUp ? " after Up" : ""));
        const QPoint at(plot.left + (plot.right - plot.left) * tap.fifth / 5, (plot.top + plot.bottom) / 2);
        if (tap.afterUp)
            QTest::keyClick(view, Qt::Key_Up);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        Settle(window);
        ASSERT_TRUE(window);
        const int after = readout();
        ASSERT_GT(std::abs(after - before), 20) << "the tap moved the cursor";
        EXPECT_EQ(std::abs(after - at.x()) <= 2, true) << "the readout is at " << after << ", the tap at " << at.x();
        const std::vector<int> drawn = CursorColumns(view);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_LE(std::abs(drawn.front() - after), 1) << "drawn at " << drawn.front() << ", the readout at " << after;
        before = after;
    }
}

} // namespace
