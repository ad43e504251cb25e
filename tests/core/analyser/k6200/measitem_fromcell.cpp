#include "analyser/k6200/MeasItemFromCell.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/StrZR8Instr.h"
#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/DataCellRecord.h"
#include "model/GraphView.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace k6200;

namespace {

// Plant\Machine with a one-, a two- and a three-channel point and a point whose
// placements cannot be read. Channels: P1 placement 1 -> 2; P2 placements 2, 3 ->
// 0, 1; P3 placements 4, 5, 6 -> 1, 2, 3.
struct Plant
{
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch *machine, *p1, *p2, *p3, *broken;

    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        machine = Add(root.get(), kBranchMachine, "Machine");
        p1 = Add(machine, kBranchMeasPoint1D, "P1");
        p2 = Add(machine, kBranchMeasPoint2D, "P2");
        p3 = Add(machine, kBranchMeasPoint3D, "P3");
        broken = Add(machine, kBranchMeasPoint1D, "P4");
        Store(p1, {{1, 2}});
        Store(p2, {{2, 0}, {3, 1}});
        Store(p3, {{4, 1}, {5, 2}, {6, 3}});
        db.FailSensorRead.insert(broken);
    }
    CBranch* Add(I_DB_TreeItem* parent, int type, const char* name)
    {
        auto* b = new CBranch(&db, parent, type);
        b->Name = QString::fromLatin1(name);
        b->SensorsLoaded = 0; // read from the database on first use
        parent->AddChild(b);
        return b;
    }
    void Store(CBranch* point, std::initializer_list<std::pair<int, int>> channels)
    {
        TreeSensorSet set;
        for (auto [pos, channel] : channels)
            set.GetPos(pos)->Channel = channel;
        db.StoredSensors[point].Assign(set);
    }
    CDataCell* Cell(CBranch* point, int kind, const char* name = "cell")
    {
        CDataCell* cell = nullptr;
        if (kind == DCK_BinInput || kind == DCK_SpeedProc) {
            CellItemRec row;
            row.DataType = kind;
            cell = CreateDataCellFromRow(&db, row);
            cell->Parent = point;
        } else {
            cell = CreateDataCell(kind, &db, point);
        }
        cell->Name = QString::fromLatin1(name);
        point->AddChild(cell);
        return cell;
    }
};

struct Built
{
    bool ok = false;
    QString error;
    MeasSetup setup;
    MeasParams p;
};

Built Build(CDataCell* cell, int instrument)
{
    Built b;
    b.error = QStringLiteral("untouched");
    b.ok = FillMeasItemFromCell(cell, b.setup, instrument, b.error, cell->GetKind() - 1);
    b.p = b.setup.GetParams();
    return b;
}

const UnitDesc kMetresPerSecond(UR_MeterPerSec, UP_None);
const UnitDesc kMillimetresPerSecond(UR_MeterPerSec, UP_Milli);

} // namespace

