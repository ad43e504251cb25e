/*
 * Sends a route over cells of a real SQLite database and decodes the reference files that land in
 * the route's Ref folder. The fixture saves a small plant, puts four cells on a route and stores
 * the spectra after that, since their length comes from the route's definition. SendRoute finds
 * the cell behind a measurement, takes its last stored result and writes it to a file named by the
 * item number, which RunReader turns back into JSON. The tests vary the unit, the record length,
 * the option and the link between node and cell.
 */
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteReferences.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "support/DbTestSupport.h"

#include "ZR8TestSupport.h"
#include "core/analyser/k6200/PythonReader.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using zr8test::Prompts;

namespace {

const UnitDesc kMetresPerSecond(UR_MeterPerSec, UP_None);
const UnitDesc kMillimetresPerSecond(UR_MeterPerSec, UP_Milli);
// The product is 5844 whole days in milliseconds, so adding 1000.0 moves the time on by one
// second.
constexpr double kMs2016 = 16.0 * 365.25 * 86400000.0; // a time in 2016

// A saved plant in a new database: Site\Pump\P1 with a wideband cell holding
// three values, a spectrum cell holding two records, a time-waveform cell with a
// record and a wideband cell without values; a route over all four.
class References : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, tmp.filePath(QStringLiteral("Plant.wqd"))));
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Site");
        db->TreeRoot.Reset(root);
        ASSERT_TRUE(root->SaveToDb());
        machine = Branch(root, kBranchMachine, "Pump");
        point = Branch(machine, kBranchMeasPoint1D, "P1");
        TreeSensorRec* sensor = point->Sensors.GetPos(1);
        sensor->SensorId = kSensorIdUser;
        sensor->Sensor.K = 100;

        wideband = Cell(DCK_Wideband, "Velocity");
        std::vector<StatValue> values(3);
        // The three values differ in magnitude (1, 2 and 5), time and speed (20, 21 and 22 Hz), so
        // a test can tell which one was written.
        const double parts[3][2] = {{1.0, 0.0}, {2.0, 0.0}, {4.0, 3.0}};
        for (int i = 0; i < 3; ++i) {
            values[size_t(i)].SetTimeValue(kMs2016 + 1000.0 * i);
            values[size_t(i)].Value = parts[i][0];
            values[size_t(i)].Value2 = parts[i][1];
            values[size_t(i)].SpeedHz = 20.0 + i;
        }
        int count = 3;
        ASSERT_TRUE(db->SaveStatValues(wideband, values.data(), count, nullptr, 0.0, 100.0));
        spectrum = Cell(DCK_Spec, "Spectrum");
        waveform = Cell(DCK_Time, "Waveform");
        empty = Cell(DCK_Wideband, "Empty");

        // The folder prompt answers with pick, so it has to be set before ConnectToFolder asks.
        prompts.pick = disc.path();
        ASSERT_TRUE(instrument.ConnectToFolder());
        route.reset(static_cast<CZR8InstrumentRoute*>(instrument.NewRoute(QStringLiteral("Round"))));
        for (CDataCell* cell : {wideband, spectrum, waveform, empty}) {
            CZR8RouteItem* node = nullptr;
            ASSERT_TRUE(route->AddCellToRoute(cell, node)) << route->BuildMessages().join("|").toStdString();
        }
        // Records of as many lines as the definition asks for.
        const uint32_t lines = Node(spectrum)->Definition().GetParams().GetValueCount();
        ASSERT_GT(lines, 0u);
        for (int r = 0; r < 2; ++r) {
            std::vector<ValueItem> items(lines);
            for (uint32_t i = 0; i < lines; ++i)
                items[i].Value = float(r * 10 + i % 7) * 0.25f;
            DynRecordHeader header;
            header.DataLength = int32_t(lines);
            header.DataStep = 1.0;
            header.Speed_Hz = 30.0 + r;
            int id = 0;
            ASSERT_TRUE(db->SaveSpectrumRecord(spectrum, id, TimeValueToFileTime(kMs2016 + 5000.0 * (r + 1)),
                                               header, items.data()));
        }
        // A stored record alone earns the waveform no reference file: the first test expects files
        // for the wideband and the spectrum cell and no others.
        DynRecordHeader header;
        header.DataLength = 4;
        std::vector<ValueItem> samples(4);
        int id = 0;
        ASSERT_TRUE(db->SaveTimeRecord(waveform, id, TimeValueToFileTime(kMs2016), header, samples.data()));
    }
    // The order matters: the route's nodes link to cells of the tree, the tree belongs to the
    // database, and the database file lies in the test folder.
    void TearDown() override
    {
        route.reset();
        db->FreeTree();
        db->Close();
        dbtest::ClearTestFolders();
    }
    // Checks with EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one. The branch joins its parent before it is saved.
    CBranch* Branch(CBranch* parent, int type, const char* name)
    {
        auto* b = new CBranch(db.get(), parent, type);
        b->Name = QString::fromLatin1(name);
        parent->AddChild(b);
        EXPECT_TRUE(b->SaveToDb());
        return b;
    }
    // The cell hangs under point, so point must exist by then. Kinds with a unit are stored in
    // metres per second, which the expected results of the unit tests rest on.
    CDataCell* Cell(int kind, const char* name)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), point);
        cell->Name = QString::fromLatin1(name);
        if (cell->HasUnit())
            cell->SetUnit(kMetresPerSecond);
        point->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    CZR8RouteItem* Node(CDataCell* cell) const { return route->CellNodes.at(cell->ID); }
    // Item numbers are padded to five digits. Root, Pump and P1 take 0 to 2, so the first cell
    // added, Velocity, has Ref_00003.bin.
    QString RefPath(CDataCell* cell) const
    {
        return disc.filePath(QStringLiteral("ZR8route/Round/Ref/Ref_%1.bin").arg(Node(cell)->GetItemNumber(), 5, 10,
                                                                                QLatin1Char('0')));
    }
    QJsonObject DecodeRef(CDataCell* cell) const
    {
        return RunReader({QStringLiteral("decode"), QStringLiteral("ref"), RefPath(cell)});
    }
    QStringList RefFiles() const
    {
        return zr8test::Entries(disc.filePath(QStringLiteral("ZR8route/Round/Ref")));
    }

    QTemporaryDir tmp;
    QTemporaryDir disc;
    // The database is given the address of sink, so sink is declared before it and destroyed after
    // it.
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell *wideband = nullptr, *spectrum = nullptr, *waveform = nullptr, *empty = nullptr;
    Prompts prompts;
    CZR8ProInstrument instrument;
    std::unique_ptr<CZR8InstrumentRoute> route;
};

} // namespace

