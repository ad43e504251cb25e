#include "RealProgramKit.h"

#include "model/CellMeasDef.h"
#include "model/DataCell.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

using realprogram::RealProgram;

constexpr int kExpandAll = 33339;
const QString kNoEntry = QStringLiteral("\x01");

// The scales a shown canvas draws with: spread, finite, and not the 0 to 1
// that a canvas shows before its data arrived.
testing::AssertionResult ScalesCoverData(CCanvasWidget* view)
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
    return testing::AssertionSuccess();
}

class RealProgramWalk : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(program.Start(QSize(1366, 768))); }

    // The preview window of the selected cell once its data are drawn.
    CGraphWnd* OpenedWindow()
    {
        CGraphWnd* window = nullptr;
        realprogram::WaitUntil([&] {
            const std::vector<CGraphWnd*> shown = program.ShownGraphWindows();
            window = shown.empty() ? nullptr : shown.front();
            return window && !RealProgram::ShownCanvases(window).empty();
        });
        if (window && !RealProgram::WaitForIdle(window))
            ADD_FAILURE() << "the window's worker did not come to rest";
        return window;
    }

    // After a step: the window still shows canvases whose scales fit the data.
    void ExpectDrawn(QPointer<CGraphWnd> window, const QString& step)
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
            EXPECT_TRUE(ScalesCoverData(canvas));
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

// One cell of each kind the sample holds, in tree order.
std::vector<CDataCell*> OneCellPerKind(const std::vector<I_TreeItem*>& items)
{
    std::map<int, CDataCell*> byKind;
    std::vector<CDataCell*> cells;
    for (I_TreeItem* item : items) {
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
        if (!dbItem || dbItem->GetItemClass() != kItemClassCell)
            continue;
        auto* cell = static_cast<CDataCell*>(dbItem);
        if (byKind.emplace(cell->GetKind(), cell).second)
            cells.push_back(cell);
    }
    return cells;
}

TEST_F(RealProgramWalk, EveryCellKindSurvivesEveryViewCursorAndCommand)
{
    realprogram::ModalAnswerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(kExpandAll));
    const std::vector<CDataCell*> cells = OneCellPerKind(program.AllTreeItems());
    ASSERT_GE(cells.size(), 5u) << "the sample holds several cell kinds";
    for (CDataCell* cell : cells) {
        const QString name = cell->GetName() + QStringLiteral(" (kind %1)").arg(cell->GetKind());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(program.ClickTreeItem(cell));
        QPointer<CGraphWnd> window = OpenedWindow();
        ASSERT_TRUE(window) << "no window opened";
        ExpectDrawn(window, QStringLiteral("opened"));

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
        ExpectDrawn(window, QStringLiteral("auto scale"));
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

// Pictures for looking at, not part of the suite: run with
// --gtest_also_run_disabled_tests and PVX_RENDER_DIR set. The spectrum, APS,
// order and static windows after each view change from their menus, at both
// screen sizes.
TEST_F(RealProgramWalk, DISABLED_RenderViewsAfterChanges)
{
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    ASSERT_FALSE(dir.isEmpty());
    realprogram::ModalAnswerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(kExpandAll));
    const std::vector<CDataCell*> cells = OneCellPerKind(program.AllTreeItems());
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        program.Frame()->resize(size);
        for (CDataCell* cell : cells) {
            const int kind = cell->GetKind();
            if (kind != DCK_Spec && kind != DCK_APS && kind != DCK_Order && kind != DCK_Wideband)
                continue;
            ASSERT_TRUE(program.ClickTreeItem(cell));
            QPointer<CGraphWnd> window = OpenedWindow();
            ASSERT_TRUE(window);
            const QStringList types = SubmenuTexts(window, QStringLiteral("Graph Type"));
            for (int i = 0; i < types.size(); ++i) {
                PickFromMenu(window, {QStringLiteral("Graph Type"), types[i]});
                ASSERT_TRUE(window);
                RealProgram::WaitForIdle(window);
                QTest::qWait(100);
                program.Frame()->grab().save(
                    QStringLiteral("%1/kind%2_%3_%4x%5.png").arg(dir).arg(kind).arg(i).arg(size.width()).arg(size.height()));
            }
        }
    }
}

} // namespace
