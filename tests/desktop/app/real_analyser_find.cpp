// The portable analyser's Find in the real program: it always asks for the
// folder of the analyser's disc with the folder dialog, also after another
// instrument's window was open, and a cancelled dialog connects to nothing.
#include "TabClicks.h"
#include "ModalSteps.h"
#include "core/route_collector/K8100SimSupport.h"
#include "RealProgramKit.h"

#include "analyser/ZR8FolderSetting.h"
#include "analyser_widgets/ZR8ProInstrumentWnd.h"
#include "instruments/Instrument.h"
#include "route_collector_widgets/InstrumentWnd.h"

#include <QFileDialog>
#include <QMdiSubWindow>
#include <QStyleOptionTitleBar>
#include <QToolBar>

namespace {

using realprogram::ModalSteps;
using realprogram::RealProgram;

constexpr int kZR8Pro = 32865;
constexpr int kK8100 = 32867;

// A left click into the close button of the child window's caption.
testing::AssertionResult ClickCaptionClose(QMdiSubWindow* window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = window->windowState();
    option.text = window->windowTitle();
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    option.rect = QRect(border, border, window->width() - 2 * border, height - border);
    const QRect close =
        window->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, window);
    if (close.isEmpty())
        return testing::AssertionFailure() << "the caption shows no close button";
    // The pointer comes to the button before it is pressed, as the caption
    // takes a press only on the control under a moved pointer.
    QTest::mouseMove(window, close.center());
    QTest::mouseClick(window, Qt::LeftButton, {}, close.center());
    QApplication::processEvents();
    return testing::AssertionSuccess();
}

// The analyser's window from the Route tab.
CZR8ProInstrumentWnd* OpenAnalyser(RealProgram& program)
{
    // Its button comes back once no instrument window is open.
    QAction* open = program.Ribbon()->FindAction(kZR8Pro);
    if (!open || !WaitUntil([&] { return open->isEnabled(); }) || !program.ClickRibbonButton(kZR8Pro))
        return nullptr;
    auto* window = dynamic_cast<CZR8ProInstrumentWnd*>(program.Frame()->FindInstrumentWindow());
    return window && WaitUntil([&] { return window->isVisible(); }) ? window : nullptr;
}

struct FindRun
{
    bool asked = false;
    // The window the folder dialog stood over, if any.
    QWidget* owner = nullptr;
    QStringList unexpected;
};

// Find clicked in the analyser's window; its folder dialog, when it comes, is
// cancelled with Escape.
FindRun FindAndCancel(CZR8ProInstrumentWnd* analyser)
{
    FindRun run;
    ModalSteps steps({{QStringLiteral("the folder dialog"),
                       [](QWidget* modal) {
                           auto* files = qobject_cast<QFileDialog*>(modal);
                           return files && files->fileMode() == QFileDialog::Directory;
                       },
                       [&run](QWidget* dialog) {
                           run.asked = true;
                           run.owner = dialog->parentWidget();
                           QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
                       }}});
    QToolButton* find = ToolbarButton(analyser->GetToolBar(), QStringLiteral("Find"));
    if (!find) {
        run.unexpected << QStringLiteral("no Find button");
        return run;
    }
    QTest::mouseClick(find, Qt::LeftButton);
    WaitUntil([&] { return steps.Finished(); }, 10000);
    QApplication::processEvents();
    run.unexpected += steps.unexpected;
    return run;
}

TEST(RealAnalyserFind, AfterTheCollectorsWindowFindAsksForTheFolderAndACancelConnectsNothing)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString folderBefore = GetZR8FolderSetting();

    // The collector's window from the Route tab with a collector on its cable:
    // Receive reads it (its progress window comes and goes), then the window is
    // closed by its caption's close button.
    {
        K8100Sim sim({QStringLiteral("--measure")});
        ASSERT_FALSE(sim.path.isEmpty());
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program.ClickRibbonButton(kK8100));
        QPointer<CInstrumentWnd> collector = dynamic_cast<CInstrumentWnd*>(program.Frame()->FindInstrumentWindow());
        ASSERT_TRUE(collector);
        ASSERT_TRUE(WaitUntil([&] { return collector->isVisible(); }));
        QToolButton* receive = ToolbarButton(collector->GetToolBar(), QStringLiteral("Receive"));
        ASSERT_NE(receive, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return receive->isEnabled(); }));
        QTest::mouseClick(receive, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(ClickCaptionClose(collector));
        ASSERT_TRUE(WaitUntil([&] { return !collector; })) << "the collector's window stayed";
    }

    CZR8ProInstrumentWnd* analyser = OpenAnalyser(program);
    ASSERT_NE(analyser, nullptr);
    const FindRun run = FindAndCancel(analyser);
    EXPECT_TRUE(run.unexpected.isEmpty()) << run.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(run.asked) << "Find showed no folder dialog";
    // Over the frame, not left without an owner (which a window manager may
    // put behind the frame, where it is never seen).
    EXPECT_EQ(run.owner, program.Frame());
    // Cancelled: connected to no folder, nothing to receive, the setting as it was.
    EXPECT_FALSE(analyser->GetInstrument()->IsReady());
    QToolButton* receive = ToolbarButton(analyser->GetToolBar(), QStringLiteral("Receive"));
    ASSERT_NE(receive, nullptr);
    EXPECT_FALSE(receive->isEnabled());
    EXPECT_EQ(GetZR8FolderSetting(), folderBefore);
}

} // namespace
