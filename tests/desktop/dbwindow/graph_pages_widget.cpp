/*
 * Checks what the tree's selection and commands leave on the page strip of a real database window
 * over the sample database. Most tests select an item with GoToItem, let the tree or a page build
 * its windows, and compare the result, often as one line of text for the whole strip. The fixture
 * owns the window, and the tab control is a raw pointer into it, valid until TearDown. The global
 * user settings are shared state, so they are set before the window is built and restored after it
 * is gone. Further tests cover the cell dialog's pages, a template layout and the picture library.
 */
#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "dbwindow/DBChild.h"
#include "celldlg/CellOnline.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/DataCellRoute.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"
#include "pages/TabItems.h"
#include "tree/ImageDialogs.h"
#include "model/dbinterface/Image.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/Protocol.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QImage>
#include <QMessageBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

namespace {

using dbwindowtest::FindItem;
using dbwindowtest::RenderPath;
using dbwindowtest::kSampleName;

// "name:windows" of every tab in strip order; "*" marks the active one.
QString Strip(CGraphTabCtrl* tabs)
{
    // The "+" tab counts as a page too. A strip with one active page of one window reads "*Wb -
    // VEL:1 +:0".
    QStringList list;
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CTab* page = tabs->GetPage(i);
        list << QString("%1%2:%3").arg(i == tabs->GetActiveTabIndex() ? "*" : "", page->GetName())
                    .arg(page->GetWindows().size());
    }
    return list.join(' ');
}

// The generated sample database in a database window with its settings.
class SamplePages : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        cUserGlobalSettings& s = GetUserSettings();
        // TearDown restores by index, so a new entry needs the same place in both lists.
        saved = {s.PreviewTab, s.AutoGenItemSummary, s.AlignTime};
        s.PreviewTab = 1;
        s.AutoGenItemSummary = 0;
        s.TreeWndRelSize = 0.3f;
        // Built after the settings above, so that it starts with them.
        window = std::make_unique<CDBChild>(db.get());
        window->resize(1200, 760);
        window->show();
        QCoreApplication::processEvents();
        tabs = window->GetGraphPane()->GetTabCtrl();
    }
    void TearDown() override
    {
        // Destroyed before the settings are put back and before the base teardown, since it was
        // built on the raw database pointer.
        window.reset();
        cUserGlobalSettings& s = GetUserSettings();
        s.PreviewTab = saved[0];
        s.AutoGenItemSummary = saved[1];
        s.AlignTime = saved[2];
        dbtest::DbFolderTest::TearDown();
    }
    void Save(const QString& name)
    {
        // Lets pending layout and paint events run, so the picture shows the finished state.
        QCoreApplication::processEvents();
        const QString picture = RenderPath(tmp.path(), name);
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(window->grab().save(picture));
        // Reading the file back proves that it holds a picture that can be decoded.
        EXPECT_FALSE(QImage(picture).isNull());
    }

    std::unique_ptr<CDBChild> window;
    CGraphTabCtrl* tabs = nullptr;
    std::array<int, 3> saved{};
};

TEST_F(SamplePages, ItemSummaryOfTheRootFillsOnePagePerKindAndQuantity)
{
    // PrepareTabs works from the current selection, so the item is selected first.
    window->GetTree()->GoToItem(db->TreeRoot.Get());
    window->GetTree()->PrepareTabs();
    // Twelve pages with one window each, the first one active, and the "+" tab at the end.
    EXPECT_EQ(Strip(tabs),
              "*Wb - VEL:1 Dmd-Wb - ACC:1 Speed:1 Spec - VEL:1 Time - ACC:1 Orbit - DISP:1 Order - VEL:1 APS - DISP:1 "
              "KRYL - VEL:1 Centln - DISP:1 PShift:1 Img:1 +:0")
        << "static cells share one window; the spectra share their display unit";
    CTab* wideband = tabs->FindTabByName("Wb - VEL");
    ASSERT_NE(wideband, nullptr);
    EXPECT_TRUE(wideband->IsGenerated());
    // An unchecked cast: it relies on the first window of this page being a graph.
    auto* graph = static_cast<CPageGraphWnd*>(wideband->GetWindows().front());
    EXPECT_EQ(graph->GetGraphParams()->Cells.GetCount(), 7);
    EXPECT_GE(graph->GetReloadCount(), 2) << "loaded when made and rescaled as the active page";
    int colour = 0;
    // A colour uses 24 bits at most. The value just above, 0x1000000, is the one that clears a tab
    // icon in TabIconsAreDiscsWithAnOutline.
    wideband->GetAlarmColor(&colour);
    EXPECT_LE(colour, 0xFFFFFF) << "the pump's defect gives the page an alarm colour";
    EXPECT_FALSE(tabs->GetTabIconImage(tabs->FindTab(wideband)).isNull());
    Save("item_summary.png");

    // A second summary of one point refills pages by name and closes the rest.
    window->GetTree()->GoToItem(FindItem(db->TreeRoot.Get(), {"South Plant", "Compressor C-301", "Inboard"}));
    // Five of the twelve names come up again for this point and keep their pages; the other seven
    // pages are closed.
    window->GetTree()->PrepareTabs();
    EXPECT_EQ(Strip(tabs), "*Wb - VEL:1 Speed:1 Order - VEL:1 Centln - DISP:1 PShift:1 +:0");
}

