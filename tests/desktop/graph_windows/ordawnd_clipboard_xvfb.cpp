// Copies of the order-analysis window on a real X clipboard (run under
// xvfb-run on the xcb platform): the stack of one cell is copied with its
// title band, the stack of two cells as the plain client area; Ctrl+C and
// the menu command agree.
#include "OrdAWndTestKit.h"
#include "RecordWndTestKit.h"

#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(OrdAClipboard, StackOfOneCellTitledOfTwoPlain)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    GetUserSettings().DisplayDataList = 0;
    GetUserSettings().StackedGraphCnt = 8;
    ordakit::OrderPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path(), 2, 3));
    graphkit::FakePage page;
    page.show();
    for (int cells : {1, 2}) {
        SCOPED_TRACE(cells);
        ordakit::PassWnd window(plant.NewParams(kDynViewStacked, cells), plant.db.get(), &page);
        window.setGeometry(40, 60, 408, 330);
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1));
        QCoreApplication::processEvents();
        ASSERT_EQ(window.GetViewType(), kDynViewStacked);
        window.UpdateCaption();
        const QSize client = window.GetClientRect().size();
        for (int way = 0; way < 2; ++way) {
            QGuiApplication::clipboard()->clear();
            if (way == 0) {
                ASSERT_TRUE(window.OnCommand(33569));
            } else {
                recordkit::KeysDown ctrl(false, true);
                static_cast<IGraphWnd*>(&window)->OnCanvasKey(Qt::Key_C, 1, 0, nullptr);
            }
            QCoreApplication::processEvents();
            graphkit::ExpectClipboardCopy(client, cells == 1, way);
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
