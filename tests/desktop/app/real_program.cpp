#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "calc/ProviderLine.h"
#include "graph/KRYLCanvas.h"
#include "graph/OrdACanvas.h"
#include "graph/PolarCanvas.h"
#include "graph/SpecCanvas.h"
#include "graph/SpeedCanvas.h"
#include "graph/StaticCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph/TrendCurve.h"
#include "graph/WaterfallCanvas.h"
#include "graph/XYCanvas.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using realprogram::RealProgram;

const QString kNoEntry = QStringLiteral("\x01");

// The extent of what a canvas shows along one axis, as its record holds it.
struct Extent
{
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void Add(double v)
    {
        if (std::isfinite(v)) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
    }
    bool Valid() const { return min <= max; }
};

// The records' own ranges behind a canvas, one x and y pair per scale pair it
// draws with (a trend canvas: one per trend, each on its own y scale); empty
// for kinds whose records the walk does not read.
struct ShownData
{
    Extent x;
    Extent y;
    CScale xScale;
    CScale yScale;
    bool logY = false;
    // Both axes at the same units per pixel: the canvas widens one of them, so
    // only the other one need be filled.
    bool equalUnits = false;
};

void AddPlanePoints(IProviderPolarData* line, const CScale* window, ShownData& data)
{
    std::vector<QPointF> points;
    if (!line || !line->GetPolarPoints(points, window))
        return;
    for (const QPointF& p : points) {
        data.x.Add(p.x());
        data.y.Add(p.y());
    }
}

void AddLineValues(IProviderLine* line, ShownData& data)
{
    std::vector<float> values;
    double first = 0.0;
    double step = 0.0;
    if (!line || !line->GetValues(values) || values.empty() || !line->GetFirstX(first) || !line->GetStepX(step))
        return;
    for (float v : values)
        data.y.Add(v);
    data.x.Add(first);
    data.x.Add(first + step * double(values.size() - 1));
}

std::vector<ShownData> RecordRanges(IGraph* canvas)
{
    std::vector<ShownData> out;
    ShownData data;
    if (!canvas->GetXRange(&data.xScale) || !canvas->GetYRange(&data.yScale))
        return out;
    const ITransform* ty = nullptr;
    canvas->GetTransforms(nullptr, &ty);
    data.logY = ty && ty->GetType() == ITransform::Logarithmic;
    if (auto* waterfall = dynamic_cast<CWaterfallCore*>(canvas)) {
        // The spectra it draws: those inside the depth scale have a marker.
        const auto& markers = waterfall->GetDepthMarkers();
        for (size_t i = 0; i < waterfall->m_spectra.size() && i < markers.size(); ++i) {
            if (!markers[i])
                continue;
            std::vector<std::pair<float, float>> points;
            if (auto* orders = dynamic_cast<IProviderOrdALine*>(waterfall->m_spectra[i])) {
                if (orders->GetOrderPoints(points))
                    for (const auto& [order, value] : points) {
                        data.x.Add(order);
                        data.y.Add(value);
                    }
            } else {
                AddLineValues(waterfall->m_spectra[i], data);
            }
        }
    } else if (auto* spectrum = dynamic_cast<CGraphSpec*>(canvas))
        AddLineValues(spectrum->m_line, data);
    else if (auto* time = dynamic_cast<CGraphTimeBase*>(canvas))
        AddLineValues(time->m_line, data);
    else if (auto* kryl = dynamic_cast<CGraphKRYL*>(canvas)) {
        std::vector<float> lower;
        std::vector<float> upper;
        double first = 0.0;
        double step = 0.0;
        if (kryl->m_line && kryl->m_line->GetChannels(lower, upper) && !lower.empty() &&
            kryl->m_line->GetStepX(step)) {
            kryl->m_line->GetFirstX(first);
            for (const std::vector<float>* channel : {&lower, &upper})
                for (float v : *channel)
                    data.y.Add(v);
            data.x.Add(first);
            data.x.Add(first + step * double(lower.size() - 1));
        }
    } else if (auto* orders = dynamic_cast<CGraphOrdA*>(canvas)) {
        std::vector<std::pair<float, float>> points;
        if (orders->m_line && orders->m_line->GetOrderPoints(points))
            for (const auto& [order, value] : points) {
                data.x.Add(order);
                data.y.Add(value);
            }
    } else if (auto* polar = dynamic_cast<CGraphPolar*>(canvas)) {
        data.equalUnits = true;
        AddPlanePoints(polar->m_line, polar->m_range, data);
    } else if (auto* plane = dynamic_cast<CGraphXY*>(canvas)) {
        data.equalUnits = true;
        for (IXYLine* line : plane->m_lines)
            AddPlanePoints(line, plane->m_timeRange, data);
    } else if (auto* speed = dynamic_cast<CGraphNStatic*>(canvas)) {
        // The y axis shown is the active line's.
        std::vector<TrendPoint> points;
        if (ISpeedCurve* line = speed->GetActiveLine(); line && line->GetCurvePoints(points, nullptr))
            for (const TrendPoint& p : points) {
                data.x.Add(p.time);
                data.y.Add(p.value);
            }
    } else if (auto* trends = dynamic_cast<IGraphStatic*>(canvas)) {
        if (!trends->m_trends || !trends->m_yScales || !trends->m_xScale ||
            trends->m_trends->size() != trends->m_yScales->size())
            return out;
        for (size_t i = 0; i < trends->m_trends->size(); ++i) {
            auto* curve = dynamic_cast<ITrendCurve*>((*trends->m_trends)[i]);
            std::vector<TrendPoint> points;
            if (!curve || !(*trends->m_yScales)[i] || !curve->GetPoints(points))
                continue;
            ShownData trend;
            trend.xScale = *trends->m_xScale;
            trend.yScale = *(*trends->m_yScales)[i];
            for (const TrendPoint& p : points) {
                trend.x.Add(p.time);
                trend.y.Add(p.value);
            }
            out.push_back(trend);
        }
        return out;
    }
    if (data.x.Valid() && data.y.Valid())
        out.push_back(data);
    return out;
}