TEST(AnalyserFromCell, KindTableForEachInstrument)
{
    Plant t;
    struct Row {
        const char* what;
        CBranch* Plant::*point;
        int kind;
        int instrument;
        std::function<void(CDataCell*)> set;
        bool ok;
        std::function<void(const Built&)> check;
    };
    auto wideband = [](CDataCell* c) {
        c->SetUnit(kMetresPerSecond);
        c->SetDetectType(2);
        c->SetAverages(4);
        c->SetFmin(10);
        c->SetBandFmax(1000);
        c->SetLength(1);
        c->SetChannel(1, 0);
    };
    const Row rows[] = {
        {"wideband for the analyser", &Plant::p1, 1, 2, wideband, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 1u);
             EXPECT_EQ(b.p.P8(16), 2);
             EXPECT_EQ(b.p.P32(4), 1u);
             EXPECT_EQ(b.p.P32(17), 4096u);
             EXPECT_EQ(b.p.P8(21), 4);
             EXPECT_TRUE(b.p.PUnit(22).IsEqual(kMillimetresPerSecond)); // the display unit
         }},
        {"wideband for an online unit: the cell's unit", &Plant::p1, 1, 7, wideband, true,
         [](const Built& b) { EXPECT_TRUE(b.p.PUnit(22).IsEqual(kMetresPerSecond)); }},
        {"hand-entered wideband for the analyser", &Plant::p1, 1, 2,
         [&](CDataCell* c) { wideband(c), c->RouteEntry = 3; }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetSubType(), kSubTypeManual);
             EXPECT_TRUE(b.p.PUnit(22).IsEqual(kMetresPerSecond));
             EXPECT_EQ(b.p.P8(16), 0);
         }},
        {"hand-entered wideband for an online unit", &Plant::p1, 1, 7,
         [&](CDataCell* c) { wideband(c), c->RouteEntry = 3; }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
        {"hand-entered wideband for the older model", &Plant::p1, 1, 6,
         [&](CDataCell* c) { wideband(c), c->RouteEntry = 3; }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetSubType(), 0u);
             EXPECT_EQ(b.p.P8(16), 0); // stopped before the channel
             EXPECT_EQ(b.p.P32(17), 4096u);
             EXPECT_TRUE(b.p.PUnit(22).IsEqual(kMillimetresPerSecond));
         }},
        {"wideband at an unknown position of a two-channel point", &Plant::p2, 1, 2, wideband, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("Err GetChanelNumber Plant\\Machine\\P2\\cell - 0")); }},
        {"wideband without a detection type", &Plant::p1, 1, 2,
         [&](CDataCell* c) { wideband(c), c->SetDetectType(0); }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
        {"wideband under a point whose placements cannot be read", &Plant::broken, 1, 2, wideband, true,
         [](const Built& b) { EXPECT_EQ(b.p.P8(16), 0); }},
        {"envelope wideband", &Plant::p2, 2, 2,
         [](CDataCell* c) {
             c->SetChannel(3, 0), c->SetEnvDetectType(3), c->SetDemodFmin(500), c->SetDemodFmax(20000);
             c->SetLength(2), c->SetAverages(300);
         },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 12u);
             EXPECT_EQ(b.p.P8(16), 1);
             EXPECT_EQ(b.p.P32(4), 2u);
             EXPECT_EQ(b.p.PF32(12), 20000.0f);
             EXPECT_EQ(b.p.P32(17), 131072u);
             EXPECT_EQ(b.p.P8(57), 255); // averages clamped
         }},
        {"manual value", &Plant::p1, 3, 2, [](CDataCell* c) { c->SetUnit(UnitDesc(UR_Celsius, UP_None)); }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 1u);
             EXPECT_EQ(b.p.GetSubType(), kSubTypeManual);
             EXPECT_EQ(b.p.PUnit(22).row, UR_Celsius);
         }},
        {"DC on the Y channel", &Plant::p3, 4, 7, [](CDataCell* c) { c->SetChannel(5, 0), c->SetAverages(2); },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 15u);
             EXPECT_EQ(b.p.P8(4), 2);
             EXPECT_EQ(b.p.P8(5), 2);
         }},
        {"Smax on X and Z", &Plant::p3, 5, 2,
         [](CDataCell* c) { c->SetChannel(4, 0), c->SetChannel(6, 1), c->SetBandFmax(25600), c->SetLength(1); },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 17u);
             EXPECT_EQ(b.p.P8(8), 1);
             EXPECT_EQ(b.p.P8(9), 3);
             EXPECT_EQ(b.p.PF32(4), 12800.0f);
             EXPECT_EQ(b.p.P32(10), 65536u);
         }},
        {"Smax on one channel twice", &Plant::p3, 5, 2, [](CDataCell* c) { c->SetChannel(4, 0), c->SetChannel(4, 1); },
         false, [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
        {"orbit on one channel twice", &Plant::p3, 12, 2,
         [](CDataCell* c) { c->SetChannel(4, 0), c->SetChannel(4, 1), c->SetBandFmax(25600), c->SetLength(1); },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 3u);
             EXPECT_EQ(b.p.P8(8), b.p.P8(9));
             EXPECT_EQ(b.p.PF32(4), 12800.0f);
             EXPECT_EQ(b.p.P32(10), 65536u);
         }},
        {"orbit whose second position is unknown", &Plant::p2, 12, 2,
         [](CDataCell* c) { c->SetChannel(2, 0), c->SetChannel(1, 1); }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("Err GetChanelNumber Plant\\Machine\\P2\\cell 2 - 1")); }},
        {"speed for an online unit", &Plant::p1, 6, 7, [](CDataCell* c) { c->SetSpeedChannel(0x103); }, true,
         [](const Built& b) { EXPECT_EQ(b.p.P8(4), 3); }},
        {"speed for the analyser", &Plant::p1, 6, 2, [](CDataCell* c) { c->SetSpeedChannel(0x103); }, true,
         [](const Built& b) { EXPECT_EQ(b.p.P8(4), 0); }},
        {"spectrum of 51,200 lines", &Plant::p1, 7, 2,
         [](CDataCell* c) {
             c->SetLines(51200), c->SetFmax(1000), c->SetOverlap(74.9f), c->SetChannel(1, 0);
             c->View->ViewDetectTp = 3;
         },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 4u);
             EXPECT_EQ(b.p.P32(13), 51200u);
             EXPECT_EQ(b.p.PF32(8), 1600.0f);
             EXPECT_EQ(b.p.P8(18), 50);
             EXPECT_EQ(b.setup.GetDetectionCode(), 2u);
         }},
        {"spectrum for the older model", &Plant::p1, 7, 6, [](CDataCell* c) { c->SetLines(51200); }, true,
         [](const Built& b) { EXPECT_EQ(b.p.P32(13), 25600u); }},
        {"envelope spectrum", &Plant::p1, 8, 2,
         [](CDataCell* c) { c->SetFmax(120000), c->SetDemodFmin(500), c->SetDemodFmax(25600), c->SetLines(800); },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 13u);
             EXPECT_EQ(b.p.PF32(16), 65536.0f);
             EXPECT_EQ(b.p.PF32(12), 0.0f);
             EXPECT_EQ(b.p.P32(21), 800u);
         }},
        {"time waveform of a minute", &Plant::p1, 9, 2, [](CDataCell* c) { c->SetBandFmax(25600), c->SetLength(60); },
         true, [](const Built& b) { EXPECT_EQ(b.p.P32(13), 2097152u); }},
        {"time waveform of a minute for the older model", &Plant::p1, 9, 6,
         [](CDataCell* c) { c->SetBandFmax(25600), c->SetLength(60); }, true,
         [](const Built& b) { EXPECT_EQ(b.p.P32(13), 65536u); }},
        {"envelope time waveform", &Plant::p1, 10, 2,
         [](CDataCell* c) { c->SetDemodFmin(1000), c->SetDemodFmax(1000), c->SetLength(1); }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 14u);
             EXPECT_EQ(b.p.P32(13), 4096u);
         }},
        {"order analysis 1/2, 1-10", &Plant::p1, 13, 2, [](CDataCell* c) { c->SetOrders(3); }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 9u);
             EXPECT_EQ(b.p.P8(14), 1);
             EXPECT_EQ(b.p.P8(15), 10);
         }},
        {"order analysis without a range", &Plant::p1, 13, 2, [](CDataCell* c) { c->SetOrders(0); }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
        {"amplitude and phase", &Plant::p1, 14, 2, [](CDataCell* c) { c->View->ViewDetectTp = 2; }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 10u);
             EXPECT_EQ(b.setup.GetDetectionCode(), 1u);
         }},
        {"KRYL", &Plant::p1, 15, 2,
         [](CDataCell* c) { c->SetKRYLSampleRate(1024), c->SetLength(2.5f), c->SetFmin(300); }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 7u);
             EXPECT_EQ(b.p.P32(13), 2560u);
             EXPECT_EQ(b.p.PF32(4), 300.0f);
             EXPECT_EQ(b.p.PF32(8), 1024.0f);
         }},
        {"recording", &Plant::p1, 16, 2,
         [](CDataCell* c) {
             c->SetRecordSampleRate(8192), c->SetLength(120);
             static_cast<CDataCellRecord*>(c)->Block.inputFlags = {1, 0, 0, 1, 1, 1, 0, 0};
         },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 25u);
             EXPECT_EQ(b.p.P32(8), 8192u);
             EXPECT_EQ(b.p.P8(25), 1);
             EXPECT_EQ(b.p.P8(29), 0);
             EXPECT_EQ(b.p.P8(30), 1);
             EXPECT_EQ(b.p.P8(31), 1);
             EXPECT_EQ(b.p.PF32(42), 2.0f);
         }},
        {"centre line in the measurement unit", &Plant::p2, 17, 2,
         [](CDataCell* c) { c->SetChannel(2, 0), c->SetChannel(3, 1), c->SetUnit(UnitDesc(UR_Meter, UP_Milli)); },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 16u);
             EXPECT_EQ(b.p.P8(4), 0);
             EXPECT_EQ(b.p.P8(5), 1);
             EXPECT_TRUE(b.p.PUnit(7).IsEqual(UnitDesc(UR_Meter, UP_Milli)));
         }},
        {"phase shift divided by 16", &Plant::p2, 18, 2,
         [](CDataCell* c) {
             c->SetChannel(2, 0), c->SetChannel(3, 1), c->SetResolution(3), c->SetPhaseShiftFreq(12.5);
         },
         true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 24u);
             EXPECT_EQ(b.p.P8(7), 2);
             EXPECT_EQ(b.p.PF64(8), 12.5);
         }},
        {"binary input 8", &Plant::p1, 20, 7, [](CDataCell* c) { c->SetBinInputParam(8); }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("Bin input 8 err channel (0 - 8)")); }},
        {"binary input 5", &Plant::p1, 20, 7, [](CDataCell* c) { c->SetBinInputParam(5); }, true,
         [](const Built& b) {
             EXPECT_EQ(b.p.GetType(), 18u);
             EXPECT_EQ(b.p.P8(4), 5);
         }},
        {"binary input for the analyser", &Plant::p1, 20, 2, [](CDataCell* c) { c->SetBinInputParam(5); }, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("Bin input only for K2300")); }},
        {"processed speed", &Plant::p1, 11, 7, [](CDataCell*) {}, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
        {"image", &Plant::p1, 19, 7, [](CDataCell*) {}, false,
         [](const Built& b) { EXPECT_EQ(b.error, QStringLiteral("untouched")); }},
    };
    for (const Row& row : rows) {
        CDataCell* cell = t.Cell(t.*row.point, row.kind);
        if (!cell->View)
            cell->View = std::make_unique<GraphView>();
        row.set(cell);
        const Built b = Build(cell, row.instrument);
        EXPECT_EQ(b.ok, row.ok) << row.what << ": " << b.error.toStdString();
        SCOPED_TRACE(row.what);
        row.check(b);
    }
}

