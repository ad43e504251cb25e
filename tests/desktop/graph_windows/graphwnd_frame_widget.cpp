// The graph window base on a recording page: frame pixels, close box, sizing,
// maximising, keys, page sync, the worker's messages, saving and the teardown.
#include "GraphWndTestKit.h"
#include "support/FakeDb.h"

#include "graph/Canvas.h"
#include "graph/Cursors.h"

#include "graph_windows/GraphWndRules.h"
#include "model/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include "graph_windows/GraphMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using graphkit::FakePage;

// A counter outside the window, so it can still be read after a window has been deleted. SetUp
// sets it back to zero for each test of the fixture.
int g_cursorBarRebuilds = 0;

// Logs what the base asks of a kind into its page's log.
class RecordingWnd : public CGraphWnd
{
public:
    // The window keeps a bare pointer to the page and its overrides write to the page's log, so
    // the page has to outlive the window. The tests delete the window before the page goes.
    RecordingWnd(FakePage* page, I_Db* db = nullptr) : CGraphWnd(nullptr, db, page), m_page(page), m_cell(nullptr, nullptr)
    {
    }
    // StopWorker is called here because the overrides and m_cell still exist at this point. In the
    // base destructor both would already be gone.
    ~RecordingWnd() override { StopWorker(); }

    // Saves nothing and reports success. A "save" in the log therefore shows only that the base
    // decided to save, and at which point of the closing.
    bool SaveChanges() override
    {
        m_page->Log("save");
        return true;
    }
    void RebuildCursorBar() override { ++g_cursorBarRebuilds; }
    // A fixed text that differs from the caption given in SetUp, so reading it back proves that
    // this override ran.
    void UpdateCaption() override { SetCaption(QStringLiteral("updated")); }
    // Logs first and then runs the base version, so the entry comes before whatever the base does
    // to the page.
    void SendTimeToPage() override
    {
        m_page->Log("sendTime");
        CGraphWnd::SendTimeToPage();
    }
    // The time is written even when hasTime is false. Only the return value tells the caller that
    // there is none.
    bool GetTime(double& time) override
    {
        time = 1234.0;
        return hasTime;
    }
    // The cell is a member, so the pointer is good only as long as the window lives and must not
    // be deleted by the caller.
    CDataCell* GetCurrentCell() override { return hasCell ? &m_cell : nullptr; }
    // Keeps the key and its canvas in two parallel lists, one entry in each per call.
    void OnGraphKey(int key, int, unsigned, IGraph* canvas) override
    {
        keys.push_back(key);
        canvases.push_back(canvas);
    }

    bool hasTime = true;
    bool hasCell = true;
    std::vector<int> keys;
    std::vector<IGraph*> canvases;

protected:
    // Only logs, which gives the teardown test the place of this step among the others.
    void DestroyCanvases() override { m_page->Log("canvases"); }

private:
    FakePage* m_page;
    CDataCell m_cell;
};

