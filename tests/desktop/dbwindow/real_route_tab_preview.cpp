// The preview after the Route tab, through the real main frame: a cell chosen
// in the tree while the Route tab shows the route pane is the one the preview
// shows once the Tree tab is back, as the tree and the data list do.
#include "RealProgramKit.h"
#include "TabClicks.h"

#include "dbwindow/DbCommands.h"
#include "dbwindow/LBDataList.h"
#include "model/DataCell.h"

#include <QTabBar>

namespace {

using realprogram::RealProgram;
using realprogram::WaitUntil;

// Whether a shown graph window of the preview holds the cell, and none another.
bool PreviewShows(const RealProgram& program, const CDataCell* cell)
{
    const std::vector<CGraphWnd*> windows = program.ShownGraphWindows();
    if (windows.empty())
        return false;
    for (CGraphWnd* window : windows)
        if (!window->ContainsCell(cell))
            return false;
    return true;
}

std::string PreviewCells(const RealProgram& program)
{
    std::string names;
    for (CGraphWnd* window : program.ShownGraphWindows())
        names += (window->GetCurrentCell() ? window->GetCurrentCell()->GetName().toStdString() : "-") + "; ";
    return names;
}

TEST(RealRouteTabPreview, ThePreviewShowsTheTreesSelectionAfterTheRouteTab)
{
    RealProgram program;
    ASSERT_TRUE(program.Start(QSize(1366, 768)));
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    QTabBar* tabs = program.Ribbon()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Tree")));
    QApplication::processEvents();

    const std::vector<CDataCell*> cells = program.OneCellPerKind();
    ASSERT_GE(cells.size(), 2u);
    CDataCell* first = cells[0];
    CDataCell* second = cells[1];
    ASSERT_TRUE(program.ClickTreeItem(first));
    ASSERT_TRUE(WaitUntil([&] { return PreviewShows(program, first); })) << PreviewCells(program);

    // On the Route tab the route pane takes the graphs' place; the tree stays.
    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Route")));
    QApplication::processEvents();
    ASSERT_TRUE(program.DbWindow()->IsRouteWindowShown());
    ASSERT_TRUE(program.ClickTreeItem(second));
    ASSERT_EQ(program.DbWindow()->GetDataList()->GetCell(), second);

    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Tree")));
    QApplication::processEvents();
    ASSERT_FALSE(program.DbWindow()->IsRouteWindowShown());
    EXPECT_TRUE(WaitUntil([&] { return PreviewShows(program, second); }))
        << "the preview shows " << PreviewCells(program) << "the tree " << second->GetName().toStdString();
    EXPECT_EQ(program.DbWindow()->GetDataList()->GetCell(), second);
    // The list still holds the cell's rows, bound to the new preview.
    EXPECT_GT(program.DbWindow()->GetDataList()->rowCount(), 0);
    EXPECT_TRUE(program.DbWindow()->GetDataList()->GetBoundGraph() &&
                program.DbWindow()->GetDataList()->GetBoundGraph()->GetCurrentCell() == second);
    std::vector<I_DB_TreeItem*> selected;
    program.Tree()->GetSelectedDbItems(selected);
    EXPECT_EQ(selected, std::vector<I_DB_TreeItem*>{second});
    RealProgram::SaveFramePictures(program.Frame(), program.WaitForShownGraphWindow(),
                                   QStringLiteral("route_tab_preview"));

    // And once more the other way: the first cell chosen on the Route tab.
    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Route")));
    QApplication::processEvents();
    ASSERT_TRUE(program.ClickTreeItem(first));
    ASSERT_TRUE(ClickTabOf(tabs, QStringLiteral("Tree")));
    QApplication::processEvents();
    EXPECT_TRUE(WaitUntil([&] { return PreviewShows(program, first); })) << PreviewCells(program);
    EXPECT_EQ(program.DbWindow()->GetDataList()->GetCell(), first);
}

} // namespace