TEST(AnalyserFromCell, EveryKindForEveryInstrument)
{
    Plant t;
    // Kind -> measurement type; 0: no definition for any instrument.
    const uint32_t types[21] = {0, 1, 12, 1, 15, 17, 6, 4, 13, 2, 14, 0, 3, 9, 10, 7, 25, 16, 24, 0, 18};
    const UnitDesc unit(UR_G, UP_Milli);
    for (int instrument : {kInstrumentK6200, kInstrumentK6100, kInstrumentOnline}) {
        for (int kind = 1; kind <= 20; ++kind) {
            CDataCell* cell = t.Cell(t.p3, kind);
            // Settings every builder accepts: distinct channels, a detection type, an order range.
            cell->SetChannel(5, 1); // one-channel kinds take either, so the first comes last
            cell->SetChannel(4, 0);
            cell->SetDetectType(1);
            cell->SetEnvDetectType(1);
            cell->SetOrders(4);
            cell->SetBinInputParam(1);
            cell->SetUnit(unit);
            const Built b = Build(cell, instrument);
            const bool expected = types[kind] != 0 && (kind != 20 || instrument == kInstrumentOnline);
            EXPECT_EQ(b.ok, expected) << "kind " << kind << " instrument " << instrument;
            if (!b.ok)
                continue;
            EXPECT_EQ(b.p.GetType(), types[kind]) << "kind " << kind << " instrument " << instrument;
            EXPECT_EQ(b.p.GetSubType(), kind == 3 ? kSubTypeManual : 0u) << kind;
            UnitDesc stored;
            if (instrument == kInstrumentOnline && b.p.GetUnit(stored)) {
                EXPECT_TRUE(stored.IsEqual(unit)) << "kind " << kind << " keeps the cell's unit";
            }
            MeasParams p = b.p;
            if (uint8_t* ch = p.GetChannelPtr(); ch && kind != 6 && kind != 20 && kind != 3) {
                EXPECT_EQ(*ch, 1) << "kind " << kind << ": placement 4 has channel 1";
            }
        }
    }
}

