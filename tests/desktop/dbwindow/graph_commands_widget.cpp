// The ribbon's graph and page commands on the real database window over the
// sample database: they reach the active graph window and the active page.
#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "app/controls/OneValueDialogs.h"
#include "dbwindow/DBChild.h"
#include "graph_windows/GraphWnd.h"
#include "model/DataCell.h"
#include "model/dbinterface/GraphParams.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTimer>

#include <limits>

namespace {

using dbwindowtest::FindItem;
using dbwindowtest::WaitIdle;
using dbwindowtest::kSampleName;

// Fixture with a shown database window, one active generated page and the acceleration waveform
// cell of Motor DE. The tests pass numeric command ids to the window itself, so each check covers
// the route from the window down to the active graph or page.
class GraphCommands : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function. This wrapper also ends this
        // one, so the window is not built on a database that was not set up.
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        cUserGlobalSettings& s = GetUserSettings();
        // The order here must match the indices in TearDown: 0 PreviewTab, 1 AutoGenItemSummary, 2
        // DisplayDataList.
        saved = {s.PreviewTab, s.AutoGenItemSummary, s.DisplayDataList};
        s.PreviewTab = 0;
        s.AutoGenItemSummary = 0;
        s.DisplayDataList = 0;
        window = std::make_unique<CDBChild>(db.get());
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        tabs = window->GetGraphPane()->GetTabCtrl();
        page = tabs->CreateGeneratedPage(QStringLiteral("Commands"), 0);
        ASSERT_NE(page, nullptr);
        tabs->SetActivePage(page);
        QCoreApplication::processEvents();
        // The cast gives null both for a path that is not found and for an item that is no data
        // cell, so one assertion covers both.
        motor = dynamic_cast<CDataCell*>(FindItem(
            db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Acceleration waveform"}));
        ASSERT_NE(motor, nullptr);
    }
    void TearDown() override
    {
        // The window was built on the raw pointer from db, so it must go before the base teardown.
        window.reset();
        cUserGlobalSettings& s = GetUserSettings();
        s.PreviewTab = saved[0];
        s.AutoGenItemSummary = saved[1];
        s.DisplayDataList = saved[2];
        dbtest::DbFolderTest::TearDown();
    }
    // Returns null when no window was made, so callers assert the result. The checks inside are
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    CGraphWnd* AddTimeWindow()
    {
        auto* params = new GraphParams;
        params->AddCell(motor);
        CPageGraphWnd* item = nullptr;
        EXPECT_TRUE(page->CreateGraphWnd(params, &item, QRect(0, 0, 500, 300)));
        CGraphWnd* graph = item ? item->GetGraphWindow() : nullptr;
        EXPECT_TRUE(graph && WaitIdle(graph));
        return graph;
    }
    // Both flags start as false, so an id that OnUpdateCommand leaves untouched counts as
    // disabled.
    bool Enabled(int id)
    {
        bool enabled = false;
        bool checked = false;
        window->OnUpdateCommand(id, enabled, checked);
        return enabled;
    }

    std::unique_ptr<CDBChild> window;
    CGraphTabCtrl* tabs = nullptr;
    CTab* page = nullptr;
    CDataCell* motor = nullptr;
    std::array<int, 3> saved{};
};

TEST_F(GraphCommands, TheActiveWindowsOwnAnswersEnableTheCommands)
{
    // No graph window: nothing for the graph commands but the page-wide ones.
    EXPECT_FALSE(Enabled(33549));
    EXPECT_FALSE(Enabled(33876));
    CGraphWnd* graph = AddTimeWindow();
    ASSERT_NE(graph, nullptr);
    // The answers below are those of a loaded window, so the data must be there first.
    ASSERT_TRUE(graph->HasData());
    struct Case
    {
        int id;
        bool enabled;
    };
    const Case cases[] = {
        {33549, true},  // horizontal grid
        {33556, true},  // single cursor
        {33691, true},  // zoom
        {33876, true},  // min/max
        {33627, false}, // band view: spectra only
        {33352, false}, // trend limits: trends only
        {33231, false}, // enter speed: spectra only
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;

    EXPECT_TRUE(window->OnCommand(33549));
    EXPECT_EQ(graph->GetParams()->ViewParams.Grid, 2);
    // Runs on the grid that the command before left at 2, so the expected 3 holds for this order.
    EXPECT_TRUE(window->OnCommand(33550));
    EXPECT_EQ(graph->GetParams()->ViewParams.Grid, 3);
}

// One id does both moves: the first call maximises and the second restores, so the starting state
// is asserted first.
TEST_F(GraphCommands, MinMaxMaximisesAndRestores)
{
    CGraphWnd* graph = AddTimeWindow();
    ASSERT_NE(graph, nullptr);
    ASSERT_FALSE(graph->IsMaximised());
    EXPECT_TRUE(window->OnCommand(33876));
    EXPECT_TRUE(graph->IsMaximised());
    EXPECT_TRUE(window->OnCommand(33876));
    EXPECT_FALSE(graph->IsMaximised());
}

TEST_F(GraphCommands, TextAndTimeBoxesLandOnTheActivePage)
{
    // The free layout that follows the window takes no boxes.
    ASSERT_EQ(page->GetPageFormat(), 1);
    EXPECT_FALSE(Enabled(33212));
    // The command returns true although no box is added: the result tells that it was handled, not
    // that the page changed.
    EXPECT_TRUE(window->OnCommand(33212));
    EXPECT_TRUE(page->GetWindows().empty());

    CTab* sheet = tabs->AddNewPage(QStringLiteral("Sheet"), 0, 2);
    ASSERT_NE(sheet, nullptr);
    tabs->SetActivePage(sheet);
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->GetPageFormat(), 1);
    // Counted before the commands, so the check does not depend on the new page starting empty.
    const size_t before = sheet->GetWindows().size();
    EXPECT_TRUE(Enabled(33212));
    EXPECT_TRUE(Enabled(33213));
    EXPECT_TRUE(window->OnCommand(33212));
    EXPECT_TRUE(window->OnCommand(33213));
    EXPECT_EQ(sheet->GetWindows().size(), before + 2);
}

TEST_F(GraphCommands, NewPageTakesTheFirstFreeNameWithoutAsking)
{
    bool asked = false;
    // Stands in for the name prompt and answers as a cancel. If the command asked at all, the flag
    // would show it.
    tabs->askName = [&asked](const QString&, int, QString&) {
        asked = true;
        return false;
    };
    const int before = tabs->GetTabCount();
    for (int made = 1; made <= 2; ++made) {
        EXPECT_TRUE(window->OnCommand(33381));
        ASSERT_EQ(tabs->GetTabCount(), before + made);
        CTab* active = tabs->GetActivePage();
        ASSERT_NE(active, nullptr);
        EXPECT_FALSE(active->GetName().isEmpty());
        // If the name were shared with an earlier tab, the lookup could return that one instead.
        EXPECT_EQ(tabs->FindTabByName(active->GetName()), active); // the name is its own
    }
    EXPECT_FALSE(asked);
}

// Runs answer on the next modal dialog as soon as it is shown.
template <typename Dialog, typename Answer>
void AnswerNextDialog(Answer answer)
{
    // A modal dialog blocks its caller, so the answer is set up before the command runs. The timer
    // then fires inside the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before the answer runs, so it cannot run twice. The deletion is deferred
            // because the timer is still in its own signal here.
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

TEST_F(GraphCommands, DateIntervalDialogSetsTheSkipIntervalOnlyOnOk)
{
    cUserGlobalSettings& s = GetUserSettings();
    const TimeValueRange before = s.NextMachDateInt;
    for (const bool ok : {false, true}) {
        // Clears what the previous pass left, so a cancelled dialog must leave both ends at 0.
        s.NextMachDateInt = TimeValueRange{};
        QString title;
        AnswerNextDialog<DateIntervalDlg>([ok, &title](DateIntervalDlg& dialog) {
            title = dialog.windowTitle();
            dialog.FromBox()->setChecked(true);
            dialog.FromDate()->setDate(QDate(2020, 1, 1));
            dialog.ToBox()->setChecked(false);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
        EXPECT_TRUE(window->OnCommand(33965));
        // The title is filled in by the answer, so this also proves that the dialog opened.
        EXPECT_EQ(title, QStringLiteral("Date interval"));
        EXPECT_EQ(s.NextMachDateInt.From != 0.0, ok) << ok;
        // Cancel keeps the preset; OK stores the open end.
        EXPECT_EQ(s.NextMachDateInt.To, ok ? std::numeric_limits<double>::max() : 0.0) << ok;
    }
    // The fixture does not save this setting, so the test puts it back itself.
    s.NextMachDateInt = before;
}

} // namespace
