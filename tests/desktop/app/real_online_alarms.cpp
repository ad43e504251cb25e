// The Online tab's refresh evaluates the plant's alarms: a value stored by
// another connection (as the collection service stores them) that lies above
// the cell's danger limit turns the cell and its measuring point red in the
// tree after Manual, and after Auto's next tick, without the cell being chosen.
#include "TabClicks.h"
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
#include "dbwindow/DBChild.h"
#include "graph/DrawPrimitives.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/TreeItem.h"
#include "model/dbinterface/StatValue.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kManualRefresh = 33923;

// The cell's limits in its own unit: warning, alert and danger.
constexpr double kLimits[] = {2.8, 4.5, 7.1};

class OnlineAlarms : public OnlinePlantProgram
{
protected:
    // An online plant of one unit (Motor 1 with its cell Overall), the cell
    // with limits over the levels every new database has, opened in its
    // window as a file handed over on the command line.
    void OpenOnlinePlant()
    {
        ASSERT_NO_FATAL_FAILURE(
            MakeOnlinePlant(plant, folders.program, QStringLiteral(PVX_QOX), {UnitSim::UnusedAddress()}));
        file = GetDbFolder() + QStringLiteral("/Plant.wqd");
        ASSERT_NO_FATAL_FAILURE(GiveTheCellLimits());
        ASSERT_NO_FATAL_FAILURE(StartOnThePlant());
    }

    void GiveTheCellLimits()
    {
        dbtest::RecordingSink sink;
        auto db = dbtest::OpenDbFile(QStringLiteral("Plant"), file, &sink);
        ASSERT_TRUE(db && db->TreeRoot);
        CDataCell* cell = FindDataCellById(db->TreeRoot.Get(), plant.cellId);
        ASSERT_NE(cell, nullptr);
        // The levels the program's own new database gets (the service's test
        // plant is made without them).
        std::vector<SeverityRec> levels;
        if (db->GetSeverities(levels).empty()) {
            ASSERT_TRUE(db->CreateDefaultSeverities());
        }
        db->GetSeverities(levels);
        ASSERT_EQ(levels.size(), 4u) << "OK, warning, alert and danger";
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = QStringLiteral("ISO 10816");
        cell->GetUnit(pack->unit, 0);
        pack->detectTp = 0;
        pack->ignore = 0;
        for (double limit : kLimits)
            pack->limits.Add(new SDS_DOUBLE(limit));
        for (size_t i = 0; i < 4; ++i)
            pack->alarmId.Add(new SDS_INT(levels[i].ID));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        cell->SetLimitPacks(std::move(packs));
        ASSERT_TRUE(cell->SaveToDb());
        danger = levels[3];
    }

    void ClickManual() { ASSERT_NO_FATAL_FAILURE(ClickOnlineButton(kManualRefresh)); }
    void ClickAuto() { ASSERT_NO_FATAL_FAILURE(ClickOnlineCheckBox(QStringLiteral("Auto"))); }

    // Motor 1's row opened, so that its cell has a row too.
    void OpenMotorRow()
    {
        CDBTree* tree = window->GetTree();
        I_TreeItem* motor = Motor();
        ASSERT_NE(motor, nullptr);
        const int row = tree->FindItemIndex(motor);
        ASSERT_GE(row, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(row, 0)).center());
        QTest::keyClick(tree->viewport(), Qt::Key_Right);
        QApplication::processEvents();
        ASSERT_GE(tree->FindItemIndex(Overall()), 0);
    }
    I_TreeItem* Motor() const
    {
        I_TreeItem* root = window->GetTree()->GetItemAt(0);
        for (size_t i = 0; root && i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetName() == QStringLiteral("Motor 1"))
                return root->GetChild(i);
        return nullptr;
    }
    I_TreeItem* Overall() const
    {
        I_TreeItem* motor = Motor();
        return motor && motor->GetChildCount() == 1 ? motor->GetChild(0) : nullptr;
    }

    // Pixels of the danger colour in the item's row as the tree paints it.
    int DangerPixels(const I_TreeItem* item) const
    {
        CDBTree* tree = window->GetTree();
        const int row = tree->FindItemIndex(item);
        if (row < 0)
            return -1;
        const QRect rect = tree->visualRect(tree->model()->index(row, 0));
        const QImage shown = tree->viewport()->grab(rect).toImage();
        const QRgb wanted = ColorFromRef(COLORREF(danger.Color)).rgb() & 0xFFFFFF;
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += (shown.pixel(x, y) & 0xFFFFFF) == wanted;
        return count;
    }

    SeverityRec danger;
};

TEST_F(OnlineAlarms, ManualRefreshTurnsThePointRedForAStoredValueAboveTheDangerLimit)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant());
    ASSERT_NO_FATAL_FAILURE(OpenMotorRow());
    const TimeValue now = GetNowTimeValue();
    // Values below the warning limit first: the refresh leaves the tree without alarm.
    ASSERT_TRUE(StoreValues(now - 60000.0, 3, 1.5));
    ASSERT_NO_FATAL_FAILURE(ClickManual());
    ASSERT_EQ(DangerPixels(Motor()), 0);
    ASSERT_EQ(DangerPixels(Overall()), 0);

    ASSERT_TRUE(StoreValues(now - 30000.0, 1, 9.0));
    ASSERT_NO_FATAL_FAILURE(ClickManual());
    EXPECT_GT(DangerPixels(Overall()), 20) << "the cell's row shows no danger disc";
    EXPECT_GT(DangerPixels(Motor()), 20) << "the point's row shows no danger disc";
    EXPECT_EQ(static_cast<I_DB_TreeItem*>(Motor())->GetSeverityId(), danger.ID);
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!dir.isEmpty()) {
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            frame->resize(size);
            QApplication::processEvents();
            frame->grab().save(dir + QStringLiteral("/online_alarm_%1.png").arg(size.width()));
        }
    }
}

TEST_F(OnlineAlarms, AutoRefreshTurnsThePointRedWhileItsPreviewIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnlinePlant());
    ASSERT_NO_FATAL_FAILURE(OpenMotorRow());
    const TimeValue now = GetNowTimeValue();
    ASSERT_TRUE(StoreValues(now - 60000.0, 3, 1.5));
    // The cell chosen: its preview is the open graph that takes in new values.
    CDBTree* tree = window->GetTree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualRect(tree->model()->index(tree->FindItemIndex(Overall()), 0)).center());
    QApplication::processEvents();
    ASSERT_EQ(DangerPixels(Motor()), 0);

    // Auto on, every second (the lower limit of 15 s off).
    GetUserSettings().LimitOnlineInt = 0;
    GetUserSettings().AutoRefreshInt = 1;
    ASSERT_NO_FATAL_FAILURE(ClickAuto());
    ASSERT_NE(GetUserSettings().AutoResfresh, 0);
    ASSERT_TRUE(StoreValues(now - 30000.0, 1, 9.0));
    EXPECT_TRUE(WaitUntil([&] { return DangerPixels(Motor()) > 20; }, 20000)) << "the point's row shows no danger disc";
    EXPECT_GT(DangerPixels(Overall()), 20);
    ASSERT_NO_FATAL_FAILURE(ClickAuto());
    EXPECT_EQ(GetUserSettings().AutoResfresh, 0);
}

} // namespace