TEST_F(References, LastValueAndLastSpectrumOfCellsWithData)
{
    // In the cell's own unit: no conversion.
    CZR8RouteItem* node = Node(wideband);
    k6200::MeasParams params = node->Definition().GetParams();
    ASSERT_TRUE(params.SetUnit(kMetresPerSecond));
    // The unit was changed in a local object and counts for the route once SetParams has stored it
    // in the definition.
    node->Definition().SetParams(params);
    ASSERT_TRUE(instrument.SendRoute(route.get())) << instrument.GetErrors().join("|").toStdString();
    QStringList expected{RefPath(wideband).section('/', -1), RefPath(spectrum).section('/', -1)};
    expected.sort();
    EXPECT_EQ(RefFiles(), expected);

    // The last of the three values: 4 + 3i has the magnitude 5.
    const QJsonObject value = DecodeRef(wideband);
    ASSERT_FALSE(value.contains("error")) << value.value("error").toString().toStdString();
    ASSERT_EQ(value.value("values").toArray().size(), 1);
    EXPECT_EQ(value.value("values").toArray()[0].toDouble(), 5.0);
    EXPECT_EQ(value.value("header").toObject().value("speed").toDouble(), 22.0);
    EXPECT_EQ(qint64(value.value("header").toObject().value("time").toDouble()),
              qint64(FileTimeToTicks(TimeValueToFileTime(kMs2016 + 2000.0))));

    // The second record, as stored.
    const QJsonObject lines = DecodeRef(spectrum);
    ASSERT_FALSE(lines.contains("error")) << lines.value("error").toString().toStdString();
    const QJsonArray values = lines.value("values").toArray();
    ASSERT_EQ(values.size(), qsizetype(Node(spectrum)->Definition().GetParams().GetValueCount()));
    for (qsizetype i = 0; i < values.size(); i += 97)
        EXPECT_EQ(values[i].toDouble(), double(float(10 + i % 7) * 0.25f)) << i;
    EXPECT_EQ(lines.value("header").toObject().value("speed").toDouble(), 31.0);
}