// The record's range against the shown scale along one axis. Set from the data
// (automatic), the scale holds the whole range and the range fills a fair part
// of it: on a logarithmic axis counted in decades from the scale's bottom
// (values below it are cut by design), on a scale from zero for data of one
// sign counted from zero. After a zoom or a page the scale still shows part of
// the data.
testing::AssertionResult RangeFits(const char* axis, Extent data, const CScale& shown, bool log, bool automatic,
                                   double least = 0.2)
{
    const double span = shown.max - shown.min;
    const double slack = 1e-6 * std::fabs(span) + 1e-12;
    if (log)
        data.min = std::max(data.min, shown.min);
    auto failure = [&](const char* what) {
        return testing::AssertionFailure() << axis << " data " << data.min << " to " << data.max << " " << what
                                           << " " << shown.min << " to " << shown.max;
    };
    if (!automatic) {
        if (data.max < shown.min - slack || data.min > shown.max + slack)
            return failure("wholly outside");
        return testing::AssertionSuccess();
    }
    if (data.max > shown.max + slack || data.min < shown.min - slack)
        return failure("not inside");
    if (!(data.max > data.min))
        return testing::AssertionSuccess();
    double part = 0.0;
    if (log && shown.min > 0.0) {
        part = std::log10(data.max / shown.min) / std::log10(shown.max / shown.min);
    } else {
        const bool fromZero = shown.min <= 0.0 && shown.max >= 0.0;
        const double low = fromZero && data.min >= 0.0 ? 0.0 : data.min;
        const double high = fromZero && data.max <= 0.0 ? 0.0 : data.max;
        part = (high - low) / span;
    }
    if (part < least)
        return failure("fill too little of");
    return testing::AssertionSuccess();
}

// The scales a shown canvas draws with: spread and finite; where the walk reads
// the records, they cover the records' own minimum and maximum (and fill the
// scales after an automatic scaling); no x scale left at the 0 to 1 a canvas
// shows before its data arrived.
testing::AssertionResult ScalesCoverData(CCanvasWidget* view, bool automatic)
{
    IGraph* canvas = view->GetCanvas();
    CScale x;
    CScale y;
    const bool hasX = canvas->GetXRange(&x);
    const bool hasY = canvas->GetYRange(&y);
    if (!hasX && !hasY)
        return testing::AssertionSuccess(); // pictures and the like have no scales
    for (const CScale* s : {&x, &y}) {
        if (!std::isfinite(s->min) || !std::isfinite(s->max) || !(s->max > s->min))
            return testing::AssertionFailure() << "scale " << s->min << " to " << s->max;
    }
    // No record of the sample spans exactly 0 to 1 along x (frequency, time,
    // order, speed); an amplitude may round up to 1, so y alone tells nothing.
    if (hasX && x.min == 0.0 && x.max == 1.0)
        return testing::AssertionFailure() << "default x scale 0-1";
    for (const ShownData& data : RecordRanges(canvas)) {
        const double least = data.equalUnits ? 0.0 : 0.2;
        if (testing::AssertionResult fits = RangeFits("x", data.x, data.xScale, false, automatic, least); !fits)
            return fits;
        if (testing::AssertionResult fits = RangeFits("y", data.y, data.yScale, data.logY, automatic, least); !fits)
            return fits;
        if (data.equalUnits && automatic) {
            testing::AssertionResult xFills = RangeFits("x", data.x, data.xScale, false, true);
            if (!xFills && !RangeFits("y", data.y, data.yScale, false, true))
                return xFills;
        }
    }
    return testing::AssertionSuccess();
}

