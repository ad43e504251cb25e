#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "app/RibbonLayout.h"
#include "calc/CellAlarmEvaluation.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/LBDataList.h"
#include "dbwindow/LBDataListView.h"
#include "dbwindow/SplitWnd.h"
#include "dbwindow/TreeSplit.h"
#include "graph/IGraphWnd.h"
#include "route_collector_widgets/RouteWnd.h"
#include "online_widgets/OnlineWnd.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatValue.h"
#include "pages/GraphPane.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <set>

namespace {

using dbwindowtest::FindItem;
using dbwindowtest::RenderPath;
using dbwindowtest::kSampleName;

// Selects the item's row as the tree's go-to does.
void SelectInTree(CDBTree* tree, I_DB_TreeItem* item)
{
    tree->GoToItem(item);
}

// The generated sample database, copied and opened as the program opens it.
class SampleWindow : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
        GetUserSettings().DisplayDataList = 1;
        GetUserSettings().TreeWndRelSize = 0.3f;
        GetUserSettings().DataListWndRelSize = 0.6f;
    }
};

TEST_F(SampleWindow, SelectingACellShowsItsStoredValuesWithAlarmColours)
{
    CDBChild window(db.get());
    window.resize(1200, 800);
    window.show();
    window.OnOpened();
    QCoreApplication::processEvents();
    ASSERT_NE(window.GetTree(), nullptr);
    ASSERT_NE(window.GetGraphPane(), nullptr);
    EXPECT_TRUE(window.GetGraphPane()->isVisible());
    EXPECT_FALSE(window.GetRouteWindow()->isVisible());
    EXPECT_FALSE(window.GetOnlineWindow()->isVisible());
    // The left pane takes the stored share of the width, the tree its share of it.
    EXPECT_NEAR(window.GetTreeSplit()->width(), 0.3 * window.widget()->width(), 3.0);
    EXPECT_NEAR(window.GetTree()->height(), 0.6 * window.GetTreeSplit()->height(), 3.0);

    I_DB_TreeItem* cellItem = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"});
    ASSERT_NE(cellItem, nullptr);
    SelectInTree(window.GetTree(), cellItem);
    QCoreApplication::processEvents();

    CLBDataList* list = window.GetDataList();
    ASSERT_NE(list->GetCell(), nullptr);
    EXPECT_EQ(list->GetCell()->Name, "Velocity RMS");
    ASSERT_EQ(list->rowCount(), 365);
    EXPECT_EQ(list->GetSelectedRow(), 364);
    QStringList titles;
    for (const DataListColumn& column : list->GetColumns())
        titles << column.title;
    EXPECT_EQ(titles, QStringList({"#", "Date/Time", "Value[mm/s]", "Speed[RPM]", "Alarm"}));
    std::set<uint32_t> colours;
    for (const DataListRow& r : list->GetRows()) {
        if (HasAlarmColour(r))
            colours.insert(r.alarmColour);
    }
    // The sample's defect crosses every limit of the cell.
    EXPECT_GE(colours.size(), 3u);
    const uint32_t newest = list->GetRows().back().alarmColour;
    ASSERT_TRUE(HasAlarmColour(list->GetRows().back()));

    // The newest row is in view and its alarm disc is drawn in its colour.
    CLBDataListView* view = window.GetDataListView();
    const QModelIndex last = list->index(364, 4);
    const QRect cellRect = view->visualRect(last);
    ASSERT_TRUE(view->viewport()->rect().intersects(cellRect));
    const QImage listPicture = view->viewport()->grab().toImage();
    const QColor disc(int(newest & 0xFF), int((newest >> 8) & 0xFF), int((newest >> 16) & 0xFF));
    const QPoint centre = cellRect.center() * listPicture.devicePixelRatio();
    EXPECT_EQ(QColor(listPicture.pixel(centre)).rgb(), disc.rgb());

    const QString picture = RenderPath(tmp.path(), "dbwindow_sample.png");
    ASSERT_TRUE(window.grab().save(picture));
    EXPECT_FALSE(QImage(picture).isNull());

    // A branch empties the list.
    SelectInTree(window.GetTree(), FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetCell(), nullptr);
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(SampleWindow, SplitRatiosComeBackClampedFromTheSettings)
{
    struct Case
    {
        double treeRatio, listRatio;
        bool listShown;
        float storedTree, storedList;
    };
    const Case cases[] = {
        {0.0, 0.5, true, 0.05f, 0.5f},   // dragged to the very left
        {1.0, 1.0, true, 0.95f, 0.95f},  // and to the very right and bottom
        {0.4, 0.2, false, 0.4f, 0.6f},   // a hidden list keeps its stored share
    };
    for (const Case& c : cases) {
        GetUserSettings().DataListWndRelSize = 0.6f;
        GetUserSettings().DisplayDataList = c.listShown ? 1 : 0;
        // Each window closes its database when it goes.
        auto first = dbtest::OpenDbFile(kSampleName, copy, &sink);
        auto second = dbtest::OpenDbFile(kSampleName, copy, &sink);
        ASSERT_TRUE(first && second);
        {
            CDBChild window(first.get());
            window.resize(800, 600);
            window.show();
            QCoreApplication::processEvents();
            EXPECT_DOUBLE_EQ(window.GetTreeSplit()->GetBar()->GetRatio(), c.listShown ? double(0.6f) : 1.0);
            // Ratios beyond the edges stay in effect while the window lives.
            window.GetVSplit()->SetRatio(c.treeRatio);
            window.GetTreeSplit()->GetBar()->SetRatio(c.listRatio);
            window.GetVSplit()->UpdateLayout();
            EXPECT_EQ(window.GetVSplit()->GetRatio(), c.treeRatio);
        }
        EXPECT_FLOAT_EQ(GetUserSettings().TreeWndRelSize, c.storedTree) << c.treeRatio;
        EXPECT_FLOAT_EQ(GetUserSettings().DataListWndRelSize, c.storedList) << c.listRatio;
        // The next window starts where this one stopped.
        CDBChild next(second.get());
        EXPECT_DOUBLE_EQ(next.GetVSplit()->GetRatio(), double(c.storedTree));
    }
}

TEST_F(SampleWindow, WithoutADatabaseNoPanesAndTheCloseCommandEndsTheWindow)
{
    CDBChild empty(nullptr);
    EXPECT_EQ(empty.GetTree(), nullptr);
    EXPECT_EQ(empty.GetDataList(), nullptr);
    EXPECT_EQ(empty.GetVSplit(), nullptr);
    EXPECT_FALSE(empty.OnCommand(RibbonCmd::TreeClose));
    empty.RefreshOnlineData();
    empty.ShowRouteWindow(true);
    EXPECT_FALSE(empty.IsRouteWindowShown());

    QPointer<CDBChild> window = new CDBChild(db.get());
    window->show();
    window->ShowRouteWindow(true);
    EXPECT_TRUE(window->IsRouteWindowShown());
    EXPECT_TRUE(window->GetRouteWindow()->isVisible());
    EXPECT_FALSE(window->GetGraphPane()->isVisible());
    window->ShowRouteWindow(false);
    EXPECT_TRUE(window->GetGraphPane()->isVisible());
    EXPECT_TRUE(window->OnCommand(RibbonCmd::TreeClose));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Closing the window closed the database and freed its tree.
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(db->TreeRoot);
}

TEST(DataListWindow, BarAtTheBottomHidesTheListAndDragsFollowTheMouse)
{
    QWidget parent;
    parent.resize(300, 400);
    QWidget upper(&parent);
    QWidget lower(&parent);
    CHSplitWnd bar(1.0, &upper, &lower, &parent);
    bar.RecalcLayout(300, 400);
    EXPECT_EQ(upper.geometry(), QRect(0, 0, 300, 398));
    EXPECT_EQ(bar.geometry(), QRect(0, 398, 300, 4));
    EXPECT_EQ(lower.height(), 0);
    parent.show();
    QCoreApplication::processEvents();

    bar.SetRatio(0.5);
    bar.UpdateLayout();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(10, 2));
    EXPECT_TRUE(bar.IsDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 102), bar.mapToGlobal(QPointF(10, 102)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    EXPECT_DOUBLE_EQ(bar.GetRatio(), 0.75);
    EXPECT_EQ(lower.geometry(), QRect(0, 302, 300, 98));
    // Outside the parent the bar keeps its last place.
    QMouseEvent outside(QEvent::MouseMove, QPointF(10, 900), bar.mapToGlobal(QPointF(10, 900)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &outside);
    EXPECT_DOUBLE_EQ(bar.GetRatio(), 0.75);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(10, 900));
    EXPECT_FALSE(bar.IsDragging());
}

// A graph window the list can be bound to: it records where it was sent.
class RecordingGraph : public IGraphWnd
{
public:
    CDataCell* GetCurrentCell() override { return cell; }
    void GoToRecordTime(double time) override { times.push_back(time); }
    void SendTimeToPage() override { ++pageSends; }
    CDataCell* cell = nullptr;
    std::vector<double> times;
    int pageSends = 0;
};

TEST_F(SampleWindow, ArrowKeysMoveOnlyABoundListAndMoveItsGraph)
{
    CBranch* root = db->TreeRoot.Get();
    std::vector<CDataCell*> cells;
    root->CollectCells(cells);
    CDataCell* cell = nullptr;
    for (CDataCell* c : cells) {
        if (c->Name == "Velocity RMS" && c->IsStatic())
            cell = c;
    }
    ASSERT_NE(cell, nullptr);
    CLBDataList list;
    CLBDataListView view(&list);
    view.resize(500, 300);
    view.show();
    view.setFocus();
    QCoreApplication::processEvents();

    ASSERT_TRUE(list.ShowCell(cell, false));
    ASSERT_EQ(list.GetSelectedRow(), 364);
    // Shown from the tree: no key moves the selection.
    for (int key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Home}) {
        QTest::keyClick(&view, Qt::Key(key));
        EXPECT_EQ(list.GetSelectedRow(), 364) << key;
    }

    struct Case
    {
        int key;
        int row;
    };
    const Case moves[] = {{Qt::Key_Left, 363}, {Qt::Key_Up, 362}, {Qt::Key_Right, 363}, {Qt::Key_Home, 0}};
    for (int align : {0, 1}) {
        GetUserSettings().AlignTime = align;
        RecordingGraph graph;
        graph.cell = cell;
        list.ShowGraph(&graph, true);
        ASSERT_EQ(list.GetSelectedRow(), 364);
        for (const Case& m : moves) {
            QTest::keyClick(&view, Qt::Key(m.key));
            EXPECT_EQ(list.GetSelectedRow(), m.row) << m.key;
            ASSERT_FALSE(graph.times.empty());
            EXPECT_EQ(graph.times.back(), list.GetRows()[size_t(m.row)].time) << m.key;
        }
        EXPECT_EQ(graph.pageSends, align ? int(std::size(moves)) : 0);
        list.SetBoundGraph(nullptr);
    }
    GetUserSettings().AlignTime = 0;
}

} // namespace

