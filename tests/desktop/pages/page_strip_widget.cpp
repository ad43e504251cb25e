/*
 * Drives a real CGraphTabCtrl over a FakeDb with clicks, menu commands, stored records and drag
 * events, and reads the outcome mostly from the tab labels. Plant supplies a small tree of cells,
 * and Answers takes the place of the strip's dialogs, so that no prompt waits for a user. DropOn
 * plays a complete drag from this process. Two pictures, of the strip and of its menu, are saved
 * for viewing.
 */
#include "support/FakeDb.h"

#include "app/controls/DragFormats.h"
#include "app/controls/OneValueDialogs.h"
#include "common/NumericHelpers.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/Protocol.h"
#include "pages/GraphTabCtrl.h"
#include "pages/NoteTab.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString RenderPath(const char* name)
{
    // Nothing here creates the directory: if PVX_RENDER_DIR names one that does not exist, saving
    // the picture fails the test.
    return qEnvironmentVariable("PVX_RENDER_DIR", QDir::tempPath()) + "/" + name;
}

// Labels of the strip in tab order; "*" marks the active tab.
QString Labels(CGraphTabCtrl& tabs)
{
    QStringList labels;
    // The parentheses limit the choice to the prefix, so the label follows in either case, as in
    // "Preview|*Plot_3|+".
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        labels << (i == tabs.GetActiveTabIndex() ? "*" : "") + tabs.GetTabLabel(i);
    return labels.join('|');
}

// A plant of one point with cells of the given kinds (ids from 11).
struct Plant
{
    // The tests declare their Plant before the strip that uses db, so the strip is destroyed
    // first. point and cells are plain pointers into the tree and must not be used once it is
    // released.
    FakeDb db;
    CBranch* point = nullptr;
    std::vector<CDataCell*> cells;

    explicit Plant(std::initializer_list<int> kinds)
    {
        auto* root = new CBranch(&db, nullptr, kBranchPlain);
        root->Name = "Plant";
        point = new CBranch(&db, root, kBranchMeasPoint1D);
        point->Name = "Point";
        point->ID = 2;
        root->AddChild(point);
        int id = 11;
        for (int kind : kinds) {
            CDataCell* cell = CreateDataCell(kind, &db, point);
            cell->ID = id;
            // The number is raised only after the name is built, so ID and name agree: the first
            // cell has ID 11 and is called "Cell 11".
            cell->Name = QString("Cell %1").arg(id++);
            point->AddChild(cell);
            cells.push_back(cell);
        }
        db.TreeRoot.Reset(root);
    }
    ~Plant() { db.TreeRoot.Reset(nullptr); }
};

// The strip's answers as a script: names typed into the prompt in turn
// (an empty optional cancels), messages and questions recorded.
struct Answers
{
    // Answers are taken from the front. The entry "<cancel>" refuses one prompt, and so does an
    // empty list.
    QStringList typed;
    // An entry also carries the length limit between title and proposal, as in "Enter Name 15:
    // Plot_1".
    QStringList asked; // "title: proposal" of every prompt
    // Errors and questions share this list, each as "caption: text", in the order they appeared.
    QStringList shown;
    bool yes = false;

    // The callbacks keep a pointer to this object, so a copy of it would not be consulted, and it
    // has to exist whenever the strip asks something. Attaching again replaces callbacks that a
    // test has set in the meantime.
    void Attach(CGraphTabCtrl& tabs)
    {
        tabs.askName = [this](const QString& title, int maxLength, QString& text) {
            // Recorded before the answer is chosen, so cancelled prompts are listed too.
            asked << QString("%1 %2: %3").arg(title).arg(maxLength).arg(text);
            // Cancelling on an empty list matters for prompts that repeat until the name is good:
            // a script that is too short ends the loop instead of hanging the test.
            if (typed.isEmpty() || typed.front() == "<cancel>") {
                if (!typed.isEmpty())
                    typed.pop_front();
                return false;
            }
            text = typed.takeFirst();
            return true;
        };
        tabs.showError = [this](const QString& text, const QString& caption) { shown << caption + ": " + text; };
        tabs.askYesNo = [this](const QString& text, const QString& caption) {
            shown << caption + ": " + text;
            // Read when the question comes up, so a test can change its answer between two calls.
            return yes;
        };
    }
};

