// Copies of the amplitude-and-phase window on a real X clipboard (run under
// xvfb-run on the xcb platform): one cell is copied with its title band, two
// cells as the plain client area; Ctrl+C and the menu command agree.
#include "SpeedPlantKit.h"

#include "graph/Canvas.h"
#include "graph_windows/GraphWndAPS.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using FinishWnd = graphkit::Counted<GraphWnd_APS>;

TEST(APSClipboard, OneCellTitledSeveralPlain)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().DisplayDataList = 0;
    speedkit::SpeedPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    CDataCell* a = plant.Add("A", 20);
    CDataCell* b = plant.Add("B", 20);
    graphkit::FakePage page;
    page.show();
    struct Case
    {
        std::vector<CDataCell*> cells;
        bool titled;
    };
    for (const Case& c : {Case{{a}, true}, Case{{a, b}, false}}) {
        SCOPED_TRACE(c.cells.size());
        FinishWnd window(speedkit::SpeedPlant::NewParams(c.cells, 1), plant.db.get(), &page);
        window.setGeometry(40, 60, 408, 330);
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1));
        QCoreApplication::processEvents();
        window.UpdateCaption();
        const QSize client = window.GetClientRect().size();
        ASSERT_EQ(client, QSize(400, 300));
        // The menu command and Ctrl+C copy alike.
        for (int way = 0; way < 2; ++way) {
            QGuiApplication::clipboard()->clear();
            if (way == 0)
                ASSERT_TRUE(window.OnCommand(33569));
            else
                static_cast<IGraphWnd*>(&window)->OnCanvasKey(Qt::Key_C, 1, kFlagCtrl, nullptr);
            QCoreApplication::processEvents();
            graphkit::ExpectClipboardCopy(client, c.titled, way);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
