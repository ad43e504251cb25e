/*
 * Checks how a collector's measurement points hold, find and store their measurements, from the
 * fixed set of rows up to records read back from a real database file. A machine makes a point
 * with its measurements in the Spare list, and assigning, searching or cell matching moves them to
 * Assigned. Values go in through AddStaticValue or AddValue, and StoreValues then writes them to a
 * cell with unit conversion. Tests about rules alone use a fake database or none. Those that read
 * records back or need saved cells use a fixture with an SQLite file, a tree and one saved point.
 */
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/StatValue.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

constexpr UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);
constexpr UnitDesc kG(UR_G, UP_None);
constexpr UnitDesc kUm(UR_Meter, UP_Micro);

// m/s2 in one g, as the unit table has it.
double GFactor()
{
    // The factor comes from the same conversion table the code under test uses, so expected values
    // agree with it to the last digit. The offset is fetched only because the call returns both.
    double factor = 0.0, offset = 0.0;
    GetUnitConversion(UnitDesc(UR_G, UP_None), UnitDesc(UR_MeterPerSec2, UP_None), factor, offset);
    return factor;
}

// Minutes after 2000-01-01 00:00.
FILETIME Time(int minutes)
{
    // A FILETIME counts steps of 100 ns, so one minute is 600,000,000 of them. Time(10) and
    // Time(20) are thus 6,000,000,000 ticks apart.
    return TicksToFileTime(125911584000000000ull + uint64_t(minutes) * 600000000ull);
}

// A collector with one machine and one point, as a project holds them.
struct CollectorPoint
{
    // The machine takes the collector's address, so collector must stay declared above machine:
    // members are built in order of declaration. The point is fetched last, once the machine
    // exists.
    CollectorPoint() : machine(&collector) { point = machine.GetOrCreatePoint(0); }
    // Looks up by default name, because a measurement matched to a cell takes the cell's name.
    // Assigned is searched before Spare and the first hit wins. On a new point "Vel_RMS" therefore
    // gives the row of group 0, not the later one of group 7 with the same name.
    CK8100Meas* Named(const QString& name) const
    {
        for (auto* list : {&point->Assigned, &point->Spare})
            for (const auto& m : *list)
                if (m->GetDefaultName() == name)
                    return m.get();
        return nullptr;
    }
    CK8100Instrument collector;
    CK8100Machine machine;
    CK8100MeasPoint* point = nullptr;
};

} // namespace