class RealProgramWalk : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(program.Start(QSize(1366, 768))); }

    // The preview window of the selected cell once its data are drawn.
    CGraphWnd* OpenedWindow()
    {
        CGraphWnd* window = program.WaitForShownGraphWindow();
        if (window && !RealProgram::WaitForIdle(window))
            ADD_FAILURE() << "the window's worker did not come to rest";
        return window;
    }

    // After a step: the window still shows canvases whose scales fit the data
    // (automatic: the scales were just set from the data).
    void ExpectDrawn(QPointer<CGraphWnd> window, const QString& step, bool automatic = false)
    {
        SCOPED_TRACE(step.toStdString());
        steps << step;
        QApplication::processEvents();
        ASSERT_TRUE(window) << "the window went away";
        ASSERT_TRUE(RealProgram::WaitForIdle(window));
        QApplication::processEvents();
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty()) << "no canvas shown";
        for (CCanvasWidget* canvas : canvases)
            EXPECT_TRUE(ScalesCoverData(canvas, automatic));
    }

    // The entries of a submenu of the first canvas's menu (checked: only the
    // ticked ones), as the menu shows them.
    QStringList SubmenuTexts(CGraphWnd* window, const QString& submenu, bool checkedOnly = false)
    {
        std::vector<QStringList> shown;
        std::vector<QStringList> checked;
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        if (canvases.empty())
            return {};
        // Asking for an entry no menu has leaves the menus closed again.
        (void)program.ContextMenu(canvases.front(), {submenu, kNoEntry}, QPoint(), &shown, &checked);
        const std::vector<QStringList>& texts = checkedOnly ? checked : shown;
        return texts.size() > 1 ? texts[1] : QStringList();
    }

    // The menu of the window's first canvas, with the keys to the entry.
    void PickFromMenu(CGraphWnd* window, const QStringList& path)
    {
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        EXPECT_TRUE(program.ContextMenu(canvases.front(), path)) << path.join(" > ").toStdString();
    }

    RealProgram program;
    QStringList steps; // what the walk did, printed per cell
};

TEST_F(RealProgramWalk, EveryCellKindSurvivesEveryViewCursorAndCommand)
{
    realprogram::ModalAnswerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    const std::vector<CDataCell*> cells = program.OneCellPerKind();
    ASSERT_GE(cells.size(), 5u) << "the sample holds several cell kinds";
    for (CDataCell* cell : cells) {
        const QString name = cell->GetName() + QStringLiteral(" (kind %1)").arg(cell->GetKind());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(program.ClickTreeItem(cell));
        QPointer<CGraphWnd> window = OpenedWindow();
        ASSERT_TRUE(window) << "no window opened";
        ExpectDrawn(window, QStringLiteral("opened"), true);

        // Every graph type from the canvas's menu, then from the ribbon.
        const QStringList types = SubmenuTexts(window, QStringLiteral("Graph Type"));
        for (const QString& type : types) {
            PickFromMenu(window, {QStringLiteral("Graph Type"), type});
            ExpectDrawn(window, QStringLiteral("menu view ") + type);
            EXPECT_EQ(SubmenuTexts(window, QStringLiteral("Graph Type"), true), QStringList{type});
        }
        const QStringList ribbonTypes = program.RibbonDropDownTexts(RibbonRole::GraphType);
        if (!types.isEmpty()) {
            EXPECT_FALSE(ribbonTypes.isEmpty()) << "the ribbon lists the window's graph types";
        }
        for (const QString& type : ribbonTypes) {
            EXPECT_TRUE(program.PickRibbonDropDown(RibbonRole::GraphType, type)) << type.toStdString();
            ExpectDrawn(window, QStringLiteral("ribbon view ") + type);
            // The window's own menu tells which view it shows.
            EXPECT_EQ(SubmenuTexts(window, QStringLiteral("Graph Type"), true), QStringList{type});
        }
        // Every cursor type from the menu, then from the ribbon.
        for (const QString& cursor : SubmenuTexts(window, QStringLiteral("Cursor"))) {
            PickFromMenu(window, {QStringLiteral("Cursor"), cursor});
            ExpectDrawn(window, QStringLiteral("menu cursor ") + cursor);
            EXPECT_EQ(SubmenuTexts(window, QStringLiteral("Cursor"), true), QStringList{cursor});
        }
        for (const QString& cursor : program.RibbonDropDownTexts(RibbonRole::CursorType)) {
            EXPECT_TRUE(program.PickRibbonDropDown(RibbonRole::CursorType, cursor)) << cursor.toStdString();
            ExpectDrawn(window, QStringLiteral("ribbon cursor ") + cursor);
            EXPECT_EQ(SubmenuTexts(window, QStringLiteral("Cursor"), true), QStringList{cursor});
        }

        // Zoom in with the wheel, Auto Scale, Page Down, Delete All User.
        std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        RealProgram::Wheel(canvases.front(), 120, canvases.front()->rect().center());
        ExpectDrawn(window, QStringLiteral("wheel"));
        ASSERT_TRUE(program.ClickRibbonButton(RibbonCmd::AutoScale));
        ExpectDrawn(window, QStringLiteral("auto scale"), true);
        canvases = RealProgram::ShownCanvases(window);
        ASSERT_FALSE(canvases.empty());
        RealProgram::Key(canvases.front(), Qt::Key_PageDown);
        ExpectDrawn(window, QStringLiteral("page down"));
        if (SubmenuTexts(window, QStringLiteral("Labels")).contains(QStringLiteral("Delete All User"))) {
            PickFromMenu(window, {QStringLiteral("Labels"), QStringLiteral("Delete All User")});
            ExpectDrawn(window, QStringLiteral("delete all user"));
        }

        std::printf("%s: %s\n", qPrintable(name), qPrintable(steps.join(QStringLiteral(", "))));
        steps.clear();
        // The caption's close box takes the window away, not the program.
        ASSERT_TRUE(RealProgram::ClickCloseBox(window));
        EXPECT_TRUE(realprogram::WaitUntil([&] { return !window; }, 5000)) << "the close box left the window";
        std::printf("%s: closed\n", qPrintable(name));
    }
    // The program is still there and answers.
    ASSERT_NE(program.Frame(), nullptr);
    EXPECT_TRUE(program.Frame()->isVisible());
}

