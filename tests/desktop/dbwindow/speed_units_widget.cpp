// The values of a speed cell (stored in hertz) in the user's speed unit
// everywhere they show: the data list, the trend window's axis and the export.
#include "support/DbTestSupport.h"
#include "support/PinnedLocale.h"

#include "desktop/graph_windows/GraphWndTestKit.h"

#include "dbwindow/LBDataList.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/Units.h"
#include "graph_windows/ExportModel.h"
#include "graph_windows/ExportWriters.h"
#include "graph_windows/GraphWndStatic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Locale.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// In milliseconds: 24 x 60 x 60 x 1000 = 86,400,000.
constexpr double kDay = 86400000.0;
constexpr double kT0 = 9000.0 * kDay;

// A trend window that tells the test when a drawing pass has ended, so that the test can wait for
// the pass instead of sleeping.
class PassWnd : public GraphWnd_Static
{
public:
    using GraphWnd_Static::GraphWnd_Static;
    // The worker has to stop here and not only in the base destructor: by then the passes member
    // is gone and a call to Finish no longer reaches this override.
    ~PassWnd() override { StopWorker(); }
    void Finish() override
    {
        // The base work comes first, so whoever waits on the latch wakes to a window whose pass is
        // complete.
        GraphWnd_Static::Finish();
        passes.Done();
    }
    graphkit::PassLatch passes;
};

// A database with one machine and one speed cell holding three readings, with the user's speed
// unit saved before the test changes it and put back afterwards.
class SpeedUnits : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        // The expected texts hold a decimal point and a grouping comma, as in "1,536", so the
        // number format must not depend on the computer's own locale.
        locale.emplace();
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->TreeRoot);
        machine = new CBranch(db.get(), db->TreeRoot.Get(), kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        db->TreeRoot.Get()->AddChild(machine);
        ASSERT_TRUE(machine->SaveToDb());
        // A new speed cell keeps its own unit (RPM); its readings are hertz.
        cell = dbtest::AddSavedCell<CDataCellSpeed>(db.get(), machine, "Speed");
        std::vector<StatValue> values(3);
        // One reading a day, rising, so the last is both the newest and the largest. Times 60 they
        // are 1440, 1488 and 1536 per minute.
        const double hz[] = {24.0, 24.8, 25.6};
        for (size_t i = 0; i < values.size(); ++i) {
            values[i].SetTimeValue(kT0 + double(i) * kDay);
            values[i].Value = hz[i];
            values[i].SpeedHz = hz[i];
        }
        int count = int(values.size());
        ASSERT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        saved = GetUserSettings().Speed;
        savedUnits = GetUserDisplayUnits();
    }
    void TearDown() override
    {
        GetUserSettings().Speed = saved;
        SetUserDisplayUnits(savedUnits);
        locale.reset();
        dbtest::DbFolderTest::TearDown();
    }
    // Sets the unit in both places that hold it, the user settings and the display units. The
    // display units are read, changed and written back whole, so the other quantities keep their
    // units.
    static void UseSpeedUnit(const UnitDesc& unit)
    {
        GetUserSettings().Speed = unit;
        UserDisplayUnits units = GetUserDisplayUnits();
        units.Speed = unit;
        SetUserDisplayUnits(units);
    }

    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CDataCellSpeed* cell = nullptr;
    UnitDesc saved;
    UserDisplayUnits savedUnits;
    std::optional<PinnedLocale> locale;
};

