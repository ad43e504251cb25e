/*
 * Runs the bands, limit packs, band trends and labels of a spectrum's amplitude line against a
 * plant in a database. SetUp gives machine and cell a band each, stores one record and fetches the
 * line; tests edit through that line, and many read the outcome back with SQL to see what was
 * really saved. Overlays carry their edges in the shown axis unit and are built from the bands, so
 * tests call RebuildBands after a change of unit. After a further MakeBuffer call the line has to
 * be fetched anew.
 */
#include "SpecFixture.h"

#include "calc/Scale.h"
#include "common/NumberText.h"
#include "graph/Cursors.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "model/BandXml.h"
#include "model/CellAlarms.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/BearingRec.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <algorithm>
#include <cmath>

namespace {

using spectest::kNoValue;
using spectest::SpecPlant;

// Unit 1 is Hz. The detector decides how the band is valued: 1 combines the lines as the root of
// the sum of their squares, 7 takes the highest line.
std::unique_ptr<BandXml> MakeBand(const QString& guid, const QString& name, double min, double max, int detectTp)
{
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = name;
    band->min = min;
    band->max = max;
    band->unit = 1;
    band->detectTp = detectTp;
    return band;
}

// One limit of 10 m/s^2 and two alarm ids: the first id holds below the limit, the second above,
// so there is one id more than limits. The pack is allocated for the caller to pass on or hold in
// a unique_ptr.
LimitsPack* MakePack(const QString& name, const QString& bandGuid, int ignore)
{
    auto* pack = new LimitsPack();
    pack->guid = name;
    pack->name = name;
    pack->bandGuid = bandGuid;
    pack->unit = UnitDesc(UR_MeterPerSec2, UP_None);
    pack->detectTp = 1;
    pack->ignore = ignore;
    pack->limits.AddNew()->dVal = 10.0;
    pack->alarmId.AddNew()->iVal = 1;
    pack->alarmId.AddNew()->iVal = 2;
    return pack;
}

// The machine keeps band M1 over 1..3 Hz (band value); the cell its own C1
// over 0..1 Hz (highest line) and three packs: P1 on C1, P2 and the ignored
// P3 on M1. One record: lines 3, 4, 0, 12 at 0..3 Hz, speed 10 Hz.
class SpecBands : public SpecPlant
{
protected:
    void SetUp() override
    {
        SpecPlant::SetUp();
        BandList machineBands;
        machineBands.push_back(MakeBand(QStringLiteral("M1"), QStringLiteral("Machine band"), 1.0, 3.0, 1));
        machine->SetBands(machineBands);
        ASSERT_TRUE(machine->SaveToDb());
        BandList own;
        own.push_back(MakeBand(QStringLiteral("C1"), QStringLiteral("Cell band"), 0.0, 1.0, 7));
        cell->SetBands(own);
        LimPackVect packs;
        packs.limVect.Add(MakePack(QStringLiteral("P1"), QStringLiteral("C1"), 0));
        packs.limVect.Add(MakePack(QStringLiteral("P2"), QStringLiteral("M1"), 0));
        packs.limVect.Add(MakePack(QStringLiteral("P3"), QStringLiteral("M1"), 1));
        // Bands and packs are set on the cell before the one SaveToDb, which writes both.
        SetLimPackVect(cell, packs);
        ASSERT_TRUE(cell->SaveToDb());
        Store(cell, {1000.0, {3.0f, 4.0f, 0.0f, 12.0f}, {}, 10.0, 0.0f, 1.0});
        params.ViewParams.BandViewType = 2;
        MakeBuffer();
        line = CurrentAmplitude();
        ASSERT_NE(line, nullptr);
    }