TEST(PageStripWidget, StartPagesInTheirOrder)
{
    const struct
    {
        bool preview, notes;
        const char* expected;
    } cases[] = {
        {false, false, "*+"},
        {true, false, "*Preview|+"},
        {false, true, "*Notes|+"},
        {true, true, "*Preview|Notes|+"},
    };
    for (const auto& c : cases) {
        // Each row gets a new strip. The first page becomes active in every case, even if that is
        // "+" itself.
        FakeDb db;
        CGraphTabCtrl tabs(&db);
        tabs.ShowStartPages(c.preview, c.notes);
        EXPECT_EQ(Labels(tabs), c.expected);
    }
}

TEST(PageStripWidget, NewPagesFromTheNewPageTabAndTheirNames)
{
    FakeDb db;
    CGraphTabCtrl tabs(&db);
    tabs.resize(700, 400);
    tabs.show();
    Answers answers;
    answers.Attach(tabs);
    tabs.ShowStartPages(true, false);

    // The click on "+" runs the real prompt: typed into and confirmed.
    tabs.askName = [&](const QString& title, int maxLength, QString& text) { return AskForString(title, maxLength, &tabs, text); };
    // The timer has to be set before the click. The click does not return while the modal prompt
    // is open, and the prompt's own event loop is what runs this lambda.
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<CEditInput*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), "Enter Name");
        EXPECT_EQ(prompt->Edit()->text(), "Plot_1") << "the proposal";
        prompt->Edit()->setText("Plot_3");
        // Closing the prompt ends its event loop and lets the mouse click below return.
        prompt->accept();
    });
    // Tab 1 is "+", since the fast view stands at 0.
    QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, {}, tabs.TabBar()->tabRect(1).center());
    EXPECT_EQ(Labels(tabs), "Preview|*Plot_3|+");
    EXPECT_EQ(tabs.GetActivePage()->GetPageFormat(), 1) << "a free page";

    // Puts the scripted prompt back in place of the real dialog.
    answers.Attach(tabs);
    answers.typed = {"Plot_1"};
    tabs.AddNewTab(true, 1);
    // "Plot_3" is open already, so the strip reports the error and asks a second time. That prompt
    // takes "Pumps" and, as checked below, again proposes Plot_2 and not the refused text.
    answers.typed = {"Plot_3", "Pumps"};
    tabs.AddNewTab(true, 1);
    EXPECT_EQ(answers.asked, (QStringList{"Enter Name 15: Plot_1", "Enter Name 15: Plot_2", "Enter Name 15: Plot_2"}))
        << "Plot_1 and Plot_3 open: Plot_2, and the proposal again after a taken name";
    EXPECT_EQ(answers.shown, (QStringList{"Error: Page with this name exists!"}));
    EXPECT_EQ(Labels(tabs), "Preview|Plot_3|Plot_1|*Pumps|+");

    answers.typed = {"<cancel>"};
    EXPECT_EQ(tabs.AddNewTab(true, 1), nullptr);
    EXPECT_EQ(tabs.GetTabCount(), 5) << "a cancelled prompt makes no page";

    // Without asking: the default format of the settings and its pattern.
    CTab* paper = tabs.AddNewTab(false, 0);
    EXPECT_EQ(paper->GetName(), "Report_1");
    // The page does not keep the 0 it was asked for but carries the format from the settings.
    EXPECT_EQ(paper->GetPageFormat(), GetUserSettings().ReportPageFormat);
}