namespace {

TEST_F(SampleWindow, ChangedSettingsEvaluateTheAlarmsAgainOnlyWhenTheEvaluationChanged)
{
    CDBChild window(db.get());
    window.show();
    auto* cell = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Velocity RMS"});
    I_DB_TreeItem* plant = FindItem(db->TreeRoot.Get(), {"North Plant"});
    ASSERT_TRUE(cell && plant);
    const int cellState = cell->GetSeverityId();
    const int plantState = plant->GetSeverityId();
    // The sample's defect gives the cell an alarm.
    ASSERT_GT(cellState, 0);

    // Without a change of evaluation the branches follow their cells again,
    // and the cells keep their states.
    plant->SetSeverityId(-1);
    window.ApplyChangedSettings(false);
    EXPECT_EQ(plant->GetSeverityId(), plantState);
    cell->SetSeverityId(-1);
    window.ApplyChangedSettings(false);
    EXPECT_EQ(cell->GetSeverityId(), -1);

    // With one, every cell's alarms are evaluated again first.
    window.ApplyChangedSettings(true);
    EXPECT_EQ(cell->GetSeverityId(), cellState);
    EXPECT_EQ(plant->GetSeverityId(), plantState);
    EXPECT_EQ(plant->GetSeverityId(), plantState);
}

} // namespace