TEST(AnalyserFromCell, CellsBackFromDefinitions)
{
    Plant t;
    struct Row {
        int kind;
        std::function<void(CDataCell*)> set;
    };
    const UnitDesc velocity(UR_MeterPerSec, UP_Milli);
    const Row rows[] = {
        {1, [&](CDataCell* c) {
             c->SetUnit(velocity), c->SetDetectType(2), c->SetAverages(4), c->SetFmin(10), c->SetBandFmax(1000);
             c->SetLength(1), c->SetChannel(5, 0);
         }},
        {2, [](CDataCell* c) {
             c->SetEnvDetectType(3), c->SetDemodFmin(500), c->SetDemodFmax(12800), c->SetLength(2);
             c->SetChannel(6, 0), c->SetAverages(3);
         }},
        {4, [](CDataCell* c) { c->SetChannel(4, 0), c->SetAverages(2); }},
        {5, [](CDataCell* c) { c->SetChannel(4, 0), c->SetChannel(6, 1), c->SetBandFmax(800), c->SetLength(1); }},
        {6, [](CDataCell* c) { c->SetSpeedChannel(2), c->SetAverages(5); }},
        {7, [](CDataCell* c) {
             c->SetChannel(5, 0), c->SetLines(800), c->SetFmin(2), c->SetFmax(1600), c->SetOverlap(50);
             c->SetAverages(8);
         }},
        {8, [](CDataCell* c) {
             c->SetChannel(6, 0), c->SetLines(400), c->SetFmax(400), c->SetDemodFmin(500), c->SetDemodFmax(25600);
             c->SetOverlap(25);
         }},
        {9, [](CDataCell* c) { c->SetChannel(4, 0), c->SetFmin(1), c->SetBandFmax(3200), c->SetLength(0.5f); }},
        {10, [](CDataCell* c) { c->SetChannel(5, 0), c->SetDemodFmin(500), c->SetDemodFmax(6400), c->SetLength(1); }},
        {12, [](CDataCell* c) { c->SetChannel(5, 0), c->SetChannel(6, 1), c->SetBandFmax(1600), c->SetLength(1); }},
        {13, [](CDataCell* c) { c->SetChannel(6, 0), c->SetOrders(2), c->SetAveragingType(1); }},
        {14, [](CDataCell* c) { c->SetChannel(4, 0), c->SetAveragingType(1); }},
        {15, [](CDataCell* c) { c->SetChannel(5, 0), c->SetKRYLSampleRate(2048), c->SetLength(2); }},
        {16, [](CDataCell* c) {
             c->SetRecordSampleRate(16384), c->SetLength(90);
             static_cast<CDataCellRecord*>(c)->Block.inputFlags = {0, 1, 1, 0, 0, 0, 1, 1};
         }},
        {17, [](CDataCell* c) { c->SetChannel(4, 0), c->SetChannel(5, 1), c->SetAveragingType(1); }},
        {18, [](CDataCell* c) { c->SetChannel(6, 0), c->SetChannel(4, 1), c->SetResolution(4), c->SetPhaseShiftFreq(30); }},
    };
    for (const Row& row : rows) {
        CDataCell* source = t.Cell(t.p3, row.kind, "source");
        row.set(source);
        const Built b = Build(source, 7);
        ASSERT_TRUE(b.ok) << row.kind << " " << b.error.toStdString();
        CDataCell* made = t.Cell(t.p3, row.kind, "made");
        ASSERT_TRUE(FillCellFromMeasItem(made, b.p)) << row.kind;
        CellMeasDef a, c;
        source->GetMeasConditions(a);
        made->GetMeasConditions(c);
        EXPECT_EQ(a.ToBytes().toHex().toStdString(), c.ToBytes().toHex().toStdString()) << "kind " << row.kind;
    }

    // A definition of another type changes nothing.
    CDataCell* spectrum = t.Cell(t.p3, 7);
    CellMeasDef before;
    spectrum->GetMeasConditions(before);
    MeasParams time;
    time.SetType(Time);
    EXPECT_FALSE(FillCellFromMeasItem(spectrum, time));
    CellMeasDef after;
    spectrum->GetMeasConditions(after);
    EXPECT_EQ(before.ToBytes(), after.ToBytes());
    // The manual value wants sub-type 1000; the static value a value kind of 0..5.
    MeasParams stat;
    EXPECT_FALSE(FillCellFromMeasItem(t.Cell(t.p3, 3), stat));
    stat.SetP32(4, 6);
    EXPECT_FALSE(FillCellFromMeasItem(t.Cell(t.p3, 1), stat));
    // Divider code 7 gives the setting 1.
    MeasParams phase;
    phase.SetType(PhaseShift);
    phase.SetP8(7, 7);
    CDataCell* shift = t.Cell(t.p3, 18);
    ASSERT_TRUE(FillCellFromMeasItem(shift, phase));
    EXPECT_EQ(shift->GetResolution(), 1);
}