// Leaving for the Route tab lays the preview out while it is hidden; back on
// the graphs every canvas must be drawn again at its new size, not left with
// the "Loading.." of its new layers, and the orbit (whose scales follow the
// shape of the pane it is drawn in) must not have been drawn at any passing size.
TEST_F(RealProgramWalk, APreviewShownAgainAfterTheRouteTabIsDrawnAgain)
{
    realprogram::ModalAnswerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    CDataCell* orbit = nullptr;
    for (I_TreeItem* item : program.AllTreeItems()) {
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
        if (dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetName() == QStringLiteral("Shaft orbit"))
            orbit = static_cast<CDataCell*>(dbItem);
    }
    ASSERT_NE(orbit, nullptr) << "the sample's journal bearing has an orbit cell";
    ASSERT_TRUE(program.ClickTreeItem(orbit));
    QPointer<CGraphWnd> window = OpenedWindow();
    ASSERT_TRUE(window);
    PickFromMenu(window, {QStringLiteral("Graph Type"), QStringLiteral("Orbit A B")});
    ExpectDrawn(window, QStringLiteral("orbit A B"));
    CScale orbitX;
    for (CCanvasWidget* view : RealProgram::ShownCanvases(window)) {
        if (dynamic_cast<CGraphPolar*>(view->GetCanvas())) {
            ASSERT_TRUE(view->GetCanvas()->GetXRange(&orbitX));
        }
    }

    QTabBar* bar = program.Ribbon()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const int graphs = bar->currentIndex();
    int route = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (realprogram::PlainText(bar->tabText(i)) == QStringLiteral("Route"))
            route = i;
    ASSERT_GE(route, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(route).center());
        QApplication::processEvents();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(graphs).center());
        QApplication::processEvents();
        ASSERT_TRUE(window);
        ASSERT_TRUE(RealProgram::WaitForIdle(window));
        QApplication::processEvents();
        const std::vector<CCanvasWidget*> canvases = RealProgram::ShownCanvases(window);
        ASSERT_EQ(canvases.size(), 3u) << "two waveforms and the orbit";
        for (CCanvasWidget* view : canvases) {
            // A drawn graph has its grid, axes, labels and curves: thousands of
            // pixels off the background, where the "Loading.." text has a few hundred.
            const QImage layer = view->GetCanvas()->GetDataLayer();
            ASSERT_FALSE(layer.isNull());
            const QRgb background = layer.pixel(layer.width() - 2, layer.height() - 2);
            int drawn = 0;
            for (int y = 0; y < layer.height(); ++y)
                for (int x = 0; x < layer.width(); ++x)
                    drawn += layer.pixel(x, y) != background;
            EXPECT_GT(drawn, 2000) << view->width() << "x" << view->height();
            if (dynamic_cast<CGraphPolar*>(view->GetCanvas())) {
                CScale x;
                ASSERT_TRUE(view->GetCanvas()->GetXRange(&x));
                EXPECT_TRUE(x.min == orbitX.min && x.max == orbitX.max)
                    << "the orbit's scale was " << orbitX.min << ".." << orbitX.max << ", now " << x.min << ".."
                    << x.max;
            }
        }
    }
}

} // namespace
