// The order-analysis window over stored order records: the modes it offers
// and falls back from, its canvases, the scales of its scale stage and its
// picture in each mode with the cursor on.
#include "OrdAWndTestKit.h"

#include "lines/OrdARec.h"
#include "graph/Canvas.h"
#include "graph_windows/GraphWndOrdA.h"
#include "model/GraphView.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>

namespace {

using graphkit::FakePage;

using ordakit::OrderPlant;
using ordakit::PassWnd;

// Drives real order windows against planted records: a test opens the plant with a number of cells
// and records, Make builds and shows a window in the wanted mode, and Load restarts its loading
// and waits until one more pass is counted. Scales, lines and canvases are read only after that.
// The plant has to be opened before Make, which hands its database to the window. The user
// settings are shared by the whole process, so SetUp fixes the four that matter here and TearDown
// puts the old values back.
class OrderWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        // TearDown reads these back by index, so the order here and there has to stay the same.
        saved = {s.OrdaViewType, s.StackedGraphCnt, s.StackedGraphColumnCnt, s.FixScaleYEnable};
        s.OrdaViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        SetUserDisplayUnits(UserDisplayUnits());
        page.show();
    }
    void TearDown() override
    {
        // The windows hold raw pointers to the database and the page, so they go first, while both
        // still exist and before the settings change under them.
        windows.clear();
        cUserGlobalSettings& s = GetUserSettings();
        s.OrdaViewType = saved[0];
        s.StackedGraphCnt = saved[1];
        s.StackedGraphColumnCnt = saved[2];
        s.FixScaleYEnable = saved[3];
    }
    PassWnd* Make(int viewType, int cellCount = 1)
    {
        auto window = std::make_unique<PassWnd>(plant.NewParams(viewType, cellCount), plant.db.get(), &page);
        window->setGeometry(QRect(QPoint(10, 10), QSize(640, 420)));
        window->show();
        windows.push_back(std::move(window));
        // The window is owned through a unique_ptr, so this pointer stays valid when the vector
        // grows, until TearDown clears it.
        return windows.back().get();
    }
    void Load(PassWnd* window)
    {
        // The count is taken before the restart, so the wait below asks for a pass that ends after
        // it.
        const int before = window->passes.Passes();
        window->RestartLoad();
        // A failed ASSERT leaves only this helper, which is why the tests wrap Load in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(window->passes.WaitFor(before + 1));
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the windows before the page and the plant, and the
    // folder with the database files last.
    QTemporaryDir tmp;
    OrderPlant plant;
    FakePage page;
    std::vector<std::unique_ptr<PassWnd>> windows;
    std::array<int, 4> saved{};
};

TEST_F(OrderWindow, OffersModesByRecordsAndCellsAndFallsBackWithOneRecord)
{
    struct Case
    {
        // The first two are planted; shownCells and stored go into the window's parameters, and
        // effective is the mode it must report after loading.
        int cells, records, shownCells, stored, effective;
        std::vector<int> offered;
    };
    // One record leaves only modes 1 and 2, so a stored 4 or 6 falls back to 1. Three records keep
    // 4, two shown cells drop mode 3 from the list, and 9, which is not offered, also ends as 1.
    const Case cases[] = {
        {1, 1, 1, 4, 1, {1, 2}},
        {1, 1, 1, 6, 1, {1, 2}},
        {1, 3, 1, 4, 4, {1, 2, 3, 6, 4}},
        {2, 3, 2, 6, 6, {1, 2, 6, 4}},
        {1, 3, 1, 9, 1, {1, 2, 3, 6, 4}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        // Each case has its own folder and plant, so record counts don't add up across cases; the
        // window, declared last, goes before its database.
        OrderPlant own;
        ASSERT_NO_FATAL_FAILURE(own.Open(folder.path(), c.cells, c.records));
        PassWnd window(own.NewParams(c.stored, c.shownCells), own.db.get(), &page);
        window.setGeometry(QRect(QPoint(10, 10), QSize(640, 420)));
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1, std::chrono::seconds(5))) << c.cells << "/" << c.records << "/" << c.stored;
        EXPECT_EQ(window.GetViewType(), c.effective) << c.cells << "/" << c.records << "/" << c.stored;
        std::vector<GraphRibbonEntry> entries;
        window.GetGraphTypeList(entries);
        std::vector<int> offered;
        for (const GraphRibbonEntry& e : entries)
            offered.push_back(e.value);
        EXPECT_EQ(offered, c.offered) << c.cells << "/" << c.records;
    }
}