TEST(AnalyserFromCell, HelperRules)
{
    const struct {
        double f, d;
        uint32_t n;
    } samples[] = {{1000, 1, 4096}, {25600, 1, 65536}, {1000, 0, 64}, {25600, 60, 2097152}, {150000, 1, 65536}};
    for (const auto& s : samples)
        EXPECT_EQ(ComputeSampleCount(s.f, s.d), s.n) << s.f << " Hz " << s.d << " s";
    const struct {
        double f;
        float range;
    } ranges[] = {{1000, 1600}, {1600, 1600}, {0, 25}, {120000, 65536}, {102400, 102400}};
    for (const auto& r : ranges)
        EXPECT_EQ(SpectrumRangeFor(r.f), r.range) << r.f;
    const struct {
        double percent;
        uint8_t code;
    } overlaps[] = {{0, 0}, {24.9, 0}, {25, 25}, {49.9, 25}, {50, 50}, {74.9, 50}, {75, 75}, {100, 75}};
    for (const auto& o : overlaps)
        EXPECT_EQ(OverlapCode(o.percent), o.code) << o.percent;
    for (int range = 1; range <= 4; ++range) {
        uint8_t option = 0, count = 0;
        ASSERT_TRUE(OrdersFromRange(range, option, count));
        EXPECT_EQ(RangeFromOrders(option, count), range);
    }
    uint8_t option = 0, count = 0;
    EXPECT_FALSE(OrdersFromRange(5, option, count));
    EXPECT_EQ(PhaseDividerCode(3), 2);
    EXPECT_EQ(PhaseDividerCode(9), 0);
    EXPECT_EQ(PhaseDividerFromCode(7), 1);
    EXPECT_EQ(PhaseDividerFromCode(4), 5);
    uint32_t kind = 9;
    EXPECT_FALSE(DetectorFromDetectType(7, kind));
    EXPECT_EQ(kind, 9u);
    int detect = 0;
    EXPECT_FALSE(DetectTypeFromDetector(6, detect));
    EXPECT_EQ(DisplayDetectionCode(2), 1u);
    EXPECT_EQ(DisplayDetectionCode(3), 2u);
    EXPECT_EQ(DisplayDetectionCode(1), 0u);

    MeasParams speed;
    speed.SetType(Speed);
    EXPECT_EQ(GetMeasWindowType(speed), 0);
    MeasParams params;
    params.SetType(Spectrum);
    EXPECT_EQ(GetMeasWindowType(params), 2);
    params.SetP32(19 + 4, 3);
    EXPECT_EQ(GetMeasWindowType(params), 4);

    RecordIndexEntry entry;
    entry.Params.SetType(Time);
    entry.Params.SetPF32(8, 1600);
    EXPECT_DOUBLE_EQ(GetSampleInterval(entry), 1.0 / 4096);

    // A sensor placement into the measuring place's row of its channel.
    MeasPlace place;
    TreeSensorRec placement;
    placement.Channel = 6;
    placement.Sensor.K = 10.2;
    placement.Sensor.Q = std::numeric_limits<double>::max();
    placement.Sensor.Powering = 0;
    placement.Sensor.Unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    placement.Angle = 45;
    SetMeasItemChannelSensor(place, 4, placement);
    EXPECT_EQ(place.U8(MeasPlace::SensorOffset(2) + 8), 0);
    EXPECT_EQ(place.F32(MeasPlace::SensorOffset(2) + 9), 10.2f);
    EXPECT_EQ(place.F32(MeasPlace::SensorOffset(2) + 13), 45.0f);
    EXPECT_EQ(UnitFromBytes(place.data() + MeasPlace::SensorOffset(2) + 17).row, UR_MeterPerSec);
    EXPECT_EQ(place.F32(MeasPlace::InputOffset(2) + 8), 0.0f);
    EXPECT_EQ(place.U8(MeasPlace::SensorOffset(2) + 53), 255); // untouched
    EXPECT_EQ(place.U8(MeasPlace::SensorOffset(0) + 8), 1);    // other rows keep theirs

    EXPECT_EQ(g_strZR8Instr.machine_not_found, QStringLiteral("machine not found"));
    EXPECT_EQ(g_strZR8Instr.GetName(), QStringLiteral("ZR8Instr"));
    EXPECT_EQ(CStrSection::FindLiving(QStringLiteral("ZR8Instr")), &g_strZR8Instr);
}
