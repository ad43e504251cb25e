/*
 * Runs the sensor page inside the real item dialog, from the first display to the rows that OK
 * writes. The machine has a library sensor on its three 3D placements, and the point below has
 * none, so the grid opens with inherited values. The test then changes the page through its model,
 * accepts the dialog and reads the point's rows. Pictures are saved on request only.
 */
#include "PlantFixture.h"

#include "support/AccountsTestSupport.h"

#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeSensorsDlg.h"
#include "tree/itemdlg/TreeSensorsTexts.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "model/dbinterface/I_Db.h"

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Sets up a machine with a sensor, a 3D point below it, and an account store that exists before
// SetUp runs and until after TearDown.
class TreeSensorsWidgetTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        SensorRec acc;
        acc.Name = QStringLiteral("Acc 100 mV/g");
        ASSERT_TRUE(db->SaveSensor(acc));
        pump = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
        point = AddBranch(pump, kBranchMeasPoint3D, QStringLiteral("Bearing 1"));
        // The machine carries the sensor on the three 3D placements.
        TreeSensorSet set;
        // The branch's present placements are read first and then changed, so the save starts from
        // what is stored.
        ASSERT_TRUE(pump->GetSensors(set, false));
        for (int pos = 4; pos <= 6; ++pos) {
            TreeSensorRec* p = set.GetPos(pos);
            p->SensorId = acc.ID;
            // A placement carries the sensor's values as well as its id, so both are set.
            p->Sensor = acc;
            // A different direction for each position shows whether the columns come in the right
            // order.
            p->Pos = pos == 4 ? QStringLiteral("Horizontal") : (pos == 5 ? QStringLiteral("Vertical") : QStringLiteral("Axial"));
        }
        ASSERT_TRUE(db->SaveTreeSensors(pump, set));
        // The set was saved from a local copy. Clearing the flag makes the machine read its rows
        // when the point asks for inherited values.
        pump->SensorsLoaded = 0;
    }
    // Saves a picture of the dialog when PVX_RENDER_DIR names a folder. Without it the method
    // returns before it shows anything.
    void Render(CTreeDlg& d, const QString& name)
    {
        const QByteArray dir = qgetenv("PVX_RENDER_DIR");
        if (dir.isEmpty())
            return;
        d.resize(760, 560);
        d.show();
        // Lets layout and painting finish before the window is grabbed.
        QApplication::processEvents();
        d.grab().save(QString::fromLocal8Bit(dir) + "/treedlg_sensors_" + name + ".png");
    }
    accountstest::ScopedAccountStore accounts;
    CBranch* pump = nullptr;
    CBranch* point = nullptr;
};

TEST_F(TreeSensorsWidgetTest, PointShowsInheritedValuesAndAcceptsALibrarySensor)
{
    CTreeDlg dialog(nullptr, db.get(), {point});
    EXPECT_EQ(dialog.TabCaptions().first(), QStringLiteral("3D"));
    // The page is asked for by its group, 3 for the 3D placements, and not by its place among the
    // tabs, which is 0 here.
    CTreeSensorsDlg* page = dialog.SensorPage(3);
    ASSERT_NE(page, nullptr);
    dialog.Tabs()->SelectPageIndex(0);
    EXPECT_EQ(page->Model().Column(0).sensor, g_strTreeSensorsDlg.Inherited);
    // Column 2 is position 6, the machine's "Axial" placement.
    EXPECT_EQ(page->Model().Column(2).direction, QStringLiteral("Axial"));
    QTableWidget* grid = page->Grid();
    // Three placement columns and two more, the last of which tells where the values are inherited
    // from.
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_TRUE(grid->item(0, 4)->text().startsWith(g_strTreeSensorsDlg.InheritedFrom));
    Render(dialog, "inherited");

    page->Model().OnSensor(QStringLiteral("Acc 100 mV/g"));
    // With three null pointers no placement is loaded, and the sensor just chosen stays. The rows
    // checked at the end still have it.
    page->LoadPlacements(nullptr, nullptr, nullptr);
    page->Model().OnChannel(2, QStringLiteral("7"));
    Render(dialog, "library_sensor");
    // Called directly, so the whole OK runs without a click or a shown window.
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Sensor id 1 is the one saved in SetUp. Channels 0 and 1 are the first two columns' own
    // defaults, and the "7" typed in the third is stored as 6.
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT TreePos, SensorId, Channel FROM Tbl_Tree_Sensors WHERE TreeId = %1 "
                                                 "AND TreePos >= 4 ORDER BY TreePos")
                                      .arg(point->ID)),
              (QStringList{QStringLiteral("4|1|0"), QStringLiteral("5|1|1"), QStringLiteral("6|1|6")}));
}

} // namespace