TEST(K8100Model, PointHoldsTheTwentyEightMeasurementsInTheirOrder)
{
    CollectorPoint p;
    EXPECT_EQ(p.point->Name, QStringLiteral("Point_1"));
    // Asking again for an index that exists must return the same point, since tests and callers
    // hold on to the raw pointer.
    EXPECT_EQ(p.machine.GetOrCreatePoint(0), p.point);
    struct Row {
        const char* name;
        char family; // s static, t time, f spectrum
        int code, setupByte, setupBits, group, detector;
        UnitDesc unit;
        int sensor, quantity;
        bool offered, speed;
        const char* cls;
    };
    // Offered as seen by a CK8100Instrument (type 1).
    const Row rows[kK8100MeasCount] = {
        {"Vel_RMS", 's', 0, 0, 1, 0, 1, kMmPerS, 255, 1, true, false, "CK8100StatMeas_Vel_RMS"},
        {"Vel_PEAK", 's', 1, 0, 2, 0, 2, kMmPerS, 255, 1, true, false, "CK8100StatMeas_Vel_PEAK"},
        {"Acc_RMS", 's', 2, 1, 1, 0, 1, kG, 255, 3, true, false, "CK8100StatMeas_Acc_RMS"},
        {"Acc_PEAK", 's', 3, 1, 2, 0, 2, kG, 255, 3, true, false, "CK8100StatMeas_Acc_PEAK"},
        {"Disp_RMS", 's', 4, 6, 1, 5, 1, kUm, 255, 7, true, false, "CK8100StatMeas_Disp_RMS"},
        {"Disp_0P", 's', 5, 6, 2, 5, 2, kUm, 255, 7, true, false, "CK8100StatMeas_Disp_0P"},
        {"Disp_PP", 's', 6, 6, 4, 5, 3, kUm, 255, 7, true, false, "CK8100StatMeas_Disp_PP"},
        {"Demod_RMS", 's', 7, 5, 1, 3, 1, kG, 3, 3, true, false, "CK8100StatMeas_Demod_RMS"},
        {"Demod_PEAK", 's', 8, 5, 2, 3, 2, kG, 3, 3, true, false, "CK8100StatMeas_Demod_PEAK"},
        {"Acc_Time", 't', 13, 3, 0, 4, 0, kG, 2, 3, true, false, "CK8100TimeMeas_Acc_Time"},
        {"Vel_FFT", 'f', 11, 2, 2, 2, 0, kMmPerS, 0, 1, true, false, "CK8100SpecMeas_Vel_FFT"},
        {"Acc_FFT", 'f', 14, 3, 2, 4, 0, kG, 2, 3, true, false, "CK8100SpecMeas_Acc_FFT"},
        {"Vel_Time", 't', 12, 2, 0, 2, 0, kMmPerS, 0, 1, true, false, "CK8100TimeMeas_Vel_Time"},
        {"Demod_Time", 't', 16, 4, 0, 3, 0, kG, 3, 3, true, false, "CK8100TimeMeas_Demod_Time"},
        {"Demod_FFT", 'f', 15, 4, 2, 3, 0, kG, 3, 3, true, false, "CK8100SpecMeas_Demod_FFT"},
        {"Temp", 's', 9, 7, 1, 7, 1, UnitDesc(UR_Celsius, UP_None), 255, 4, true, false, "CK8100StatMeas_Temp"},
        {"Speed", 's', 10, 8, 1, 0, 1, UnitDesc(UR_Hz, UP_None), 255, 6, false, false, "CK8100StatMeas_Speed"},
        {"Prox_RMS", 's', 4, 10, 1, 10, 1, kUm, 255, 7, true, true, "CK8100StatMeas_Prox_RMS"},
        {"Prox_0P", 's', 5, 10, 2, 10, 2, kUm, 255, 7, true, true, "CK8100StatMeas_Prox_0P"},
        {"Prox_PP", 's', 6, 10, 4, 10, 3, kUm, 255, 7, true, true, "CK8100StatMeas_Prox_PP"},
        {"Gap_VDC", 's', 17, 9, 1, 9, 1, UnitDesc(UR_Volt, UP_None), 255, 17, true, true, "CK8100StatMeas_Prox_VDC"},
        {"Prox_Speed", 's', 10, 8, 1, 13, 1, UnitDesc(UR_Hz, UP_None), 255, 6, false, true,
         "CK8100StatMeas_Prox_Speed"},
        {"Prox_Time_REV", 't', 18, 12, 0, 13, 0, kUm, 4, 7, true, true, "CK8100TimeMeas_Prox_Time_REV"},
        {"Prox_FFT_200", 'f', 19, 11, 2, 12, 0, kUm, 4, 7, true, true, "CK8100SpecMeas_Prox_FFT_200"},
        {"Prox_FFT_2k5", 'f', 19, 11, 2, 11, 0, kUm, 4, 7, true, true, "CK8100SpecMeas_Prox_FFT_2k5"},
        {"Vel_RMS", 's', 0, 0, 1, 7, 1, kMmPerS, 255, 1, true, false, "CK8100StatMeas_Vel_RMS_Slick"},
        {"Vel_PEAK", 's', 1, 0, 2, 7, 2, kMmPerS, 255, 1, true, false, "CK8100StatMeas_Vel_PEAK_Slick"},
        {"Acc_RMS", 's', 2, 1, 1, 7, 1, kG, 255, 3, true, false, "CK8100StatMeas_Acc_RMS_Slick"},
    };
    // This has to stop the test when it fails, because the loop below indexes Spare up to the full
    // count.
    ASSERT_EQ(p.point->Spare.size(), size_t(kK8100MeasCount));
    EXPECT_TRUE(p.point->Assigned.empty());
    for (int i = 0; i < kK8100MeasCount; ++i) {
        const Row& r = rows[i];
        const CK8100Meas& m = *p.point->Spare[size_t(i)];
        SCOPED_TRACE(r.cls);
        // Type names differ between compilers, so the class name is only searched for inside them.
        // "CK8100StatMeas_Vel_RMS" is also part of the name ending in "_Slick", so it is the group
        // check that tells those two rows apart.
        EXPECT_NE(std::string(typeid(m).name()).find(r.cls), std::string::npos) << typeid(m).name();
        EXPECT_EQ(m.GetName(), QLatin1String(r.name));
        EXPECT_EQ(m.IsStatic(), r.family == 's');
        EXPECT_EQ(m.IsTime(), r.family == 't');
        EXPECT_EQ(m.IsSpectrum(), r.family == 'f');
        EXPECT_EQ(m.GetCode(), r.code);
        EXPECT_EQ(m.GetSetupByte(), r.setupByte);
        EXPECT_EQ(m.GetSetupBits(), r.setupBits);
        EXPECT_EQ(m.GetGroup(), r.group);
        EXPECT_EQ(m.GetDetector(), r.detector);
        EXPECT_TRUE(m.GetUnit().IsEqual(r.unit));
        EXPECT_EQ(m.GetSensorCode(), r.sensor);
        EXPECT_EQ(m.GetQuantityCode(), r.quantity);
        EXPECT_EQ(m.IsOffered(), r.offered);
        EXPECT_EQ(m.HasSpeed(), r.speed);
        EXPECT_EQ(m.GetParent(), p.point);
        EXPECT_EQ(m.GetNodeType(), 2);
        EXPECT_FALSE(m.HasValues());
        EXPECT_EQ(m.LinkedCellId, 0);
    }
    // The oil-condition collector offers only the rows marked both.
    CK8110Instrument oil;
    CK8100Machine oilMachine(&oil);
    // Indexes count from 0 and names from 1, so index 4 gives "Point_5".
    CK8100MeasPoint* oilPoint = oilMachine.GetOrCreatePoint(4);
    EXPECT_EQ(oilPoint->Name, QStringLiteral("Point_5"));
    // The expected answer is taken from the measurement table itself, not from the rows above,
    // which hold only what a CK8100Instrument is offered.
    for (int i = 0; i < kK8100MeasCount; ++i)
        EXPECT_EQ(oilPoint->Spare[size_t(i)]->IsOffered(), GetK8100MeasInfo(i).offered == K8100MeasInfo::Both) << i;
}