// One visible page with one 300 x 200 window on it. The user settings are shared by the whole
// process, so they are saved, set to known values and put back around each test.
class Frame : public testing::Test
{
protected:
    void SetUp() override
    {
        cUserGlobalSettings& s = GetUserSettings();
        // The order here is the index order TearDown reads: 0 is AlignTime, 1 is DisplayDataList,
        // 2 is AutoSwitchRibbTab. Change both places together.
        saved = {s.AlignTime, s.DisplayDataList, s.AutoSwitchRibbTab};
        s.AlignTime = 0;
        s.DisplayDataList = 1;
        s.AutoSwitchRibbTab = 0;
        page.show();
        window = new RecordingWnd(&page);
        window->setGeometry(20, 30, 300, 200);
        window->SetCaption(QStringLiteral("Plant\\Fan\\Wave"));
        window->show();
        // Qt reports hasFocus() only inside the active window, so without this the focus checks
        // would fail whatever the code did.
        QApplication::setActiveWindow(&page);
        // Zeroed last, so that rebuilds caused by creating and showing the window do not count.
        g_cursorBarRebuilds = 0;
    }
    void TearDown() override
    {
        // The QPointer is null if a test has already let the window be deleted, and deleting null
        // does nothing. The page is a member of the fixture and is destroyed only after this.
        delete window.data();
        cUserGlobalSettings& s = GetUserSettings();
        s.AlignTime = saved[0];
        s.DisplayDataList = saved[1];
        s.AutoSwitchRibbTab = saved[2];
    }
    // The point is in the target's own coordinates. sendEvent delivers the press before it
    // returns, so a test can check the result on the next line.
    void Press(QWidget* target, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, target->mapToGlobal(point), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    void DoubleClick(QWidget* target, QPoint point)
    {
        QMouseEvent click(QEvent::MouseButtonDblClick, point, target->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &click);
    }
    void Key(QWidget* target, int key)
    {
        // Only Space carries a text. The other keys reach the window with their key code alone.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &press);
    }

    FakePage page;
    QPointer<RecordingWnd> window;
    std::array<int, 3> saved{};
};

// Checks single pixels of the painted frame, with and without focus. The points are window
// coordinates and match the rectangles checked by the frame rules: client from (4, 26), close box
// from x = 256 to 295.
TEST_F(Frame, FocusedAndUnfocusedColoursAtFixedPixels)
{
    struct Case
    {
        bool focused;
        QColor fill, outline;
    };
    const Case cases[] = {
        {false, QColor(0xDD, 0xE7, 0xF5), QColor(0x80, 0x80, 0x80)},
        {true, QColor(0x85, 0xB6, 0xF6), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        if (c.focused)
            window->setFocus();
        else
            page.setFocus();
        // Lets the focus change and the repaint it asks for run before the picture is taken.
        QCoreApplication::processEvents();
        ASSERT_EQ(window->hasFocus(), c.focused);
        const QImage shot = window->grab().toImage();
        // The points below hold only for an image of one pixel per window unit. A scaled screen
        // would give a larger image, and this stops the test before misleading colour failures.
        ASSERT_EQ(shot.size(), QSize(300, 200));
        EXPECT_EQ(shot.pixelColor(0, 100), c.outline) << c.focused;       // left outline
        EXPECT_EQ(shot.pixelColor(2, 100), c.fill) << c.focused;          // left frame
        EXPECT_EQ(shot.pixelColor(150, 198), c.fill) << c.focused;        // bottom frame
        EXPECT_EQ(shot.pixelColor(240, 12), c.fill) << c.focused;         // caption strip, right of its text
        EXPECT_EQ(shot.pixelColor(262, 3), QColor(0xC7, 0x51, 0x51)) << c.focused; // close box
        EXPECT_EQ(shot.pixelColor(276, 11), QColor(Qt::white)) << c.focused;        // the cross's centre
        EXPECT_EQ(shot.pixelColor(256, 12), c.outline) << c.focused;      // the box's outline
    }
    // The caption text sits at the top left of its box, in black.
    const QImage shot = window->grab().toImage();
    // Counts dark pixels instead of comparing letters, so the test does not depend on the font.
    // The focused fill has a gray value of about 175, far above the limit of 80, and the scan
    // starts at x = 4, clear of the black outline.
    int dark = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 4; x < 60; ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 10);
}

// Closes through a real press on the box while the focus is elsewhere, then compares the whole
// log, so a missing, extra or reordered teardown step fails.
TEST_F(Frame, CloseBoxClosesWithoutFocusAndTearsDownInOrder)
{
    // Saving on close needs the right, so without this scope "save" could be absent from the log.
    graphkit::RightScope right(true);
    page.setFocus();
    // Makes this window the one the page is bound to, which gives the teardown something to
    // unbind.
    page.bound = window;
    page.log.clear();
    ASSERT_FALSE(window->hasFocus());
    Press(window, QPoint(270, 10));
    EXPECT_TRUE(window->IsTornDown());
    // The save has to come before the canvases are destroyed, and the page lets go of the window
    // before either.
    const std::vector<std::string> expected = {"unbind", "save", "remove", "alarmIcon", "canvases"};
    EXPECT_EQ(page.log, expected);
    // The window goes once the event loop deletes it; a second close does nothing.
    window->CloseWindow();
    EXPECT_EQ(page.log.size(), expected.size());
    // Qt handles a deferred delete only at certain loop levels, so the test asks for that event
    // type by name instead of relying on processEvents().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(Frame, PressOnTheCaptionBringsToTopAndFocusesWithoutClosing)
{
    // This sibling covers the whole window and is raised above it, so the press has a stacking
    // order to change.
    auto* other = new QWidget(&page);
    other->setGeometry(0, 0, 400, 400);
    other->show();
    other->raise();
    page.setFocus();
    // (100, 10) is in the caption strip, well left of the close box that starts at x = 256.
    Press(window, QPoint(100, 10));
    EXPECT_FALSE(window->IsTornDown());
    EXPECT_TRUE(window->hasFocus());
    // Qt keeps child widgets in stacking order, the topmost last, so the last child is the one in
    // front.
    EXPECT_EQ(page.children().last(), window.data()) << "raised above its sibling";
    EXPECT_TRUE(page.Logged("showGraph")) << "a caption click binds the data list";
    delete other;
}

TEST_F(Frame, NeverSmallerThanItsMinimumAndCaptionDoubleClickMaximises)
{
    // A resize below the limits is not refused but clipped: 40 x 20 becomes the minimum width and
    // height.
    window->resize(40, 20);
    EXPECT_EQ(window->size(), QSize(kGraphMinWidth, kGraphMinHeight));
    // Back to a known rectangle, because the restore further down is compared with exactly these
    // numbers.
    window->setGeometry(20, 30, 300, 200);

    DoubleClick(window, QPoint(100, 10));
    EXPECT_TRUE(window->IsMaximised());
    EXPECT_EQ(window->geometry(), page.rect());
    EXPECT_TRUE(page.Logged("store"));
    // The log is not cleared between the two double clicks. The missing entry here is what proves
    // that the later "restack" came from the restore.
    EXPECT_FALSE(page.Logged("restack"));
    DoubleClick(window, QPoint(100, 10));
    EXPECT_FALSE(window->IsMaximised());
    EXPECT_EQ(window->geometry(), QRect(20, 30, 300, 200));
    EXPECT_TRUE(page.Logged("restack")) << "a restore restacks the page";
    // Maximised the close box runs from the frame's top.
    DoubleClick(window, QPoint(100, 10));
    const QImage shot = window->grab().toImage();
    // When maximised, the box starts at y = 4. At 30 pixels from the right edge, y = 2 is still
    // frame and y = 6 is already box, above the arms of the cross.
    EXPECT_NE(shot.pixelColor(page.width() - 30, 2), QColor(0xC7, 0x51, 0x51));
    EXPECT_EQ(shot.pixelColor(page.width() - 30, 6), QColor(0xC7, 0x51, 0x51));
}

TEST_F(Frame, TabAndSpaceBeforeTheFocusChainOtherKeysToTheKind)
{
    auto* canvas = new QWidget(window->GetClientWidget());
    // StrongFocus includes tab focus, so Qt's own chain has somewhere to go if the window does not
    // take the Tab key first.
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->show();
    // The canvas cases below expect the same log entries as the window itself, and the keys are
    // sent to the canvas, not to the window.
    window->AdoptCanvasWidget(canvas);
    struct Case
    {
        QWidget* target;
        int key;
        const char* logged; // null: the kind's key handler
    };
    const Case cases[] = {
        {window, Qt::Key_Tab, "focusNext"},
        {window, Qt::Key_Space, "plantTree"},
        {canvas, Qt::Key_Tab, "focusNext"},
        {canvas, Qt::Key_Space, "plantTree"},
        {window, Qt::Key_Right, nullptr},
        {window, Qt::Key_A, nullptr},
    };
    for (const Case& c : cases) {
        c.target->setFocus();
        // Cleared after setFocus, since gaining the focus writes ribbon entries to the same log.
        page.log.clear();
        window->keys.clear();
        window->canvases.clear();
        Key(c.target, c.key);
        if (c.logged) {
            EXPECT_EQ(page.log, std::vector<std::string>{c.logged}) << c.key;
            EXPECT_TRUE(window->keys.empty());
            EXPECT_TRUE(c.target->hasFocus()) << "Qt's focus chain did not move it";
        } else {
            EXPECT_EQ(window->keys, std::vector<int>{c.key});
            // A key pressed on the frame belongs to no graph, so the kind gets a null canvas and
            // has to cope with it.
            EXPECT_EQ(window->canvases, std::vector<IGraph*>{nullptr});
        }
    }
}

TEST_F(Frame, SyncTimeFollowsAlignTimeAndTheDataList)
{
    struct Case
    {
        int align, list;
        bool sends, selects;
    };
    // The two settings act independently: AlignTime decides on sending the time, DisplayDataList
    // on selecting the row. With {1, 0} the time is sent and no row is selected.
    const Case cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        GetUserSettings().AlignTime = c.align;
        GetUserSettings().DisplayDataList = c.list;
        page.log.clear();
        page.times.clear();
        window->SyncTime();
        EXPECT_EQ(page.Logged("sendTime"), c.sends) << c.align << c.list;
        EXPECT_EQ(page.Logged("selectRow"), c.selects) << c.align << c.list;
    }
    // Without a time nothing is selected.
    window->hasTime = false;
    // Both settings are still 1 from the last case, so only the missing time can keep the row from
    // being selected.
    page.log.clear();
    window->SyncTime();
    EXPECT_FALSE(page.Logged("selectRow"));
    // A hidden data list is never touched by clicks.
    GetUserSettings().DisplayDataList = 0;
    window->SyncDataList();
    EXPECT_FALSE(page.Logged("showGraph"));
}

TEST_F(Frame, CursorGoesToThePageOnlyWhileItIsOn)
{
    // The off case runs first because the log is not cleared in between. An entry from the on case
    // would hide a wrong broadcast.
    EXPECT_FALSE(window->SendCursorToPage(0, 5.0));
    EXPECT_FALSE(page.Logged("broadcastCursor"));
    EXPECT_TRUE(window->SendCursorToPage(1, 5.0));
    EXPECT_TRUE(page.Logged("broadcastCursor"));
}

TEST_F(Frame, WorkerMessagesArriveQueuedAndAreDroppedOnceTheWindowIsGone)
{
    window->PostDataReady();
    // Must be checked before the event loop runs. A direct call would already have counted 1 here.
    EXPECT_EQ(g_cursorBarRebuilds, 0) << "queued, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(g_cursorBarRebuilds, 1);
    window->PostScalesReady();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->GetCaption(), QStringLiteral("updated"));