TEST_F(OrderWindow, AmplitudeAxisStartsAtZeroAndPhaseTakesTheLineRange)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1, 3));
    PassWnd* window = Make(2);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    ASSERT_NE(window->GetAmplitudeLine(), nullptr);
    ASSERT_NE(window->GetPhaseLine(), nullptr);
    EXPECT_DOUBLE_EQ(window->m_amplitudeScale.min, 0.0);
    EXPECT_GE(window->m_amplitudeScale.max, 1.0);
    EXPECT_EQ(window->m_amplitudeScale.isAuto, 0);
    EXPECT_LE(window->m_orderScale.min, 1.0);
    EXPECT_GE(window->m_orderScale.max, 8.0);
    CScale phase;
    // The expected ends come from the phase line itself, so the check follows the planted data
    // instead of fixed numbers.
    ASSERT_TRUE(window->GetPhaseLine()->GetRangeY(phase));
    EXPECT_DOUBLE_EQ(window->m_phaseScale.min, phase.min);
    EXPECT_DOUBLE_EQ(window->m_phaseScale.max, phase.max);
}

TEST_F(OrderWindow, WaterfallAndStackedModesFitTheShownLines)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1, 4));
    PassWnd* window = Make(4);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    ASSERT_NE(window->GetWaterfallCanvas(), nullptr);
    ASSERT_EQ(window->GetShownLines().size(), 4u);
    EXPECT_DOUBLE_EQ(window->m_amplitudeScale.min, 0.0);
    EXPECT_GE(window->m_amplitudeScale.max, 4.0);
    EXPECT_EQ(window->m_depthScale.isAuto, 0);

    const int before = window->passes.Passes();
    // Changing the mode starts a load by itself, so the test waits for one more pass without
    // calling Load.
    window->SetGraphType(kDynViewStacked);
    ASSERT_TRUE(window->passes.WaitFor(before + 1));
    EXPECT_EQ(window->GetViewType(), kDynViewStacked);
    EXPECT_EQ(window->GetWaterfallCanvas(), nullptr);
    EXPECT_EQ(window->GetStackedCanvases().size(), window->GetShownLines().size());
    EXPECT_TRUE(window->IsStackedView());
}

TEST_F(OrderWindow, AutoScaleFlagsTheScalesOfTheMode)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1, 3));
    PassWnd* window = Make(6);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // The scale type and the four flags are set to the opposite of what AutoScale should leave, so
    // that its effect shows.
    window->GetParams()->ViewParams.ScaleType = 2;
    // A finished load leaves flags at 0, as the tests above check, so loading is stopped before
    // the flags are set and read.
    window->Cancel();
    window->SetEnabled(false);
    for (CScale* s : {&window->m_orderScale, &window->m_amplitudeScale, &window->m_phaseScale, &window->m_depthScale})
        s->isAuto = 0;
    window->AutoScale();
    EXPECT_EQ(window->GetParams()->ViewParams.ScaleType, 1);
    EXPECT_EQ(window->m_orderScale.isAuto, 1);
    EXPECT_EQ(window->m_amplitudeScale.isAuto, 1);
    EXPECT_EQ(window->m_depthScale.isAuto, 1);
    // Mode 6 has no automatic phase scale: its flag must keep the 0 set above.
    EXPECT_EQ(window->m_phaseScale.isAuto, 0);
}

TEST_F(OrderWindow, RendersEachModeWithTheCursorOn)
{
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1, 5));
    // The pictures are written only when this variable names a folder; the pixel check runs either
    // way.
    const QString out = qEnvironmentVariable("PVX_PNG_OUT");
    for (int mode : {1, 2, 3, 4, 6}) {
        PassWnd* window = Make(mode);
        // The cursor is set before the load, so that the loaded picture includes it.
        window->GetOrderCursor().SetType(1);
        window->GetOrderCursor().SetX(3.0, 0);
        ASSERT_TRUE(window->CreateCursorBar());
        ASSERT_NO_FATAL_FAILURE(Load(window));
        // Twice the window's 640 x 420, so DrawTo has to scale to the target. Magenta marks pixels
        // that nothing has painted.
        QImage picture(1280, 840, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::magenta);
        QString caption;
        {
            QPainter painter(&picture);
            window->DrawTo(&painter, picture.rect(), &caption);
        }
        ASSERT_TRUE(window->passes.WaitFor(window->passes.Passes()));
        EXPECT_NE(picture.pixelColor(640, 600), QColor(Qt::magenta)) << mode;
        if (!out.isEmpty())
            picture.save(out + QStringLiteral("/orda_mode%1.png").arg(mode));
    }
}

} // namespace
