/*
 * Starts the program object on a generated set of folders and checks the main frame from outside:
 * ribbon, database windows, tree, hand-over of files, route and online tabs, instrument windows
 * and the window list. One fixture does the start and the end for all tests but the last, so a
 * test begins with a frame, the sample database registered and its window open. The database
 * registry and theMainFrame are shared by the whole process, so the fixture also checks that the
 * end of the program clears theMainFrame. Tests drive the frame by ribbon tabs, numeric command
 * ids or direct calls, then read the result back from the frame, the ribbon or the registry.
 * Pictures are written only when PVX_RENDER_DIR is set.
 */
#include "AppTestFolders.h"

#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/WQTApp.h"
#include "app/WindowListDlg.h"
#include "dbwindow/DBChild.h"
#include "db/DbRegistry.h"
#include "route_collector_widgets/K8100InstrumentWnd.h"
#include "db/DbSqlite.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "tree/DBTree.h"
#include "tree/TreeFilter.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

namespace {

// The same text serves as registered name, window title, root row name and default database name,
// so the tests compare all four with it.
const QString kSample = QStringLiteral("PVX_2014");

// A start of the real program on the generated sample, unattended.
class MainFrameStart : public testing::Test
{
protected:
    // The folders must exist and the database window kind must be registered before InitInstance,
    // because the start already opens the sample's window.
    void SetUp() override
    {
        ASSERT_TRUE(folders.Make());
        RegisterDbWindow();
        app = std::make_unique<CWQTApp>(QStringList{"PVX2014", "--exit-after-start"});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(theMainFrame, nullptr);
        frame = theMainFrame;
    }
    void TearDown() override
    {
        // A fatal failure in SetUp skips the test body but not TearDown, so app can still be null
        // here.
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        // Checked before app is destroyed: it is ExitInstance that has to clear the pointer. From
        // here on the fixture's frame pointer must not be used.
        EXPECT_EQ(theMainFrame, nullptr);
        app.reset();
    }

    // Puts a copy of the sample file at path, making its folder first. The result is empty when
    // the copy fails, and QFile::copy does not overwrite, so a second copy to the same path fails
    // too.
    QString CopySample(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        return QFile::copy(folders.program + "/data/demoDbBckp.wqd", path) ? path : QString();
    }

    // Members are destroyed in reverse order, so the folders are declared first to go last.
    apptest::TestFolders folders;
    std::unique_ptr<CWQTApp> app;
    // Borrowed from theMainFrame, not owned; valid from a successful SetUp to ExitInstance.
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameStart, ShowsTheRibbonAndOpensTheSampleDatabase)
{
    CMyMFCRibbonBar* ribbon = frame->GetRibbon();
    ASSERT_NE(ribbon, nullptr);
    QStringList tabs;
    for (int i = 0; i < ribbon->GetTabCount(); ++i)
        tabs << ribbon->GetTabText(i);
    // Online is counted here although its tab is hidden for this database, so GetTabCount and
    // GetTabText cover hidden tabs as well.
    EXPECT_EQ(tabs, (QStringList{"Tree", "Graph", "Report", "Route", "Online", "Tools", "Help"}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("PVX 2014")));

    I_Db* db = FindRegisteredDb(kSample);
    ASSERT_NE(db, nullptr);
    // The cast also checks the kind of window: a missing child and a child of another class both
    // end at the next assertion.
    auto* window = dynamic_cast<CDBChild*>(frame->FindDbChild(db));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), kSample);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(frame->GetMdiChildCount(), 1);
    // The tree shows the sample's plants under the root, the root row selected.
    CDBTree* tree = window->GetTree();
    // One root plus two plants make three rows, so the branches below the plants are still closed
    // after the start. The row count is asserted because GetItemAt is used on rows 0 and 1
    // afterwards.
    ASSERT_EQ(tree->Rows().RowCount(), 3);
    I_TreeItem* root = tree->GetItemAt(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetName(), kSample);
    ASSERT_EQ(root->GetChildCount(), 2u);
    EXPECT_EQ(tree->GetItemAt(1)->GetName(), QStringLiteral("North Plant"));
    EXPECT_EQ(tree->GetItemAt(1)->GetLevel(), 1);
    EXPECT_EQ(tree->GetCaretItem(), root);
    EXPECT_TRUE(tree->IsItemSelected(root));
    // The sample is the default database, and the only one: no database list.
    EXPECT_EQ(GetDefaultDbName(), kSample);
    EXPECT_EQ(ribbon->GetSubItemCount(RibbonRole::DatabaseList), 0);
    EXPECT_EQ(ribbon->GetSubItemCount(RibbonRole::CursorType), 10);
    EXPECT_EQ(ribbon->GetSubItemCount(RibbonRole::GraphType), 16);
    EXPECT_GT(ribbon->GetSubItemCount(RibbonRole::Templates), 0);
    // Commands with a handler are enabled; the tile commands need two children.
    frame->UpdateCommandStates();
    EXPECT_TRUE(ribbon->FindAction(33315)->isEnabled());
    EXPECT_FALSE(ribbon->FindAction(33834)->isEnabled());

    // The pictures a user sees, for looking at (into PVX_RENDER_DIR when set).
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    // Lets pending layout and paint events run, so that the picture shows the finished frame.
    QApplication::processEvents();
    const QPixmap picture = frame->grab();
    EXPECT_FALSE(picture.isNull());
    if (!renderDir.isEmpty())
        picture.save(renderDir + QStringLiteral("/mainframe.png"));
    ASSERT_TRUE(ribbon->SetActiveCategory(CMainFrame::TabGraph));
    QApplication::processEvents();
    if (!renderDir.isEmpty())
        frame->grab().save(renderDir + QStringLiteral("/mainframe_graph.png"));

    // The about window over the frame: its picture, the version line below the middle.
    CInfoDlg about(-1, frame);
    // The dialog is never executed here, so InitDialog is called directly before size and title
    // are read.
    ASSERT_TRUE(about.InitDialog());
    EXPECT_EQ(about.size(), QSize(480, 208));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    if (!renderDir.isEmpty())
        about.grab().save(renderDir + QStringLiteral("/about.png"));
}

