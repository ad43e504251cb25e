// Time-waveform windows on a page of the sample database's window: the picture
// of two windows (views 1 and 3), the page's stacking moves, Tab between the
// windows, time hand-over and the data-list binding.
#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "dbwindow/DBChild.h"
#include "dbwindow/LBDataList.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/GraphWndTime.h"
#include "model/DataCell.h"
#include "model/dbinterface/GraphParams.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>


namespace {

using dbwindowtest::FindItem;
using dbwindowtest::WaitIdle;
using dbwindowtest::kSampleName;

// Fixture for time windows on one active generated page, with two waveform cells from different
// plants. The settings that shape the windows are pinned, so the expected counts and moves do not
// depend on the user's own values.
class GraphWindows : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        cUserGlobalSettings& s = GetUserSettings();
        // Seven values, restored by index in TearDown, so both lists must keep the same order.
        saved = {s.PreviewTab, s.AutoGenItemSummary, s.AlignTime, s.DisplayDataList, s.StackedGraphCnt,
                 s.StackedGraphColumnCnt, s.TimeViewType};
        s.PreviewTab = 0;
        s.AutoGenItemSummary = 0;
        // Off, so that a window's own move does not reach the others until a test turns it on.
        s.AlignTime = 0;
        s.DisplayDataList = 1;
        // This is where the four canvases of a window in view 3 come from.
        s.StackedGraphCnt = 4;
        s.StackedGraphColumnCnt = 1;
        s.TimeViewType = 1;
        s.TreeWndRelSize = 0.25f;
        window = std::make_unique<CDBChild>(db.get());
        window->resize(1400, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        tabs = window->GetGraphPane()->GetTabCtrl();
        page = tabs->CreateGeneratedPage(QStringLiteral("Waveforms"), 0);
        ASSERT_NE(page, nullptr);
        tabs->SetActivePage(page);
        QCoreApplication::processEvents();
        // Null for a missing path as well as for an item of another type. Both cells are asserted
        // together below.
        motor = dynamic_cast<CDataCell*>(FindItem(
            db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Acceleration waveform"}));
        gear = dynamic_cast<CDataCell*>(FindItem(
            db->TreeRoot.Get(), {"South Plant", "Gearbox G-401", "Input shaft", "Acceleration waveform"}));
        ASSERT_TRUE(motor && gear);
    }
    void TearDown() override
    {
        // Goes first, while the database it was built on and its pinned settings are still in
        // place.
        window.reset();
        cUserGlobalSettings& s = GetUserSettings();
        s.PreviewTab = saved[0];
        s.AutoGenItemSummary = saved[1];
        s.AlignTime = saved[2];
        s.DisplayDataList = saved[3];
        s.StackedGraphCnt = saved[4];
        s.StackedGraphColumnCnt = saved[5];
        s.TimeViewType = saved[6];
        dbtest::DbFolderTest::TearDown();
    }
    // A time window of the cell in view at the rectangle, its first pass done.
    CPageGraphWnd* Add(CDataCell* cell, int view, const QRect& rect, bool wait = true)
    {
        // The view type is set before the window is created, so the window starts in that view.
        // Tests that look only at stacking or focus pass wait as false and skip the loading.
        auto* params = new GraphParams;
        params->AddCell(cell);
        params->ViewParams.ViewType = view;
        CPageGraphWnd* item = nullptr;
        EXPECT_TRUE(page->CreateGraphWnd(params, &item, rect));
        EXPECT_TRUE(item && item->GetGraphWindow());
        if (wait && item && item->GetGraphWindow()) {
            EXPECT_TRUE(WaitIdle(item->GetGraphWindow()));
        }
        return item;
    }
    // An unchecked cast, right only for items made by Add from the two waveform cells. The item
    // must not be null.
    static GraphWnd_Time* Time(CPageGraphWnd* item) { return static_cast<GraphWnd_Time*>(item->GetGraphWindow()); }

    std::unique_ptr<CDBChild> window;
    CGraphTabCtrl* tabs = nullptr;
    CTab* page = nullptr;
    CDataCell* motor = nullptr;
    CDataCell* gear = nullptr;
    std::array<int, 7> saved{};
};

TEST_F(GraphWindows, PageOfTwoTimeWindowsInViewsOneAndThree)
{
    // The page is split into halves. With a client width of 1000, each window would be 500 wide
    // and the second would start at 500.
    const QSize client = page->GetClientSize();
    CPageGraphWnd* single = Add(motor, 1, QRect(0, 0, client.width() / 2, client.height()));
    CPageGraphWnd* stacked = Add(gear, 3, QRect(client.width() / 2, 0, client.width() / 2, client.height()));
    ASSERT_TRUE(single && stacked);
    EXPECT_EQ(Time(single)->GetViewType(), 1);
    EXPECT_EQ(Time(stacked)->GetViewType(), 3);
    EXPECT_EQ(Time(single)->GetCanvases().size(), 1u);
    EXPECT_EQ(Time(stacked)->GetCanvases().size(), 4u) << "StackedGraphCnt records";
    EXPECT_TRUE(Time(single)->GetCaption().contains(QStringLiteral("Motor DE")));
    EXPECT_TRUE(Time(stacked)->GetCaption().contains(QStringLiteral("Input shaft")));
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // The variable redirects the picture to a folder that outlasts the test; without it, the
    // picture goes to the temporary folder.
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    ASSERT_TRUE(shot.save((dir.isEmpty() ? tmp.path() : QString::fromLocal8Bit(dir)) + "/time_windows_page.png"));
    // The page's own picture holds both windows.
    QImage sheet(client, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before anything is painted on it.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QString title;
    // Besides painting, DrawTo hands back the title, which must equal the caption on screen.
    EXPECT_TRUE(single->DrawTo(&painter, QRect(0, 0, client.width() / 2, client.height()), QRect(), &title, 0));
    painter.end();
    EXPECT_EQ(title, Time(single)->GetCaption());
}

TEST_F(GraphWindows, StackingMovesOfListsOfOneToThreeWindows)
{
    // The list starts as A B C (A at the bottom); a window runs the command.
    struct Case
    {
        int count;
        int mover;
        int command;
        const char* after;
    };
    // The fields are count, mover, command and resulting order. In {3, 0, kCmdMoveToFront, "BCA"}
    // window A leaves the bottom of A B C and is appended on top.
    const Case cases[] = {
        {3, 2, kCmdMoveToBack, "CAB"},   {3, 0, kCmdMoveToBack, "ABC"},   // at the back already
        {3, 0, kCmdMoveToFront, "BCA"},  {3, 1, kCmdMoveBackward, "BAC"},
        {3, 0, kCmdMoveBackward, "ABC"}, // the first stays first
        {3, 2, kCmdMoveForward, "ABC"},  // the last stays last
        {3, 1, kCmdMoveForward, "ACB"},  // next to last: appended
        {3, 0, kCmdMoveForward, "BAC"},  {2, 0, kCmdMoveForward, "BA"},
        {2, 1, kCmdMoveToBack, "BA"},    {1, 0, kCmdMoveToFront, "A"},
        {1, 0, kCmdMoveBackward, "A"},   {1, 0, kCmdMoveForward, "A"},
    };
    for (const Case& c : cases) {
        page->ClearPage();
        // Delivers the pending deletions now, so no widget of the previous case is left among the
        // page's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<CPageGraphWnd*> made;
        for (int i = 0; i < c.count; ++i)
            made.push_back(Add(i % 2 ? gear : motor, 1, QRect(20 * i, 20 * i, 300, 200), false));
        // A move that changes nothing, such as sending the bottom window to the back, still counts
        // as handled.
        EXPECT_TRUE(Time(made[size_t(c.mover)])->OnCommand(c.command));
        std::string order;
        // Turns the page's list into letters by comparing pointers: the window made first is A,
        // the second B, the third C.
        for (ITabWnd* w : page->GetWindows())
            for (int i = 0; i < c.count; ++i)
                if (w == made[size_t(i)])
                    order += char('A' + i);
        EXPECT_EQ(order, c.after) << c.count << " windows, " << char('A' + c.mover) << " runs " << c.command;
        // The widgets are stacked in list order: the last is on top.
        const QObjectList stack = page->children();
        for (size_t i = 1; i < page->GetWindows().size(); ++i)
            EXPECT_LT(stack.indexOf(page->GetWindows()[i - 1]->GetWindow()),
                      stack.indexOf(page->GetWindows()[i]->GetWindow()));
    }
}

TEST_F(GraphWindows, TabWalksThePageAndWrapsSpaceGoesToTheTree)
{
    CPageGraphWnd* only = Add(motor, 1, QRect(0, 0, 300, 200), false);
    // Sends the key straight to the widget, so the test does not depend on the desktop's keyboard
    // input.
    auto tab = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    Time(only)->setFocus();
    tab(Time(only));
    EXPECT_EQ(page->GetFocusedWindow(), only) << "the only window keeps the focus";
    CPageGraphWnd* second = Add(gear, 1, QRect(300, 0, 300, 200), false);
    // The target is looked up again for each key, because the key before may have moved the focus.
    tab(QApplication::focusWidget());
    EXPECT_EQ(page->GetFocusedWindow(), second);
    tab(QApplication::focusWidget());
    EXPECT_EQ(page->GetFocusedWindow(), only) << "wraps to the first";
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(QApplication::focusWidget(), &space);
    QWidget* focus = QApplication::focusWidget();
    // On failure the message names the class of the widget that has the focus instead of the tree.
    EXPECT_TRUE(focus && qobject_cast<CDBTree*>(focus)) << (focus ? focus->metaObject()->className() : "none");
}

TEST_F(GraphWindows, TimeGoesToTheOtherWindowsButNotBackToTheSender)
{
    CPageGraphWnd* a = Add(motor, 1, QRect(0, 0, 300, 200));
    CPageGraphWnd* b = Add(gear, 1, QRect(300, 0, 300, 200));
    double ta = 0.0, tb = 0.0;
    ASSERT_TRUE(Time(a)->GetTime(ta));
    ASSERT_TRUE(Time(b)->GetTime(tb));
    // Both show their latest record; move a back by a few records first.
    Time(a)->SetTime(ta - 100.0 * 86400000.0);
    double moved = 0.0;
    // Read back instead of calculated, because the window may settle on a record near the
    // requested time.
    ASSERT_TRUE(Time(a)->GetTime(moved));
    ASSERT_LT(moved, ta);
    // Asks for 200 days before b's time with a as the sender, so only b may move.
    EXPECT_TRUE(CTab::BroadcastTime(page->GetWindows(), tb - 200.0 * 86400000.0, a));
    double aAfter = 0.0, bAfter = 0.0;
    ASSERT_TRUE(Time(a)->GetTime(aAfter));
    ASSERT_TRUE(Time(b)->GetTime(bAfter));
    EXPECT_EQ(aAfter, moved) << "the sender is skipped";
    EXPECT_LT(bAfter, tb);
    EXPECT_FALSE(CTab::BroadcastTime(page->GetWindows(), tb, nullptr));
    // With AlignTime a window's own move reaches the other.
    GetUserSettings().AlignTime = 1;
    Time(a)->SyncTime();
    ASSERT_TRUE(Time(b)->GetTime(bAfter));
    // The window shows records of its own cell, whose times need not equal those of the other, so
    // eight days of difference are allowed.
    EXPECT_NEAR(bAfter, aAfter, 8.0 * 86400000.0);
}

TEST_F(GraphWindows, TheDataListFollowsTheClickedWindowAndLetsGoWhenItCloses)
{
    CPageGraphWnd* item = Add(motor, 1, QRect(0, 0, 300, 200));
    GraphWnd_Time* time = Time(item);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 10), time->mapToGlobal(QPointF(100, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A press on the window is what binds the data list to it. This needs the list to be
    // displayed, as set in SetUp.
    QApplication::sendEvent(time, &press);
    EXPECT_EQ(window->GetDataList()->GetBoundGraph(), time);
    EXPECT_EQ(window->GetDataList()->GetCell(), motor);
    EXPECT_GE(window->GetDataList()->GetSelectedRow(), 0) << "the row of the window's time";
    // The close box.
    QPointer<CPageGraphWnd> gone(item);
    // The box is hit 20 pixels from the right edge and 8 from the top.
    const QPoint box(time->width() - 20, 8);
    QMouseEvent close(QEvent::MouseButtonPress, QPointF(box), time->mapToGlobal(QPointF(box)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(time, &close);
    // The list must let go at once, before the deferred deletions below run, or it would be left
    // with a pointer to a deleted window.
    EXPECT_EQ(window->GetDataList()->GetBoundGraph(), nullptr);
    EXPECT_TRUE(page->GetWindows().empty());
    // Two rounds, so that an object whose deletion is posted during the first is gone as well
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "the page item goes with its window";
}

} // namespace