TEST(PageStripWidget, RenameCloseAndMiddleClicks)
{
    FakeDb db;
    CGraphTabCtrl tabs(&db);
    tabs.resize(700, 400);
    tabs.show();
    Answers answers;
    answers.Attach(tabs);
    tabs.ShowStartPages(true, true);
    // The second argument is the tab position and the third the format. A page added this way does
    // not become active: the fast view keeps the star.
    CTab* motors = tabs.AddNewPage("Motors", 2, 1);
    tabs.AddNewPage("Pumps", 3, 1);
    // Called for its effect: the report page is created here, just before "+". FindReportTab, used
    // further down, only looks for it.
    tabs.GetReportTab();
    EXPECT_EQ(Labels(tabs), "*Preview|Notes|Motors|Pumps|Report|+");

    tabs.SetActivePage(motors);
    // The blanks ask again without a message, "Pumps" asks again with one, and "Motors", the
    // page's own name, ends the prompt with nothing changed.
    answers.typed = {"  ", "Pumps", "Motors"};
    tabs.RenameActivePage();
    EXPECT_EQ(answers.asked.size(), 3) << "blanks and a taken name ask again, the same name stops";
    EXPECT_EQ(answers.shown, (QStringList{"Error: Page with this name exists!"}));
    EXPECT_EQ(motors->GetName(), "Motors");
    answers.typed = {"Fans"};
    // The menu is set to the fast view while Motors is active, which shows that Rename goes by the
    // active page and not by the menu's tab.
    tabs.SetMenuTab(0);
    tabs.OnCommand(PageStrip::kCmdRename);
    EXPECT_EQ(motors->GetName(), "Fans") << "the menu's Rename acts on the active page";

    // Middle clicks leave the special pages alone.
    for (int special : {0, 1, 5})
        QTest::mouseClick(tabs.TabBar(), Qt::MiddleButton, {}, tabs.TabBar()->tabRect(special).center());
    EXPECT_EQ(tabs.GetTabCount(), 6);

    // Closing the active page before the report page: the report page is
    // passed over, the page before it becomes active.
    tabs.ActivateTab(3);
    // Pumps is at 3. Once it is closed the report page moves to 3 and is passed over, so Fans at 2
    // becomes active.
    QTest::mouseClick(tabs.TabBar(), Qt::MiddleButton, {}, tabs.TabBar()->tabRect(3).center());
    EXPECT_EQ(Labels(tabs), "Preview|Notes|*Fans|Report|+");

    // Unlike Rename, Close goes by the menu's tab. That is the fast view here, so the active page
    // Fans stays open as well.
    tabs.SetMenuTab(0);
    tabs.OnCommand(PageStrip::kCmdClose);
    EXPECT_EQ(tabs.GetTabCount(), 5) << "no Close for the fast view";
    tabs.CloseAllPages();
    EXPECT_EQ(Labels(tabs), "*Preview|Notes|+") << "passing over \"+\" and the notes page";
    EXPECT_EQ(tabs.FindReportTab(), nullptr) << "the report page closes too";
    tabs.ActivateTab(0);
    EXPECT_EQ(tabs.GetPage(2)->GetName(), "+");
}