TEST_F(References, ValueIsConvertedIntoTheDefinitionsUnit)
{
    // The definition takes the unit the cell is shown in.
    ASSERT_TRUE(Node(wideband)->Definition().GetParams().GetUnit().IsEqual(kMillimetresPerSecond));
    ASSERT_TRUE(instrument.SendRoute(route.get()));
    const QJsonObject value = DecodeRef(wideband);
    ASSERT_FALSE(value.contains("error"));
    EXPECT_NEAR(value.value("values").toArray()[0].toDouble(), 5000.0, 1e-9);
}

// The short record is the latest, 60 seconds after the base time against 5 and 10 for the others.
// It is passed over for its length, the full records before it are not used instead, and the send
// still succeeds.
TEST_F(References, SpectrumOfFewerLinesIsNoReference)
{
    // The last record was stored with half the lines the definition measures.
    const uint32_t lines = Node(spectrum)->Definition().GetParams().GetValueCount();
    std::vector<ValueItem> items(lines / 2);
    DynRecordHeader header;
    header.DataLength = int32_t(items.size());
    header.DataStep = 2.0;
    int id = 0;
    ASSERT_TRUE(db->SaveSpectrumRecord(spectrum, id, TimeValueToFileTime(kMs2016 + 60000.0), header, items.data()));
    ASSERT_TRUE(instrument.SendRoute(route.get())) << instrument.GetErrors().join("|").toStdString();
    EXPECT_EQ(RefFiles(), QStringList{RefPath(wideband).section('/', -1)});
}

// A reference that cannot be written is an error, unlike one for which there is no data. The
// failed send removes the whole route folder and leaves the status at 1.
TEST_F(References, ReferenceThatCannotBeWrittenFailsTheSend)
{
    zr8test::ObstructedInstrument blocked;
    ASSERT_TRUE(blocked.ConnectToFolder());
    std::unique_ptr<CZR8InstrumentRoute> own(static_cast<CZR8InstrumentRoute*>(blocked.NewRoute(QStringLiteral("Round"))));
    CZR8RouteItem* node = nullptr;
    ASSERT_TRUE(own->AddCellToRoute(wideband, node));
    // Mode 1 writes no references, so the obstacle below would never be met.
    ASSERT_NE(own->ReferenceMode, 1);
    // A folder of the reference file's name stands where the file must go.
    const QString refName = QStringLiteral("Ref_%1.bin").arg(node->GetItemNumber(), 5, 10, QLatin1Char('0'));
    blocked.obstruct = [&](const QString& folder) { zr8test::MakeFolder(folder, QStringLiteral("Ref/") + refName); };
    EXPECT_FALSE(blocked.SendRoute(own.get()));
    EXPECT_EQ(blocked.GetErrors(), QStringList{QStringLiteral("route ! write references")});
    EXPECT_FALSE(QFileInfo::exists(disc.filePath(QStringLiteral("ZR8route/Round"))));
    EXPECT_EQ(own->GetStatus(), 1);
}

// A node without a link is looked up through its database id. The spectrum stays linked
// throughout, which gives the single file of the third row, where the id raised by 1 matches no
// registered database.
TEST_F(References, NoneWithoutOptionOrWithoutCell)
{
    const struct {
        const char* what;
        int option;
        int unlinked; // 0 all linked; 1 the wideband node found by its database; 2 its database unknown
        int files;
    } rows[] = {
        {"option 1 writes none", 1, 0, 0},
        {"found again in the registered database", 2, 1, 2},
        {"a database that is not registered", 2, 2, 1},
    };
    for (const auto& row : rows) {
        route->ReferenceMode = row.option;
        CZR8RouteItem* node = Node(wideband);
        node->LinkedItem = row.unlinked ? nullptr : wideband;
        if (row.unlinked)
            RegisterDb(db.get());
        if (row.unlinked == 2)
            node->Definition().SetDbId(node->Definition().GetDbId() + 1);
        EXPECT_TRUE(instrument.SendRoute(route.get())) << row.what;
        EXPECT_EQ(RefFiles().size(), row.files) << row.what;
        EXPECT_TRUE(QFileInfo(disc.filePath(QStringLiteral("ZR8route/Round/Ref"))).isDir()) << row.what;
        // Each registration is taken back within its row, so none outlasts the database.
        if (row.unlinked)
            UnregisterDb(db.get());
        if (row.unlinked == 2)
            node->Definition().SetDbId(node->Definition().GetDbId() - 1);
    }
    // The root stands for a branch and not for a cell, so the answer is null.
    EXPECT_EQ(GetReferenceCell(route->GetRootItem()), nullptr);
}
