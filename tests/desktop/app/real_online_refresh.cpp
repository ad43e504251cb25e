// The Online tab's refresh commands in the real program, on an online plant
// whose collection service stores new values while the window is open: Manual
// and Auto bring them into the data list and into the open preview without the
// cell being selected again.
#include "TabClicks.h"
#include "DialogAnswerer.h"
#include "OnlinePlant.h"
#include "OnlinePlantProgram.h"
#include "AppTestFolders.h"
#include "AppTestWait.h"
#include "core/collector/ServicePlant.h"
#include "core/online/UnitSim.h"
#include "support/DbTestSupport.h"

#include "PVX2014/ProgramParts.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/WQTApp.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/LBDataList.h"
#include "graph_windows/GraphWndStatic.h"
#include "lines/TrendProvider.h"
#include "model/DataCell.h"
#include "model/dbinterface/StatValue.h"
#include "calc/TrendPoint.h"
#include "model/TreeItem.h"
#include "platform/Profile.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

constexpr int kStart = 33837;
constexpr int kStop = 33838;
constexpr int kManualRefresh = 33923;

class OnlineRefresh : public OnlinePlantProgram
{
protected:
    // An online plant of one unit (Motor 1 with its cell Overall) in the
    // program's data folder, the service beside the program, opened in its
    // window as a file handed over on the command line.
    void OpenOnlinePlant(const QList<QByteArray>& addresses)
    {
        ASSERT_NO_FATAL_FAILURE(MakeOnlinePlant(plant, folders.program, QStringLiteral(PVX_QOX), addresses));
        ASSERT_NO_FATAL_FAILURE(StartOnThePlant());
    }
    void ClickCollection(DialogAnswerer& user, int command, const QString& message)
    {
        user.texts.clear();
        ASSERT_NO_FATAL_FAILURE(ClickOnlineButton(command));
        ASSERT_FALSE(user.texts.isEmpty());
        EXPECT_TRUE(user.texts.last().contains(message)) << user.texts.join(" / ").toStdString();
    }
    // A motor's Overall clicked in the tree (the motor opened first).
    void SelectOverall(const QString& motor = QStringLiteral("Motor 1"))
    {
        ASSERT_NO_FATAL_FAILURE(ClickTab(QStringLiteral("Tree")));
        CDBTree* tree = window->GetTree();
        I_TreeItem* item = tree->GetItemAt(0);
        for (const QString& name : {motor, QStringLiteral("Overall")}) {
            I_TreeItem* next = nullptr;
            for (size_t i = 0; item && i < item->GetChildCount(); ++i)
                if (item->GetChild(i)->GetName() == name)
                    next = item->GetChild(i);
            ASSERT_NE(next, nullptr) << name.toStdString();
            if (tree->FindItemIndex(next) < 0)
                QTest::keyClick(tree->viewport(), Qt::Key_Right);
            item = next;
            const int row = tree->FindItemIndex(item);
            ASSERT_GE(row, 0) << name.toStdString();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualRect(tree->model()->index(row, 0)).center());
            QApplication::processEvents();
        }
    }

    // Values the database holds for the cell, as another connection reads
    // them (a new plant keeps each cell's values in a table of its own).
    int StoredValues() const
    {
        const QStringList rows =
            dbtest::Query(file, QStringLiteral("SELECT total(Count) FROM Tbl_Cell_Stat_%1").arg(plant.cellId));
        return rows.size() == 1 ? int(rows[0].toDouble()) : -1;
    }

    // The preview's trend window of the cell, once its worker is idle.
    GraphWnd_Static* Preview() const
    {
        for (GraphWnd_Static* graph : window->findChildren<GraphWnd_Static*>())
            if (graph->isVisible() && !graph->IsTornDown() && graph->GetWorkerState() == 1)
                return graph;
        return nullptr;
    }
    // Points the preview shows, and whether its time axis reaches the last.
    int PreviewPoints(bool* reachesLast = nullptr) const
    {
        GraphWnd_Static* graph = Preview();
        if (!graph || graph->GetShownTrends().empty() || !graph->GetShownTrends()[0])
            return -1;
        std::vector<TrendPoint> points;
        if (!graph->GetShownTrends()[0]->GetPoints(points))
            return -1;
        if (reachesLast)
            *reachesLast = !points.empty() && graph->GetTimeScale().max >= points.back().time &&
                           graph->GetTimeScale().min <= points.front().time;
        return int(points.size());
    }

    void RenderPreview(const QString& name)
    {
        const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
        if (dir.isEmpty())
            return;
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            WaitUntil([&] { return PreviewPoints() > 0; }, 10000);
            QApplication::processEvents();
            frame->grab().save(dir + QStringLiteral("/%1_%2.png").arg(name).arg(size.width()));
        }
        frame->resize(1366, 768);
        QApplication::processEvents();
    }

};