TEST(PageStripWidget, StoredPagesOpenAndSave)
{
    Plant plant({DCK_Wideband});
    CGraphTabCtrl tabs(&plant.db);
    tabs.resize(700, 400);
    tabs.show();
    Answers answers;
    answers.Attach(tabs);
    tabs.ShowStartPages(true, false);

    // The fast view is no page to save: a record without pages.
    Protocol* saved = nullptr;
    // The strip creates the record and the caller has to delete it. Each call sets the pointer
    // anew, so the previous record must be deleted or handed to an owner first.
    tabs.BuildProtocol(&saved, false);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Tabs.GetCount(), 0);
    delete saved;

    // A template page without windows: ProtocolType 2 and no items.
    CTab* empty = tabs.AddNewPage("Layout", 1, 2);
    // BuildProtocol saves the active page, and AddNewPage alone would leave the fast view active.
    tabs.SetActivePage(empty);
    tabs.BuildProtocol(&saved, true);
    std::unique_ptr<Protocol> layout(saved);
    ASSERT_EQ(layout->Tabs.GetCount(), 1);
    EXPECT_EQ(layout->GetFirstTab()->ProtocolType, ProtocolTab::kTemplate);
    EXPECT_EQ(layout->GetFirstTab()->Items.GetCount(), 0);
    EXPECT_EQ(layout->GetFirstTab()->TabType, 2);
    EXPECT_EQ(layout->Name, "Layout");

    // A page with a graph, saved as a template and opened again: "(T)".
    CPageGraphWnd* graph = nullptr;
    // This fills the same page "Layout" that was saved empty above. The next record therefore
    // holds one item and still bears the name of an open page.
    empty->AddGraphForCell(plant.cells[0], &graph, QRect(10, 10, 300, 200));
    ASSERT_NE(graph, nullptr);
    tabs.BuildProtocol(&saved, true);
    std::unique_ptr<Protocol> withGraph(saved);
    EXPECT_EQ(withGraph->GetFirstTab()->Items.GetCount(), 1);

    // The stored name "Layout" meets the open page, so the strip has to ask. With No the call ends
    // before it changes anything.
    answers.yes = false;
    tabs.OpenProtocol(withGraph.get());
    EXPECT_EQ(answers.shown, (QStringList{"Warning: Page 'Layout' opened already.\nDo you want to close it?"}));
    EXPECT_EQ(Labels(tabs), "Preview|*Layout|+") << "No: nothing opened, nothing closed";

    answers.yes = true;
    tabs.OpenProtocol(withGraph.get());
    EXPECT_EQ(Labels(tabs), "*Layout (T)|Preview|+") << "Yes: the old page closed, the stored one at the front";
    CTab* opened = tabs.GetPage(0);
    EXPECT_TRUE(opened->IsTemplate());
    // The old page with its graph is gone by now, so this window can only come from the record's
    // item.
    EXPECT_EQ(opened->GetWindows().size(), 1u) << "built from its record";
    answers.typed = {"Layout 2"};
    tabs.RenameActivePage();
    // The page is still a template, but renaming changes its mark from (T) to (*).
    EXPECT_EQ(tabs.GetTabLabel(0), "Layout 2 (*)");

    Protocol none;
    tabs.OpenProtocol(&none);
    EXPECT_EQ(tabs.GetTabCount(), 3) << "a record without pages opens nothing";
}

TEST(PageStripWidget, AlarmIconsAreDiscs)
{
    FakeDb db;
    CGraphTabCtrl tabs(&db);
    // A new strip has its "+" page at once, and that tab serves here. Green is the middle byte, so
    // this colour reads the same whichever end red is stored at.
    tabs.SetTabAlarmIcon(0, 0x00FF00);
    const QImage icon = tabs.GetTabIconImage(0);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
    EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2), qRgba(0, 255, 0, 255)) << "fully opaque centre";
    // The point lies one row below the top in the middle column, on the rim of the disc. The
    // limits of 128 leave room for smoothed edges, where the values are neither full nor zero.
    const QRgb outline = icon.pixel(icon.width() / 2, 1);
    EXPECT_GT(qAlpha(outline), 128);
    EXPECT_LT(qGreen(outline), 128) << "the black outline on the disc's edge";
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    // One above 0xFFFFFF, the largest colour of 24 bits. It takes the icon away, both from the
    // stored picture and from the tab bar.
    tabs.SetTabAlarmIcon(0, 0x1000000);
    EXPECT_TRUE(tabs.GetTabIconImage(0).isNull());
    EXPECT_TRUE(tabs.TabBar()->tabIcon(0).isNull());
}