TEST(K8100Model, AssigningMovesBetweenTheListsAndKeepsAllTwentyEight)
{
    CollectorPoint p;
    CK8100Meas* vel = p.Named(QStringLiteral("Vel_FFT"));
    CK8100Meas* temp = p.Named(QStringLiteral("Temp"));
    p.point->Assign(vel);
    p.point->Assign(temp);
    // Assigning a measurement that is already assigned changes nothing: the count stays 2 and vel
    // keeps its first place.
    p.point->Assign(vel);
    ASSERT_EQ(p.point->GetChildCount(), 2u);
    EXPECT_EQ(p.point->GetChild(0), vel);
    EXPECT_EQ(p.point->GetChild(1), temp);
    EXPECT_EQ(p.point->GetChild(2), nullptr);
    EXPECT_EQ(p.point->Spare.size() + p.point->Assigned.size(), size_t(kK8100MeasCount));
    // Linked and with values: temp stays through both prunes; vel goes.
    temp->LinkedCellId = 12;
    static_cast<CK8100StatMeas*>(temp)->AddStaticValue(Time(1), 21.5);
    EXPECT_TRUE(p.machine.HasValues());
    // Vel_FFT has neither a link nor values, so it goes to the end of Spare. Temp has both, so
    // this test does not show which of the two would be enough to keep it.
    p.point->Prune(true);
    EXPECT_EQ(p.point->Assigned.size(), 1u);
    EXPECT_EQ(p.point->Spare.back().get(), vel);
    // Unassigning a measurement that is already spare must do nothing. A second move would upset
    // the total of both lists.
    p.point->Unassign(vel);
    p.machine.PruneEmpty();
    EXPECT_EQ(p.point->GetChild(0), temp);
    FILETIME last{};
    EXPECT_TRUE(p.point->GetLastTime(last));
    EXPECT_EQ(FileTimeToTicks(last), FileTimeToTicks(Time(1)));
    p.point->Unassign(temp);
    // Repeated on purpose. The second call finds nothing to move, and Spare still ends at the full
    // count.
    p.point->Unassign(temp);
    EXPECT_TRUE(p.point->Assigned.empty());
    EXPECT_EQ(p.point->Spare.size(), size_t(kK8100MeasCount));
}

