/*
 * Drives the sensor library window and the sensor edit dialog as real widgets over a database
 * seeded with three sensors. The fixture saves the sensors before each test and turns message
 * boxes into strings, so a test works the controls and then compares texts, selection results and
 * the collected messages. The hooks are global to the dialogs and hold references into the running
 * test, so they are cleared again when it ends. Pictures of the windows are written on request
 * through an environment variable.
 */
#include "desktop/tree/PlantFixture.h"

#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/libraries/SensorDlg.h"

#include "app/controls/OneValueDialogs.h"
#include "model/dbinterface/I_Db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include <limits>

namespace {

class SensorDialogsTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the rows below are saved through the db it provides.
        PlantFixture::SetUp();
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            shown << caption + ": " + text;
        });
        struct Row
        {
            const char* name;
            int type;
            // A q of the largest double stands for no offset. A q of 0 is a real number but is
            // left out of the description too, as the Proximity row shows.
            double k, q;
            int icp;
            UnitDesc unit;
        } rows[] = {
            {"Acc 100", 0, 100, std::numeric_limits<double>::max(), 1, UnitDesc(UR_G, UP_None)},
            {"Velocity 4-20", 1, 8, -4, 0, UnitDesc(UR_MeterPerSec, UP_Milli)},
            {"Proximity", 0, 7.87, 0, 0, UnitDesc(UR_Meter, UP_Micro)},
        };
        for (const Row& r : rows) {
            SensorRec s;
            s.Name = QString::fromUtf8(r.name);
            s.Type = r.type;
            s.K = r.k;
            s.Q = r.q;
            s.Powering = r.icp;
            s.Unit = r.unit;
            // A fatal failure here ends SetUp and googletest then skips the test body, so no test
            // runs on a half-filled library.
            ASSERT_TRUE(db->SaveSensor(s));
        }
    }
    void TearDown() override
    {
        // The hooks outlive the test object. The message lambda captures this and the question
        // lambda captures a local list by reference, so a hook left in place would reach into
        // destroyed objects.
        SetDialogMessageHook({});
        CSensorDlg::SetEditHook({});
        TreeDlgPrompts::SetQuestion({});
        PlantFixture::TearDown();
    }
    // Does nothing unless PVX_RENDER_DIR is set. The result of save() is not checked, so a folder
    // that cannot be written does not fail the test.
    static void Render(QWidget& w, const char* name)
    {
        const QByteArray dir = qgetenv("PVX_RENDER_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
    QStringList shown;
};

TEST_F(SensorDialogsTest, LibraryListsDescriptionsAndRemovesAfterOneQuestion)
{
    CSensorDlg dialog(db.get(), nullptr, [] { return true; });
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Type 1 measures in mA and the stored offset of -4 is written as a minus sign followed by 4.
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("8 mA/mm/s - 4 mA"));
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("7.87 mV/µm"));
    EXPECT_EQ(list->topLevelItem(1)->background(0).color(), QColor(255, 250, 205));
    Render(dialog, "sensor_library");

    QStringList asked;
    TreeDlgPrompts::SetQuestion([&](QWidget*, const QString& caption, const QString& text) {
        asked << caption + ": " + text;
        return true;
    });
    // Rows 0 and 2 leave a gap, so a removal that shifted the rows while it ran would take the
    // wrong sensor.
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    dialog.OnRemove();
    // Two selected sensors lead to one question that names both, one per line.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().endsWith(QStringLiteral("\n\nAcc 100\nProximity")));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Velocity 4-20"));
}

TEST_F(SensorDialogsTest, LibraryShowsLongNamesAndTheirSettingsWithoutScrolling)
{
    SensorRec s;
    s.Name = QStringLiteral("Velocity sensor 4 mV/(mm/s)");
    s.Type = 0;
    s.K = 4;
    s.Q = 0;
    s.Powering = 1;
    s.Unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    ASSERT_TRUE(db->SaveSensor(s));
    CSensorDlg dialog(db.get(), nullptr, [] { return true; });
    // The window has to be shown and its events handled first, otherwise the column widths and the
    // viewport are not laid out yet.
    dialog.show();
    QCoreApplication::processEvents();
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString text = list->topLevelItem(row)->text(column);
            SCOPED_TRACE(text.toStdString());
            const QRect cell = list->visualItemRect(list->topLevelItem(row));
            EXPECT_GE(list->header()->sectionSize(column), list->fontMetrics().horizontalAdvance(text));
            // One pixel of tolerance is allowed between the row rectangle and the viewport.
            EXPECT_GE(list->viewport()->width(), cell.width() - 1);
        }
    }
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing hidden to the right";
    Render(dialog, "sensor_library_long_names");
}

TEST_F(SensorDialogsTest, SensorDialogShowsUnitsAndRefusesBlankNames)
{
    // This is a copy of the cached record, and the dialog writes into it through the pointer, so
    // the cache is not what the checks below look at.
    SensorRec sensor = db->SensorCache[1];
    CSensorEditDlg dialog(&sensor);
    EXPECT_EQ(dialog.TypeCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog.OffsetCombo()->currentText(), QStringLiteral("-4"));
    EXPECT_EQ(dialog.UnitCombo()->currentText(), QStringLiteral("mm/s"));
    EXPECT_EQ(dialog.SensitivityUnit()->text(), QStringLiteral("mA/mm/s"));
    EXPECT_EQ(dialog.OffsetUnit()->text(), QStringLiteral("mA"));
    EXPECT_FALSE(dialog.IcpBox()->isChecked());
    Render(dialog, "sensor_dialog");

    dialog.TypeCombo()->setCurrentIndex(0);
    // Changing the type from 1 to 0 turns mA into mV at once, before OK.
    EXPECT_EQ(dialog.SensitivityUnit()->text(), QStringLiteral("mV/mm/s"));
    dialog.UnitCombo()->setEditText(QStringLiteral("lbf"));
    EXPECT_EQ(dialog.SensitivityUnit()->text(), QStringLiteral("mV/lbf"));

    dialog.NameEdit()->setText(QStringLiteral("   "));
    dialog.accept();
    // 0 is the result a QDialog has before it finishes, so the refused OK did not close it.
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().endsWith(QStringLiteral("Empty sensor name!!")));
    EXPECT_EQ(sensor.Name, QStringLiteral("Velocity 4-20")) << "a refused OK changes nothing";

    // The same dialog is used again, so the type and the unit chosen before the refusal must still
    // be there.
    dialog.NameEdit()->setText(QStringLiteral("Velocity"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(sensor.Name, QStringLiteral("Velocity"));
    EXPECT_EQ(sensor.Type, 0);
    // Sensitivity 8 and offset -4 were not edited, so the new type and unit are combined with the
    // old numbers.
    EXPECT_EQ(SensorRec::FormatDescription(sensor), QStringLiteral("8 mV/lbf - 4 mV"));
}

} // namespace