    // The stored bands of a row, read back with SQL and parsed.
    std::vector<std::tuple<QString, QString, double, double>> StoredBands(const QString& table, int id) const
    {
        BandsXml bands;
        // Reads the file through a separate helper and not through db, so it shows what was
        // written and not what the objects hold.
        const QString text =
            dbtest::RawTextFile(path).Text(QStringLiteral("SELECT Bands FROM %1 WHERE ID = %2").arg(table).arg(id));
        EXPECT_TRUE(bands.FromText(text)) << text.toStdString();
        std::vector<std::tuple<QString, QString, double, double>> out;
        for (const BandXml* band : bands.BandVect)
            out.emplace_back(band->guid, band->name, band->min, band->max);
        return out;
    }
    // (name, bandGuid) of the cell's stored packs.
    std::vector<std::pair<QString, QString>> StoredPacks() const
    {
        LimPackVect packs;
        const QString text =
            dbtest::RawTextFile(path).Text(QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = %1").arg(cell->ID));
        EXPECT_TRUE(packs.FromText(text));
        std::vector<std::pair<QString, QString>> out;
        for (const LimitsPack* pack : packs.limVect)
            out.emplace_back(pack->name, pack->bandGuid);
        return out;
    }
    // Raw column text, so before and after can be compared without parsing.
    QString StoredText(const QString& column) const
    {
        return dbtest::RawTextFile(path).Text(
            QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2").arg(column).arg(cell->ID));
    }

    // Fetched from the buffer made in SetUp; after another MakeBuffer call a test takes the line
    // from the new buffer.
    CProviderSpecAmplitude* line = nullptr;
};

using Band = std::tuple<QString, QString, double, double>;
using Pack = std::pair<QString, QString>;

TEST_F(SpecBands, AddUpdateAndGetTheCellsOwnBands)
{
    // The test gives no guid: AddBand makes a new one and appends the band after C1. The new guid
    // is then read from the database to address the band.
    BandXml edit;
    edit.name = QStringLiteral("New");
    edit.min = 5.0;
    edit.max = 8.0;
    edit.unit = 1;
    edit.detectTp = 1;
    ASSERT_TRUE(line->AddBand(edit));
    auto bands = StoredBands(QStringLiteral("Tbl_Cell"), cell->ID);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], Band(QStringLiteral("C1"), QStringLiteral("Cell band"), 0.0, 1.0));
    const QString added = std::get<0>(bands[1]);
    EXPECT_FALSE(added.isEmpty());
    EXPECT_NE(added, QStringLiteral("C1"));
    EXPECT_EQ(bands[1], Band(added, QStringLiteral("New"), 5.0, 8.0));

    edit.name = QStringLiteral("Changed");
    edit.max = 9.0;
    // The guid argument picks the band and must survive the edit; name and upper edge change.
    ASSERT_TRUE(line->UpdateBand(added, edit));
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Cell"), cell->ID)[1], Band(added, QStringLiteral("Changed"), 5.0, 9.0));
    BandXml read;
    ASSERT_TRUE(line->GetBand(added, read));
    EXPECT_EQ(read.name, QStringLiteral("Changed"));
    EXPECT_EQ(read.max, 9.0);