TEST(K8100Model, FindMeasByRecordKeysAndKinds)
{
    // In the record rows the low hex digit of typeByte is the quantity code and the high digit
    // selects the detector: 0, 2 and 8 for detectors 1, 2 and 3. So 0x27 in group 10 is quantity 7
    // with detector 2, Prox_0P, while 0x81 asks for velocity with detector 3, which no row has.
    // The other rows leave typeByte at 0 and choose by kind, sensor and group: kind 9 in group 3
    // with sensor 0 finds nothing, since Demod_FFT has sensor 3.
    const struct {
        bool byRecord;
        int kind, sensor, typeByte, group;
        const char* found; // null: none
    } rows[] = {
        {true, 0, 0, 0x01, 0, "Vel_RMS"},
        {true, 0, 0, 0x21, 0, "Vel_PEAK"},
        {true, 0, 0, 0x81, 0, nullptr},
        {true, 0, 9, 0x03, 0, "Acc_RMS"},
        {true, 0, 3, 0x03, 3, "Demod_RMS"},
        {true, 0, 3, 0x23, 3, "Demod_PEAK"},
        {true, 0, 4, 0x07, 5, "Disp_RMS"},
        {true, 0, 4, 0x87, 5, "Disp_PP"},
        {true, 0, 4, 0x27, 10, "Prox_0P"},
        {true, 0, 4, 0x47, 10, nullptr}, // detector group 4: no such detector
        {true, 0, 7, 0x04, 7, "Temp"},
        {true, 0, 6, 0x06, 0xFF, "Speed"},
        {true, 0, 0, 0x01, 7, "Vel_RMS"}, // the oil row is group 7: taken only when searched by it
        {true, 0, 0, 0xA1, 0, nullptr},
        {false, 8, 2, 0, 4, "Acc_Time"},
        {false, 8, 4, 0, 13, "Prox_Time_REV"},
        {false, 9, 4, 0, 11, "Prox_FFT_2k5"},
        {false, 9, 0, 0, 2, "Vel_FFT"},
        {false, 9, 0, 0, 3, nullptr},
        {false, 7, 0, 0, 2, nullptr},
    };
    for (const auto& row : rows) {
        // A hit is moved to Assigned, so each row gets a new point. With a shared one, the size
        // checks below would count earlier hits too.
        CollectorPoint p;
        CK8100Meas* m = p.point->FindMeas(row.byRecord, row.kind, row.sensor, row.typeByte, row.group);
        const std::string what = std::to_string(row.typeByte) + "/" + std::to_string(row.group);
        if (!row.found) {
            EXPECT_EQ(m, nullptr) << what;
            // A search that finds nothing must leave the point as it was, with no measurement
            // assigned along the way.
            EXPECT_TRUE(p.point->Assigned.empty()) << what;
            continue;
        }
        ASSERT_NE(m, nullptr) << what;
        EXPECT_EQ(m->GetDefaultName(), QLatin1String(row.found)) << what;
        EXPECT_EQ(p.point->Assigned.size(), 1u) << what;
        EXPECT_EQ(p.point->Assigned[0].get(), m) << what;
    }
    // Group 7 of a record finds the oil-condition row, not Vel_RMS.
    CollectorPoint p;
    CK8100Meas* oil = p.point->FindMeas(true, 0, 0, 0x01, 7);
    ASSERT_NE(oil, nullptr);
    // Both velocity RMS rows have the same name, so the group is what proves that the right one
    // was found.
    EXPECT_EQ(oil->GetGroup(), 7);
}

