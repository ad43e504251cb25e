// Copies of the static window on a real X clipboard (xvfb-run, xcb platform):
// view 1 copies with its title band, the stacked view copies the plain client.
#include "GraphWndTestKit.h"
#include "StaticPlant.h"

#include "graph_windows/GraphWndStatic.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using FinishWnd = graphkit::Counted<GraphWnd_Static>;

TEST(StaticClipboard, TitledInViewOnePlainWhenStacked)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().TrendViewType = 1;
    GetUserSettings().StackedGraphCnt = 8;
    GetUserSettings().DisplayDataList = 0;
    graphkit::StaticPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.Add(QStringLiteral("A"), false, 4.0, 3.0, 20);
    plant.Add(QStringLiteral("B"), false, 2.0, 1.0, 20);
    graphkit::FakePage page;
    page.show();
    FinishWnd window(plant.NewParams(1), plant.db.get(), &page);
    window.setGeometry(40, 60, 408, 330);
    window.show();
    window.RestartLoad();
    ASSERT_TRUE(window.passes.WaitFor(1));
    QCoreApplication::processEvents();
    const QSize client = window.GetClientRect().size();

    ASSERT_TRUE(window.CopyGraph());
    QCoreApplication::processEvents();
    const QImage titled = QGuiApplication::clipboard()->image();
    EXPECT_EQ(titled.width(), client.width());
    EXPECT_GT(titled.height(), client.height()) << "the title band above the client";

    ASSERT_TRUE(window.ApplyViewType(3));
    ASSERT_TRUE(window.passes.WaitFor(2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.CopyGraph());
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), client);
    // The copy gave the stacked view back and asked for a relayout.
    EXPECT_TRUE(window.IsStackedAllowed());
    EXPECT_TRUE(window.passes.WaitFor(3));
    window.Teardown();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