    // An inherited band is not the cell's own.
    EXPECT_FALSE(line->UpdateBand(QStringLiteral("M1"), edit));
    EXPECT_FALSE(line->GetBand(QStringLiteral("M1"), read));
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Cell"), cell->ID).size(), 2u);
}

TEST_F(SpecBands, DeleteBandTakesItsPacks)
{
    // P1 goes with C1 because its bandGuid names that band; P2 and P3 point at M1 and stay. The
    // overlay is gone too, without a RebuildBands call.
    ASSERT_TRUE(line->DeleteBand(QStringLiteral("C1")));
    EXPECT_TRUE(StoredBands(QStringLiteral("Tbl_Cell"), cell->ID).empty());
    EXPECT_EQ(StoredPacks(), (std::vector<Pack>{{"P2", "M1"}, {"P3", "M1"}}));
    EXPECT_EQ(line->FindBandOverlay(QStringLiteral("C1")), nullptr);

    // An unknown guid must leave the stored packs as they are, down to the text.
    const QString before = StoredText(QStringLiteral("Limits"));
    EXPECT_FALSE(line->DeleteBand(QStringLiteral("nowhere")));
    EXPECT_EQ(StoredText(QStringLiteral("Limits")), before);
}

TEST_F(SpecBands, AddLimitPackAppends)
{
    // AddLimitPack takes the pack by reference, so the test keeps ownership and the unique_ptr
    // frees it.
    std::unique_ptr<LimitsPack> pack(MakePack(QStringLiteral("P4"), QStringLiteral("C1"), 0));
    ASSERT_TRUE(line->AddLimitPack(*pack));
    EXPECT_EQ(StoredPacks(), (std::vector<Pack>{{"P1", "C1"}, {"P2", "M1"}, {"P3", "M1"}, {"P4", "C1"}}));
}

TEST_F(SpecBands, RefusedRightStoresNothing)
{
    CMovableBand* inherited = line->FindBandOverlay(QStringLiteral("M1"));
    CMovableBand* own = line->FindBandOverlay(QStringLiteral("C1"));
    ASSERT_NE(inherited, nullptr);
    ASSERT_NE(own, nullptr);
    std::unique_ptr<LimitsPack> pack(MakePack(QStringLiteral("P4"), QStringLiteral("C1"), 0));
    BandXml edit;
    edit.name = QStringLiteral("x");
    QString newGuid;
    struct Row
    {
        const char* name;
        std::function<bool()> change;
    };
    const Row rows[] = {
        {"AddBand", [&] { return line->AddBand(edit); }},
        {"UpdateBand", [&] { return line->UpdateBand(QStringLiteral("C1"), edit); }},
        {"DeleteBand", [&] { return line->DeleteBand(QStringLiteral("C1")); }},
        {"AddLimitPack", [&] { return line->AddLimitPack(*pack); }},
        {"StoreBandEdges", [&] { return line->StoreBandEdges(own); }},
        {"StoreBandEdges inherited", [&] { return line->StoreBandEdges(inherited); }},
        {"CopyBandToCell", [&] { return line->CopyBandToCell(inherited, newGuid); }},
    };
    // Snapshots from before the refusal; each row is compared with them, so a write by one row is
    // seen at that row.
    const QString bands = StoredText(QStringLiteral("Bands"));
    const QString limits = StoredText(QStringLiteral("Limits"));
    const auto machineBands = StoredBands(QStringLiteral("Tbl_Tree"), machine->ID);
    spectest::g_grantWrite = false;
    // Real edge changes, so the two StoreBandEdges rows have something to store if the right were
    // ignored.
    own->m_to = 2.0;
    inherited->m_to = 2.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared per row, so that the count shows exactly one warning for each refused call.
        warnings.clear();
        EXPECT_FALSE(row.change());
        EXPECT_EQ(warnings.size(), 1);
        EXPECT_EQ(StoredText(QStringLiteral("Bands")), bands);
        EXPECT_EQ(StoredText(QStringLiteral("Limits")), limits);
        EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Tree"), machine->ID), machineBands);
    }
}

TEST_F(SpecBands, OverlaysFollowTheBandViewType)
{
    std::vector<CMovableBand*>* bands = line->GetBandList();
    ASSERT_NE(bands, nullptr);
    ASSERT_EQ(bands->size(), 2u);
    EXPECT_EQ((*bands)[0]->m_guid, QStringLiteral("M1")); // inherited bands come first
    EXPECT_EQ((*bands)[1]->m_guid, QStringLiteral("C1"));
    EXPECT_EQ((*bands)[0]->m_line, static_cast<IBandOverlayLine*>(line));

    // View type 1 hides the bands: the list is null, not empty, and no overlay can be found. Type
    // 3 shows both again.
    params.ViewParams.BandViewType = 1;
    EXPECT_EQ(line->GetBandList(), nullptr);
    EXPECT_EQ(line->FindBandOverlay(QStringLiteral("M1")), nullptr);
    params.ViewParams.BandViewType = 3;
    ASSERT_NE(line->FindBandOverlay(QStringLiteral("C1")), nullptr);
    EXPECT_EQ(line->GetBandList()->size(), 2u);

    // Orders axis: the Hz edges divided by the record speed.
    params.ViewParams.AxeXUnit = 5;
    // Overlay edges are held in the axis unit, so a rebuild follows the change. At 10 Hz, 1..3 Hz
    // becomes 0.1..0.3 orders.
    ASSERT_TRUE(line->RebuildBands());
    // Looked up again after the rebuild, since overlay pointers from before it may be stale.
    CMovableBand* machineBand = line->FindBandOverlay(QStringLiteral("M1"));
    ASSERT_NE(machineBand, nullptr);
    EXPECT_DOUBLE_EQ(machineBand->m_from, 0.1);
    EXPECT_DOUBLE_EQ(machineBand->m_to, 0.3);
}