TEST(PageStripWidget, RendersTheStripAndItsTabMenu)
{
    Plant plant({DCK_Wideband});
    CGraphTabCtrl tabs(&plant.db);
    tabs.resize(720, 360);
    tabs.show();
    tabs.ShowStartPages(true, true);
    ProtocolTab record;
    record.Name = "Spectra";
    record.ProtocolType = ProtocolTab::kTemplate;
    record.TabType = ProtocolTab::kFree;
    Protocol stored;
    // The record on the stack is copied into a tab on the heap, because the list stores the
    // pointer it is given.
    auto* tab = new ProtocolTab;
    record.CopyTo(tab);
    stored.Tabs.Add(tab);
    tabs.OpenProtocol(&stored);
    // After the stored page went to the front, "+" is at 3. Inserting there puts Pumps before it
    // and makes 3 the index for the icon and the menu below.
    tabs.AddNewPage("Pumps", 3, 1);
    tabs.GetReportTab();
    tabs.SetTabAlarmIcon(3, 0x0000FF);
    tabs.ActivateTab(3);
    EXPECT_EQ(Labels(tabs), "Spectra (T)|Preview|Notes|*Pumps|Report|+");
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // strip.
    QApplication::processEvents();
    ASSERT_TRUE(tabs.grab().save(RenderPath("page_strip.png")));

    // The menu is built but not opened, so its entries can be read without an event loop. The
    // special pages get a null pointer instead of an empty menu.
    std::unique_ptr<QMenu> menu = tabs.MakeTabMenu(3);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Rename", "Print", "Clear", "Close All", "Close"}));
    EXPECT_EQ(tabs.MakeTabMenu(2), nullptr) << "the notes page has no menu";
    EXPECT_EQ(tabs.MakeTabMenu(5), nullptr) << "nor has \"+\"";
    // The menu was never shown, so it is fitted to its entries before the picture is taken.
    menu->adjustSize();
    ASSERT_TRUE(menu->grab().save(RenderPath("page_strip_menu.png")));
}

// A "TreeLB" drag of items of this process delivered to a page as the
// window system would: enter, move, drop.
int DropOn(QWidget* page, const std::vector<I_DB_TreeItem*>& items, QPoint at)
{
    // The payload carries a handle to this vector and not the items themselves, so the vector has
    // to live until the handle is removed at the end.
    std::vector<I_DB_TreeItem*> dragged = items;
    TreeLBPayload payload;
    payload.source = 0;
    payload.items = DragHandles::Add(&dragged);
    payload.count = std::int32_t(dragged.size());
    // CDragMimeData marks the drag as coming from this process. The test below shows that the same
    // bytes in a plain QMimeData are refused.
    CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB), EncodePayload(payload));
    QDragEnterEvent enter(at, Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &enter);
    QDragMoveEvent move(at, Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &move);
    // The result is 1 only if the page accepted both the move and the drop, so a page that takes a
    // drop it did not offer to take gives 0.
    const bool accepted = move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &drop);
    DragHandles::Remove(payload.items);
    return accepted && drop.isAccepted() ? 1 : 0;
}