TEST_F(SpeedUnits, DataListTrendAndExportShowTheUserSpeedUnit)
{
    struct Case
    {
        UnitDesc unit;
        const char* symbol;
        const char* newest;   // the data list's text of 24.8 Hz... of the newest 25.6 Hz
        double low, high;     // 24 and 25.6 Hz in the unit
        const char* fileText; // the export file's number of 25.6 Hz
    };
    // CPM and RPM give the same numbers (25.6 x 60 = 1536), so only the symbol tells these two
    // cases apart. The list groups thousands, the export file does not: "1,536" against "1536".
    const Case cases[] = {
        {UnitDesc(UR_Hz, UP_None), "Hz", "25.6", 24.0, 25.6, "25.6"},
        {UnitDesc(UR_CPM, UP_None), "CPM", "1,536", 1440.0, 1536.0, "1536"},
        {UnitDesc(UR_RPM, UP_None), "RPM", "1,536", 1440.0, 1536.0, "1536"},
    };
    // Declared outside the loop so that it outlives the window each case makes on it.
    graphkit::FakePage page;
    page.resize(800, 500);
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        UseSpeedUnit(c.unit);

        // Made anew after the unit is set, so nothing shown in the unit of the case before can
        // carry over.
        CLBDataList list;
        ASSERT_TRUE(list.ShowCell(cell, true));
        ASSERT_EQ(list.rowCount(), 3);
        ASSERT_GE(list.GetColumns().size(), 3u);
        EXPECT_EQ(list.GetColumns()[2].title, QStringLiteral("Value[%1]").arg(QLatin1String(c.symbol)));
        // Rows run from oldest to newest, so row 2 is the 25.6 Hz reading and row 0, checked next,
        // the 24 Hz one.
        EXPECT_EQ(list.GetItemText(2, 2), QLatin1String(c.newest));
        EXPECT_NEAR(list.GetRows()[0].value, c.low, 1e-6);

        auto* params = new GraphParams;
        params->AddCell(cell);
        PassWnd window(params, db.get(), &page);
        window.setGeometry(10, 10, 700, 420);
        window.show();
        // Showing the window may already have run passes, so the wait is for one more than the
        // count taken here, not for a fixed number.
        const int before = window.passes.Passes();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(before + 1));
        QCoreApplication::processEvents();
        ASSERT_EQ(window.GetShownTrends().size(), 1u);
        EXPECT_EQ(GetUnitText(window.GetShownTrends()[0]->GetUnit()), QLatin1String(c.symbol));
        ASSERT_FALSE(window.GetValueScales().empty());
        const CScale& axis = window.GetValueScales()[0];
        // The axis covers the readings in the unit, not the stored hertz.
        EXPECT_LE(axis.min, c.low);
        EXPECT_GE(axis.max, c.high);
        // The upper bound catches a conversion applied twice: for RPM the limit is 1536 x 1.5 + 1
        // = 2305, while 1536 x 60 would be 92,160. For hertz it is 39.4.
        EXPECT_LT(axis.max, c.high * 1.5 + 1.0);

        UnitDesc shown;
        GetCellDisplayUnit(cell, shown);
        ExportModel model;
        ASSERT_TRUE(model.LoadCellValues(cell, shown, c.unit));
        EXPECT_EQ(model.AmplitudeTitle(), QStringLiteral("Amplitude[%1]").arg(QLatin1String(c.symbol)));
        ASSERT_EQ(model.RowCount(), 3);
        EXPECT_NEAR(model.Rows()[0].amplitude, c.low, 1e-6);
        EXPECT_FALSE(model.HasColumn(ECK_Speed)) << "a speed cell has no speed column";
        const QString file = tmp.filePath(QStringLiteral("speed.csv"));
        ASSERT_TRUE(WriteExportCsv(model, {}, file));
        QFile read(file);
        // Opened without text mode, so the line ends arrive as the bytes written and the CR LF can
        // be checked.
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray bytes = read.readAll();
        // The line end straight after the unit shows that the amplitude is the last column. The
        // file's last line must then end in the newest reading, such as "; 1536" for RPM.
        EXPECT_TRUE(bytes.startsWith(QByteArray("Date/Time; Amplitude[") + c.symbol + "]\r\n")) << bytes.toStdString();
        EXPECT_TRUE(bytes.endsWith(QByteArray("; ") + c.fileText + "\r\n")) << bytes.toStdString();
    }
}

} // namespace