TEST(K8100Model, CellsMatchTheirMeasurement)
{
    FakeDb db;
    CBranch root(&db, nullptr, kBranchPlain);
    struct Row {
        const char* what;
        int kind;
        UnitDesc unit;
        float fmin, fmax; // Fmin, then band upper or demodulation upper frequency
        int mode;         // wideband or envelope detector
        int lines;
        const char* found;
        int setupBits;
    };
    // The rows sit on both sides of the limits: a velocity band up to 1000 Hz matches and one up
    // to 1001 Hz does not. The unit's prefix counts as well, as m/s2 finds Acc_FFT but mm/s2 finds
    // nothing. For spectra the setup bits carry the line count above the basic value 2: 250 lines
    // give 2, 400 and 699 both give 0x12, and 800 give 0x22.
    const Row rows[] = {
        {"velocity RMS", DCK_Wideband, kMmPerS, 10, 1000, 1, 0, "Vel_RMS", 1},
        {"velocity peak", DCK_Wideband, kMmPerS, 10, 1000, 2, 0, "Vel_PEAK", 2},
        {"velocity peak-to-peak", DCK_Wideband, kMmPerS, 10, 1000, 3, 0, nullptr, 0},
        {"velocity up to 1001 Hz", DCK_Wideband, kMmPerS, 10, 1001, 1, 0, nullptr, 0},
        {"acceleration RMS", DCK_Wideband, kG, 500, 20000, 1, 0, "Acc_RMS", 1},
        {"acceleration from 400 Hz", DCK_Wideband, kG, 400, 16000, 1, 0, nullptr, 0},
        {"displacement from 5 Hz", DCK_Wideband, kUm, 5, 100, 1, 0, "Disp_RMS", 1},
        {"displacement peak-to-peak", DCK_Wideband, kUm, 2, 100, 3, 0, "Disp_PP", 4},
        {"envelope peak", DCK_EnvWideband, kG, 500, 16000, 2, 0, "Demod_PEAK", 2},
        {"envelope from 1 kHz", DCK_EnvWideband, kG, 1000, 16000, 1, 0, nullptr, 0},
        {"temperature", DCK_DC, UnitDesc(UR_Celsius, UP_None), 0, 0, 0, 0, "Temp", 1},
        {"a voltage", DCK_DC, UnitDesc(UR_Volt, UP_None), 0, 0, 0, 0, nullptr, 0},
        {"speed", DCK_Speed, UnitDesc(UR_RPM, UP_None), 0, 0, 0, 0, "Speed", 1},
        {"velocity spectrum of 250 lines", DCK_Spec, kMmPerS, 0, 0, 0, 250, "Vel_FFT", 2},
        {"acceleration spectrum of 800 lines", DCK_Spec, kG, 0, 0, 0, 800, "Acc_FFT", 0x22},
        {"spectrum in m/s2", DCK_Spec, UnitDesc(UR_MeterPerSec2, UP_None), 0, 0, 0, 400, "Acc_FFT", 0x12},
        {"spectrum in mm/s2", DCK_Spec, UnitDesc(UR_MeterPerSec2, UP_Milli), 0, 0, 0, 400, nullptr, 0},
        {"envelope spectrum", DCK_EnvSpec, kG, 0, 0, 0, 699, "Demod_FFT", 0x12},
        {"acceleration waveform", DCK_Time, kG, 0, 0, 0, 0, "Acc_Time", 0x21},
        {"velocity waveform", DCK_Time, kMmPerS, 0, 0, 0, 0, "Vel_Time", 0x21},
        {"displacement waveform", DCK_Time, kUm, 0, 0, 0, 0, nullptr, 0},
        {"envelope waveform", DCK_EnvTime, kG, 0, 0, 0, 0, "Demod_Time", 0x21},
        {"orbit", DCK_Orbit, kUm, 0, 0, 0, 0, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CDataCell> cell(CreateDataCell(row.kind, &db, &root));
        ASSERT_TRUE(cell);
        cell->Name = QLatin1String(row.what);
        cell->SetUnit(row.unit);
        // Envelope cells keep their band limits and detector in fields of their own, so each kind
        // needs its own setters. The other kinds have no band in the table and are left as
        // created.
        if (row.kind == DCK_EnvWideband) {
            cell->SetDemodFmin(row.fmin);
            cell->SetDemodFmax(row.fmax);
            cell->SetEnvDetectType(row.mode);
        } else if (row.kind == DCK_Wideband) {
            cell->SetFmin(row.fmin);
            cell->SetBandFmax(row.fmax);
            cell->SetDetectType(row.mode);
        }
        // A row with 0 lines leaves the cell at the line count it was created with.
        if (row.lines)
            cell->SetLines(row.lines);
        CollectorPoint p;
        CK8100Meas* m = p.point->MatchCellToMeas(cell.get());
        if (!row.found) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetDefaultName(), QLatin1String(row.found));
        // Matching gives the measurement the cell's name, while the default name still tells which
        // row it is.
        EXPECT_EQ(m->GetName(), QLatin1String(row.what));
        EXPECT_EQ(m->GetSetupBits(), row.setupBits);
        EXPECT_EQ(p.point->Assigned.size(), 1u);
    }
    // A static value entered by hand is never measured by the collector.
    std::unique_ptr<CDataCell> manual(CreateDataCell(DCK_DC, &db, &root));
    manual->SetUnit(UnitDesc(UR_Celsius, UP_None));
    // This value alone makes the difference: a DC cell in Celsius without it matches Temp, as the
    // "temperature" row above shows.
    manual->RouteEntry = 3;
    CollectorPoint p;
    EXPECT_EQ(p.point->MatchCellToMeas(manual.get()), nullptr);
}

TEST(K8100Model, VelocityWaveformOfConstantAccelerationIsFlat)
{
    CollectorPoint p;
    auto* meas = static_cast<CK8100TimeMeas*>(p.Named(QStringLiteral("Vel_Time")));
    auto value = std::make_unique<CK8100TimeValue>();
    value->SamplePeriodMs = 0.5f;
    // 1024 samples at 0.5 ms last 0.512 s. Taken as g, a constant 0.3 integrates to a ramp of
    // about 1,500 mm/s, so the tolerance of 0.05 below is small beside it and any trend left over
    // would show.
    value->Samples.assign(1024, ValueItem{0.3f, 0});
    // The measurement takes ownership, and value is empty afterwards. The integrated samples are
    // therefore read back from Values, where they are already flat without any store.
    meas->AddValue(std::move(value));
    ASSERT_EQ(meas->Values.size(), 1u);
    const auto* stored = static_cast<const CK8100TimeValue*>(meas->Values[0].get());
    // A ramp before the trend is removed: its height shows the scale of rounding.
    for (const ValueItem& s : stored->Samples)
        EXPECT_NEAR(s.Value, 0.0f, 0.05f);
}