TEST_F(SpecBands, BandValuesAndTheirMaximum)
{
    // 4, 0 and 12 give the root of 160, about 12.65, above the highest line of 12.
    const double m1 = std::sqrt(16.0 + 0.0 + 144.0); // lines 1..3
    EXPECT_NEAR(line->GetBandValueByGuid(QStringLiteral("M1")), m1, 1e-5);
    EXPECT_DOUBLE_EQ(line->GetBandValueByGuid(QStringLiteral("C1")), 4.0); // highest of lines 0..1
    EXPECT_EQ(line->GetBandValueByGuid(QStringLiteral("none")), kNoValue);
    double highest = 0.0;
    ASSERT_TRUE(line->GetMaxBandValue(highest));
    EXPECT_NEAR(highest, m1, 1e-5);

    CCursorDynamic cursor;
    cursor.SetType(kCursorBand);
    cursor.SetBand(2.0, QStringLiteral("C1"));
    EXPECT_DOUBLE_EQ(line->GetValueAtCursor(&cursor), 4.0);

    // Shown bands raise the y range to their largest value.
    struct RangeRow
    {
        int bandView;
        double max;
    };
    // Hidden bands leave the range at the highest line, 12; shown ones raise it to M1's 12.65.
    for (const RangeRow& row : {RangeRow{1, 12.0}, RangeRow{2, m1}, RangeRow{3, m1}}) {
        params.ViewParams.BandViewType = row.bandView;
        CScale range;
        ASSERT_TRUE(line->GetRangeY(range));
        EXPECT_NEAR(range.max, row.max, 1e-5) << row.bandView;
    }

    // A band the line cannot evaluate makes the maximum fail.
    BandXml odd;
    odd.name = QStringLiteral("odd");
    odd.min = 0.0;
    odd.max = 2.0;
    odd.unit = 1;
    // One such band fails the whole maximum, even though M1 and C1 still have values.
    odd.detectTp = 3;
    ASSERT_TRUE(line->AddBand(odd));
    ASSERT_TRUE(line->RebuildBands());
    EXPECT_FALSE(line->GetMaxBandValue(highest));
}

// Edges go back from the axis unit to Hz before storing: 30 and 90 RPM become 0.5 and 1.5 Hz, 120
// and 150 become 2 and 2.5. C1 is written to the cell's row, M1 to the machine's, and
// FindBandOwner tells them apart: it returns null for the cell's own band.
TEST_F(SpecBands, MovedEdgesAreStoredWhereTheBandIsKept)
{
    params.ViewParams.AxeXUnit = 2; // RPM: 60 per Hz
    ASSERT_TRUE(line->RebuildBands());
    CMovableBand* own = line->FindBandOverlay(QStringLiteral("C1"));
    CMovableBand* inherited = line->FindBandOverlay(QStringLiteral("M1"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(inherited, nullptr);
    own->m_from = 30.0;
    own->m_to = 90.0;
    ASSERT_TRUE(line->StoreBandEdges(own));
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Cell"), cell->ID),
              (std::vector<Band>{{"C1", "Cell band", 0.5, 1.5}}));
    inherited->m_from = 120.0;
    inherited->m_to = 150.0;
    EXPECT_EQ(line->FindBandOwner(QStringLiteral("M1")), machine);
    EXPECT_EQ(line->FindBandOwner(QStringLiteral("C1")), nullptr);
    ASSERT_TRUE(line->StoreBandEdges(inherited));
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Tree"), machine->ID),
              (std::vector<Band>{{"M1", "Machine band", 2.0, 2.5}}));
}

