// Copies of the centre-line and phase-shift windows on a real X clipboard (run
// under xvfb-run on the xcb platform): a graph of one cell is copied with its
// title band, one of two cells plain; the phase-shift window's menu copy is
// always plain while its Ctrl+C titles a one-cell graph.
#include "CentLineTestKit.h"

#include "graph_windows/GraphWndCentLine.h"
#include "graph_windows/GraphWndPShift.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

template <class Window>
QSize CopyOf(clkit::Counted<Window>& window, const std::function<void()>& copy)
{
    // Emptied first, so that an image left by an earlier copy can't pass for this one. A copy that
    // puts no image there gives an empty size, which the tests reject.
    QGuiApplication::clipboard()->clear();
    copy();
    QCoreApplication::processEvents();
    return QGuiApplication::clipboard()->image().size();
}

class SpeedClipboard : public testing::Test
{
protected:
    void SetUp() override
    {
        // On another platform plugin the copy would not go through an X clipboard, so the fixture
        // stops before any test body runs.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(tmp.isValid());
        GetUserSettings().DisplayDataList = 0;
        ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
        page.show();
    }
    template <class Window>
    void Load(clkit::Counted<Window>& window)
    {
        // The frame takes 8 by 30 pixels, which leaves the client area of 400 by 300 that the size
        // checks build on.
        window.setGeometry(40, 60, 408, 330);
        window.show();
        window.RestartLoad();
        // Waits for the first pass since creation, so a window can be loaded this way only once.
        ASSERT_TRUE(window.passes.WaitFor(1));
        QCoreApplication::processEvents();
        ASSERT_EQ(window.GetClientRect().size(), QSize(400, 300));
    }

    QTemporaryDir tmp;
    speedkit::SpeedPlant plant;
    graphkit::FakePage page;
};

TEST_F(SpeedClipboard, CentreLineTitlesOneCellOnly)
{
    std::vector<CDataCell*> cells{plant.Add<CDataCellCL>(QStringLiteral("CL1"), 5),
                                  plant.Add<CDataCellCL>(QStringLiteral("CL2"), 5)};
    struct Row
    {
        int cells;
        bool titled;
    };
    for (const Row& row : {Row{1, true}, Row{2, false}}) {
        // The range takes the first row.cells entries: CL1 alone, then CL1 and CL2.
        clkit::Counted<GraphWnd_CentLine> window(
            speedkit::SpeedPlant::NewParams({cells.begin(), cells.begin() + row.cells}, 2), plant.db.get(), &page);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        const QSize copied = CopyOf(window, [&] { window.OnCommand(33569); });
        EXPECT_EQ(copied.width(), 400) << row.cells;
        // The title band is added to the height and not cut from the graph, so a titled copy is
        // taller than 300 while its width stays 400.
        EXPECT_EQ(copied.height() > 300, row.titled) << row.cells;
    }
}

TEST_F(SpeedClipboard, PhaseShiftMenuCopyIsPlainAndCtrlCTitled)
{
    CDataCell* cell = plant.Add<CDataCellPhaseShift>(QStringLiteral("PS"), 5);
    clkit::Counted<GraphWnd_PShift> window(speedkit::SpeedPlant::NewParams({cell}, 1), plant.db.get(), &page);
    ASSERT_NO_FATAL_FAILURE(Load(window));
    // Both copies come from the same loaded window, so the differing height is due only to the way
    // the copy was requested.
    EXPECT_EQ(CopyOf(window, [&] { window.OnCommand(33569); }), QSize(400, 300));
    const QSize titled = CopyOf(window, [&] { window.OnCanvasKey(Qt::Key_C, 1, kFlagCtrl, nullptr); });
    EXPECT_EQ(titled.width(), 400);
    EXPECT_GT(titled.height(), 300);
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the test library reads the arguments, because QApplication removes the
    // options meant for Qt from argc and argv.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