namespace {

// A value another connection stored (as the collection service stores them)
// above the danger limit of a cell in the OK zone: the refresh evaluates it,
// the cell and every branch above it take the danger state, and no other
// cell's row is written; a refresh with nothing new writes nothing at all.
TEST_F(SampleWindow, ARefreshEvaluatesTheValueAnotherConnectionStoredAndWritesNoOtherCell)
{
    // As the program runs: its evaluator, the worst level since the confirmation.
    RegisterCellAlarmEvaluator();
    GetUserSettings().AlarmEvalType = 1;
    CDBChild window(db.get());
    window.show();
    I_DB_TreeItem* cell = FindItem(db->TreeRoot.Get(), {"North Plant", "Fan F-201", "Fan bearing", "Velocity RMS"});
    I_DB_TreeItem* fan = FindItem(db->TreeRoot.Get(), {"North Plant", "Fan F-201"});
    ASSERT_TRUE(cell && fan);
    std::vector<SeverityRec> levels;
    db->GetSeverities(levels);
    ASSERT_FALSE(levels.empty());
    const SeverityRec danger = levels.back();
    ASSERT_NE(fan->GetSeverityId(), danger.ID) << "the fan runs smoothly in the sample";

    const QString others = QStringLiteral("SELECT ID, Modified FROM Tbl_Cell WHERE ID <> %1 ORDER BY ID").arg(cell->ID);
    const QStringList before = dbtest::Query(copy, others);
    ASSERT_FALSE(before.isEmpty());
    {
        dbtest::RecordingSink otherSink;
        auto other = dbtest::OpenDbFile(kSampleName, copy, &otherSink);
        ASSERT_TRUE(other && other->TreeRoot);
        CDataCell* same = FindDataCellById(other->TreeRoot.Get(), cell->ID);
        ASSERT_NE(same, nullptr);
        StatValue value;
        value.SetTimeValue(GetNowTimeValue());
        value.Value = 9.0; // mm/s, above the danger limit of 7.1
        value.Mark = 1;
        int count = 1;
        ASSERT_TRUE(other->AppendStatValues(same, &value, count));
    }
    window.RefreshAll();
    EXPECT_EQ(cell->GetSeverityId(), danger.ID);
    for (I_DB_TreeItem* item = fan; item; item = item->GetParent())
        EXPECT_EQ(item->GetSeverityId(), danger.ID) << item->GetName().toStdString();
    EXPECT_EQ(dbtest::Query(copy, others), before);

    const QString all = QStringLiteral("SELECT ID, Modified FROM Tbl_Cell ORDER BY ID");
    const QStringList evaluated = dbtest::Query(copy, all);
    window.RefreshAll();
    EXPECT_EQ(dbtest::Query(copy, all), evaluated);
    EXPECT_EQ(cell->GetSeverityId(), danger.ID);
    GetUserSettings().AlarmEvalType = 0;
}

} // namespace