TEST_F(SamplePages, ItemSummaryWithoutDataSaysSo)
{
    I_DB_TreeItem* point = FindItem(db->TreeRoot.Get(), {"North Plant", "Fan F-201"});
    ASSERT_NE(point, nullptr);
    // A measuring point with no cells below it, which is the case the summary has to report.
    CBranch* empty = new CBranch(db.get(), point, kBranchMeasPoint1D);
    empty->Name = "New point";
    point->AddChild(empty);
    ASSERT_TRUE(empty->SaveToDb());
    // The branch joined the model after the window was built, so the tree is reloaded before the
    // branch is selected.
    window->GetTree()->Reload();
    window->GetTree()->GoToItem(empty);
    window->GetTree()->PrepareTabs();
    QCoreApplication::processEvents();
    // PrepareTabs has already returned, so the message does not block: it is found as an open
    // child of the window and closed by hand.
    QMessageBox* box = window->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Not found Data Cells with Data!");
    EXPECT_EQ(box->windowTitle(), "Info");
    box->close();
    // Only the "+" tab is left, so the failed summary adds no empty page.
    EXPECT_EQ(Strip(tabs), "*+:0");
}

TEST_F(SamplePages, FastViewFollowsTheSelectionOfPointsAndCells)
{
    // SetUp does not call this. The Preview page appears on opening, because PreviewTab is 1.
    window->OnOpened();
    EXPECT_EQ(Strip(tabs), "*Preview:0 +:0") << "opened with the fast view on";
    I_DB_TreeItem* point = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE"});
    ASSERT_NE(point, nullptr);
    window->GetTree()->GoToItem(point);
    EXPECT_EQ(Strip(tabs), "*Preview:5 +:0") << "every cell of the point";
    std::vector<CPageGraphWnd*> graphs;
    tabs->GetFastviewPage()->CollectGraphWnds(graphs);
    ASSERT_EQ(graphs.size(), 5u);
    EXPECT_EQ(graphs.front()->GetCurrentCell()->GetName(), "Velocity RMS");
    EXPECT_FALSE(tabs->GetTabIconImage(0).isNull()) << "the alarm of the velocity trend";
    Save("fast_view.png");

    // The last child of the point is a single cell, so the five windows shrink to one.
    window->GetTree()->GoToItem(point->GetChildren().back());
    EXPECT_EQ(Strip(tabs), "*Preview:1 +:0") << "one cell: rebuilt";

    // Another page active: selections leave the fast view; coming back rebuilds it.
    CTab* other = tabs->CreateGeneratedPage("Plot", 1);
    tabs->SetActivePage(other);
    window->GetTree()->GoToItem(point);
    // Still the one window of the single cell, although a point with five cells is now selected.
    EXPECT_EQ(tabs->GetFastviewPage()->GetWindows().size(), 1u);
    // Preview is the first tab, so index 0 activates it.
    tabs->ActivateTab(0);
    EXPECT_EQ(tabs->GetFastviewPage()->GetWindows().size(), 5u) << "activating the page forces the fast view";

    // Switching the fast view off removes its page, makes the next one active and empties the
    // tree's list of cells.
    window->ShowPreview(false);
    EXPECT_EQ(Strip(tabs), "*Plot:0 +:0");
    EXPECT_TRUE(window->GetTree()->GetFastviewCells().empty());
}