TEST_F(SpecBands, InheritedBandCopiedToTheCell)
{
    CMovableBand* inherited = line->FindBandOverlay(QStringLiteral("M1"));
    ASSERT_NE(inherited, nullptr);
    // The copy takes the edges of the overlay, 1..2, and not those the machine has stored, 1..3.
    inherited->m_from = 1.0;
    inherited->m_to = 2.0;
    QString newGuid;
    ASSERT_TRUE(line->CopyBandToCell(inherited, newGuid));
    ASSERT_FALSE(newGuid.isEmpty());
    EXPECT_NE(newGuid, QStringLiteral("M1"));
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Cell"), cell->ID),
              (std::vector<Band>{{"C1", "Cell band", 0.0, 1.0}, {newGuid, "Machine band (copy)", 1.0, 2.0}}));
    // The guid goes on the cell's ignore list, so the copy replaces the inherited band for this
    // cell.
    EXPECT_TRUE(StoredText(QStringLiteral("IgnrInhBands")).contains(QStringLiteral("M1;")));
    // P1 stays. The cell's two packs on M1, the ignored P3 included, now point at the copy and
    // carry its name, so none is left on a band the cell no longer shows.
    EXPECT_EQ(StoredPacks(), (std::vector<Pack>{{"P1", "C1"},
                                                {"Machine band (copy)", newGuid},
                                                {"Machine band (copy)", newGuid}}));
    // The machine keeps its band; the cell no longer sees it.
    EXPECT_EQ(StoredBands(QStringLiteral("Tbl_Tree"), machine->ID),
              (std::vector<Band>{{"M1", "Machine band", 1.0, 3.0}}));
    ASSERT_TRUE(line->RebuildBands());
    EXPECT_EQ(line->FindBandOverlay(QStringLiteral("M1")), nullptr);
    EXPECT_NE(line->FindBandOverlay(newGuid), nullptr);
    // The cell's own band has no owner to copy from.
    EXPECT_FALSE(line->CopyBandToCell(line->FindBandOverlay(QStringLiteral("C1")), newGuid));
}