TEST_F(OnlineRefresh, ManualRefreshShowsWhatTheServiceStoredInTheListAndThePreview)
{
    // The stand-in unit measures once a second for the setup the service sends.
    UnitSim unit(QStringList{"--measure", "1"});
    ASSERT_TRUE(unit.Ready());
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant({unit.Address()}));
    GetUserSettings().LimitOnlineInt = 0;
    GetUserSettings().Transfer = 1;
    ASSERT_TRUE(GetUserSettings().Save());
    DialogAnswerer user;
    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, kStart, QStringLiteral("Data collection has been start")));

    // The first values in: the cell is chosen and its preview and list show them.
    ASSERT_TRUE(WaitUntil([&] { return StoredValues() >= 1; }, 60000)) << unit.Log().join(" / ").toStdString();
    ASSERT_NO_FATAL_FAILURE(SelectOverall());
    CLBDataList* list = window->GetDataList();
    ASSERT_TRUE(WaitUntil([&] { return list->rowCount() >= 1 && PreviewPoints() >= 1; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points";
    const int first = list->rowCount();

    // More come while the window stays as it is; then the service stops.
    ASSERT_TRUE(WaitUntil([&] { return StoredValues() >= first + 2; }, 60000)) << unit.Log().join(" / ").toStdString();
    ASSERT_NO_FATAL_FAILURE(ClickCollection(user, kStop, QStringLiteral("Data collection has been stop")));
    const int stored = StoredValues();
    ASSERT_GT(stored, first);
    ASSERT_EQ(list->rowCount(), first) << "nothing refreshes by itself with Auto off";

    ASSERT_NO_FATAL_FAILURE(ClickOnlineButton(kManualRefresh));
    bool reachesLast = false;
    EXPECT_TRUE(WaitUntil([&] { return list->rowCount() == stored && PreviewPoints(&reachesLast) == stored; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points, " << stored << " stored";
    EXPECT_TRUE(reachesLast);
    const QStringList lines = DataListLines(list);
    EXPECT_EQ(lines.filter(QStringLiteral("|1.5")).size(), lines.size()) << lines.join(" / ").toStdString();
    RenderPreview(QStringLiteral("manual_refresh"));
}

TEST_F(OnlineRefresh, AutoRefreshTakesInNewValuesWithinItsInterval)
{
    UnitSim unit(QStringList{"--measure", "1"});
    ASSERT_TRUE(unit.Ready());
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant({unit.Address()}));
    const TimeValue now = GetNowTimeValue();
    ASSERT_TRUE(StoreValues(now - 60000.0, 3, 2.5));
    ASSERT_NO_FATAL_FAILURE(SelectOverall());
    CLBDataList* list = window->GetDataList();
    ASSERT_TRUE(WaitUntil([&] { return list->rowCount() == 3 && PreviewPoints() == 3; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points";

    // Auto on, every second (the lower limit of 15 s off).
    GetUserSettings().LimitOnlineInt = 0;
    GetUserSettings().AutoRefreshInt = 1;
    ASSERT_NO_FATAL_FAILURE(ClickOnlineCheckBox(QStringLiteral("Auto")));
    ASSERT_NE(GetUserSettings().AutoResfresh, 0);
    ASSERT_TRUE(StoreValues(now - 30000.0, 4, 3.5));
    bool reachesLast = false;
    EXPECT_TRUE(WaitUntil([&] { return list->rowCount() == 7 && PreviewPoints(&reachesLast) == 7; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points";
    EXPECT_TRUE(reachesLast);
    EXPECT_EQ(DataListLines(list).filter(QStringLiteral("|3.5")).size(), 4) << DataListLines(list).join(" / ").toStdString();
    // Off again: what is stored then stays out until asked for.
    ASSERT_NO_FATAL_FAILURE(ClickOnlineCheckBox(QStringLiteral("Auto")));
    EXPECT_EQ(GetUserSettings().AutoResfresh, 0);
}

TEST_F(OnlineRefresh, APreviewOpenedAgainShowsTheCellsNewestValues)
{
    UnitSim unit(QStringList{"--measure", "1"});
    ASSERT_TRUE(unit.Ready());
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant({unit.Address(), UnitSim::UnusedAddress()}));
    const TimeValue now = GetNowTimeValue();
    ASSERT_TRUE(StoreValues(now - 60000.0, 3, 2.5));
    ASSERT_NO_FATAL_FAILURE(SelectOverall());
    CLBDataList* list = window->GetDataList();
    ASSERT_TRUE(WaitUntil([&] { return list->rowCount() == 3 && PreviewPoints() == 3; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points";

    // New values, then another cell and this one chosen again: its new
    // preview spans them all, as the list does.
    ASSERT_TRUE(StoreValues(now - 30000.0, 4, 3.5));
    ASSERT_NO_FATAL_FAILURE(SelectOverall(QStringLiteral("Motor 2")));
    ASSERT_NO_FATAL_FAILURE(SelectOverall());
    bool reachesLast = false;
    EXPECT_TRUE(WaitUntil([&] { return list->rowCount() == 7 && PreviewPoints(&reachesLast) == 7; }, 20000))
        << list->rowCount() << " rows, " << PreviewPoints() << " points";
    EXPECT_TRUE(reachesLast);

    // More, then the preview of the same cell made again: Preview off and on.
    ASSERT_TRUE(StoreValues(now - 10000.0, 2, 4.5));
    ASSERT_NO_FATAL_FAILURE(ClickTab(QStringLiteral("Tree")));
    QCheckBox* preview = nullptr;
    for (QCheckBox* box : frame->GetRibbon()->findChildren<QCheckBox*>())
        if (box->isVisible() && box->text().remove(QLatin1Char('&')) == QStringLiteral("Preview"))
            preview = box;
    ASSERT_NE(preview, nullptr);
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(preview, Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_TRUE(WaitUntil([&] { return PreviewPoints(&reachesLast) == 9; }, 20000)) << PreviewPoints() << " points";
    EXPECT_TRUE(reachesLast);
}

} // namespace