TEST_F(SamplePages, TabIconsAreDiscsWithAnOutline)
{
    // A COLORREF keeps red in its lowest byte, so 0x0000FF must come out as QColor(255, 0, 0), not
    // as blue.
    tabs->SetTabAlarmIcon(0, 0x0000FF);
    const QImage icon = tabs->GetTabIconImage(0);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(QColor(icon.pixel(icon.width() / 2, icon.height() / 2)), QColor(255, 0, 0)) << "COLORREF red";
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "outside the disc";
    // One pixel below the top edge in the middle column. A sum under 3 * 128 = 384 means that the
    // channels average less than 128.
    const QColor edge(icon.pixel(icon.width() / 2, 1));
    EXPECT_LT(edge.red() + edge.green() + edge.blue(), 3 * 128) << "the dark outline at the top";
    // One above the largest 24-bit colour stands for no alarm: it must clear both the stored image
    // and the icon on the tab bar.
    tabs->SetTabAlarmIcon(0, 0x1000000);
    EXPECT_TRUE(tabs->GetTabIconImage(0).isNull());
    EXPECT_TRUE(tabs->TabBar()->tabIcon(0).isNull());
}

TEST_F(SamplePages, RouteAndOnlinePagesOfASampleCell)
{
    auto* cell =
        static_cast<CDataCell*>(FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"}));
    ASSERT_NE(cell, nullptr);
    // Numbers are stored from 0 and shown from 1, so 3 reads "Loop :  4" and relay 1 reads "Relay
    // :  2". They are set before the pages are filled.
    cell->GetCellParams()->Loop.LoopNumber = 3;
    cell->GetCellParams()->Relay.RelayNumber = 1;
    CDataCellDlg dialog(window.get(), {cell}, nullptr);
    CDataCellRoute route(dialog, {cell});
    // The pages are built here on their own, so the test makes the initialising call itself.
    route.OnInitDialog();
    route.resize(380, 160);
    CellOnline online(dialog, {cell});
    online.OnInitDialog();
    online.resize(380, 420);
    EXPECT_EQ(route.Table()->rowCount(), 4);
    EXPECT_EQ(online.LoopList()->currentText(), "Loop :  4");
    EXPECT_EQ(online.RelayList()->currentText(), "Relay :  2");
    ASSERT_TRUE(route.grab().save(RenderPath(tmp.path(), "route_page.png")));
    ASSERT_TRUE(online.grab().save(RenderPath(tmp.path(), "online_page.png")));

    // A non-number refuses the page and writes nothing.
    online.Rows().val4ma = "twelve";
    // Kept to prove that neither the refused text nor the later ApplyChanges reaches this value.
    const double stored = cell->GetCellParams()->Loop.Val_4ma;
    QString message;
    EXPECT_FALSE(online.Rows().Check(message));
    // The first entry of the list means no relay, so the relay's controls are disabled.
    online.RelayList()->setCurrentIndex(0);
    EXPECT_FALSE(online.Rows().RelayControlsEnabled());
    // The text "twelve" is still in the field. Check passes now only because the first entry means
    // no loop.
    online.LoopList()->setCurrentIndex(0);
    EXPECT_TRUE(online.Rows().Check(message)) << "a loop not assigned: its values are not checked";
    // Writes -1 for the unassigned loop and leaves its stored 4 mA value alone.
    online.ApplyChanges();
    EXPECT_EQ(cell->GetCellParams()->Loop.LoopNumber, -1);
    EXPECT_EQ(cell->GetCellParams()->Loop.Val_4ma, stored);
}

TEST_F(SamplePages, TemplateWindowsFollowTheSelectedPoint)
{
    auto* source = static_cast<CDataCell*>(
        FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Velocity spectrum"}));
    ASSERT_NE(source, nullptr);
    GraphParams params;
    // The window's description is taken from the spectrum of Motor DE and stored as text, so the
    // layout names a kind of cell that other points can match.
    params.FillFromCell(source);
    ProtocolTab layout;
    layout.Name = "Spectra";
    layout.ProtocolType = ProtocolTab::kTemplate;
    layout.TabType = ProtocolTab::kFree;
    auto* item = new ProtocolItem;
    item->Type = ProtocolItem::kGraph;
    item->w = 100.0;
    item->h = 100.0;
    item->text = params.ToText();
    layout.Items.Add(item);

    // Gets a pointer to the layout, which is declared earlier and so outlives the page. As a
    // local, the page is destroyed before TearDown deletes its parent window.
    CTab page("Spectra", db.get(), &layout, window.get());
    page.resize(400, 300);
    CDBTree* tree = window->GetTree();
    // The page asks this hook for the cell to show, and the tree answers for the point selected at
    // that moment.
    page.MatchTemplateCell = [tree](GraphParams* p, int entry, CDataCell*& cell) {
        return tree->MatchTemplateCell(p, entry, cell);
    };
    EXPECT_TRUE(page.HasTemplateLayout());
    const struct
    {
        QStringList point;
        bool shown;
    } cases[] = {
        {{"North Plant", "Pump P-101", "Motor NDE"}, true},
        {{"South Plant", "Gearbox G-401", "Input shaft"}, true},
        {{"South Plant", "Compressor C-301", "Inboard"}, false},
    };
    for (const auto& c : cases) {
        I_DB_TreeItem* point = FindItem(db->TreeRoot.Get(), c.point);
        ASSERT_NE(point, nullptr);
        // The selection must come before BuildFromLayout, because the match is made during the
        // build.
        tree->GoToItem(point);
        // Without this, GetFirstGraphWnd could return the window built for the previous point.
        page.RemoveAllItems();
        page.BuildFromLayout();
        CPageGraphWnd* graph = page.GetFirstGraphWnd();
        ASSERT_NE(graph, nullptr) << "the layout keeps its window";
        CDataCell* shown = graph->GetCurrentCell();
        ASSERT_EQ(shown != nullptr, c.shown) << c.point.join('/').toStdString();
        if (shown) {
            // The cell must belong to the selected point, not to Motor DE, from which the template
            // was made.
            EXPECT_EQ(shown->GetParent(), point) << "the point's own spectrum, by its name";
        }
    }
}

} // namespace

// The image item of a page chooses its picture in the picture library dialog
// that the database window registers at start-up.
TEST_F(SamplePages, ImageItemPicksItsPictureInThePictureLibrary)
{
    // Installs the picker that the next line checks and that the item's Edit relies on.
    RegisterDbWindow();
    ASSERT_TRUE(GetPageImagePicker());
    tImage image;
    image.Name = QStringLiteral("gauge");
    image.Type = 2;
    image.Picture = std::make_unique<QImage>(60, 30, QImage::Format_RGB32);
    image.Picture->fill(QColor(30, 90, 160));
    ASSERT_TRUE(db->SaveImage(image));
    // Saving gives the picture its ID, which the dialog's row is looked up by below.
    ASSERT_GT(image.ID, 0);

    ASSERT_GT(tabs->GetTabCount(), 0);
    CTab* page = tabs->GetPage(0);
    ProtocolItem record;
    record.Type = ProtocolItem::kImage;
    record.Flags = 0;
    auto* item = new CTabImage(page, &record, QRect(10, 10, 120, 80));
    struct Case
    {
        const char* name;
        bool accept;
        QString shown;
    };
    // Cancel comes first, while the item has no picture yet, so its expected name is empty. After
    // "ok" it would already hold "gauge".
    const Case cases[] = {{"cancel", false, QString()}, {"ok", true, QStringLiteral("gauge")}};
    for (const Case& c : cases) {
        QString caption;
        // Edit blocks until its dialog closes, so this timer answers from within the dialog's
        // event loop. Ticks before the dialog is up do nothing.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<ImageListDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            if (!c.accept) {
                dialog->reject();
                return;
            }
            dialog->List()->selectRow(dialog->Rules().RowOfId(image.ID));
            dialog->accept();
        });
        driver.start(10);
        EXPECT_EQ(item->Edit(), c.accept) << c.name;
        driver.stop();
        EXPECT_EQ(caption, QStringLiteral("Select Image")) << c.name << ": the picture library opened";
        EXPECT_EQ(item->GetImageName(), c.shown) << c.name;
        EXPECT_EQ(item->IsLoaded(), c.accept) << c.name;
    }
    // The item was made with new here and is deleted while its page still exists.
    delete item;
}
