/*
 * Checks that the routes pane of a database window lists the stored routes and that the state of
 * the route commands follows the selected row. The fixture opens the window on the sample database
 * and switches the pane on. The test expands one route and selects a route row and then a cell
 * row. Enabled asks the window for a command's state, so the selection must be set before it is
 * called.
 */
#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "app/IconTheme.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/DbNavCommands.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/RouteWnd.h"
#include "model/dbinterface/Route.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QImage>

namespace {

using dbwindowtest::RenderPath;

// The generated sample database in a database window, its routes pane shown.
class SampleRoutes : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion only returns from the function it is in, so without this wrapper a
        // failed base set-up would go on to build a window on a missing database.
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        SetUpIconTheme();
        saved = GetUserSettings().PreviewTab;
        GetUserSettings().PreviewTab = 0;
        GetUserSettings().TreeWndRelSize = 0.3f;
        window = std::make_unique<CDBChild>(db.get());
        window->resize(1000, 640);
        window->show();
        window->ShowRouteWindow(true);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was built on the raw pointer from db.get(), so it goes before the base class
        // cleans up.
        window.reset();
        GetUserSettings().PreviewTab = saved;
        dbtest::DbFolderTest::TearDown();
    }
    bool Enabled(int id)
    {
        bool enabled = false, checked = false;
        EXPECT_TRUE(window->OnUpdateCommand(id, enabled, checked)) << id;
        return enabled;
    }

    std::unique_ptr<CDBChild> window;
    int saved = 0;
};

TEST_F(SampleRoutes, TheRoutesPaneListsTheStoredRoutesAndEnablesTheRouteCommands)
{
    ASSERT_TRUE(window->IsRouteWindowShown());
    CRouteList* list = window->GetRouteWindow()->GetList();
    ASSERT_EQ(db->Routes.size(), 2u);
    ASSERT_EQ(list->Rows().RowCount(), 2);
    EXPECT_EQ(list->GetItemAt(0)->GetName(), QStringLiteral("North Plant weekly"));
    EXPECT_EQ(list->GetItemAt(1)->GetName(), QStringLiteral("South Plant monthly"));
    // Expanding puts the route's lines between the two routes: row 1 was the second route and is
    // now the first line under row 0.
    list->ExpandAll(list->GetItemAt(0));
    // Under the route the plant's first level with the root's name, then the
    // machines and points down to the cells.
    ASSERT_GT(list->Rows().RowCount(), 4);
    EXPECT_EQ(list->GetItemAt(1)->GetName(), QStringLiteral("PVX_2014\\North Plant"));
    EXPECT_EQ(list->GetItemAt(2)->GetName(), QStringLiteral("Pump P-101"));

    struct Case
    {
        int row;
        bool del, items, rename;
    };
    const int cellRow = 4; // Motor DE's first cell
    ASSERT_TRUE(static_cast<RouteItem*>(list->GetItemAt(cellRow))->IsCellLine());
    for (const Case& c : {Case{0, true, false, true}, Case{cellRow, false, true, false}}) {
        SCOPED_TRACE(c.row);
        // Each case needs exactly one selected row, or the row of the case before would still
        // count towards the command states.
        list->Rows().ClearSelection();
        list->Rows().SetRowSelected(c.row, true);
        EXPECT_TRUE(Enabled(DbNavCmd::RouteNew));
        EXPECT_EQ(Enabled(DbNavCmd::RouteDelete), c.del);
        EXPECT_EQ(Enabled(DbNavCmd::RouteDeleteItems), c.items);
        EXPECT_EQ(Enabled(DbNavCmd::RouteRename), c.rename);
    }
    list->Rows().ClearSelection();
    list->Rows().SetRowSelected(cellRow, true);
    QCoreApplication::processEvents();
    const QString picture = RenderPath(tmp.path(), "route_pane_dbwindow.png");
    ASSERT_TRUE(window->grab().save(picture));
    EXPECT_FALSE(QImage(picture).isNull());
}

} // namespace
