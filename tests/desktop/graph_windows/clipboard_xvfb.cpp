// Copies of a time window on a real X clipboard (run under xvfb-run on the xcb
// platform): the plain copy has the client size, the titled copy adds its band.
#include "GraphWndTestKit.h"

#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/GraphWndTime.h"
#include "RecordWndTestKit.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using FinishWnd = graphkit::Counted<GraphWnd_Time>;

// Exercises two separate copy calls on one window. The client size is read once before the first
// copy and serves as the yardstick for both, so the window must not be resized in between.
TEST(Clipboard, PlainAndTitledCopiesOfTheWindow)
{
    // On any other platform plugin the clipboard would not go through an X server, so the test
    // stops here instead of checking something else.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Locals are destroyed in reverse order: the window first, then the page and the plant, and
    // this folder last, so it outlives the database opened in it.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().TimeViewType = 1;
    GetUserSettings().DisplayDataList = 0;
    graphkit::TimePlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1));
    graphkit::FakePage page;
    page.show();
    FinishWnd window(plant.NewParams(1), plant.db.get(), &page);
    // The frame takes 8 pixels of the width and 30 of the height, so 408 x 330 leaves the client
    // area of 400 x 300 asserted below. Both numbers must change together.
    window.setGeometry(40, 60, 408, 330);
    window.show();
    window.RestartLoad();
    // The load finishes later than the call that starts it. Copying before the first pass is
    // counted could catch a window that has no picture yet.
    ASSERT_TRUE(window.passes.WaitFor(1));
    QCoreApplication::processEvents();
    const QSize client = window.GetClientRect().size();
    ASSERT_EQ(client, QSize(400, 300));

    ASSERT_TRUE(window.CopyToClipboard());
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), client);

    window.SetCaption(QStringLiteral("Plant\\Fan\\Wave"));
    ASSERT_TRUE(window.CopyWithTitleToClipboard());
    QCoreApplication::processEvents();
    const QImage titled = QGuiApplication::clipboard()->image();
    EXPECT_EQ(titled.width(), client.width());
    EXPECT_GT(titled.height(), client.height()) << "the title band above the client";
    // With a client height of 300 the titled picture must be 301 to 359 pixels high: a band must
    // exist, but it may not grow to 60.
    EXPECT_LT(titled.height(), client.height() + 60);
}

// The windows' own copy command: one picture with the title band, a stacked
// view of several cells as the plain client area.
TEST(Clipboard, OnePictureTitledAndAStackedViewPlain)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().DisplayDataList = 0;
    GetUserSettings().StackedGraphCnt = 8;
    graphkit::TimePlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 2));
    // A second cell beside the first: the stacked view then spans two cells.
    auto* second = new CDataCellTime(plant.db.get(), static_cast<CBranch*>(plant.cell->GetParent()));
    second->Name = QStringLiteral("Wave 2");
    second->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    static_cast<CBranch*>(plant.cell->GetParent())->AddChild(second);
    ASSERT_TRUE(second->SaveToDb());
    std::vector<ValueItem> values(256);
    DynRecordHeader header;
    // The save call gets a bare pointer to the values, so this length is what describes the buffer
    // and must equal the vector's 256 entries.
    header.DataLength = 256;
    header.DataStep = 1.0;
    int id = 0;
    ASSERT_TRUE(plant.db->SaveTimeRecord(second, id, TimeValueToFileTime(90000.0), header, values.data()));
    graphkit::FakePage page;
    page.show();
    struct Case
    {
        int view;
        bool twoCells;
        bool titled;
    };
    // View 3 runs once with one cell and once with two, so between those cases only the cell count
    // differs, and it decides whether the title band appears.
    for (const Case& c : {Case{1, false, true}, Case{3, false, true}, Case{3, true, false}}) {
        GraphParams* params = plant.NewParams(c.view);
        if (c.twoCells)
            params->AddCell(second);
        FinishWnd window(params, plant.db.get(), &page);
        window.setGeometry(40, 60, 408, 330);
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1));
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.CopyGraphToClipboard());
        QCoreApplication::processEvents();
        const QImage copy = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copy.width(), 400) << c.view << c.twoCells;
        if (c.titled)
            EXPECT_GT(copy.height(), 300) << c.view << c.twoCells << ": the title band";
        else
            EXPECT_EQ(copy.height(), 300) << c.view << c.twoCells << ": the client area alone";
    }

    recordkit::OrbitPlant orbit;
    QTemporaryDir orbitFolder;
    ASSERT_NO_FATAL_FAILURE(orbit.Open(orbitFolder.path(), 1));
    recordkit::Counted<GraphWnd_Orbit> window(orbit.NewParams(4), orbit.db.get(), &page);
    window.setGeometry(40, 60, 408, 330);
    window.show();
    ASSERT_TRUE(recordkit::RunPass(&window, [&] { window.RestartLoad(); }));
    // Without this check the title assertion below would say nothing about stacked views: here,
    // unlike the two-cell time window, a stacked view does get its band.
    ASSERT_TRUE(window.IsStackedView());
    ASSERT_TRUE(window.CopyGraphToClipboard());
    QCoreApplication::processEvents();
    const QImage copy = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copy.width(), 400);
    EXPECT_GT(copy.height(), 300) << "the orbit view is copied with its title";
    EXPECT_TRUE(window.IsStackedAllowed()) << "the flag is back after the copy";
}

} // namespace

int main(int argc, char** argv)
{
    // Widgets and the clipboard need the application object, so it exists before the tests run. Qt
    // also takes its own options out of argc and argv before GoogleTest parses the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