TEST_F(SpecBands, BandTrendsOverTheRecords)
{
    // Twice the lines of the first record. It is stored before MakeBuffer, so the new buffer loads
    // both.
    Store(cell, {2000.0, {6.0f, 8.0f, 0.0f, 24.0f}, {}, 10.0, 0.0f, 1.0});
    CCursorDynamic cursor;
    cursor.SetType(kCursorBand);
    cursor.SetBand(2.0, QStringLiteral("C1"));
    params.ViewParams.ViewType = kSpecViewTrend;
    CBuffer_Spec& trends = MakeBuffer(&cursor);
    ASSERT_TRUE(trends.ReloadShown());
    EXPECT_EQ(trends.GetTrendCount(), 2);
    struct Row
    {
        int index;
        bool generated;
        std::vector<double> values;
        int selected;
    };
    // M1 gives the root of 160, then of 640. C1 is trended as a band value too, 5 and then 10,
    // although its own detector takes the highest line, 4 and 8. Index 2 is past the last trend.
    const Row rows[] = {
        {0, true, {std::sqrt(160.0), std::sqrt(640.0)}, -1}, // M1: the cursor is on C1
        {1, true, {std::sqrt(25.0), std::sqrt(100.0)}, 1},   // C1 over 0..1 as a band value
        {2, false, {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        std::vector<StatValue> records;
        EXPECT_EQ(trends.GenerateTrend(row.index, records), row.generated);
        ASSERT_EQ(records.size(), row.values.size());
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_NEAR(records[i].Value, row.values[i], 1e-4);
        // The selected trend refers to the trend generated last, so it is read after
        // GenerateTrend: -1 if the cursor's band is a different one.
        if (row.generated) {
            EXPECT_EQ(trends.GetSelectedTrend(), row.selected);
        }
    }
    const QString title = g_strCommon.FreqShort + QStringLiteral(": <") + FormatNumber(0.0, 4) + QStringLiteral(";") +
                          FormatNumber(1.0, 4) + QStringLiteral(">Hz");
    EXPECT_EQ(trends.GetTrendTitle(), title);
}

TEST_F(SpecBands, GeneratedLabels)
{
    // Bearing and gear values are factors of the record speed of 10 Hz, so 0.25 gives 2.5 Hz. A
    // bearing marker past the last line at 3 Hz is left out.
    BearingRec bearing;
    bearing.Name = QStringLiteral("6205");
    bearing.FTF = 0.1;   // 1 Hz
    bearing.BSF = 0.25;  // 2.5 Hz
    bearing.BPFO = 0.3;  // 3 Hz
    bearing.BPFI = 0.5;  // 5 Hz: outside the lines
    ASSERT_TRUE(machine->SetBearings({bearing}));
    TreeMarkRec gear;
    gear.Name = QStringLiteral("Gear");
    gear.Value = 0.2; // orders: 2 Hz
    gear.IdGroup = 0;
    ASSERT_TRUE(db->SaveTreeMark(point, gear));
    struct Row
    {
        int display;
        std::vector<QString> texts;
        std::vector<double> x;
    };
    const QString hz = QStringLiteral("Hz");
    auto bearingText = [&](const QString& name, double x) {
        return QStringLiteral("6205, ") + name + QStringLiteral(" (") + FormatNumber(x, 4) + hz + QLatin1Char(')');
    };
    // Display 2 gives the bearing markers, 3 the tree marks, 6 the speed and 0 none. The speed
    // marker stands at 10 Hz even though the lines end at 3 Hz; 10 Hz is 600 RPM.
    const Row rows[] = {
        {2,
         {bearingText(g_strBearingsDlg.FTF, 1.0), bearingText(g_strBearingsDlg.BSF, 2.5),
          bearingText(g_strBearingsDlg.BPFO, 3.0)},
         {1.0, 2.5, 3.0}},
        {3, {QStringLiteral("Gear")}, {2.0}},
        {6,
         {g_strUnits.Speed + QStringLiteral(" ") + FormatNumber(10.0, 4) + hz + QStringLiteral(" (") +
          FormatNumber(600.0, 4) + QStringLiteral("RPM)")},
         {10.0}},
        {0, {}, {}},
    };
    // User labels are off, so the list holds generated ones alone.
    params.ViewParams.DisplayUserLabel = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        params.ViewParams.DisplayLabel = row.display;
        ASSERT_TRUE(line->RebuildLabels());
        std::vector<QString> texts;
        std::vector<double> x;
        for (IMovable* movable : *line->GetLabelList()) {
            auto* label = dynamic_cast<CMovableLabel*>(movable);
            ASSERT_NE(label, nullptr);
            texts.push_back(label->m_text);
            x.push_back(label->m_anchorX);
        }
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(x, row.x);
    }
    // The loop ended with display 0, so these answers tell what could be generated, not what is
    // shown.
    EXPECT_TRUE(line->HasGeneratedLabels(2));
    EXPECT_TRUE(line->HasGeneratedLabels(3));
    EXPECT_FALSE(line->HasGeneratedLabels(4));
    EXPECT_FALSE(line->HasGeneratedLabels(1));

    // Without a record speed no bearing and no speed markers.
    CRecSpec* record = line->GetRecord();
    // Changed on the loaded record. Both kinds are placed by the speed, so at 0 there is no
    // position to give them.
    ASSERT_TRUE(record->SetRecordSpeed(0.0, UnitDesc(UR_Hz, UP_None)));
    for (int display : {2, 6}) {
        params.ViewParams.DisplayLabel = display;
        ASSERT_TRUE(line->RebuildLabels());
        EXPECT_TRUE(line->GetLabelList()->empty()) << display;
    }
}

// Two bearings: the active one's markers are drawn last; stepping back walks
// the bearings from the last one.
TEST_F(SpecBands, ActiveBearingMarkersComeLast)
{
    BearingRec first;
    first.Name = QStringLiteral("A");
    first.FTF = 0.1;
    first.BSF = 0.2;
    BearingRec second;
    second.Name = QStringLiteral("B");
    second.FTF = 0.15;
    second.BSF = 0.25;
    // BPFO and BPFI fall at 10 and 20 Hz, so each bearing is left with two markers, FTF and BSF.
    for (BearingRec* bearing : {&first, &second}) {
        bearing->BPFO = 1.0; // 10 Hz and more: past the lines
        bearing->BPFI = 2.0;
    }
    ASSERT_TRUE(machine->SetBearings({first, second}));
    params.ViewParams.DisplayLabel = 2;
    params.ViewParams.DisplayUserLabel = 0;
    struct Row
    {
        QString active;
        std::vector<QString> keys;
    };
    // Keys are the label guids, which hold the bearing name. The active bearing's group moves to
    // the end as a whole; an empty or unknown name leaves the stored order.
    const Row rows[] = {
        {QString(), {"A", "A", "B", "B"}},
        {QStringLiteral("A"), {"B", "B", "A", "A"}},
        {QStringLiteral("B"), {"A", "A", "B", "B"}},
        {QStringLiteral("gone"), {"A", "A", "B", "B"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.active.toStdString());
        params.ViewParams.ActivBearingLbl = row.active;
        ASSERT_TRUE(line->RebuildLabels());
        std::vector<QString> keys;
        for (IMovable* movable : *line->GetLabelList())
            keys.push_back(static_cast<CMovableLabel*>(movable)->m_guid);
        EXPECT_EQ(keys, row.keys);
    }
    struct Step
    {
        QString active;
        QString previous;
    };
    // Stored in name order: A, B.
    const Step steps[] = {{QString(), "A"}, {"B", "A"}, {"A", "B"}, {"gone", "A"}};
    for (const Step& step : steps) {
        params.ViewParams.ActivBearingLbl = step.active;
        line->SelectPreviousBearing();
        EXPECT_EQ(params.ViewParams.ActivBearingLbl, step.previous) << step.active.toStdString();
    }
}

TEST_F(SpecBands, UserLabelsRoundTripThroughTheRecord)
{
    params.ViewParams.DisplayLabel = 0;
    params.ViewParams.DisplayUserLabel = 1;
    params.ViewParams.AxeXUnit = 2;
    ASSERT_TRUE(line->RebuildLabels());
    // 180 on the RPM axis is 3 Hz. The label is stored independently of the axis, so it reads 3.0
    // under axis unit 1; the y value is not converted.
    ASSERT_TRUE(line->AddLabel(QStringLiteral("peak"), 180.0, 12.0, 1, 0, 0));
    // Read back in Hz through a fresh line.
    params.ViewParams.AxeXUnit = 1;
    MakeBuffer();
    CProviderSpecAmplitude* again = CurrentAmplitude();
    ASSERT_TRUE(again->RebuildLabels());
    ASSERT_EQ(again->GetLabelList()->size(), 1u);
    auto* label = dynamic_cast<CMovableLabel*>(again->GetLabelList()->front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_text, QStringLiteral("peak"));
    EXPECT_DOUBLE_EQ(label->m_anchorX, 3.0);
    EXPECT_DOUBLE_EQ(label->m_anchorY, 12.0);
    // Kind 1 stands for the user labels: true with one stored, and false in GeneratedLabels, where
    // none is.
    EXPECT_TRUE(again->HasGeneratedLabels(1));

    ASSERT_TRUE(again->DeleteLabel(label));
    ASSERT_TRUE(again->RebuildLabels());
    EXPECT_TRUE(again->GetLabelList()->empty());

    spectest::g_grantWrite = false;
    EXPECT_FALSE(again->AddLabel(QStringLiteral("refused"), 1.0, 1.0, 1, 0, 0));
    spectest::g_grantWrite = true;
    // The list is rebuilt after the refused add, as after the delete above, so that an empty list
    // means no label is stored.
    ASSERT_TRUE(again->RebuildLabels());
    EXPECT_TRUE(again->GetLabelList()->empty());
}

// Label texts are stored as markup; what the markup itself uses must come
// back unchanged.
TEST_F(SpecBands, LabelTextsWithMarkupCharactersRoundTrip)
{
    params.ViewParams.DisplayLabel = 0;
    params.ViewParams.DisplayUserLabel = 1;
    ASSERT_TRUE(line->RebuildLabels());
    // The last text looks like the end of one label and the start of another; without escaping it
    // would be read as an extra label or break the parse, which the count below catches.
    const QString texts[] = {
        QStringLiteral("<b>1x</b>"), QStringLiteral("a;b=c"), QStringLiteral("\"quoted\" & 'single'"),
        QStringLiteral("123.5 Hz; \r\n0.01235 mm/s"), QStringLiteral("</Label><Label text=\"x\">"),
    };
    double x = 10.0;
    for (const QString& text : texts) {
        ASSERT_TRUE(line->AddLabel(text, x, 1.0, 1, 0, 0)) << text.toStdString();
        x += 10.0;
    }
    MakeBuffer();
    CProviderSpecAmplitude* again = CurrentAmplitude();
    ASSERT_TRUE(again->RebuildLabels());
    std::vector<QString> read;
    for (IMovable* movable : *again->GetLabelList()) {
        if (auto* label = dynamic_cast<CMovableLabel*>(movable))
            read.push_back(label->m_text);
    }
    ASSERT_EQ(read.size(), std::size(texts));
    // Searched without regard to order, since just the texts matter.
    for (const QString& text : texts)
        EXPECT_NE(std::find(read.begin(), read.end(), text), read.end()) << text.toStdString();
}

TEST_F(SpecBands, BandThresholdsAndAlarmSummary)
{
    std::vector<SeverityRec> levels(2);
    levels[0].Name = QStringLiteral("Good");
    levels[0].Color = 0x00FF00;
    levels[0].Severity = 0;
    levels[1].Name = QStringLiteral("Alarm");
    levels[1].Color = 0x0000FF;
    levels[1].Severity = 3;
    ASSERT_TRUE(db->SaveSeverities(levels));
    std::vector<SeverityRec> cached;
    db->GetSeverities(cached);
    // The save fills in the IDs, which the packs need as alarm levels below.
    const int good = levels[0].ID;
    const int alarm = levels[1].ID;
    ASSERT_GT(good, 0);
    ASSERT_GT(alarm, 0);
    // P1 (m/s^2) on C1 splits at 10; a velocity pack on C1 splits at 100 mm/s.
    LimPackVect packs;
    LimitsPack* acceleration = MakePack(QStringLiteral("P1"), QStringLiteral("C1"), 0);
    LimitsPack* velocity = MakePack(QStringLiteral("PV"), QStringLiteral("C1"), 0);
    velocity->unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    velocity->limits.GetAt(0)->dVal = 100.0;
    for (LimitsPack* pack : {acceleration, velocity}) {
        // Replaces the ids 1 and 2 from MakePack with stored levels: good below the limit, alarm
        // above it.
        pack->alarmId.GetAt(0)->iVal = good;
        pack->alarmId.GetAt(1)->iVal = alarm;
        packs.limVect.Add(pack);
    }
    SetLimPackVect(cell, packs);
    ASSERT_TRUE(line->RebuildBands());
    CMovableBand* overlay = line->FindBandOverlay(QStringLiteral("C1"));
    ASSERT_NE(overlay, nullptr);

    // Only the pack in the shown quantity gives the overlay's thresholds.
    ASSERT_TRUE(line->BuildBandThresholds(overlay));
    EXPECT_EQ(overlay->m_thresholds.limits, (std::vector<double>{10.0}));
    EXPECT_EQ(overlay->GetAlarmLevelId(), good); // highest line 4 m/s^2

    // Line 1 (1 Hz) is 4 m/s^2, 4000 / 2 pi = 636.6 mm/s: velocity in alarm.
    std::vector<BandAlarmEntry> entries;
    // The summary covers both quantities and values the band in each pack's unit. With 636.6 mm/s
    // against 100 the second entry is in alarm while the first is good.
    ASSERT_TRUE(line->GetBandAlarmSummary(QStringLiteral("C1"), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].levelId, good);
    EXPECT_EQ(entries[0].quantityName, g_strCommon.Acc);
    EXPECT_EQ(entries[0].colour, 0x00FF00);
    EXPECT_EQ(entries[1].levelId, alarm);
    EXPECT_EQ(entries[1].quantityName, g_strCommon.Vel);

    // Shown in velocity, the velocity entry comes first.
    params.ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
    ASSERT_TRUE(line->GetBandAlarmSummary(QStringLiteral("C1"), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].quantityName, g_strCommon.Vel);

    // Inherited bands are summarised by their owner, not here.
    EXPECT_FALSE(line->GetBandAlarmSummary(QStringLiteral("M1"), entries));
    EXPECT_TRUE(entries.empty());
}

} // namespace