TEST(K8100Model, ProbeSpectrumUpToOneKilohertzKeepsItsLines)
{
    // The two rows differ in the range they span: 400 lines of 2.5 Hz end at 1,000 Hz, and 800
    // lines of 3.125 Hz end at 2,500 Hz.
    const struct {
        const char* what;
        float spacing;
        int lines;
        bool corrected;
    } rows[] = {
        {"400 lines of 2.5 Hz", 2.5f, 400, false},
        {"800 lines of 3.125 Hz", 3.125f, 800, true},
    };
    for (const auto& row : rows) {
        CollectorPoint p;
        auto* meas = static_cast<CK8100SpecMeas*>(p.Named(QStringLiteral("Prox_FFT_2k5")));
        auto value = std::make_unique<CK8100SpecValue>();
        value->LineSpacing = row.spacing;
        value->Lines.assign(size_t(row.lines), PairItem{2.0f, 45.0f, 0});
        meas->AddValue(std::move(value));
        const auto& lines = static_cast<const CK8100SpecValue*>(meas->Values[0].get())->Lines;
        EXPECT_EQ(lines[0].Value1, 0.0f) << row.what;
        EXPECT_EQ(lines[1].Value1, 0.0f) << row.what;
        EXPECT_EQ(lines[2].Value1, 2.0f) << row.what;
        // At 1,000 Hz the probe correction applies.
        const size_t at1k = size_t(1000.0f / row.spacing);
        // With 2.5 Hz spacing the index is 400, one past the last line, so there is nothing to
        // look at. With 3.125 Hz it is 320, well inside the 800 lines.
        if (at1k < lines.size()) {
            EXPECT_EQ(lines[at1k].Value1 != 2.0f, row.corrected) << row.what;
        }
        // Only the first value of a line is corrected or cleared; the second comes through
        // unchanged up to the last line.
        EXPECT_EQ(lines.back().Value2, 45.0f) << row.what;
    }
}

namespace {

// A plant on a real file: a point with cells of the kinds the collector stores.
class K8100Store : public dbtest::DbFolderTest
{
protected:
    // The order matters: the base class sets up first, the file is prepared before it is opened,
    // and the point joins the tree before it is saved. The cells made later are added under this
    // saved point.
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db && db->TreeRoot);
        point = new CBranch(db.get(), db->TreeRoot.Get(), kBranchMeasPoint1D);
        point->Name = QStringLiteral("DE");
        db->TreeRoot->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
    }
    void TearDown() override
    {
        // The database object goes before the base class cleans up, so that the file is no longer
        // held open by then. After a test that has released db this does nothing.
        db.reset();
        dbtest::DbFolderTest::TearDown();
    }
    // The unit is set before the save, so that the saved cell already has it. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    CDataCell* Cell(int kind, const UnitDesc& unit)
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), point);
        cell->SetUnit(unit);
        point->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    QStringList RecordIds(CDataCell* cell)
    {
        // Asks the file itself and not the open database object, so it sees what was really
        // written. The table name depends on the cell.
        return dbtest::Query(path, QStringLiteral("SELECT Id FROM %1 ORDER BY Id;").arg(db->GetDynTableName(cell)));
    }

    std::unique_ptr<DB_SQLite> db;
    // Belongs to the tree it was added to, so it is valid only as long as the database object
    // lives.
    CBranch* point = nullptr;
    CollectorPoint collector;
};

} // namespace

