/*
 * Drives the tab strip of a graph pane inside a shown database window, using synthesized clicks,
 * menu commands and hand-built drag events. The fixture puts fixed user settings in place before
 * it builds the window over the sample database, then keeps a plain pointer to the strip, which
 * lasts only as long as the window. The tests add a page, drop tree cells on it and check the
 * graphs and their geometry. Dropped cells travel as process-local handles to a vector, so vector
 * and handles must outlive the drop event.
 */
#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "app/controls/DragFormats.h"
#include "app/controls/OneValueDialogs.h"
#include "dbwindow/DBChild.h"
#include "model/DataCell.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using dbwindowtest::FindItem;

// Answers the next modal name prompt with text.
void TypeIntoPrompt(const QString& text)
{
    // Must be called before the action that opens the prompt: a modal prompt blocks its caller,
    // and the zero timer then fires from the prompt's own event loop. The assertion leaves only
    // this lambda, so a missing prompt is recorded as a failure while the test itself runs on.
    QTimer::singleShot(0, [text] {
        auto* prompt = qobject_cast<CEditInput*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr) << "the name prompt is shown";
        prompt->Edit()->setText(text);
        prompt->accept();
    });
}

class PageStripInWindow : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        DragFormatRegistry::RegisterDragFormats();
        cUserGlobalSettings& s = GetUserSettings();
        // The order here is the one TearDown reads back by index.
        saved = {s.PreviewTab, s.NotesTab, s.AutoGenItemSummary};
        s.PreviewTab = 1;
        s.NotesTab = 0;
        s.AutoGenItemSummary = 0;
        s.TreeWndRelSize = 0.3f;
        window = std::make_unique<CDBChild>(db.get());
        window->resize(1200, 760);
        window->show();
        QCoreApplication::processEvents();
        window->OnOpened();
        tabs = window->GetGraphPane()->GetTabCtrl();
    }
    void TearDown() override
    {
        // The window goes first, while the database it was given as a raw pointer still exists;
        // tabs dangles from here on.
        window.reset();
        cUserGlobalSettings& s = GetUserSettings();
        s.PreviewTab = saved[0];
        s.NotesTab = saved[1];
        s.AutoGenItemSummary = saved[2];
        dbtest::DbFolderTest::TearDown();
    }
    QPoint RowPoint(I_DB_TreeItem* item) const
    {
        // Goes from item to row number to the row's rectangle, in viewport coordinates, so clicks
        // at this point must be sent to the tree's viewport and the row must be scrolled into
        // view.
        CDBTree* tree = window->GetTree();
        return tree->visualRect(tree->model()->index(tree->FindItemIndex(item), 0)).center();
    }

    std::unique_ptr<CDBChild> window;
    CGraphTabCtrl* tabs = nullptr;
    std::array<int, 3> saved{};
};

