// Copies of the spectrum window's stack on a real X clipboard (run under
// xvfb-run on the xcb platform): a stack of one cell is copied with its title
// band, a stack of two cells as the plain client area; Ctrl+C copies alike and
// the stacked view comes back afterwards.
#include "SpecWndTestKit.h"

#include "graph/Canvas.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using speckit::SpecPlant;
using speckit::SpecWnd;

TEST(SpecClipboard, StackOfOneCellTitledOfTwoPlain)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    speckit::SettingsScope settings;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SpecPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.Open(tmp.path()));
    plant.AddCell(QStringLiteral("S1"), SpecPlant::Records(3));
    plant.AddCell(QStringLiteral("S2"), SpecPlant::Records(3));
    graphkit::FakePage page;
    page.show();
    for (int cells : {1, 2}) {
        SCOPED_TRACE(cells);
        SpecWnd window(plant.NewParams(6, cells), plant.db.get(), &page);
        window.setGeometry(40, 60, 408, 330);
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1));
        QCoreApplication::processEvents();
        window.UpdateCaption();
        ASSERT_EQ(window.GetViewType(), 6);
        ASSERT_FALSE(window.GetStackedCanvases().empty());
        const QSize client = window.GetClientRect().size();
        for (int way = 0; way < 2; ++way) {
            QGuiApplication::clipboard()->clear();
            const int before = window.passes.Passes();
            if (way == 0)
                ASSERT_TRUE(window.CopyGraph());
            else
                static_cast<IGraphWnd*>(&window)->OnCanvasKey(Qt::Key_C, 1, kFlagCtrl, nullptr);
            ASSERT_TRUE(window.passes.WaitFor(before + 1)) << "the stack is drawn again afterwards";
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.IsStackedView());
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