TEST_F(K8100Store, StaticValuesAreConvertedIntoTheCellsUnit)
{
    auto* vel = static_cast<CK8100StatMeas*>(collector.Named(QStringLiteral("Vel_RMS")));
    vel->AddStaticValue(Time(10), 2.5);
    vel->AddStaticValue(Time(20), 4.0);
    const struct {
        const char* what;
        UnitDesc unit;
        bool stored;
        double first;
    } rows[] = {
        {"same unit", kMmPerS, true, 2.5},
        {"metres per second", UnitDesc(UR_MeterPerSec, UP_None), true, 0.0025},
        {"a temperature", UnitDesc(UR_Celsius, UP_None), false, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CDataCell* cell = Cell(DCK_Wideband, row.unit);
        // Storing does not use the values up: the second row writes the same two values again into
        // another cell, now as 0.0025 and 0.004 m/s.
        EXPECT_EQ(vel->StoreValues(db.get(), cell), row.stored);
        EXPECT_EQ(vel->Problem.isEmpty(), row.stored);
        StatValue* values = nullptr;
        int count = 0;
        ASSERT_TRUE(db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
        // The read hands over an array the caller must free, so it gets an owner before any check
        // can leave the function.
        std::unique_ptr<StatValue[]> owned(values);
        ASSERT_EQ(count, row.stored ? 2 : 0);
        if (!row.stored) {
            EXPECT_TRUE(vel->Problem.contains(QStringLiteral("Vel_RMS"))) << vel->Problem.toStdString();
            continue;
        }
        EXPECT_DOUBLE_EQ(values[0].Value, row.first);
        EXPECT_EQ(values[0].Time, int64_t(FileTimeToTicks(Time(10))));
        EXPECT_EQ(values[0].Value2, 0.0);
        // No speed was given with the value, and the largest double stands for that in the record.
        EXPECT_EQ(values[0].SpeedHz, std::numeric_limits<double>::max());
        EXPECT_EQ(values[0].Mark, 1);
        EXPECT_EQ(values[0].AlarmId, 0);
    }
    // Another family or nothing to store: false.
    EXPECT_FALSE(vel->StoreValues(db.get(), Cell(DCK_Spec, kMmPerS)));
    // Temp fits this cell in kind and unit but was never given a value, so an empty list is the
    // only reason for the false.
    auto* empty = static_cast<CK8100StatMeas*>(collector.Named(QStringLiteral("Temp")));
    EXPECT_FALSE(empty->StoreValues(db.get(), Cell(DCK_DC, UnitDesc(UR_Celsius, UP_None))));
}

// The append itself fails: nothing was stored, and the store says so.
TEST(K8100Model, FailedAppendIsNoSuccess)
{
    FakeDb db;
    CBranch root(&db, nullptr, kBranchPlain);
    std::unique_ptr<CDataCell> cell(CreateDataCell(DCK_Wideband, &db, &root));
    cell->SetUnit(kMmPerS);
    CollectorPoint p;
    auto* vel = static_cast<CK8100StatMeas*>(p.Named(QStringLiteral("Vel_RMS")));
    // Value, kind and unit all fit, as in the "same unit" row above, so the false can only come
    // from the append.
    vel->AddStaticValue(Time(1), 1.0);
    EXPECT_FALSE(vel->StoreValues(&db, cell.get()));
}

TEST_F(K8100Store, WaveformsAreStoredWithConversion)
{
    auto* acc = static_cast<CK8100TimeMeas*>(collector.Named(QStringLiteral("Acc_Time")));
    auto value = std::make_unique<CK8100TimeValue>();
    value->Time = Time(5);
    value->SamplePeriodMs = 0.025f;
    value->Samples = {{1.0f, 0}, {-0.5f, 0}, {0.25f, 0}};
    acc->AddValue(std::move(value));
    // A unit of the same quantity is converted, so 1 g becomes the table's factor in m/s2. A
    // velocity cell is refused: storing a waveform does not integrate it.
    const struct {
        const char* what;
        UnitDesc unit;
        bool stored;
        float first;
    } rows[] = {
        {"g as delivered", kG, true, 1.0f},
        {"metres per second squared", UnitDesc(UR_MeterPerSec2, UP_None), true, float(GFactor())},
        {"velocity", kMmPerS, false, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CDataCell* cell = Cell(DCK_Time, row.unit);
        EXPECT_EQ(acc->StoreValues(db.get(), cell), row.stored);
        const QStringList ids = RecordIds(cell);
        // The refused cell must have no record at all, not an empty one.
        ASSERT_EQ(ids.size(), row.stored ? 1 : 0);
        if (!row.stored)
            continue;
        FILETIME time;
        DynRecordHeader header;
        ValueItem* samples = nullptr;
        ASSERT_TRUE(db->ReadTimeRecord(cell, ids[0].toInt(), time, header, samples));
        std::unique_ptr<ValueItem[]> owned(samples);
        EXPECT_EQ(header.DataLength, 3);
        // The period goes in as a float and comes back as a double. 0.025f is about 4e-10 away
        // from 0.025, which the tolerance allows for.
        EXPECT_NEAR(header.DataStep, 0.025, 1e-9);
        EXPECT_EQ(header.Speed_Hz, std::numeric_limits<double>::max());
        EXPECT_EQ(header.Instrument, 1);
        EXPECT_FLOAT_EQ(samples[0].Value, row.first);
        EXPECT_EQ(FileTimeToTicks(time), FileTimeToTicks(Time(5)));
    }
}

TEST_F(K8100Store, SpectrumInGIntoAVelocityCellIsIntegratedOnce)
{
    // The variable holds Vel_FFT, whose lines arrive in g although its own unit is mm/s.
    auto* acc = static_cast<CK8100SpecMeas*>(collector.Named(QStringLiteral("Vel_FFT")));
    auto value = std::make_unique<CK8100SpecValue>();
    value->Time = Time(7);
    value->LineSpacing = 1.25f;
    value->Lines.assign(16, PairItem{1.0f, 30.0f, 0});
    acc->AddValue(std::move(value));
    CDataCell* cell = Cell(DCK_Spec, kMmPerS);
    ASSERT_TRUE(acc->StoreValues(db.get(), cell));
    const QStringList ids = RecordIds(cell);
    ASSERT_EQ(ids.size(), 1);
    FILETIME time;
    DynRecordHeader header;
    ValueItem* lines = nullptr;
    ASSERT_TRUE(db->ReadSpectrumRecord(cell, ids[0].toInt(), time, header, lines));
    std::unique_ptr<ValueItem[]> owned(lines);
    ASSERT_EQ(header.DataLength, 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].Value, 0.0f) << i;
    // g to mm/s: 1,000 g in m/s2 / (2 pi f).
    const double f = 10 * 1.25;
    EXPECT_NEAR(lines[10].Value, 1000.0 * GFactor() / (6.283185307179586 * f), 1e-3);
    EXPECT_NEAR(header.DataStep, 1.25, 1e-9);
    // A waveform cell is of another family.
    EXPECT_FALSE(acc->StoreValues(db.get(), Cell(DCK_Time, kMmPerS)));
}

TEST_F(K8100Store, EveryMeasurementMakesItsCell)
{
    for (int i = 0; i < kK8100MeasCount; ++i) {
        CK8100Meas* m = collector.point->Spare[size_t(i)].get();
        SCOPED_TRACE(m->GetDefaultName().toStdString());
        // Every pass adds a cell to the same point, so the count is compared with the one just
        // before and not with a fixed number.
        const size_t before = point->GetChildCount();
        CDataCell* cell = m->CreateDataCell(db.get(), point);
        ASSERT_NE(cell, nullptr);
        EXPECT_GT(cell->ID, 0);
        EXPECT_EQ(point->GetChildCount(), before + 1);
        EXPECT_EQ(cell->Name, m->GetName());
        UnitDesc unit;
        cell->GetUnit(unit);
        EXPECT_TRUE(unit.IsEqual(m->GetUnit()));
        // The cell made is measured again by a measurement of the same code,
        // except for the probe's gap, waveform and spectra, which no cell asks for.
        const QStringList unmatched{QStringLiteral("Gap_VDC"), QStringLiteral("Prox_Time_REV"),
                                    QStringLiteral("Prox_FFT_200"), QStringLiteral("Prox_FFT_2k5")};
        // A new collector for each cell, so that measurements assigned by earlier passes cannot
        // affect the match.
        CollectorPoint fresh;
        CK8100Meas* again = fresh.point->MatchCellToMeas(cell);
        if (unmatched.contains(m->GetDefaultName())) {
            EXPECT_EQ(again, nullptr);
        } else {
            ASSERT_NE(again, nullptr);
            // Codes are compared, not names or groups, because several rows make cells that look
            // alike. A Prox_RMS cell, for example, may come back as Disp_RMS, which has the same
            // code 4.
            EXPECT_EQ(again->GetCode(), m->GetCode());
        }
    }
}

TEST(K8100Model, CellThatCannotBeSavedIsNotLeftBehind)
{
    CollectorPoint p;
    // The fake refuses the save of every new cell of this run.
    struct RefusingDb : FakeDb
    {
        bool SaveCell(CDataCell*) override { return false; }
    } refusing;
    CBranch parent(&refusing, nullptr, kBranchPlain);
    // The failed save must give null and also take the new cell out of the parent again, or the
    // tree would show a cell the database does not have.
    EXPECT_EQ(p.point->Spare[0]->CreateDataCell(&refusing, &parent), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 0u);
}

TEST_F(K8100Store, SortNumbersComeFromTheTreeOfTheRegisteredDatabase)
{
    CDataCell* cell = Cell(DCK_Wideband, kMmPerS);
    cell->SortId = 3;
    point->SortId = 4;
    // The fixture gives up its pointer before the registry gets it, so TearDown finds db empty and
    // does not delete a registered database.
    DB_SQLite* registered = db.release();
    RegisterDb(registered);
    const int32_t key = GetDbNameHash(registered);
    CBranch* root = registered->TreeRoot.Get();
    CK8100Meas* vel = collector.Named(QStringLiteral("Vel_RMS"));
    // The key picks the registered database and the id picks the cell in its tree. Both must be
    // right for a sort number to be found.
    vel->DbKey = key;
    vel->LinkedCellId = cell->ID;
    collector.point->DbKey = key;
    collector.point->LinkedPointId = point->ID;
    collector.machine.DbKey = key;
    collector.machine.LinkedBranchId = point->ID;
    // The numbers along the path are joined, the point's 4 before the cell's 3, which gives 43.
    EXPECT_EQ(vel->GetSortId(), 43);
    EXPECT_EQ(vel->GetSortId(), cell->GetNestedIndex(root));
    EXPECT_EQ(collector.point->GetSortId(), 4);
    EXPECT_EQ(collector.machine.GetSortId(), 4);
    // The machine keeps the number it found.
    point->SortId = 6;
    EXPECT_EQ(collector.machine.GetSortId(), 4);
    // The point looks its number up in the tree on each call, so it follows the change from 4 to
    // 6.
    EXPECT_EQ(collector.point->GetSortId(), 6);
    // Not there: 0 for measurements and points, -1 for a machine.
    CK8100Meas* temp = collector.Named(QStringLiteral("Temp"));
    temp->DbKey = key + 1;
    temp->LinkedCellId = cell->ID;
    EXPECT_EQ(temp->GetSortId(), 0);
    // A new machine is needed here, because the first one has already found its number and would
    // go on returning 4.
    CK8100Machine other(&collector.collector);
    other.DbKey = key;
    other.LinkedBranchId = 99999;
    EXPECT_EQ(other.GetSortId(), -1);
}