TEST_F(PageStripInWindow, NewPageRenameCloseAndATreeDragOntoThePage)
{
    ASSERT_EQ(tabs->GetTabCount(), 2) << "the fast view and \"+\"";

    // A click on "+" asks for the name.
    TypeIntoPrompt("Pumps");
    // With two tabs, index 1 is "+". The new page then takes index 1 and "+" moves to 2, which is
    // why the later menu commands address tab 1.
    QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(1).center());
    ASSERT_EQ(tabs->GetTabCount(), 3);
    CTab* page = tabs->GetActivePage();
    EXPECT_EQ(page->GetName(), "Pumps");

    // Renamed from the tab menu's command.
    TypeIntoPrompt("Motor DE");
    // Names the tab the next command acts on, in place of opening the menu with the mouse.
    tabs->SetMenuTab(1);
    tabs->OnCommand(::PageStrip::kCmdRename);
    EXPECT_EQ(page->GetName(), "Motor DE");
    EXPECT_EQ(tabs->GetTabLabel(1), "Motor DE");

    // Two cells of the tree selected and dragged with the mouse onto the page.
    I_DB_TreeItem* point = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE"});
    ASSERT_NE(point, nullptr);
    CDBTree* tree = window->GetTree();
    std::vector<I_DB_TreeItem*> cells;
    for (I_DB_TreeItem* child : point->GetChildren()) {
        if (child->GetItemClass() == kItemClassCell && cells.size() < 2)
            cells.push_back(child);
    }
    ASSERT_EQ(cells.size(), 2u);
    tree->GoToItem(cells[1]);
    tree->GoToItem(cells[0]);
    tabs->SetActivePage(page);
    QWidget* rows = tree->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, RowPoint(cells[0]));
    // The plain click selects the first cell alone; the Ctrl click adds the second, giving the two
    // checked below.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, RowPoint(cells[1]));
    std::vector<I_TreeItem*> selected;
    tree->GetSelectedItems(selected);
    ASSERT_EQ(selected.size(), 2u);
    tabs->SetActivePage(page);

    // The drag itself: the offscreen platform ends QDrag::exec at once, so
    // the window system's part is played here with the tree's own payload
    // (its selection in row order, by handles of this process).
    std::vector<I_DB_TreeItem*> dragged;
    // The cast relies on the selection holding nothing but the two cells clicked above.
    for (I_TreeItem* item : selected)
        dragged.push_back(static_cast<I_DB_TreeItem*>(item));
    // The handle stands for the address of a local vector, not for a copy of it. The last field is
    // the item count.
    TreeLBPayload payload{DragHandles::Add(tree), DragHandles::Add(&dragged), 2};
    CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB), EncodePayload(payload));
    const QPoint target(300, 200);
    // Enter, move and drop are sent in the order of a real drag. All three actions are offered, so
    // the link action checked after the move is the page's own choice.
    QDragEnterEvent enter(target, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &enter);
    QDragMoveEvent move(target, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::LinkAction) << "cells are linked onto the page";
    QDropEvent drop(QPointF(target), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &drop);
    // Released only after the drop, since the payload carries handles and not the items
    // themselves.
    DragHandles::Remove(payload.items);
    DragHandles::Remove(payload.source);

    ASSERT_EQ(page->GetWindows().size(), 2u) << "one graph per cell in two columns";
    for (size_t i = 0; i < 2; ++i) {
        auto* graph = static_cast<CPageGraphWnd*>(page->GetWindows()[i]);
        EXPECT_TRUE(graph->ContainsCell(static_cast<CDataCell*>(cells[i]))) << "in the tree's order";
    }
    const QRect left = page->GetWindows()[0]->GetWindow()->geometry();
    const QRect right = page->GetWindows()[1]->GetWindow()->geometry();
    EXPECT_EQ(left.left(), 0);
    // QRect::right() is left + width - 1, so a neighbour without gap starts one further: a graph
    // 400 wide at 0 has right() 399 and the next begins at 400.
    EXPECT_EQ(right.left(), left.right() + 1) << "side by side";

    // Closed by the tab menu's Close: the fast view before it becomes active.
    tabs->SetMenuTab(1);
    tabs->OnCommand(::PageStrip::kCmdClose);
    EXPECT_EQ(tabs->GetTabCount(), 2);
    EXPECT_EQ(tabs->GetActivePage(), tabs->GetFastviewPage());
}

TEST_F(PageStripInWindow, APageAfterADropOfSixCells)
{
    CTab* page = tabs->AddNewTab(false, 1);
    ASSERT_NE(page, nullptr);
    std::vector<CDataCell*> found;
    db->TreeRoot->CollectCells(found);
    ASSERT_GE(found.size(), 6u);
    // Copied into a vector of the base pointer type, the same type the first test registers for
    // its payload.
    std::vector<I_DB_TreeItem*> six(found.begin(), found.begin() + 6);
    // The source handle is 0, as no tree takes part, so only the items handle has to be removed.
    TreeLBPayload payload{0, DragHandles::Add(&six), 6};
    CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB), EncodePayload(payload));
    QDragEnterEvent enter(QPoint(20, 20), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &enter);
    QDragMoveEvent move(QPoint(20, 20), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &drop);
    DragHandles::Remove(payload.items);
    ASSERT_EQ(page->GetWindows().size(), 6u);
    const QRect last = page->GetWindows().back()->GetWindow()->geometry();
    // Catches pixels lost to rounding: a page 400 high cut into three rows of 133 would end at
    // 399, one short of the foot.
    EXPECT_EQ(last.bottom() + 1, page->GetPageRect().bottom() + 1) << "three rows, the last to the page's foot";
    QCoreApplication::processEvents();
    // Falls back to the test's temporary folder. A folder named in the variable must already
    // exist, because save() does not create it and its false result fails the test.
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR", tmp.path());
    EXPECT_TRUE(window->grab().save(dir + "/page_drop_six.png"));
}

} // namespace
