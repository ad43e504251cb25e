// Copies of a time window on a real X clipboard (run under xvfb-run on the xcb
// platform): the plain copy has the client size, the titled copy adds its band.
#include "GraphWndTestKit.h"

#include "graph/windows/GraphWndTime.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Time window that counts its finished passes on a latch, so that the test can wait for the load.
class FinishWnd : public GraphWnd_Time
{
public:
    using GraphWnd_Time::GraphWnd_Time;
    // The worker has to stop here, while passes and this Finish still exist; both are gone once
    // the base destructor runs.
    ~FinishWnd() override { StopWorker(); }
    void Finish() override
    {
        // Base work first, so that a waiter released by the latch finds the pass complete.
        GraphWnd_Time::Finish();
        passes.Done();
    }
    graphkit::PassLatch passes;
};

TEST(Clipboard, PlainAndTitledCopiesOfTheWindow)
{
    // Another platform plugin would not go through an X clipboard, so the copies below would prove
    // nothing about one.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().TimeViewType = 1;
    GetUserSettings().DisplayDataList = 0;
    graphkit::TimePlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 1));
    graphkit::FakePage page;
    page.show();
    FinishWnd window(plant.NewParams(1), plant.db.get(), &page);
    window.setGeometry(40, 60, 408, 330);
    window.show();
    window.RestartLoad();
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
    // With the client 300 high, the titled picture has to be 301 to 359 high.
    EXPECT_LT(titled.height(), client.height() + 60);
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication takes its own switches, such as -platform, out of argv before gtest parses the
    // rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