TEST_F(MainFrameStart, OpensHandedOverFilesUnderFreeNames)
{
    I_Db* sample = FindRegisteredDb(kSample);
    ASSERT_NE(sample, nullptr);
    // A registered "plant" elsewhere: the handed-over plant.wqd gets "plant(2)".
    auto* other = new DB_SQLite(QStringLiteral("plant"), GetDbErrorSink());
    // No file is created at this path. Registering the name is enough to make "plant" taken, which
    // is all the test needs.
    other->SetDbFilePath(folders.root + "/elsewhere/plant.wqd");
    RegisterDb(other);
    const QString plant = CopySample(folders.root + "/hand/plant.wqd");
    ASSERT_FALSE(plant.isEmpty());

    struct Case
    {
        QString text;
        int windows;
        const char* defaultDb;
    };
    // The order matters, because each case starts from the state the one before left. The windows
    // go 1, 1, 2, 2, 2: the missing file and the folder open nothing, the first plant adds one to
    // the sample's window, and the last two cases add none.
    const Case cases[] = {
        {folders.root + "/hand/missing.wqd", 1, "PVX_2014"},
        {folders.root + "/hand", 1, "PVX_2014"},
        {plant, 2, "plant(2)"},
        // The same path again: its window comes to the front, nothing new.
        {plant, 2, "plant(2)"},
        // Empty: only brings the frame to the front.
        {QString(), 2, "plant(2)"},
    };
    for (const Case& c : cases) {
        // Names the handed-over text in a failure, as all cases share the same two checks.
        SCOPED_TRACE(c.text.toStdString());
        frame->OnHandOff(c.text);
        EXPECT_EQ(frame->GetMdiChildCount(), c.windows);
        // Only a successful opening moves the default; after the two failing cases it is still the
        // sample.
        EXPECT_EQ(GetDefaultDbName().toStdString(), std::string(c.defaultDb));
    }
    I_Db* opened = FindRegisteredDb(QStringLiteral("plant(2)"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(frame->FindDbChild(opened), nullptr);
    // The sample, the hand-registered "plant" and the opened "plant(2)" make three, while only two
    // have windows: being registered does not mean being open.
    EXPECT_EQ(GetRegisteredDbs().size(), 3u);
    // The path differs from the copied file only in the case of its extension. The result 0 is the
    // same as for the broken file in the next test.
    EXPECT_EQ(frame->OpenDatabaseFile(folders.root + "/hand/plant.WQD"), 0);

    // Three registered: the Open button lists them, and an entry opens its database.
    ASSERT_EQ(frame->UpdateDatabaseList(), 3);
    // The entries have consecutive ids, one for each registered database: 57616 for the first,
    // 57616 + 2 = 57618 for the third.
    EXPECT_EQ(frame->GetRibbon()->GetSubItemIds(RibbonRole::DatabaseList), (std::vector<int>{57616, 57617, 57618}));
}

TEST_F(MainFrameStart, FailedOpeningKeepsTheEarlierDefault)
{
    // A registered file that is no database: found by its path, fails to open.
    const QString broken = folders.root + "/broken.wqd";
    {
        // The inner block closes the file, so its bytes are on disk before the program tries to
        // open it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file of 4096 times the letter x cannot begin with the header SQLite expects, so it
        // exists but is no database.
        f.write(QByteArray(4096, 'x'));
    }
    auto* db = new DB_SQLite(QStringLiteral("broken"), GetDbErrorSink());
    db->SetDbFilePath(broken);
    RegisterDb(db);
    // The default is checked after the failed opening to show that it was either left alone or put
    // back, and that no half-opened window stays behind.
    EXPECT_EQ(frame->OpenDatabaseFile(broken), 0);
    EXPECT_EQ(GetDefaultDbName(), kSample);
    EXPECT_EQ(frame->FindDbChild(db), nullptr);
}

TEST_F(MainFrameStart, RouteTabSwapsThePanesAndBack)
{
    CMyMFCRibbonBar* ribbon = frame->GetRibbon();
    auto* window = dynamic_cast<CDBChild*>(frame->FindDbChild(FindRegisteredDb(kSample)));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ribbon->SetActiveCategory(CMainFrame::TabRoute));
    EXPECT_TRUE(window->IsRouteWindowShown());
    // The placement is kept while the route window is shown, and the check for a maximized window
    // further down shows that it is used again on leaving the tab.
    EXPECT_TRUE(window->HasStoredPlacement());
    ASSERT_TRUE(ribbon->SetActiveCategory(CMainFrame::TabGraph));
    EXPECT_FALSE(window->IsRouteWindowShown());
    EXPECT_TRUE(window->isMaximized());
    // The sample is no online database: its window keeps the online tab hidden.
    EXPECT_FALSE(ribbon->SetActiveCategory(CMainFrame::TabOnline));
    // Hiding the shown online tab makes the tree tab active.
    EXPECT_EQ(frame->ShowOnlineCategory(true), 1);
    // Succeeds now, while the same call failed before ShowOnlineCategory(true). That function
    // returns 1 for showing and for hiding here, so its result does not tell which of the two is
    // in force.
    ASSERT_TRUE(ribbon->SetActiveCategory(CMainFrame::TabOnline));
    EXPECT_EQ(frame->ShowOnlineCategory(false), 1);
    EXPECT_EQ(ribbon->GetActiveTab(), CMainFrame::TabTree);
    EXPECT_FALSE(ribbon->SetActiveCategory(CMainFrame::TabOnline));
}

TEST_F(MainFrameStart, RouteTabOpensOneCollectorWindow)
{
    // Command 32867 needs a registered maker to open its window, so this comes before the command
    // is sent.
    RegisterK8100InstrumentWindows();
    ASSERT_TRUE(frame->GetRibbon()->SetActiveCategory(CMainFrame::TabRoute));
    frame->OnCommand(32867);
    CMyChildFrame* instrument = frame->FindInstrumentWindow();
    ASSERT_NE(instrument, nullptr);
    EXPECT_TRUE(dynamic_cast<CK8100InstrumentWnd*>(instrument));
    EXPECT_EQ(instrument->windowTitle(), QStringLiteral("K8100 - Sondo M"));
    // While it is open the instrument commands open no second one.
    const size_t children = frame->GetMdiChildren().size();
    // Compared with the count taken just before, because the sample's own window is among the
    // children too.
    frame->OnCommand(32868);
    EXPECT_EQ(frame->GetMdiChildren().size(), children);
    // No maker knows the analysers here: nothing opens for them.
    delete instrument;
    // The first window is deleted beforehand; otherwise an open instrument window alone would
    // explain why nothing opens.
    frame->OnCommand(32865);
    EXPECT_EQ(frame->FindInstrumentWindow(), nullptr);
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    frame->OnCommand(32867);
    // Opening works again after the delete, so the frame holds on to no trace of the first window
    // that would block a second.
    ASSERT_NE(frame->FindInstrumentWindow(), nullptr);
    QCoreApplication::processEvents();
    if (!folder.isEmpty())
        frame->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/mainframe_route_tab.png"));
}

TEST_F(MainFrameStart, FilterButtonShowsWhetherTheFilterIsOn)
{
    CMyMFCRibbonBar* ribbon = frame->GetRibbon();
    auto* window = dynamic_cast<CDBChild*>(frame->FindDbChild(FindRegisteredDb(kSample)));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetTree()->GetFilter(), nullptr);
    // The button's picture is brought up to date by UpdateCommandStates, so it is called after
    // each change of the filter and before the picture is read: 15 for off, 14 for on.
    frame->UpdateCommandStates();
    EXPECT_EQ(ribbon->GetRoleImage(RibbonRole::Filter), 15);
    window->GetTree()->GetFilter()->SetActive(true);
    frame->UpdateCommandStates();
    EXPECT_EQ(ribbon->GetRoleImage(RibbonRole::Filter), 14);
    EXPECT_FALSE(ribbon->SetRoleImage(RibbonRole::Filter, 14)); // unchanged: not redrawn
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!renderDir.isEmpty())
        ribbon->grab().save(renderDir + QStringLiteral("/ribbon_filter_on.png"));
    window->GetTree()->GetFilter()->SetActive(false);
    frame->UpdateCommandStates();
    EXPECT_EQ(ribbon->GetRoleImage(RibbonRole::Filter), 15);
}