    // 1225 empties the cursor bar.
    ASSERT_TRUE(window->CreateCursorBar());
    // The cursor lives on the stack and goes at the end of the test body, before TearDown deletes
    // the window. The bar has been emptied by then.
    CCursorDynamic cursor;
    ASSERT_TRUE(window->GetCursorBar().AddValX(&cursor, true, QStringLiteral("1"), QString(), QString()));
    window->PostClearCursorBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->GetCursorBar().GetItemCount(), 0);

    // Posted, then the window closes and goes before the loop runs.
    window->PostDataReady();
    // Closes with the message still in the queue, so the message finds a window that is already
    // torn down. The count has to stay at 1.
    window->CloseWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(g_cursorBarRebuilds, 1) << "torn down: dropped";
    auto* second = new RecordingWnd(&page);
    second->PostDataReady();
    // Here the window is deleted outright, without a close, while its message is waiting. The
    // file-wide counter is what makes the outcome visible afterwards.
    delete second;
    QCoreApplication::processEvents();
    EXPECT_EQ(g_cursorBarRebuilds, 1) << "deleted: dropped";
}

TEST_F(Frame, ShiftAndMiddleButtonDragCentreTheWindowOnThePointer)
{
    struct Case
    {
        unsigned flags;
        bool moves;
    };
    // Shift and the middle button must both be down. An additional Ctrl does not matter, and
    // either one alone leaves the window where it is.
    const Case cases[] = {
        {kFlagShift | kFlagMiddleButton, true},
        {kFlagShift | kFlagMiddleButton | kFlagCtrl, true},
        {kFlagMiddleButton, false},
        {kFlagShift | kFlagLeftButton, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same place, since a case that moves the window would shift the
        // client area for the next.
        window->setGeometry(20, 30, 300, 200);
        // A point of the client area: (10, 10) there is (34, 66) on the page.
        static_cast<IGraphWnd*>(window.data())->OnCanvasMouseMove(c.flags, 10, 10);
        // 20 + 4 + 10 = 34 and 30 + 26 + 10 = 66 give the pointer on the page. Taking off half of
        // 300 x 200 puts the corner at (-116, -34), so the window may leave the page to the top
        // left.
        EXPECT_EQ(window->pos(), c.moves ? QPoint(34 - 150, 66 - 100) : QPoint(20, 30)) << c.flags;
        EXPECT_EQ(window->size(), QSize(300, 200));
    }
}

TEST_F(Frame, StackingCommandsGoToThePage)
{
    // The digit in the log is the stacking mode handed to the page: 0 front, 1 back, 2 backward, 3
    // forward.
    const std::pair<int, const char*> cases[] = {
        {kCmdMoveToBack, "zorder1"}, {kCmdMoveToFront, "zorder0"}, {kCmdMoveBackward, "zorder2"},
        {kCmdMoveForward, "zorder3"}};
    for (auto [command, logged] : cases) {
        page.log.clear();
        EXPECT_TRUE(window->OnCommand(command));
        EXPECT_EQ(page.log, std::vector<std::string>{logged});
    }
    // A command that is not handled returns false and leaves it to the caller.
    EXPECT_FALSE(window->OnCommand(33555));
}

TEST_F(Frame, AMenuOfDataIsShownAndItsChoiceRunsAsACommand)
{
    CGraphMenu stacking;
    stacking.AppendItem(QStringLiteral("Move To Front"), kCmdMoveToFront);
    stacking.AppendItem(QStringLiteral("Move To Back"), kCmdMoveToBack, false, true, false);
    CGraphMenu menu;
    menu.AppendItem(QStringLiteral("Checked"), 1, true, true, true);
    menu.AppendSeparator();
    menu.AppendSubmenu(QStringLiteral("Page"), stacking);
    QStringList seen;
    // Once the menu is up: read it, then choose the submenu's first item.
    QTimer::singleShot(0, [&] {
        // Runs inside TrackMenu, which does not return while the popup is open. That is why the
        // timer is set before the call.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        for (QAction* action : popup->actions())
            seen << (action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        QMenu* sub = popup->actions().last()->menu();
        ASSERT_NE(sub, nullptr);
        // The flags of AppendItem are enabled, has a check state, checked. "Move To Back" was
        // added with enabled false.
        EXPECT_FALSE(sub->actions()[1]->isEnabled());
        sub->actions()[0]->trigger();
        // Closing the popup ends the wait in TrackMenu. The choice has been triggered before that,
        // so it is known when TrackMenu returns.
        popup->close();
    });
    page.log.clear();
    EXPECT_TRUE(window->TrackMenu(menu, window->mapToGlobal(QPoint(50, 50))));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Checked*"), QStringLiteral("-"), QStringLiteral("Page")}));
    // (The focus coming back after the popup refreshes the ribbon too.)
    EXPECT_EQ(std::count(page.log.begin(), page.log.end(), std::string("zorder0")), 1);
    EXPECT_FALSE(page.Logged("zorder1"));
}

TEST_F(Frame, FocusSwitchesTheRibbonOnlyWhenAsked)
{
    for (int autoSwitch : {0, 1}) {
        GetUserSettings().AutoSwitchRibbTab = autoSwitch;
        // Takes the focus away first, so that the window really gains it in the second round too.
        page.setFocus();
        page.log.clear();
        window->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(page.Logged("ribbonGraph"), autoSwitch == 1);
        EXPECT_TRUE(page.Logged("ribbonItems"));
    }
}

// A database whose view-only flag the test sets.
class ViewOnlyDb : public FakeDb
{
public:
    bool IsViewOnly() override { return viewOnly; }
    // Off by default; set it before the window is closed, as the close is when it matters.
    bool viewOnly = false;
};

// Runs all eight combinations through a real close. Only flag on, view-only off and right given
// leads to a save.
TEST(FrameSaving, SavesOnCloseOnlyWhenAllowed)
{
    for (int flag = 0; flag < 2; ++flag)
        for (int viewOnly = 0; viewOnly < 2; ++viewOnly)
            for (int right = 0; right < 2; ++right) {
                FakePage page;
                ViewOnlyDb db;
                db.viewOnly = viewOnly;
                graphkit::RightScope scope(right);
                auto* window = new RecordingWnd(&page, &db);
                window->SetSaveOnClose(flag);
                window->CloseWindow();
                EXPECT_EQ(page.Logged("save"), flag && !viewOnly && right) << flag << viewOnly << right;
                // Deletes at once instead of waiting for the event loop, because the page and the
                // database go at the end of this round.
                delete window;
            }
    // Without a database only the flag and the right count.
    FakePage page;
    graphkit::RightScope scope(true);
    auto* window = new RecordingWnd(&page);
    // SetSaveOnClose was not called for this window, so the save also shows that the flag starts
    // switched on.
    window->CloseWindow();
    EXPECT_TRUE(page.Logged("save"));
    delete window;
}

} // namespace