TEST(PageStripWidget, DropsOnTheNewPageTabAndOnPages)
{
    // The formats are registered first, since their ids are looked up by every drop below.
    DragFormatRegistry::RegisterDragFormats();
    Plant plant({DCK_Wideband, DCK_Speed, DCK_Record});
    CGraphTabCtrl tabs(&plant.db);
    tabs.resize(800, 500);
    tabs.show();
    QApplication::processEvents();
    CTab* plus = tabs.GetPage(0);

    // A drop on "+": a new page of the default name and format gets the drop.
    EXPECT_EQ(DropOn(plus, {plant.cells[0], plant.cells[1]}, QPoint(50, 50)), 1);
    // The new page was inserted before "+", so it is now at 0. Without Ctrl each of the two cells
    // gets a window of its own.
    ASSERT_EQ(tabs.GetTabCount(), 2);
    CTab* page = tabs.GetPage(0);
    EXPECT_EQ(page->GetName(), "Report_1");
    EXPECT_EQ(page->GetWindows().size(), 2u);

    // A recording cell has no window; the drop still lays out the others.
    CTab* free = tabs.AddNewPage("Free", 1, 1);
    free->resize(800, 480);
    EXPECT_EQ(free->Drop(DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB), QByteArray(), 0, QPoint()), 0)
        << "a payload that does not decode";
    EXPECT_EQ(free->Drop(DragFormatRegistry::GetClipboardFormatId(kDragFormatRoute), QByteArray(), 0, QPoint()), 1)
        << "another format is ignored";
    std::vector<I_DB_TreeItem*> items{plant.cells[2]};
    TreeLBPayload payload{0, DragHandles::Add(&items), 1};
    const std::uint16_t tree = DragFormatRegistry::GetClipboardFormatId(kDragFormatTreeLB);
    // A recording cell is still a cell: the page offers a link and the drop returns 1, although no
    // window comes of it.
    EXPECT_EQ(free->DragOver(tree, EncodePayload(payload), 0, QPoint(10, 10)), kDropEffectLink);
    EXPECT_EQ(free->Drop(tree, EncodePayload(payload), kDropEffectLink, QPoint(10, 10)), 1);
    EXPECT_TRUE(free->GetWindows().empty()) << "a recording cell gives no graph";
    // The handle is still valid and stands for one item, so the wrong count alone is what makes
    // the drop return 0.
    payload.count = 2;
    EXPECT_EQ(free->Drop(tree, EncodePayload(payload), kDropEffectLink, QPoint(10, 10)), 0) << "a count that lies";
    DragHandles::Remove(payload.items);

    // The same bytes from another process name nothing here: refused untold.
    std::vector<I_DB_TreeItem*> mine{plant.cells[0]};
    // This handle is registered and its item could be shown. Only the plain QMimeData makes the
    // drag foreign, so a page that ignored the origin would open a window here.
    const TreeLBPayload local{0, DragHandles::Add(&mine), 1};
    QMimeData foreign;
    foreign.setData(DragFormatRegistry::MimeType(tree), EncodePayload(local));
    QDragMoveEvent foreignMove(QPoint(10, 10), Qt::LinkAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(free, &foreignMove);
    EXPECT_FALSE(foreignMove.isAccepted());
    QDropEvent foreignDrop(QPointF(10, 10), Qt::LinkAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(free, &foreignDrop);
    EXPECT_TRUE(free->GetWindows().empty());
    DragHandles::Remove(local.items);

    // A point without children gives no cells, and so the page refuses it already while the drag
    // is over it, unlike the recording cell above.
    auto* bare = new CBranch(&plant.db, plant.point, kBranchMeasPoint1D);
    plant.point->AddChild(bare);
    std::vector<I_DB_TreeItem*> branches{bare};
    TreeLBPayload noCells{0, DragHandles::Add(&branches), 1};
    EXPECT_EQ(free->DragOver(tree, EncodePayload(noCells), 0, QPoint(10, 10)), 0);
    EXPECT_EQ(free->Drop(tree, EncodePayload(noCells), kDropEffectLink, QPoint(10, 10)), 0)
        << "branches without cells";
    DragHandles::Remove(noCells.items);

    // Ctrl: one graph of all cells from x = 0 (left of a quarter).
    SetKeyStateHook([](ModifierKey key) { return key == ModifierKey::Ctrl; });
    // The flag is added with |= to keep the other bits of DbFlags.
    plant.cells[0]->DbFlags |= kCellFlagHasData;
    plant.cells[1]->DbFlags |= kCellFlagHasData;
    EXPECT_EQ(DropOn(free, {plant.cells[0], plant.cells[1]}, QPoint(100, 40)), 1);
    // Cleared right after the drop and before the next ASSERT, which could leave the test early.
    // Otherwise later tests would find Ctrl held down.
    SetKeyStateHook({});
    ASSERT_EQ(free->GetWindows().size(), 1u);
    // The page is 800 wide and a quarter of it is 200, so a drop at x = 100 starts at the left
    // edge. The top stays at the drop's y = 40.
    const QRect placed = free->GetWindows().front()->GetWindow()->geometry();
    EXPECT_EQ(placed.left(), 0);
    EXPECT_EQ(placed.top(), 40);
    // The cast relies on the window being a graph, which is what a Ctrl drop makes. Both cells are
    // in that one graph.
    EXPECT_EQ(static_cast<CPageGraphWnd*>(free->GetWindows().front())->GetGraphParams()->Cells.GetCount(), 2);
}

} // namespace