TEST_F(MainFrameStart, WindowListActivatesClosesAndArranges)
{
    QMdiArea* area = frame->GetMdiArea();
    for (const char* title : {"First", "Second"}) {
        auto* child = new QMdiSubWindow;
        // With this attribute, closing a child also deletes it, but only later, through a deferred
        // delete event.
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWindowTitle(QString::fromLatin1(title));
        area->addSubWindow(child);
        child->show();
        // Activating each child in turn fixes the order the list is checked for: First, then
        // Second, so Second comes out on top and the sample last.
        area->setActiveSubWindow(child);
    }
    // Every child's window menu leads to the list.
    bool inMenu = false;
    for (QAction* action : area->activeSubWindow()->systemMenu()->actions())
        inMenu = inMenu || action->text() == QStringLiteral("&Windows...");
    EXPECT_TRUE(inMenu);

    std::vector<int> commands;
    // The dialog passes arrange commands to this callback. Here they are only recorded, so the
    // windows are not really arranged.
    CWindowListDlg dialog(area, [&commands](int id) { commands.push_back(id); });
    // Shown without exec(), which would block the test until the dialog closes.
    dialog.show();
    QListWidget* list = dialog.GetList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Second")); // most recently active first
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("First"));
    EXPECT_EQ(list->item(2)->text(), kSample);
    EXPECT_TRUE(dialog.GetButton("activate")->isEnabled());

    // Two selected: no single window to activate, both can be closed.
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    EXPECT_FALSE(dialog.GetButton("activate")->isEnabled());
    EXPECT_TRUE(dialog.GetButton("close")->isEnabled());
    QTest::mouseClick(dialog.GetButton("close"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), kSample);
    // Carries out the deferred deletes of the two closed children. The list is already down to one
    // entry before this, but the frame's own count is checked only once the windows are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->GetMdiChildCount(), 1);

    for (const char* name : {"cascade", "tileHorizontally", "tileVertically"})
        QTest::mouseClick(dialog.GetButton(name), Qt::LeftButton);
    EXPECT_EQ(commands, (std::vector<int>{RibbonCmd::Cascade, RibbonCmd::TileHorizontal, RibbonCmd::TileVertical}));

    list->clearSelection();
    EXPECT_FALSE(dialog.GetButton("close")->isEnabled());
    list->item(0)->setSelected(true);
    QTest::mouseClick(dialog.GetButton("activate"), Qt::LeftButton);
    // As exec() was not used, the outcome is read from result(): activating a window also ends the
    // dialog.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(area->activeSubWindow()->windowTitle(), kSample);
    const QString renderDir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!renderDir.isEmpty())
        dialog.grab().save(renderDir + QStringLiteral("/window_list.png"));
}

TEST(MainFrameStartup, MissingEnglishFileEndsWithAFailureCode)
{
    // Works without the fixture, whose SetUp demands a successful InitInstance, while this start
    // has to fail.
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make(true, false));
    CWQTApp app(QStringList{"PVX2014", "--exit-after-start"});
    // Run gives the exit code a caller of the program would see, here 2, and no frame may be left
    // after it.
    EXPECT_EQ(app.Run(), 2);
    EXPECT_EQ(theMainFrame, nullptr);
}

} // namespace
